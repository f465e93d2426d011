/*
 * Feeds a sound held in memory to a MicStreamProcessor block by block, with capture times computed
 * from the position in the sound rather than read from a clock. Blocks flow only after Open and
 * then Start, and PushBlock processes them on its caller's thread.
 */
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

std::optional<CaptureError> SoundFileCapture::Open(const std::string&,
                                                   MicStreamProcessor& processor) {
    if (missing_) return CaptureError{CaptureFailure::NoDevice, {}};
    processor.Prepare(sound_.rate);
    // Set after Prepare, which throws for a rate outside 1000..384000 Hz, so a refused first open
    // leaves the device closed.
    processor_ = &processor;
    return std::nullopt;
}

std::optional<CaptureError> SoundFileCapture::Start() {
    if (!processor_) return CaptureError{CaptureFailure::Failed, "not open"};
    started_ = true;
    return std::nullopt;
}

void SoundFileCapture::Stop() {
    // position_ stays, so a later Start goes on from there.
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
