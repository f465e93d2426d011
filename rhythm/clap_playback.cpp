// Playing the user's taps back.
#include <algorithm>

#include "rhythm/clap_rhythm.h"

namespace vl {

bool tClapRhythm::PlayClaps(int exercise) {
    RhythmOutput* out = Output();
    if (!out || count_ == 0) return false;

    // Track 1 from the start of the playback, in ticks: the rhythm starts after the lead-in bar.
    const bool leadIn = PlaySwitches.leadIn;
    const int origin = leadIn ? BarLength() : 0;
    auto at = [&](int ms) { return origin + MsToTicks(ms); };
    int cursor = 0;
    auto moveTo = [&](int tick) {
        if (tick > cursor) out->PutDelay(1, tick - cursor);
        cursor = std::max(cursor, tick);
    };

    const RhythmVoice sound = out->RhythmSound();
    const int velocity = std::clamp(sound.Attack, 0, 127);
    moveTo(at(claps_[1].Time));
    if (leadIn)
        PlayMetronomeBar(exercise, 1, true, false, 0);
    else
        out->PutSync(2, exercise, 1);

    constexpr int kUnreleasedMs = 100;  // how long a tap without a release (microphone) sounds
    for (int k = 1; k <= count_; ++k) {
        const tClap& c = claps_[k];
        const int nextMs = k < count_ ? claps_[k + 1].Time : c.Time + kUnreleasedMs;
        int releaseMs = c.ReleaseNote >= 0 ? c.Release : c.Time + kUnreleasedMs;
        if (k < count_) releaseMs = std::min(releaseMs, nextMs);  // off before the next tap
        moveTo(at(c.Time));
        out->PutMidi(1, 0x90 + sound.Channel, sound.Tone, velocity);
        moveTo(at(std::max(releaseMs, c.Time)));
        out->PutMidi(1, 0x80 + sound.Channel, sound.Tone, 0);
    }
    moveTo(origin + TotalLength());  // the last tap sounds to the end of the rhythm

    for (int bar = 1; bar <= Bars(); ++bar)
        PlayMetronomeBar(exercise, 2, PlaySwitches.playWithMetronome, false, 0);
    out->Play();
    return true;
}

}  // namespace vl
