// Scoring a clapped attempt: claps are matched to the notes they are nearest, each note gets a
// mark and a penalty by its deviation, extra claps and (optionally) wrong hold times add to the
// error, and the score and verdict follow from the error.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <vector>

#include "base/messages.h"
#include "base/texts.h"
#include "rhythm/clap_rhythm.h"
#include "rhythm/rhythm_texts.h"

namespace vl {

int tClapRhythm::Evaluate(int passPercent, std::string& verdict) {
    evaluation_ = ClapEvaluation{};
    try {
        evaluation_.score = EvaluateGuarded(passPercent);
    } catch (const std::exception& e) {
        ShowMessageBox("", kEvaluationErrorText, e.what(), MsgButtons::Ok, MsgIcon::Error);
        evaluation_.score = 0;
        evaluation_.passed = false;
        evaluation_.verdictText = kTextEvaluationFailed;
        evaluation_.verdict = InterfaceText(kTextEvaluationFailed);
    }
    verdict = evaluation_.verdict;
    return evaluation_.score;
}

int tClapRhythm::EvaluateGuarded(int passPercent) {
    ClapEvaluation& ev = evaluation_;
    std::vector<tRhythmNote>& notes = MutableNotes(0);
    const int count = static_cast<int>(notes.size());
    for (tRhythmNote& n : notes) {
        n.Deviation = kNoDeviation;
        n.MatchedClap = 0;
        n.LengthMark = kLengthNotJudged;
    }
    if (EvaluateLength && count_ > 0 && claps_[count_].ReleaseNote < 0) RecordRelease();

    if (count_ == 0) {
        // Nothing clapped: every note that wanted a clap is missed, and the verdict says so
        // (not the verdict of an earlier attempt).
        for (int i = 0; i < count; ++i) {
            notes[i].Mark = notes[i].IsPlayable(i) ? kMarkMissed : kMarkNotCounted;
            if (notes[i].IsPlayable(i)) ++ev.counted;
        }
        ev.missed = ev.counted;
        ev.timingError = ev.totalError = 10000;
        ev.verdictText = kTextVerdictMissedAll;
        ev.verdict = InterfaceText(ev.verdictText);
        ev.passed = passPercent <= 0;
        return 0;
    }

    const int tolerance = ToleranceMs(Strictness());
    const int exact = tolerance / 6;
    auto clapTime = [&](int k) { return k <= count_ ? claps_[k].Time : kClapSentinel; };
    auto playableFrom = [&](int i) {  // the first playable note at or after i; -1 when none
        for (; i < count; ++i)
            if (notes[i].IsPlayable(i)) return i;
        return -1;
    };
    auto distance = [&](int note, int k) {
        return std::abs(static_cast<int64_t>(notes[note].Onset) - clapTime(k));
    };

    // Matching: each clap goes to the playable note nearest it, unless the next clap is at
    // least as near that note; once every note has its clap the rest are extra.
    int cur = playableFrom(0);
    int next = cur < 0 ? -1 : playableFrom(cur + 1);
    for (int k = 1; k <= count_; ++k) {
        claps_[k].MatchedNote = 0;
        if (cur < 0) {
            ++ev.extraClaps;
            continue;
        }
        while (next >= 0 && distance(next, k) < distance(cur, k)) {
            cur = next;
            next = playableFrom(cur + 1);
        }
        if (distance(cur, k) >= distance(cur, k + 1)) {
            ++ev.extraClaps;
            continue;
        }
        notes[cur].Deviation = clapTime(k) - notes[cur].Onset;
        notes[cur].MatchedClap = k;
        for (int t = cur + 1; t < count && notes[t].IsTiedContinuation(t); ++t)
            notes[t].MatchedClap = k;
        cur = next;
        next = cur < 0 ? -1 : playableFrom(cur + 1);
    }

    // Marks and penalties.
    int64_t penaltySum = 0;
    for (int i = 0; i < count; ++i) {
        tRhythmNote& n = notes[i];
        int penalty = 0;
        if (!n.IsPlayable(i)) {
            n.Mark = kMarkNotCounted;
            continue;
        }
        ++ev.counted;
        const int deviation = std::abs(n.Deviation);
        if (n.MatchedClap == 0) {
            n.Mark = kMarkMissed;
            penalty = tolerance;
        } else if (deviation < exact) {
            n.Mark = kMarkInTime;
        } else {
            n.Mark = n.Deviation > 0 ? kMarkLate : kMarkEarly;
            penalty = deviation - exact;
            if (penalty > tolerance) {
                n.Mark = kMarkMissed;
                penalty = tolerance;
            }
        }
        if (n.Mark == kMarkMissed)
            ++ev.missed;
        else
            claps_[n.MatchedClap].MatchedNote = i + 1;
        penaltySum += static_cast<int64_t>(penalty) * 10000 / tolerance;
    }
    ev.timingError = ev.counted > 0
                         ? static_cast<int>((ev.extraClaps * 5000LL + penaltySum) / ev.counted)
                         : 10000;

    // Hold times: the tap should end where the note's sound ends.
    ev.totalError = ev.timingError;
    if (EvaluateLength) {
        for (int i = 0; i < count; ++i) {
            tRhythmNote& n = notes[i];
            if (!n.IsPlayable(i) || n.Mark == kMarkMissed) continue;
            int after = i + 1;  // the note after the tied chain
            while (after < count && notes[after].IsTiedContinuation(after))
                ++after;
            const int end = after < count ? notes[after].Onset : endMs_;
            const tClap& c = claps_[n.MatchedClap];
            const int release = c.ReleaseNote >= 0 ? c.Release : c.Time;
            const int r = release - end;
            int low, high;
            if (after >= count || notes[after].IsRest) {
                low = -(exact + 80);
                high = exact + 80;
            } else {
                // Releasing early is accepted generously, holding into the next note is not.
                low = -(100 + 3 * exact + n.PlayDuration * 90 / (evalTempo_ * 10));
                high = exact + 20;
            }
            if (r < low || r > high) {
                n.LengthMark = r < low ? kLengthTooEarly : kLengthTooLong;
                ++ev.lengthErrors;
            } else {
                n.LengthMark = kLengthRight;
            }
        }
        ev.lengthError = ev.counted > 0 ? ev.lengthErrors * 10000 / ev.counted : 10000;
        ev.totalError = (7 * ev.timingError + 3 * ev.lengthError) / 10;
    }

    const int score = (10000 - std::min(ev.totalError, 10000)) / 100;
    const int missedPercent = ev.counted > 0 ? ev.missed * 100 / ev.counted : 0;
    if (score == 100)
        ev.verdictText = kTextVerdictPerfect;
    else if (score >= 95)
        ev.verdictText = kTextVerdictVeryGood;
    else if (missedPercent >= 100)
        ev.verdictText = kTextVerdictMissedAll;
    else if (missedPercent > 0)
        ev.verdictText = kTextVerdictHitOf;
    else if (EvaluateLength && 2 * ev.timingError < ev.lengthError)
        ev.verdictText = kTextVerdictLengths;
    else
        ev.verdictText = kTextVerdictTiming;
    if (ev.verdictText == kTextVerdictHitOf)
        ev.verdict = FormatText(
            InterfaceText(ev.verdictText),
            {static_cast<long long>(ev.counted - ev.missed), static_cast<long long>(ev.counted)});
    else if (ev.verdictText == kTextVerdictLengths)
        ev.verdict =
            FormatText(InterfaceText(ev.verdictText), {static_cast<long long>(ev.lengthErrors)});
    else
        ev.verdict = InterfaceText(ev.verdictText);
    ev.passed = score >= passPercent;
    return score;
}

}  // namespace vl
