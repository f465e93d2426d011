/*
 * Plays queued samples into a microphone processor in step with the monotonic clock. Open attaches
 * the processor, Start fixes the time origin, and from then on each timeout calls Tick, which
 * hands over the blocks that have fallen due. Play only appends to the queue that Tick drains, so
 * sound can be queued at any time.
 */
#include "ui/test_mic_capture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/clock.h"
#include "sound/mic_config.h"
#include "sound/mic_stream.h"
#include "sound/mic_wav.h"

namespace vl {

ScriptedMicCapture::ScriptedMicCapture() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

ScriptedMicCapture::~ScriptedMicCapture() {
    Close();
}

std::optional<CaptureError> ScriptedMicCapture::Open(const std::string&,
                                                     MicStreamProcessor& processor) {
    processor.Prepare(kMicRate);
    processor_ = &processor;
    return std::nullopt;
}

std::optional<CaptureError> ScriptedMicCapture::Start() {
    if (!processor_) return CaptureError{CaptureFailure::Failed, "not open"};
    startNs_ = DefaultClock().MonotonicNs();
    // Reset together with startNs_, because Tick compares this count with the time passed since
    // that origin.
    fed_ = 0;
    timer_.start();
    return std::nullopt;
}

void ScriptedMicCapture::Stop() {
    timer_.stop();
}

void ScriptedMicCapture::Close() {
    Stop();
    processor_ = nullptr;
}

bool ScriptedMicCapture::Play(const std::filesystem::path& wav) {
    try {
        const MonoSound s = ReadWavMono(wav);
        if (s.rate != kMicRate) return false;
        queued_.insert(queued_.end(), s.samples.begin(), s.samples.end());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ScriptedMicCapture::Tick() {
    if (!processor_) return;
    // As many samples as the time since the start asks for, in blocks a device would give.
    const int64_t now = DefaultClock().MonotonicNs();
    // After 100 ms this gives 1102 samples: four blocks of 256 go out and the remaining 78 wait
    // for a later tick.
    const int64_t due = (now - startNs_) * kMicRate / 1000000000;
    std::vector<float> block(256);
    while (fed_ + int64_t(block.size()) <= due) {
        for (float& v : block) {
            if (queued_.empty()) {
                v = 0.0f;
            } else {
                v = queued_.front();
                queued_.pop_front();
            }
        }
        // The time of the block's first sample comes from the sample count, not from the clock, so
        // a late tick leaves no gap: the second block is stamped 23219954 ns after the start.
        const int64_t adc = startNs_ + fed_ * 1000000000 / kMicRate;
        processor_->Process(block.data(), int(block.size()), adc);
        fed_ += int64_t(block.size());
    }
}

}  // namespace vl
