#include "sound/mic_file_capture.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "sound/mic_stream.h"

namespace vl {

SoundFileCapture::SoundFileCapture(MonoSound sound, int blockFrames, int64_t startNs)
    : sound_(std::move(sound)), blockFrames_(std::max(1, blockFrames)), startNs_(startNs) {}

SoundFileCapture::~SoundFileCapture() {
    Close();
}

bool SoundFileCapture::Open(const std::string&, MicStreamProcessor& processor,
                            CaptureError* error) {
    if (missing_) {
        if (error) *error = {CaptureFailure::NoDevice, {}};
        return false;
    }
    processor.Prepare(sound_.rate);
    processor_ = &processor;
    return true;
}

bool SoundFileCapture::Start(CaptureError* error) {
    if (!processor_) {
        if (error) *error = {CaptureFailure::Failed, "not open"};
        return false;
    }
    running_ = true;
    return true;
}

void SoundFileCapture::Stop() {
    running_ = false;
    Join();
}

void SoundFileCapture::Close() {
    Stop();
    processor_ = nullptr;
}

bool SoundFileCapture::PushBlock() {
    if (!running_ || !processor_ || finished()) return false;
    const size_t n = std::min<size_t>(blockFrames_, sound_.samples.size() - position_);
    const int64_t adc = startNs_ + std::llround(position_ * 1e9 / sound_.rate);
    processor_->Process(sound_.samples.data() + position_, static_cast<int>(n), adc);
    position_ += n;
    return true;
}

void SoundFileCapture::RunInThread(double speed) {
    Join();
    thread_ = std::thread([this, speed] {
        const auto begin = std::chrono::steady_clock::now();
        while (running_ && PushBlock()) {
            if (speed > 0) {
                const double due = position_ / sound_.rate / speed;
                std::this_thread::sleep_until(
                    begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(due)));
            }
        }
    });
}

void SoundFileCapture::Join() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

}  // namespace vl
