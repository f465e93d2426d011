/*
 * Ties the capture device, the stream processor and the pitch analysis together for one owner at a
 * time. StartMicrophone opens the device if needed, takes the microphone from its current owner
 * and starts the mode that fits the new one. Samples then reach the processor on the capture
 * thread, and its pitch events name a ring buffer that the UI thread passes to GetMidiTone.
 * Settings live in config_ and are pushed to the analysers by the setters, and again after each
 * successful open.
 */
#include "sound/microphone.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "base/messages.h"
#include "base/texts.h"
#include "base/thread_check.h"
#include "sound/mic_texts.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace vl {

// Cycles per microsecond are megahertz: 120,000,000 cycles in 40,000 us give 3000. The two sleeps
// block the caller for at least 50 ms.
int MeasureCpuSpeedMhz() {
#if defined(__x86_64__) || defined(__i386__)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto t0 = std::chrono::steady_clock::now();
    const unsigned long long c0 = __rdtsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const unsigned long long c1 = __rdtsc();
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    return us > 0 ? static_cast<int>((c1 - c0) / us) : 0;
#else
    return 100000;  // no cycle counter to read: any machine of today is fast enough
#endif
}

Microphone::Microphone(AudioCapture& device, UiEventPoster& poster)
    : device_(device), poster_(poster), processor_(poster), cpuSpeed_(MeasureCpuSpeedMhz) {
    // Room for the larger window of 4096 samples; the smaller one uses only the first 2048.
    window_.resize(2 * PitchRing::kSamples);
    previous_.resize(PitchRing::kSamples);
}

Microphone::~Microphone() {
    // Stops the device before processor_, a member it calls into, is destroyed. The UI thread
    // check in CloseMicrophone therefore holds for the destructor too, and the device must outlive
    // this object.
    CloseMicrophone();
}

void Microphone::ApplyConfig(const MicConfig& config) {
    VL_ASSERT_UI_THREAD();
    // Compared before config_ is overwritten, since afterwards the names would be equal.
    const bool deviceChanged = config.deviceName != config_.deviceName;
    config_ = config;
    SetMicSensitivity(config.clapSensitivity, config.pitchSensitivity, config.largeWindow);
    SetHarmonicWeights(config.harmonicChoice);
    SetReferencePitch(config.referencePitchTenths / 10.0);
    if (deviceChanged && device_.IsOpen()) {
        // Saved because CloseMicrophone clears micUser_. An open device without an owner is only
        // closed here; the next StartMicrophone opens the new one.
        const int owner = micUser_;
        CloseMicrophone();
        if (owner != kMicNone) StartMicrophone(owner);
    }
}

void Microphone::SetMicSensitivity(int clap, int pitch, bool largeWindow) {
    config_.clapSensitivity = std::clamp(clap, 0, 9);
    config_.pitchSensitivity = std::clamp(pitch, 0, 6);
    config_.largeWindow = largeWindow;
    processor_.SetClapThreshold(ClapThreshold(config_.clapSensitivity));
    pitch_.SetSensitivity(config_.pitchSensitivity);
    pitch_.SetWindowSize(largeWindow ? 4096 : 2048);
}

void Microphone::SetHarmonicWeights(int choice) {
    config_.harmonicChoice = std::clamp(choice, 0, 2);
    pitch_.SetHarmonicWeights(HarmonicWeightsFor(config_.harmonicChoice));
}

void Microphone::SetReferencePitch(double hz) {
    hz = std::clamp(hz, 430.0, 450.0);
    // The cast cuts off decimals, so adding 0.5 rounds to the nearest tenth: 442.3 Hz is kept as
    // 4423.
    config_.referencePitchTenths = static_cast<int>(hz * 10 + 0.5);
    pitch_.SetReferencePitch(hz);
}

bool Microphone::OpenMicrophone() {
    if (!speedChecked_) {
        const int mhz = cpuSpeed_ ? cpuSpeed_() : 100000;
        if (mhz <= 190) {
            const std::string text =
                FormatText(InterfaceTextOr(5199,
                                           "This computer may be too slow for the microphone input "
                                           "(a processor of at least %d MHz is needed). Continue?"),
                           {200LL});
            if (ShowMessageBox(InterfaceText(5008), text, {}, MsgButtons::YesNo,
                               MsgIcon::Question) != MsgResult::Yes)
                return false;
        }
        // Reached only when the speed suffices or the user agreed, so a refusal brings the
        // question back at the next open.
        speedChecked_ = true;
    }
    // The values of a freshly opened microphone, until the settings are applied.
    processor_.SetClapThreshold(23);
    // Set directly on the analysers, because this class's setters would overwrite the user's
    // values in config_, which are needed again below.
    pitch_.SetWindowSize(4096);
    pitch_.SetHarmonicWeights(HarmonicWeightsFor(-1));
    pitch_.SetReferencePitch(440.0);
    if (const std::optional<CaptureError> error = device_.Open(config_.deviceName, processor_)) {
        ReportFailure(*error);
        return false;
    }
    SetMicSensitivity(config_.clapSensitivity, config_.pitchSensitivity, config_.largeWindow);
    SetHarmonicWeights(config_.harmonicChoice);
    SetReferencePitch(config_.referencePitchTenths / 10.0);
    return true;
}

