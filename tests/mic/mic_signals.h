// Test sounds and a small harness that plays them through the microphone as a device would.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/mic_wav.h"
#include "sound/microphone.h"
#include "sound/midi_recording.h"
#include "sound/ui_events.h"

namespace vltest {
using namespace vl;

// Harmonic k (1-based) at amps[k-1], at `rate`, `seconds` long, peak-free level `dbfs` (RMS).
MonoSound Tone(double hz, const std::vector<double>& amps, double rate, double seconds,
               double dbfs);
MonoSound Sine(double hz, double rate, double seconds, double dbfs = -12);
MonoSound Silence(double rate, double seconds);
// Gaussian noise of RMS level dbfs, from a fixed seed.
MonoSound Noise(double rate, double seconds, double dbfs, uint64_t seed = 1);
// Adds b into a from sample `at` on (a grows as needed).
void Mix(MonoSound& a, const MonoSound& b, double atSeconds = 0);
// A tone burst that rises over 2 ms and decays.
MonoSound Beep(double hz, double rate, double seconds, double dbfs);
// A hand clap: a noise burst in the clap band (about 0.7 to 4 kHz) with a fast attack,
// starting at its first sample. Cupped hands ring narrower: a band of bandwidthHz around hz.
MonoSound Clap(double rate, double peakDbfs, uint64_t seed = 7, double hz = 1700,
               double bandwidthHz = 3000);
// A metronome tick as it leaks from a loudspeaker: an impulse ringing at 3 kHz for about a
// millisecond.
MonoSound Tick(double rate, double peakDbfs);
// `dry` with one echo of it, `delay` seconds later at `gain`.
MonoSound WithEcho(const MonoSound& dry, double delay, double gain);
// `dry` in a room: three echoes 7..23 ms later at a third of its level, then a tail of noise
// decaying by 60 dB in rt60 seconds that carries as much energy as the dry sound.
MonoSound InRoom(const MonoSound& dry, double rt60, uint64_t seed = 5);

struct PitchFrame {
    int64_t endNs;
    PitchResult result;
};

// Plays `sound` to a microphone owned by `owner` with `config`, handling each event as the UI
// thread would (pitch buffers analysed when their event arrives). Returns the analyses; the
// other events go to *others when given.
std::vector<PitchFrame> PlayToMicrophone(const MonoSound& sound, int owner, const MicConfig& config,
                                         std::vector<UiEvent>* others = nullptr,
                                         int blockFrames = 256, int64_t startNs = 0);

}  // namespace vltest
