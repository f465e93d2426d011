#include "sound/mic_file_capture.h"

#include <algorithm>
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
    started_ = true;
    return true;
}

void SoundFileCapture::Stop() {
    started_ = false;
}

void SoundFileCapture::Close() {
    Stop();
    processor_ = nullptr;
}

bool SoundFileCapture::PushBlock() {
    if (!started_ || !processor_ || Finished()) return false;
    const size_t n = std::min<size_t>(blockFrames_, sound_.samples.size() - position_);
    const int64_t adc = startNs_ + std::llround(position_ * 1e9 / sound_.rate);
    processor_->Process(sound_.samples.data() + position_, static_cast<int>(n), adc);
    position_ += n;
    return true;
}

}  // namespace vl
