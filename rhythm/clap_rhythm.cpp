#include "rhythm/clap_rhythm.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "rhythm/rhythm_layout.h"

namespace vl {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

tClapRhythm::tClapRhythm(Clock& clock, RandomSource& random)
    : tBasicRhythm(random), clock_(clock) {}

int tClapRhythm::SafeTempo(int tempo) {
    // A tempo out of range (0 from a broken setting) must not divide by zero.
    return std::clamp(tempo, tRhythmExSetup::kMinSpeed, tRhythmExSetup::kMaxSpeed);
}

int tClapRhythm::ToleranceMs(int strictness) {
    switch (strictness) {
        case 0:
            return 700;
        case 2:
            return 120;
        default:
            return 280;
    }
}

int tClapRhythm::TicksToMs(int64_t ticks) const {
    return static_cast<int>(ticks * 90 / evalTempo_);
}

int tClapRhythm::MsToTicks(int64_t ms) const {
    return static_cast<int>(ms * evalTempo_ / 90);
}

int tClapRhythm::NoteWidth(int durationTicks) const {
    return vl::NoteWidth(spacing_, durationTicks);
}

const tClap& tClapRhythm::Clap(int k) const {
    if (k < 1 || k > count_)
        throw std::out_of_range("clap " + std::to_string(k) + " does not exist");
    return claps_[k];
}

void tClapRhythm::ComputeOnsets(int tempo) {
    evalTempo_ = SafeTempo(tempo);
    std::vector<tRhythmNote>& notes = MutableNotes(0);
    int onset = 0;
    for (tRhythmNote& n : notes) {
        n.Onset = onset;
        onset += TicksToMs(n.PlayDuration);  // truncated per note
    }
    endMs_ = onset;
}

void tClapRhythm::ResetClaps() {
    count_ = 0;
    ClapsBegun = false;
}

int tClapRhythm::RelativeMs(int64_t ns) const {
    return static_cast<int>(FloorDiv(ns - referenceNs_, kNsPerMs));
}

// The reference lies a bar before the given start when a whole-bar rest opens the rhythm:
// the user claps the first note at the start of the second bar.
void tClapRhythm::SetReference() {
    referenceNs_ = startNs_;
    if (StartsWithBarRest()) referenceNs_ -= TicksToMs(BarLength()) * kNsPerMs;
    ComputeOnsets(evalTempo_);
    for (int k = 1; k <= count_; ++k)
        UpdateClap(k);
}

void tClapRhythm::UpdateClap(int k) {
    tClap& c = claps_[k];
    c.Time = RelativeMs(clapNs_[k]);
    const DrawPosition p = PositionAt(c.Time);
    c.Note = p.note;
    c.X = p.x;
    if (c.ReleaseNote >= 0) {
        c.Release = RelativeMs(releaseNs_[k]);
        const DrawPosition r = PositionAt(c.Release, c.Note);
        c.ReleaseNote = r.note;
        c.ReleaseX = r.x;
    }
}

bool tClapRhythm::RecordClap(bool isStart, int64_t timeNs) {
    const int64_t t = Now(timeNs);
    if (isStart) {
        evalTempo_ = SafeTempo(tempo_);
        startNs_ = t;
        SetReference();
        return true;
    }
    if (count_ >= kMaxClaps) return false;
    const int k = ++count_;
    claps_[k] = tClap{};
    clapNs_[k] = t;
    releaseNs_[k] = 0;
    ClapsBegun = true;
    if (k == 1 && SafeTempo(tempo_) != evalTempo_) {
        // The tempo is frozen again at the first clap; the bar before a leading bar rest
        // is measured at that tempo too.
        evalTempo_ = SafeTempo(tempo_);
        SetReference();
    } else {
        UpdateClap(k);
    }
    return true;
}

void tClapRhythm::RecordRelease(int64_t timeNs) {
    if (count_ == 0 || claps_[count_].ReleaseNote >= 0) return;
    releaseNs_[count_] = std::max(Now(timeNs), clapNs_[count_]);
    claps_[count_].ReleaseNote = 0;  // released; UpdateClap finds its note
    UpdateClap(count_);
}

tClapRhythm::DrawPosition tClapRhythm::PositionAt(int ms, int fromNote) const {
    const std::span<const tRhythmNote> notes = Notes(0);
    DrawPosition p;
    if (notes.empty()) return p;
    const int last = static_cast<int>(notes.size()) - 1;
    auto width = [&](int i) {
        int w = NoteWidth(notes[i].Duration);
        if (notes[i].BarEnd != kNotBarEnd && i != last) w += 13;  // the bar line's gap
        return w;
    };
    auto lengthMs = [&](int i) { return std::max(1, TicksToMs(notes[i].PlayDuration)); };
    if (ms < 0) {
        p.note = 1;
        p.x = ms * width(0) / lengthMs(0);
        return p;
    }
    int i = std::clamp(fromNote - 1, 0, last);
    while (i < last && notes[i + 1].Onset <= ms)
        ++i;
    const int w = width(i);
    int x = static_cast<int>(static_cast<int64_t>(w) * (ms - notes[i].Onset) / lengthMs(i));
    if (notes[i].BarEnd != kNotBarEnd && i != last && x > w - 9) {
        // Close to the bar line: the mark belongs to the next bar.
        x -= w;
        ++i;
    }
    p.note = i + 1;
    p.x = x;
    return p;
}

void tClapRhythm::SetNotePlaces(std::span<const NotePlace> places) {
    std::vector<tRhythmNote>& notes = MutableNotes(0);
    for (size_t i = 0; i < notes.size() && i < places.size(); ++i) {
        notes[i].X = places[i].X;
        notes[i].Y = places[i].Y;
        notes[i].Row = places[i].Row;
    }
}

}  // namespace vl