void Microphone::ReportFailure(const CaptureError& error) {
    int reason = kTextMicFailed;
    switch (error.failure) {
        case CaptureFailure::NoDevice:
            reason = kTextMicNoDevice;
            break;
        case CaptureFailure::DeviceNotFound:
            reason = kTextMicDeviceNotFound;
            break;
        case CaptureFailure::DeviceBusy:
            reason = kTextMicDeviceBusy;
            break;
        default:
            break;
    }
    // A text from the library is appended in brackets, giving "reason (library text)".
    std::string detail = FormatText(MicText(reason), {config_.deviceName});
    if (!error.detail.empty()) detail += " (" + error.detail + ")";
    ShowMessageBox(MicText(kTextMicCaption), MicText(kTextMicUnusable), detail, MsgButtons::Ok,
                   MsgIcon::Warning);
}

bool Microphone::StartMicrophone(int owner) {
    VL_ASSERT_UI_THREAD();
    if (!device_.IsOpen() && !OpenMicrophone()) return false;
    if (micUser_ != kMicNone) {
        // Stopping the processor first makes it ignore blocks that still arrive while the device
        // shuts down.
        processor_.StopCapture();
        device_.Stop();
    }
    micUser_ = owner;
    const MicCaptureMode mode = CaptureModeForOwner(owner);
    // Owner 0 ends here with the stream stopped and the device still open.
    if (mode == MicCaptureMode::Idle) return true;
    // The processor is started before the device so that the very first block already finds its
    // mode; until then Process would discard it.
    if (mode == MicCaptureMode::Clap)
        processor_.StartClapCapture();
    else
        processor_.StartPitchCapture();
    if (const std::optional<CaptureError> error = device_.Start()) {
        // Everything is put back before the message is shown: no owner, no capture and a closed
        // device, so that the next attempt opens it afresh.
        processor_.StopCapture();
        micUser_ = kMicNone;
        device_.Close();
        ReportFailure(*error);
        return false;
    }
    return true;
}

void Microphone::StopMicrophone() {
    VL_ASSERT_UI_THREAD();
    if (micUser_ == kMicNone) return;
    micUser_ = kMicNone;
    processor_.StopCapture();
    // The device stays open, which lets the next StartMicrophone skip the opening step.
    device_.Stop();
}

void Microphone::CloseMicrophone() {
    VL_ASSERT_UI_THREAD();
    micUser_ = kMicNone;
    processor_.StopCapture();
    if (device_.IsOpen()) {
        device_.Stop();
        device_.Close();
    }
}

PitchResult Microphone::AnalyzePitchBuffer(int index, uint32_t fillNumber) {
    VL_ASSERT_UI_THREAD();
    const PitchRing& ring = processor_.PitchBuffers();
    const int n = pitch_.WindowSize();
    // The newest buffer always ends the window: it starts at 2048 in a window of 4096 and at 0 in
    // one of 2048.
    int16_t* current = window_.data() + (n - PitchRing::kSamples);
    const uint32_t fill = ring.Read(index, current);
    // A fill number of 0 from the caller accepts whatever the buffer holds; any other must match,
    // so a late event cannot analyse newer samples. An empty result posts no level.
    if (fill == 0 || (fillNumber != 0 && fill != fillNumber)) return {};
    if (n > PitchRing::kSamples) {
        // The buffer before, when it is the one captured just before; silence otherwise
        // (the first buffer of a capture).
        const int before = (index + PitchRing::kBuffers - 1) % PitchRing::kBuffers;
        // For index 0 the buffer before is (0 + 3) % 4 = 3, and fill 8 needs fill 7 there. If that
        // one was overwritten meanwhile, its number no longer fits and silence takes its place.
        const uint32_t prevFill = ring.Read(before, previous_.data());
        if (prevFill != 0 && prevFill + 1 == fill)
            std::copy(previous_.begin(), previous_.end(), window_.begin());
        else
            std::fill(window_.begin(), window_.begin() + PitchRing::kSamples, int16_t{0});
    }
    PitchResult r = pitch_.Analyze(window_.data());
    poster_.Post(MakeMicLevelEvent(true, r.level));
    return r;
}

int Microphone::GetMidiTone(int index, int* cents, double* frequency, uint32_t fillNumber) {
    PitchResult r;
    try {
        r = AnalyzePitchBuffer(index, fillNumber);
    } catch (const std::exception& e) {
        ShowMessageBox("GetMidiTone", "Error in FFT or FreqToMidi", e.what(), MsgButtons::Ok,
                       MsgIcon::Error);
        // After a failed analysis the caller gets the values of an empty PitchResult, so the
        // outputs are still written. Either pointer may be null.
        r = {};
    }
    if (cents) *cents = r.cents;
    if (frequency) *frequency = r.frequency;
    return r.midi;
}

MicCaptureMode CaptureModeForOwner(int owner) {
    switch (owner) {
        case kMicNone:
            return MicCaptureMode::Idle;
        case 4:
        case 5:
        case 6:
        case kMicWizardClap:
            return MicCaptureMode::Clap;
        // The owner is a plain int, so numbers without a case of their own end up here too: 7
        // gives Pitch, and so does 13.
        default:
            return MicCaptureMode::Pitch;
    }
}

}  // namespace vl
