/*
 * Draws note patterns at random and lays them end to end until the bars are full, or takes a
 * written list of notes instead. PrepareRhythm has to run before GenerateRhythm, which does
 * nothing while the pattern and signature lists are empty; SetRhythm needs no preparation. Both
 * ways pass each note through AppendNote and close with FinishPart, so drawn and written rhythms
 * get their marks by the same rules. SelectTimeSignature sets the bar, beat and group lengths that
 * the metric functions read, so it comes before any position is judged.
 */
#include "rhythm/basic_rhythm.h"

#include <algorithm>
#include <cstdlib>

#include "base/messages.h"
#include "base/texts.h"
#include "rhythm/rhythm_texts.h"

namespace vl {

namespace {

// The index of the note value that the signature's denominator stands for: 1 for /1, 2 for /2,
// 3 for /4, 4 for /8.
int DenominatorValue(int denominator) {
    int v = 1;
    while (denominator > 1) {
        denominator /= 2;
        ++v;
    }
    return v;
}

void ShowInternal(const char* text) {
    ShowMessageBox("", text, "", MsgButtons::Ok, MsgIcon::Error);
}

}  // namespace

// Copies the values as they are; PrepareRhythm does the clamping and completing, so options filled
// in by hand get the same treatment.
RhythmOptions RhythmOptions::FromSetup(const tRhythmExSetup& setup) {
    RhythmOptions o;
    o.signatures = setup.TimeSignatures();
    o.entries = setup.NoteEntries();
    o.bars = setup.Bars();
    o.rests = setup.Rests();
    o.ties = setup.Ties();
    o.swing = setup.Swing();
    o.speed = setup.Speed();
    o.corrections = setup.Corrections();
    o.strictness = setup.Strictness();
    return o;
}

// Only a reference to the random source is kept, so the source must outlive this object. Selecting
// 4/4 here gives the metric functions real lengths before anything is prepared.
tBasicRhythm::tBasicRhythm(RandomSource& random) : random_(random) {
    SelectTimeSignature(kFourFour);
}

// ---- preparing ----

void tBasicRhythm::PrepareRhythm(const RhythmOptions& options) {
    signatures_.clear();
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        if (options.signatures.test(s)) signatures_.push_back(s);
    // The signature list must not stay empty: front() is taken next, and GenerateRhythm returns at
    // once on an empty list.
    if (signatures_.empty()) signatures_.push_back(kFourFour);
    SelectTimeSignature(signatures_.front());

    // A setup from a file may hold entries that fill no bar, or none at all; the rules of the
    // options dialog complete them, keeping every entry that fits.
    TimeSignatureSet chosen;
    for (int s : signatures_)
        chosen.set(s);
    NoteEntrySet entries = options.entries;
    // Fitting needs the final signature list, including the 4/4 fallback, and must come before the
    // patterns are built from the entries.
    FitNoteValues(entries, chosen, FitMode::AddPlain);

    // The end, tick and syncopation lists share one index per pattern, so they are emptied and
    // filled together.
    items_.clear();
    patternEnd_.clear();
    patternTicks_.clear();
    syncopation_.clear();
    // Entry numbers run in the order of the list: plain values, triplet groups, dotted values,
    // then the special patterns.
    for (int e = 1; e <= kNoteEntryCount; ++e)
        if (entries.test(e)) AddPattern(e);
    // Works from the finished pattern lengths, so it has to follow the last AddPattern.
    BuildCombinations();

    bars_ = std::clamp(options.bars, tRhythmExSetup::kMinBars, tRhythmExSetup::kMaxBars);
    rests_ = options.rests;
    ties_ = options.ties;
    // Bits other than the two swing bits are dropped, so a swing of 0 reliably means no swing in
    // WeightAt and ApplySwing.
    swing_ = options.swing & (kSwingEighths | kSwingSixteenths);
    speed_ = std::clamp(options.speed, tRhythmExSetup::kMinSpeed, tRhythmExSetup::kMaxSpeed);
    corrections_ = std::clamp(options.corrections, tRhythmExSetup::kMinCorrections,
                              tRhythmExSetup::kMaxCorrections);
    strictness_ = options.strictness;
    for (auto& p : parts_)
        p.clear();
    startsWithBarRest_ = false;
}

void tBasicRhythm::AddPattern(int entry) {
    const NoteValueEntry& e = NoteEntryNo(entry);
    bool started = false;
    for (int i = 0; i < e.noteCount; ++i) {
        if (PatternCount() >= kMaxPatterns) {
            ShowInternal(kPatternsFullText);
            continue;
        }
        // A pattern is opened only by its first note. An entry without notes therefore adds no
        // pattern, and GenerateRhythm can take front() of any pattern it finds.
        if (!started) {
            patternEnd_.push_back(static_cast<int>(items_.size()));
            patternTicks_.push_back(0);
            // The last entry of the list is the syncopation pattern, which GenerateRhythm places
            // by a rule of its own in 4/4.
            syncopation_.push_back(entry == kNoteEntryCount);
            started = true;
        }
        items_.push_back(e.notes[i]);
        patternEnd_.back() = static_cast<int>(items_.size());
        patternTicks_.back() += NoteDurationTicks(e.notes[i].value, e.notes[i].modifier);
    }
}

// Patterns lie back to back in items_, so each begins where the one before ends: with ends 1 and
// 4, pattern 1 holds items 1 to 3. The span points into items_ and is no longer valid once
// PrepareRhythm rebuilds the list; a p past the end throws.
std::span<const PatternNote> tBasicRhythm::PatternNotes(int p) const {
    const int begin = p == 0 ? 0 : patternEnd_.at(p - 1);
    return std::span<const PatternNote>(items_).subspan(begin, patternEnd_.at(p) - begin);
}

// Collects the shortest pattern length, the shortest one that is not a multiple of it, and their
// mixed sums below a half note that neither divides. Lengths 336 and 504 give 336, 504, 840 (336 +
// 504) and 1176 (672 + 504); 336 + 1008 is already 1344 and is left out.
void tBasicRhythm::BuildCombinations() {
    combinations_.clear();
    if (patternTicks_.empty()) return;
    const int first = *std::min_element(patternTicks_.begin(), patternTicks_.end());
    combinations_.push_back(first);
    int second = 0;
    for (int m : patternTicks_)
        if (m % first != 0 && (second == 0 || m < second)) second = m;
    if (second == 0) return;
    combinations_.push_back(second);

    constexpr int kHalfNoteTicks = 1344;
    bool reported = false;
    for (int h = 1; h <= kHalfNoteTicks / first; ++h) {
        for (int i = 1; i <= kHalfNoteTicks / second; ++i) {
            const int v = h * first + i * second;
            if (v >= kHalfNoteTicks || v % first == 0 || v % second == 0) continue;
            if (std::find(combinations_.begin(), combinations_.end(), v) != combinations_.end())
                continue;
            if (static_cast<int>(combinations_.size()) >= kMaxCombinations) {
                if (!reported) ShowInternal(kCombinationsFullText);  // once, not per sum
                reported = true;
                continue;
            }
            combinations_.push_back(v);
        }
    }
}

// The lookup comes first, so a number that throws leaves the current signature as it was.
void tBasicRhythm::SelectTimeSignature(int n) {
    const tTimeSignature& s = TimeSignatureNo(n);
    signatureNo_ = n;
    beatTicks_ = s.BeatUnitTicks();
    barTicks_ = s.BarTicks();
    groupCount_ = s.groupCount;
    groupTicks_.fill(0);
    groupPulses_.fill(0);
    for (int i = 0; i < s.groupCount; ++i) {
        groupTicks_[i] = s.groups[i].units * beatTicks_;
        // At least one pulse per group, because IsPulse divides by this number.
        groupPulses_[i] = std::max<int>(1, s.groups[i].pulses);
    }
}

// ---- metric functions ----

int tBasicRhythm::InBar(int pos) const {
    if (barTicks_ <= 0) return 0;
    const int q = pos % barTicks_;
    // The remainder of a negative position is negative in C++, so a bar is added: -336 in a bar of
    // 2688 becomes 2352.
    return q < 0 ? q + barTicks_ : q;
}

void tBasicRhythm::GroupAt(int q, int& start, int& length, int& pulses) const {
    start = 0;
    int i = 0;
    for (;;) {
        length = groupTicks_[i];
        pulses = groupPulses_[i];
        // A group without length ends the search, since start would never move past q.
        if (length <= 0 || start + length > q) break;
        start += length;
        if (i + 1 < groupCount_) ++i;  // the last listed group repeats
    }
}

int tBasicRhythm::GroupLengthAt(int pos) const {
    int start, length, pulses;
    GroupAt(InBar(pos), start, length, pulses);
    return length;
}

int tBasicRhythm::RestOfGroup(int pos) const {
    int start, length, pulses;
    const int q = InBar(pos);
    GroupAt(q, start, length, pulses);
    return start + length - q;
}

bool tBasicRhythm::IsGroupStart(int pos) const {
    int start, length, pulses;
    const int q = InBar(pos);
    GroupAt(q, start, length, pulses);
    return q == start;
}

bool tBasicRhythm::IsPulse(int pos) const {
    int start, length, pulses;
    const int q = InBar(pos);
    GroupAt(q, start, length, pulses);
    // A group of 1008 ticks with 3 pulses has a pulse every 336 ticks, counted from the start of
    // the group and not of the bar.
    const int step = length / pulses;
    return step > 0 && (q - start) % step == 0;
}

// A length counts only as a multiple of one single combination. With 336 and 504 in the list, 1512
// passes as 3 x 504, while 168 fails.
bool tBasicRhythm::IsFillable(int length) const {
    if (length < 0) return false;
    if (length == barTicks_ || length == 0) return true;
    for (int c : combinations_)
        if (c > 0 && length % c == 0) return true;
    return false;
}

// ---- generating ----

void tBasicRhythm::GenerateRhythm() {
    if (patternTicks_.empty() || signatures_.empty()) return;
    SelectTimeSignature(signatures_[random_.Random(static_cast<int>(signatures_.size()))]);
    const bool fourFour = signatureNo_ == kFourFour;

    std::vector<tRhythmNote>& part = parts_[0];
    part.clear();
    std::vector<int> possible, alternative;
    possible.reserve(kMaxCandidates);
    alternative.reserve(kMaxCandidates);
    bool possibleReported = false, alternativeReported = false;
    auto add = [](std::vector<int>& list, int p, bool& reported, const char* text) {
        // The message comes once per run for each list, as entry 100 goes in; later entries are
        // dropped.
        if (list.size() == kMaxCandidates - 1 && !reported) {
            ShowInternal(text);
            reported = true;
        }
        if (list.size() < kMaxCandidates) list.push_back(p);
    };

    // Depends on the bar length, so it is read after the signature has been drawn.
    const int total = TotalLength();
    int pos = 0;
    while (pos < total) {
        possible.clear();
        alternative.clear();
        const int q = InBar(pos);
        const int g = GroupLengthAt(pos);
        const int r = RestOfGroup(pos);
        const int o = g - r;  // offset inside the group
        if (o < 0) {
            ShowInternal(kNegativeOffsetText);
            break;
        }
        const int left = barTicks_ - q;

        for (int p = 0; p < PatternCount(); ++p) {
            const int m = patternTicks_[p];
            // Preferred patterns stay inside the group, or are at least as long as it and start or
            // end on a group boundary. In a group of 1344 at offset 1008, a pattern of 672 is
            // neither and becomes an alternative, used only when no preferred pattern exists.
            const bool preferred =
                m <= r || (m >= g && (IsGroupStart(pos) || IsGroupStart(pos + m)));
            // A pattern may start at multiples of half its length within the group, or of a third.
            // For 672 ticks, offset 336 passes, while 168 divides by neither 336 nor 224. In 4/4
            // the syncopation pattern replaces the half test with multiples of its full length in
            // the bar.
            const bool halves =
                fourFour && syncopation_[p] ? q % m == 0 : m / 2 > 0 && o % (m / 2) == 0;
            const bool thirds = m / 3 > 0 && o % (m / 3) == 0;
            if (!(halves || thirds) || m > left) continue;
            // Looks one step ahead: what remains of the group or of the bar after this pattern
            // must still be fillable, which keeps the loop from running into a gap that no pattern
            // closes.
            if (!IsFillable(RestOfGroup(pos + m)) && !IsFillable(left - m)) continue;

            // The weight is the number of times a pattern enters the list, and so its share of the
            // draw. Its first note decides; a triplet group that does not start at a multiple of
            // its own length in the bar gets 0 and is left out.
            int weight = 3;
            switch (PatternNotes(p).front().modifier) {
                case kDottedNote:
                    weight = 2;
                    break;
                case kTripletNote:
                    weight = q % m == 0 ? 2 : 0;
                    break;
                default:
                    break;
            }
            for (int k = 0; k < weight; ++k) {
                if (preferred)
                    add(possible, p, possibleReported, kCandidatesFullText);
                else
                    add(alternative, p, alternativeReported, kAltCandidatesFullText);
            }
        }

        const std::vector<int>& from = possible.empty() ? alternative : possible;
        if (from.empty()) {
            ShowMessageBox("", InterfaceText(kTextNoPatternFits), "", MsgButtons::Ok,
                           MsgIcon::Warning);
            break;
        }
        const int p = from[random_.Random(static_cast<int>(from.size()))];
        const std::span<const PatternNote> items = PatternNotes(p);
        // A pattern goes in whole or not at all; the notes placed so far still pass through
        // FinishPart.
        if (part.size() + items.size() > static_cast<size_t>(kMaxRhythmNotes)) break;
        for (size_t i = 0; i < items.size(); ++i) {
            const bool rest = ChooseRest(part);
            const bool tied = !rest && ChooseTie(part, pos, items[i].value);
            const int place = items[i].modifier == kTripletNote ? static_cast<int>(i) + 1 : 0;
            // The position moves on with each note, so rests, ties and weights inside a pattern
            // are judged at the note's own place.
            pos = AppendNote(part, pos, items[i], place, rest, tied);
        }
    }
    FinishPart(0);
}

bool tBasicRhythm::ChooseRest(const std::vector<tRhythmNote>& part) {
    if (!rests_) return false;
    // Drawn before looking at the previous note, so with rests on each note takes exactly one
    // number here. Moving the draw behind the test would change the sequence a given random source
    // produces.
    const bool drawn = random_.Random(8) == 0;
    return drawn && (part.empty() || !part.back().IsRest);
}

bool tBasicRhythm::ChooseTie(const std::vector<tRhythmNote>& part, int pos, int value) {
    if (!ties_ || part.empty() || part.back().IsRest || !IsGroupStart(pos)) return false;
    const int previous = part.back().NoteValue;
    // Larger value numbers are shorter notes, so a difference of 2 is, for example, a quarter (3)
    // beside a sixteenth (5).
    if (InBar(pos) == 0 || std::abs(value - previous) >= 2) return random_.Random(2) == 0;
    const int beat = DenominatorValue(Signature().denominator);
    // Both notes must be shorter than the beat: in 4/4 two eighths (4 and 4 against 3) may be tied
    // at a group start inside the bar, two quarters may not.
    if (value > beat && previous > beat) return random_.Random(2) == 0;
    return false;
}

// Without swing the weight adds one point each for bar start, group start and beat, 0 to 3. With
// swing the numbers are classes on a separate scale: position 1176 is 504 into its quarter and
// gives 3, position 336 gives 2.
int tBasicRhythm::WeightAt(int pos) const {
    const int q = InBar(pos);
    if (swing_ == 0)
        return (q == 0 ? 1 : 0) + (IsGroupStart(pos) ? 1 : 0) + (pos % beatTicks_ == 0 ? 1 : 0);
    if (q == 0 || q == 1344) return 0;
    if (q == 672 || q == 2016 || q == 3360) return 1;
    return q % 672 == 504 ? 3 : 2;
}

int tBasicRhythm::AppendNote(std::vector<tRhythmNote>& part, int pos, const PatternNote& item,
                             int place, bool rest, bool tied) {
    tRhythmNote n;
    n.Weight = static_cast<uint8_t>(WeightAt(pos));
    n.NoteValue = item.value;
    n.Modifier = item.modifier;
    n.Duration = NoteDurationTicks(item.value, item.modifier);
    n.PlayDuration = n.Duration;
    n.IsRest = rest;
    n.Tied = tied;
    // Weight and bar belong to the note's start, so they are set before pos moves on; the bar-end
    // and pulse-end marks below test where the note stops.
    n.Bar = static_cast<uint8_t>(pos / barTicks_ + 1);
    pos += n.Duration;
    n.BarEnd = InBar(pos) == 0 ? kBarEnd : kNotBarEnd;
    if (place > 0) {
        n.TripletPos = static_cast<uint8_t>(place);
        n.PulseEnd = place == 3;
        // A beam ends before a triplet group, and before a rest that closes one.
        if (!part.empty() && (place == 1 || (rest && place == 3))) part.back().PulseEnd = true;
    } else {
        n.PulseEnd = IsPulse(pos);
    }
    part.push_back(n);
    return pos;
}

void tBasicRhythm::FinishPart(int part) {
    std::vector<tRhythmNote>& notes = parts_[part];
    if (!notes.empty()) {
        notes.back().BarEnd = kRhythmEnd;
        // A rhythm of a single note always sounds. This comes before the beams and the bar-rest
        // flag, since both read IsRest.
        if (notes.size() == 1) notes.front().IsRest = false;
    }
    ComputeBeams(part);
    ApplySwing(part);
    if (part == 0)
        startsWithBarRest_ =
            !notes.empty() && notes.front().IsRest && notes.front().Duration == barTicks_;
}

void tBasicRhythm::SetRhythm(int timeSignature, std::span<const WrittenNote> notes, int part) {
    // A wrong signature number throws here, before the part is emptied.
    SelectTimeSignature(timeSignature);
    std::vector<tRhythmNote>& target = parts_.at(part);
    target.clear();
    int pos = 0, place = 0;
    for (const WrittenNote& w : notes) {
        if (target.size() >= static_cast<size_t>(kMaxRhythmNotes)) break;
        // Triplet places count 1, 2, 3 and start over; a note that is not a triplet resets the
        // count.
        place = w.modifier == kTripletNote ? place % 3 + 1 : 0;
        // A tie is dropped on a rest, on the first note and after a rest, as there is no sounding
        // note to continue.
        const bool tied = w.tied && !w.rest && !target.empty() && !target.back().IsRest;
        pos = AppendNote(target, pos, PatternNote{w.value, w.modifier}, place, w.rest, tied);
    }
    // Rounds up to whole bars: 3000 ticks in bars of 2688 make 2, and an empty list still makes 1.
    // GenerateRhythm reads the same field, so this length holds until PrepareRhythm sets another.
    bars_ = std::max(1, (pos + barTicks_ - 1) / barTicks_);
    FinishPart(part);
}

}  // namespace vl
