// What runs inside the capture callback: the device's samples are converted to 11025 Hz,
// stamped on the capture clock from the device's own capture time (not from when the
// callback ran), and fed, by capture mode, into the pitch ring (a posted event per filled
// buffer) or the clap ring (clap analysis on the spot, claps and meter values posted). It
// neither allocates nor locks; the mode is changed from the UI thread through atomics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/clap_detect.h"
#include "sound/mic_config.h"
#include "sound/mic_resample.h"
#include "sound/mic_rings.h"
#include "sound/ui_events.h"

namespace vl {

class MicStreamProcessor : private ClapListener {
  public:
    // Largest block Process converts in one go; longer blocks are split.
    static constexpr int kChunk = 4096;

    explicit MicStreamProcessor(UiEventPoster& poster);

    // UI thread, with the stream stopped: the device's rate (Hz).
    void Prepare(double deviceRate);

    // UI thread. A start clears the stopping flag and begins the mode afresh (clap detector
    // reset, clap ring from buffer 0, pitch ring continuing at its current buffer); a stop
    // sets the stopping flag, after which the callback ignores whatever still arrives.
    void StartPitchCapture() { Start(MicCaptureMode::Pitch); }
    void StartClapCapture() { Start(MicCaptureMode::Clap); }
    void StopCapture();
    MicCaptureMode CaptureMode() const { return mode_.load(std::memory_order_acquire); }
    bool Stopping() const { return stopping_.load(std::memory_order_acquire); }
    // Any thread; taken up with the next clap buffer.
    void SetClapThreshold(double k) { clapThreshold_.store(k, std::memory_order_relaxed); }
    double ClapThreshold() const { return clapThreshold_.load(std::memory_order_relaxed); }
    // One thread at a time (in the program the player's, through Microphone::ClickDue): a
    // metronome click will be heard around timeNs on the capture clock. Queued without a lock
    // and handed to the clap detector with the next block; when more than kClickQueue wait,
    // the newest is dropped.
    void ExpectClick(int64_t timeNs);
    static constexpr uint32_t kClickQueue = 64;

    // Capture thread: `count` mono samples (full scale +-1.0) at the device's rate, the first
    // one captured at adcTimeNs on the monotonic clock.
    void Process(const float* frames, int count, int64_t adcTimeNs);

    // UI thread: the pitch buffers.
    const PitchRing& PitchBuffers() const { return pitch_; }

  private:
    void Start(MicCaptureMode mode);
    void BeginCapture();
    void Take(const int16_t* samples, int count, int64_t firstOutput);
    int64_t OutputTimeNs(int64_t output) const;
    void OnClap(int64_t timeNs) override;
    void OnClapLevel(int level) override;

    UiEventPoster& poster_;
    std::unique_ptr<MicRateConverter> converter_;
    std::vector<int16_t> converted_;
    std::atomic<MicCaptureMode> mode_{MicCaptureMode::Idle};
    std::atomic<bool> stopping_{true};
    std::atomic<uint32_t> generation_{0};
    std::atomic<double> clapThreshold_{23};
    // Expected clicks, from the thread that tells them to the capture thread.
    std::array<int64_t, kClickQueue> clicks_{};
    std::atomic<uint32_t> clicksWritten_{0};
    std::atomic<uint32_t> clicksRead_{0};

    // Capture thread only.
    uint32_t seenGeneration_ = 0;
    MicCaptureMode running_ = MicCaptureMode::Idle;
    double nsPerInput_ = 0;
    double nsPerOutput_ = 0;
    bool haveOrigin_ = false;
    double originNs_ = 0;  // capture moment of input sample 0
    PitchRing pitch_;
    int pitchIndex_ = 0;
    int pitchPosition_ = 0;
    uint32_t fillNumber_ = 0;
    ClapRing clap_;
    int64_t clapFirstNs_ = 0;
    ClapDetector detector_;
};

}  // namespace vl
