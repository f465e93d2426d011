// The render sink: plays a playback offline through the built-in synthesizer into a WAV file.
//
// The player runs on a manual clock that the renderer moves block by block, so the playback
// starts at time 0 of the WAV, every message lands on the synthesizer block nearest its moment,
// and the result is the same on every machine, with or without a sound card. The WAV ends
// when both tracks are empty and no synchronisation mark waits, plus a tail.
//
//   WavRender render;                                  // then render.Open(): the error, if any
//   MidiBufferPlayer player(render.Clock(), WavRender::PlayerOptions());
//   SinglePortOutSystem system("WAV", render.Port());  // TMidiOut over it, ChangeDevice(1)
//   ... queue, Play ...
//   render.Run(player); render.WriteWav("out.wav");
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "devices/builtin_synth.h"
#include "devices/synth_engine.h"
#include "sound/player.h"

namespace vl {

class WavRender {
  public:
    explicit WavRender(SynthEngine::Options options = {});
    // Loads options.soundfont, or FindGmSoundfont's when none is named; the reason when it
    // cannot.
    [[nodiscard]] std::optional<std::string> Open();

    MidiOutPort& Port() { return port_; }
    ManualClock& Clock() { return clock_; }
    // What the player needs here: a short lead (the renderer services it every block) and no
    // start delay (the playback starts at frame 0).
    static MidiBufferPlayer::Options PlayerOptions() { return {10'000'000, 0}; }

    // Renders until the player is done plus `tailNs`, at most `limitNs` in all.
    void Run(MidiBufferPlayer& player, int64_t tailNs = 1'000'000'000,
             int64_t limitNs = 600'000'000'000);
    int SampleRate() const { return engine_.SampleRate(); }
    int64_t Frames() const { return static_cast<int64_t>(left_.size()); }
    const std::vector<float>& Left() const { return left_; }
    const std::vector<float>& Right() const { return right_; }

    // 16-bit stereo PCM at the sample rate. Throws FileError.
    void WriteWav(const std::filesystem::path& path) const;

  private:
    SynthEngine::Options options_;
    SynthEngine engine_;
    SynthPort port_{engine_};
    ManualClock clock_;
    std::vector<float> left_, right_;
};

}  // namespace vl
