#include "devices/mic_portaudio_capture.h"

#include <portaudio.h>

#include <algorithm>
#include <cmath>

#include "devices/midi_lib_messages.h"
#include "sound/mic_stream.h"

namespace vl {

namespace {

// Frames per callback: 5.3 ms at 48 kHz.
constexpr unsigned long kFramesPerBuffer = 256;
// Longest block the callback mixes down at once; longer ones go in pieces.
constexpr int kMonoBlock = 4096;

// The Pa_* error of a failed open: in use or refusing the format counts as busy.
CaptureFailure FailureOf(PaError e) {
    switch (e) {
        case paDeviceUnavailable:
        case paInvalidSampleRate:
        case paInvalidChannelCount:
        case paSampleFormatNotSupported:
        case paBadIODeviceCombination:
            return CaptureFailure::DeviceBusy;
        default:
            return CaptureFailure::Failed;
    }
}

}  // namespace

PortAudioCapture::PortAudioCapture(Clock& clock) : clock_(clock) {
    mono_.resize(kMonoBlock);
}

PortAudioCapture::~PortAudioCapture() {
    Close();
}

std::optional<CaptureError> PortAudioCapture::Open(const std::string& deviceName,
                                                   MicStreamProcessor& processor) {
    Close();
    QuietenAudioLibraries();
    const PaError init = Pa_Initialize();
    if (init != paNoError) {
        return CaptureError{CaptureFailure::NoDevice, Pa_GetErrorText(init)};
    }
    initialized_ = true;
    PaDeviceIndex device = paNoDevice;
    if (deviceName.empty()) {
        device = Pa_GetDefaultInputDevice();
        if (device == paNoDevice) {
            CaptureError error{CaptureFailure::NoDevice, {}};
            Close();
            return error;
        }
    } else {
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount() && device == paNoDevice; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info && info->maxInputChannels > 0 && deviceName == info->name) device = i;
        }
        if (device == paNoDevice) {
            CaptureError error{CaptureFailure::DeviceNotFound, {}};
            Close();
            return error;
        }
    }
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    rate_ = info->defaultSampleRate;
    PaError result = paInvalidChannelCount;
    // Mono where the device offers it; otherwise its channels are mixed down here.
    for (int channels : {1, std::min(2, info->maxInputChannels)}) {
        PaStreamParameters in{};
        in.device = device;
        in.channelCount = channels;
        in.sampleFormat = paFloat32;
        in.suggestedLatency = info->defaultLowInputLatency;
        result =
            Pa_OpenStream(&stream_, &in, nullptr, rate_, kFramesPerBuffer, paClipOff,
                          reinterpret_cast<PaStreamCallback*>(&PortAudioCapture::Callback), this);
        if (result == paNoError) {
            channels_ = channels;
            break;
        }
        stream_ = nullptr;
    }
    if (result != paNoError) {
        CaptureError error{FailureOf(result), Pa_GetErrorText(result)};
        Close();
        return error;
    }
    if (const PaStreamInfo* si = Pa_GetStreamInfo(stream_)) {
        inputLatency_ = si->inputLatency;
        if (si->sampleRate > 0) rate_ = si->sampleRate;
    }
    processor.Prepare(rate_);
    processor_ = &processor;
    return std::nullopt;
}

std::optional<CaptureError> PortAudioCapture::Start() {
    if (!stream_) {
        return CaptureError{CaptureFailure::Failed, "not open"};
    }
    if (running_) return std::nullopt;
    const PaError e = Pa_StartStream(stream_);
    if (e != paNoError) {
        return CaptureError{FailureOf(e), Pa_GetErrorText(e)};
    }
    running_ = true;
    return std::nullopt;
}

void PortAudioCapture::Stop() {
    if (stream_ && running_) Pa_StopStream(stream_);  // waits for the callback to finish
    running_ = false;
}

void PortAudioCapture::Close() {
    Stop();
    if (stream_) Pa_CloseStream(stream_);
    stream_ = nullptr;
    processor_ = nullptr;
    if (initialized_) Pa_Terminate();
    initialized_ = false;
}

int PortAudioCapture::Callback(const void* input, void*, unsigned long frames,
                               const PaStreamCallbackTimeInfo* time, unsigned long, void* self) {
    auto* me = static_cast<PortAudioCapture*>(self);
    if (input && time)
        me->Deliver(static_cast<const float*>(input), frames, time->inputBufferAdcTime,
                    time->currentTime);
    return paContinue;
}

// The capture moment of the block's first sample: the device's own stamp, carried over to the
// monotonic clock by the distance between the stamp and the device's "now" (both on the
// stream's clock), so that the time the callback happened to run does not enter.
void PortAudioCapture::Deliver(const float* input, unsigned long frames, double adcTime,
                               double now) {
    const int64_t nowNs = clock_.MonotonicNs();
    double ago = now - adcTime;
    if (!(adcTime > 0 && now > 0 && ago >= 0 && ago < 1.0))
        ago = frames / rate_ + inputLatency_;  // no usable stamp from this host API
    int64_t firstNs = nowNs - std::llround(ago * 1e9);
    for (unsigned long done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<unsigned long>(kMonoBlock, frames - done));
        const float* block = input + done * channels_;
        const float* mono = block;
        if (channels_ > 1) {
            for (int k = 0; k < n; ++k) {
                float sum = 0;
                for (int c = 0; c < channels_; ++c)
                    sum += block[k * channels_ + c];
                mono_[k] = sum / channels_;
            }
            mono = mono_.data();
        }
        processor_->Process(mono, n, firstNs);
        done += n;
        firstNs += std::llround(n * 1e9 / rate_);
    }
}

}  // namespace vl
