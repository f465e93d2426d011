// Queueing a rhythm and its metronome on the player.
#include <algorithm>

#include "rhythm/basic_rhythm.h"

namespace vl {

namespace {

constexpr int kNoteOn = 0x90, kNoteOff = 0x80;

}  // namespace

// Queues one bar of clicks on track 2 and starts playback. In 6/8, clicks is 2 and each lasts
// three beat units; in 4/4 there are four of one unit each. The codes are placed between the
// clicks, so they arrive in time with the beat.
void tBasicRhythm::PlayMetronomeBar(int exercise, int endCode, bool withMetronome, bool holdTrack1,
                                    int middleCode) {
    if (!output_) return;
    RhythmOutput& out = *output_;
    const tTimeSignature& s = Signature();
    // 6/8, 9/8 and 12/8 are counted in dotted quarters.
    const bool compound =
        s.denominator == 8 && (s.numerator == 6 || s.numerator == 9 || s.numerator == 12);
    const int clicks = compound ? s.numerator / 3 : s.numerator;
    const int clickTicks = compound ? 3 * BeatUnit() : BeatUnit();
    // The beat count goes in the upper byte and the beat in the lower: beat 3 of 4 gives 4 * 256 +
    // 3 = 1027. A silent bar sends 0, so the visual metronome gets nothing.
    auto code = [&](int beat) { return withMetronome ? clicks * 256 + beat : 0; };

    out.AddClick(clickTicks, 0, !withMetronome, true, code(1));
    if (middleCode > 0 && clicks < 3) out.PutSync(2, exercise, middleCode);
    for (int k = 2; k < clicks; ++k)
        out.AddClick(clickTicks, 2, !withMetronome, false, code(k));
    // The loop stops short of the last click so that this code can come just before it. Bars of
    // one or two clicks have sent it after the first click instead.
    if (middleCode > 0 && clicks > 2) out.PutSync(2, exercise, middleCode);
    if (clicks > 1) out.AddClick(clickTicks, 2, !withMetronome, false, code(clicks));
    if (endCode > 0) out.PutSync(2, exercise, endCode);
    // Track 1 has to wait out the lead-in bar, or the rhythm would start together with these
    // clicks.
    if (holdTrack1) out.PutDelay(1, BarLength());
    out.Play();
}

void tBasicRhythm::PlayMetronomeBars(int exercise, int count) {
    if (!output_) return;
    if (count < 0) count = Bars();
    for (int bar = 0; bar < count; ++bar)
        PlayMetronomeBar(exercise, 6, PlaySwitches.clapWithMetronome, false, 0);
    output_->PutSync(2, exercise, 8);
    // With a count of 0 no bar has called Play, so code 8 would otherwise sit in the queue.
    output_->Play();
}

void tBasicRhythm::PlayRhythm(int exercise, int part, bool leadIn) {
    if (!output_) return;
    RhythmOutput& out = *output_;
    if (leadIn) PlayMetronomeBar(exercise, 1, true, true, 0);

    const RhythmVoice sound = out.RhythmSound();
    const std::span<const tRhythmNote> notes = Notes(part);
    for (size_t i = 0; i < notes.size(); ++i) {
        const tRhythmNote& n = notes[i];
        // The note that starts the tie has already added this length; queueing it again would make
        // track 1 run long.
        if (n.IsTiedContinuation(static_cast<int>(i))) continue;
        if (n.IsRest) {
            out.PutDelay(1, n.PlayDuration);
            continue;
        }
        // A tied note sounds on through the notes tied to it.
        int length = n.PlayDuration;
        for (size_t t = i + 1; t < notes.size() && notes[t].IsTiedContinuation(static_cast<int>(t));
             ++t)
            length += notes[t].PlayDuration;
        // Weight 3 leaves the attack as it is: 100 + 30 - 30 = 100, while weight 1 gives 80. The
        // clamp keeps the result a valid MIDI data byte.
        const int velocity = std::clamp(sound.Attack + 10 * n.Weight - 30, 0, 127);
        out.PutMidi(1, kNoteOn + sound.Channel, sound.Tone, velocity);
        out.PutDelay(1, length);
        out.PutMidi(1, kNoteOff + sound.Channel, sound.Tone, 0);
    }

    // These bars run on track 2 alongside the notes already queued on track 1. They are queued
    // even when silent, because their codes 2 and 3 still have to arrive on time.
    for (int bar = 1; bar <= Bars(); ++bar)
        PlayMetronomeBar(exercise, 2, PlaySwitches.playWithMetronome, false, bar == Bars() ? 3 : 0);
}

}  // namespace vl
