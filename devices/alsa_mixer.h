// The program's mixer: the microphone's capture level through the ALSA simple mixer of the
// default card (capture volume controls only: the system's playback levels and mute switches are
// never touched), the answer sounds' level through the wave player's own gain, and, while the
// built-in synthesizer is the MIDI output, the synthesizer's level through its own output gain.
// Another MIDI output has no line here: its volume goes by MIDI controller 7.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devices/synth_engine.h"
#include "devices/wave_player.h"
#include "sound/mixer.h"

namespace vl {

class AlsaCaptureMixer;

class ProgramMixer : public Mixer {
  public:
    // `wave` may be null (no wave line); `card` names the ALSA mixer ("default").
    explicit ProgramMixer(WavePlayer* wave, const std::string& card = "default");
    ~ProgramMixer() override;

    bool Available() const override { return true; }
    bool HasLine(MixerLine line) const override;
    bool GetLevel(MixerLine line, uint16_t& level) override;
    bool SetLevel(MixerLine line, uint16_t level) override;
    // The capture control used ("Capture", "Mic" ...), empty without one.
    std::string CaptureControlName() const;
    // The synthesizer line: `engine`'s output gain, there while `inUse` says the built-in
    // synthesizer is the MIDI output. A level L gives the factor (L / 65535)^2, the loudness
    // controller 7 gives at L / 512.
    void SetSynthLine(SynthEngine* engine, std::function<bool()> inUse);

  private:
    WavePlayer* wave_;
    SynthEngine* synth_ = nullptr;
    std::function<bool()> synthInUse_;
    std::unique_ptr<AlsaCaptureMixer> capture_;
};

}  // namespace vl
