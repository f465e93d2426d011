// A capture device that plays a sound (read from a WAV file) into the microphone's processor
// as a device would: blocks of the sound's own rate, each stamped with the moment its first
// sample was "captured" (the sound's start plus its position). The command-line tool and the
// tests push the blocks themselves (PushBlock).
#pragma once

#include <cstdint>

#include "sound/mic_audio_capture.h"
#include "sound/mic_wav.h"

namespace vl {

class SoundFileCapture : public AudioCapture {
  public:
    // startNs: the capture moment of the sound's first sample.
    explicit SoundFileCapture(MonoSound sound, int blockFrames = 256, int64_t startNs = 0);
    ~SoundFileCapture() override;

    // Open fails like a missing device when told to (tests of the failure path).
    void SetMissing(bool missing) { missing_ = missing; }

    std::optional<CaptureError> Open(const std::string& deviceName,
                                     MicStreamProcessor& processor) override;
    bool IsOpen() const override { return processor_ != nullptr; }
    std::optional<CaptureError> Start() override;
    void Stop() override;
    void Close() override;

    // Delivers the next block while started; false at the end of the sound.
    bool PushBlock();
    bool Finished() const { return position_ >= sound_.samples.size(); }
    // The capture moment of the next block's first sample.
    int64_t NextBlockNs() const {
        return startNs_ + static_cast<int64_t>(position_ * 1e9 / sound_.rate);
    }

  private:
    MonoSound sound_;
    int blockFrames_;
    int64_t startNs_;
    bool missing_ = false;
    MicStreamProcessor* processor_ = nullptr;
    bool started_ = false;
    size_t position_ = 0;
};

}  // namespace vl
