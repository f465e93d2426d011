// Microphone capture on PortAudio: callback mode at the device's own rate (its blocking read
// corrupts memory on JACK), mono, each block handed to the microphone's processor with the
// moment the device says its first sample was captured, mapped onto the monotonic clock.
#pragma once

#include <string>
#include <vector>

#include "base/clock.h"
#include "sound/mic_audio_capture.h"

typedef void PaStream;
struct PaStreamCallbackTimeInfo;

namespace vl {

class PortAudioCapture : public AudioCapture {
  public:
    explicit PortAudioCapture(Clock& clock = DefaultClock());
    ~PortAudioCapture() override;
    PortAudioCapture(const PortAudioCapture&) = delete;
    PortAudioCapture& operator=(const PortAudioCapture&) = delete;

    std::optional<CaptureError> Open(const std::string& deviceName,
                                     MicStreamProcessor& processor) override;
    bool IsOpen() const override { return stream_ != nullptr; }
    std::optional<CaptureError> Start() override;
    void Stop() override;
    void Close() override;

    // The device's rate and channel count of the open stream.
    double Rate() const { return rate_; }
    int Channels() const { return channels_; }

  private:
    static int Callback(const void* input, void* output, unsigned long frames,
                        const ::PaStreamCallbackTimeInfo* time, unsigned long flags, void* self);
    void Deliver(const float* input, unsigned long frames, double adcTime, double now);

    Clock& clock_;
    bool initialized_ = false;
    PaStream* stream_ = nullptr;
    MicStreamProcessor* processor_ = nullptr;
    double rate_ = 0;
    int channels_ = 0;
    double inputLatency_ = 0;
    bool running_ = false;
    std::vector<float> mono_;
};

}  // namespace vl
