// The program's mixer: the microphone's capture level through the ALSA simple mixer of the
// default card (capture volume controls only: the system's playback levels and mute switches are
// never touched), and the answer sounds' level through the wave player's own gain. The
// synthesizer has no line here: its volume goes by MIDI controller 7, on the synthesizer's gain.
#pragma once

#include <memory>
#include <string>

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

  private:
    WavePlayer* wave_;
    std::unique_ptr<AlsaCaptureMixer> capture_;
};

}  // namespace vl
