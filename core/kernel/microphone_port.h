// The kernel's view of the microphone service: the program hands one to the kernel, and the
// tests do the same with a microphone fed from a test sound.
#pragma once

#include "core/kernel/kernel_ports.h"
#include "sound/microphone.h"

namespace vl {

class MicrophonePort : public MicrophoneControl {
  public:
    explicit MicrophonePort(Microphone& mic) : mic_(mic) {}
    bool StartMicrophone(int owner) override { return mic_.StartMicrophone(owner); }
    void StopMicrophone() override { mic_.StopMicrophone(); }
    int MicUser() const override { return mic_.MicUser(); }
    void ExpectClicks(bool on, int64_t offsetNs) override { mic_.ExpectClicks(on, offsetNs); }
    void ClickDue(int64_t dueNs) override { mic_.ClickDue(dueNs); }
    MicPitchReading ReadPitch(const MicPitchEvent& event) override {
        MicPitchReading r;
        r.note = mic_.GetMidiTone(event.buffer, &r.cents, &r.frequency, event.fill);
        return r;
    }

  private:
    Microphone& mic_;
};

}  // namespace vl
