// The microphone service the kernel talks to (UI thread only; debug builds check it). It opens the
// capture device on first use, starts the capture mode of whoever owns the microphone (`MicUser`),
// and turns the posted pitch buffers into notes.
//
// Events posted to the UI thread (sound/ui_events.h), each in the order captured:
//   kEvMicPitch  param1 = pitch buffer index 0..3, param2 = its fill number,
//                timeNs = capture moment of its last sample. Call GetMidiTone(param1, ...).
//   kEvMicClap   param1 = 1000, param2 = the clap's moment in ms, timeNs = the same in ns,
//                both on the monotonic clock of base/clock.h (the clock of tap times).
//   kEvMicLevel  param1 = 0 in clap mode, 1 in pitch mode; param2 = the meter value.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound/mic_audio_capture.h"
#include "sound/mic_config.h"
#include "sound/mic_stream.h"
#include "sound/pitch_detect.h"
#include "sound/player.h"
#include "sound/ui_events.h"

namespace vl {

class Microphone : public PlayedClickObserver {
  public:
    // The device is used, not owned; it must outlive the microphone.
    Microphone(AudioCapture& device, UiEventPoster& poster);
    ~Microphone() override;
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    // Takes the settings (applied at once and again whenever the device is opened).
    void ApplyConfig(const MicConfig& config);
    const MicConfig& Config() const { return config_; }

    // Opens the device when needed, makes `owner` the microphone's user and starts its
    // capture mode. False (after one message to the user) when the microphone cannot be used;
    // the next call tries again.
    bool StartMicrophone(int owner);
    // Stops the capture and clears the owner (nothing when there is no owner).
    void StopMicrophone();
    int MicUser() const { return micUser_; }
    bool IsOpen() const { return device_.IsOpen(); }
    // Stops and closes the device (program end, or a change of device).
    void CloseMicrophone();

    // Clap sensitivity 0..9, pitch sensitivity 0..6, large window (4096 points).
    void SetMicSensitivity(int clap, int pitch, bool largeWindow);
    // 0 odd and even harmonics, 1 odd, 2 even.
    void SetHarmonicWeights(int choice);
    void SetReferencePitch(double hz);
    // A metronome click the program plays will be heard around timeNs (monotonic clock, the
    // clock of the capture times): the clap detector takes a sound there for a clap only when
    // it stands clearly above the clicks. One thread at a time calls it: the program's player
    // through ClickDue, or a caller of its own where no player is bound (the tool).
    void ExpectClick(int64_t timeNs) { processor_.ExpectClick(timeNs); }
    // While on, each click the player hands out (ClickDue, on the player thread: atomics and
    // the lock-free queue only) is expected offsetNs after its moment on the player: the
    // output's delay and the microphone's own latency.
    void ExpectClicks(bool on, int64_t offsetNs) {
        clickOffsetNs_.store(offsetNs, std::memory_order_relaxed);
        expectClicks_.store(on, std::memory_order_release);
    }
    void ClickDue(int64_t dueNs) override {
        if (expectClicks_.load(std::memory_order_acquire))
            ExpectClick(dueNs + clickOffsetNs_.load(std::memory_order_relaxed));
    }

    // The note (0 = none) of pitch buffer `index` (with the buffer before it for the large
    // window); posts the pitch-mode meter value. With the event's fill number (its param2),
    // a buffer refilled since the event gives no tone rather than a later sound's note; a
    // buffer being refilled while it is read gives no tone in any case.
    int GetMidiTone(int index, int* cents, double* frequency, uint32_t fillNumber = 0);
    // The same, with everything the analysis found.
    PitchResult AnalyzePitchBuffer(int index, uint32_t fillNumber = 0);

    // Asked once before the first opening; a machine at 190 MHz or less asks the user.
    void SetCpuSpeedProbe(std::function<int()> probe) { cpuSpeed_ = std::move(probe); }

    MicStreamProcessor& Processor() { return processor_; }
    PitchDetector& Detector() { return pitch_; }

  private:
    [[nodiscard]] bool OpenMicrophone();
    void ReportFailure(const CaptureError& error);

    AudioCapture& device_;
    UiEventPoster& poster_;
    MicStreamProcessor processor_;
    PitchDetector pitch_;
    MicConfig config_;
    int micUser_ = kMicNone;
    bool speedChecked_ = false;
    std::function<int()> cpuSpeed_;
    std::vector<int16_t> window_;
    std::vector<int16_t> previous_;
    std::atomic<bool> expectClicks_{false};
    std::atomic<int64_t> clickOffsetNs_{0};
};

// The processor's clock rate in MHz, measured over 40 ms.
int MeasureCpuSpeedMhz();

}  // namespace vl
