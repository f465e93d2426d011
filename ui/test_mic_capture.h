// A capture device for scripted runs (--test-script with VL_TEST_MICROPHONE=wav): it "hears"
// the WAV files the script asks it to play (11025 Hz mono, as the test writes them) and silence
// otherwise, fed to the microphone's processor on a timer in real time from the UI thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <deque>
#include <filesystem>

#include "sound/mic_audio_capture.h"

namespace vl {

class ScriptedMicCapture : public QObject, public AudioCapture {
  public:
    ScriptedMicCapture();
    ~ScriptedMicCapture() override;

    std::optional<CaptureError> Open(const std::string& deviceName,
                                     MicStreamProcessor& processor) override;
    bool IsOpen() const override { return processor_ != nullptr; }
    std::optional<CaptureError> Start() override;
    void Stop() override;
    void Close() override;

    // Queues the file's sound after what is queued; false when it cannot be read or is not at
    // 11025 Hz.
    bool Play(const std::filesystem::path& wav);
    // Whether everything queued has been heard.
    bool Idle() const { return queued_.empty(); }
    bool Running() const { return timer_.isActive(); }

  private:
    void Tick();

    MicStreamProcessor* processor_ = nullptr;
    QTimer timer_;
    std::deque<float> queued_;
    int64_t startNs_ = 0;
    int64_t fed_ = 0;  // samples given since the start
};

}  // namespace vl
