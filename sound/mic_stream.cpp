/*
 * Turns device blocks into pitch buffers or clap analysis on one capture time line. Prepare must
 * come first, as Process drops its input while there is no converter. The UI thread requests a
 * capture by publishing a mode and a new generation number; the capture thread notices the number
 * in Process and resets its own state there, so that state needs no lock. Converted samples then
 * go through Take, and results leave as posted events.
 */
#include "sound/mic_stream.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

// The capture moments the device reports wobble by a millisecond or so from block to block;
// the time line follows them slowly, and jumps only after a gap (an overrun, a restart).
constexpr double kFollow = 0.02;
constexpr double kJumpNs = 20e6;

}  // namespace

MicStreamProcessor::MicStreamProcessor(UiEventPoster& poster) : poster_(poster) {}

void MicStreamProcessor::Prepare(double deviceRate) {
    converter_ = std::make_unique<MicRateConverter>(deviceRate, kMicRate);
    // Sized once for the largest chunk so that Process never allocates: at 44100 Hz the ratio is
    // 4, giving 4096 / 4 + 2 = 1026 samples.
    converted_.assign(converter_->MaxOutputFor(kChunk), 0);
    nsPerInput_ = 1e9 / deviceRate;
    nsPerOutput_ = 1e9 / kMicRate;
}

void MicStreamProcessor::Start(MicCaptureMode mode) {
    // The order matters: a block that sees stopping_ cleared also sees the new generation, and
    // with it the new mode. The number changes even when the mode does not, so restarting the same
    // mode still resets the capture.
    mode_.store(mode, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    stopping_.store(false, std::memory_order_release);
}

void MicStreamProcessor::StopCapture() {
    stopping_.store(true, std::memory_order_release);
    mode_.store(MicCaptureMode::Idle, std::memory_order_release);
}

void MicStreamProcessor::ExpectClick(int64_t timeNs) {
    const uint32_t w = clicksWritten_.load(std::memory_order_relaxed);
    // The unsigned difference stays right when the counters wrap, and since 64 divides 2^32 the
    // slot order stays unbroken too.
    if (w - clicksRead_.load(std::memory_order_acquire) >= kClickQueue) return;
    clicks_[w % kClickQueue] = timeNs;
    clicksWritten_.store(w + 1, std::memory_order_release);
}

// Capture thread, on the first block of a new capture.
void MicStreamProcessor::BeginCapture() {
    running_ = mode_.load(std::memory_order_acquire);
    converter_->Reset();
    haveOrigin_ = false;
    pitchPosition_ = 0;
    // pitchIndex_ and fillNumber_ are kept: an interrupted fill 7 is followed by fill 8 in the
    // same buffer, so an event from the old capture cannot match new data.
    pitch_.Forget();
    clap_.index = 0;
    clap_.position = 0;
    detector_.Reset();
}

void MicStreamProcessor::Process(const float* frames, int count, int64_t adcTimeNs) {
    if (!converter_ || stopping_.load(std::memory_order_acquire)) return;
    const uint32_t generation = generation_.load(std::memory_order_acquire);
    if (generation != seenGeneration_) {
        seenGeneration_ = generation;
        BeginCapture();
    }
    if (running_ == MicCaptureMode::Idle) return;
    // The time line: input sample i was captured at originNs_ + i * nsPerInput_.
    const double origin = adcTimeNs - converter_->InputsTaken() * nsPerInput_;
    if (!haveOrigin_ || std::abs(origin - originNs_) > kJumpNs) {
        originNs_ = origin;
        haveOrigin_ = true;
    } else {
        // A block reported 1 ms late moves the origin by only 0.02 ms.
        originNs_ += (origin - originNs_) * kFollow;
    }
    detector_.SetThreshold(clapThreshold_.load(std::memory_order_relaxed));
    const uint32_t written = clicksWritten_.load(std::memory_order_acquire);
    uint32_t read = clicksRead_.load(std::memory_order_relaxed);
    for (; read != written; ++read)
        detector_.ExpectClick(clicks_[read % kClickQueue]);
    clicksRead_.store(read, std::memory_order_release);
    for (int done = 0; done < count;) {
        const int n = std::min(kChunk, count - done);
        const int64_t first = converter_->OutputsMade();
        const int made = converter_->Convert(frames + done, n, converted_.data());
        Take(converted_.data(), made, first);
        done += n;
    }
}

int64_t MicStreamProcessor::OutputTimeNs(int64_t output) const {
    return static_cast<int64_t>(
        std::llround(originNs_ + output * converter_->Ratio() * nsPerInput_));
}

void MicStreamProcessor::Take(const int16_t* samples, int count, int64_t firstOutput) {
    for (int k = 0; k < count; ++k) {
        if (running_ == MicCaptureMode::Pitch) {
            if (pitchPosition_ == 0) pitch_.BeginFill(pitchIndex_, ++fillNumber_);
            pitch_.Put(pitchIndex_, pitchPosition_++, samples[k]);
            if (pitchPosition_ == PitchRing::kSamples) {
                // Completed before the event is posted, or the reader could find the buffer still
                // busy. It then has about 557 ms, the time of three other buffers, before this one
                // is refilled.
                pitch_.EndFill(pitchIndex_);
                // The moment the buffer's last sample was captured.
                poster_.Post(
                    MakeMicPitchEvent(pitchIndex_, fillNumber_, OutputTimeNs(firstOutput + k)));
                pitchIndex_ = (pitchIndex_ + 1) % PitchRing::kBuffers;
                pitchPosition_ = 0;
            }
        } else {
            if (clap_.position == 0) clapFirstNs_ = OutputTimeNs(firstOutput + k);
            clap_.data[clap_.index][clap_.position++] = samples[k];
            if (clap_.position == ClapRing::kSamples) {
                detector_.FindClap(clap_.data[clap_.index].data(), clap_.index, clapFirstNs_,
                                   nsPerOutput_, *this);
                clap_.index = (clap_.index + 1) % ClapRing::kBuffers;
                clap_.position = 0;
            }
        }
    }
}

void MicStreamProcessor::OnClap(int64_t timeNs) {
    poster_.Post(MakeMicClapEvent(timeNs));
}

void MicStreamProcessor::OnClapLevel(int level) {
    poster_.Post(MakeMicLevelEvent(false, level));
}

}  // namespace vl
