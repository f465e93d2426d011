/*
 * Brings up the synthesizer on a background thread: it loads the soundfont, then tries the audio
 * drivers, then the null sink if that was listed. Load leaves its result in a detail text and a
 * status, and posts the status last. When loading is deferred, it takes both an opened port and
 * LoadDeferred, in either order, or a direct StartLoading. A port refers to the engine inside this
 * object, so it must not outlive it.
 */
#include "devices/builtin_synth.h"

#include <chrono>

#include "devices/midi_lib_messages.h"

namespace vl {

BuiltinSynth::BuiltinSynth(Options options, UiEventPoster* poster)
    : options_(std::move(options)), poster_(poster) {
    // A soundfont named by the caller is used or refused, never silently replaced: one that is
    // not a soundfont fails to load and says so.
    soundfont_ = options_.soundfont.empty() ? FindGmSoundfont() : options_.soundfont;
}

BuiltinSynth::~BuiltinSynth() {
    // Joined first, because Load uses the engine and may still create nullSink_.
    if (loader_.joinable()) loader_.join();
    if (nullSink_) nullSink_->Stop();
    engine_.StopAudio();
}

void BuiltinSynth::StartLoading() {
    // A loader_ that has finished but isn't joined still counts as joinable, so loading never runs
    // twice.
    if (loader_.joinable() || Status() != kLoading) return;
    loader_ = std::thread([this] { Load(); });
}

void BuiltinSynth::Load() {
    int status = kSynthReady;
    std::string detail;
    SynthEngine::Options engineOptions = options_.engine;
    engineOptions.soundfont = soundfont_;
    if (std::optional<std::string> error = engine_.Load(engineOptions)) {
        detail = *error;
        status = kSynthNoSoundfont;
    } else {
        std::vector<std::string> drivers;
        bool useNull = false;
        for (const auto& d : options_.drivers) {
            if (d == "null")
                useNull = true;
            else
                drivers.push_back(d);
        }
        std::optional<std::string> audioError;
        // "null" is the last resort wherever it stands in the list: {"null", "alsa"} tries alsa
        // first.
        if (!drivers.empty() && !(audioError = engine_.StartAudio(drivers))) {
            detail = engine_.AudioDriver();
        } else if (useNull) {
            nullSink_ = std::make_unique<RealtimeNullSink>(engine_);
            nullSink_->Start();
            detail = "null";
        } else {
            detail = audioError ? *audioError : "no audio driver to try";
            // What FluidSynth or ALSA said while StartAudio tried the drivers.
            std::string library = drivers.empty() ? std::string() : LastAudioLibraryMessage();
            if (!library.empty()) detail += ": " + library;
            status = kSynthNoAudio;
        }
    }
    {
        std::lock_guard lock(detailMutex_);
        detail_ = detail;
    }
    // Stored after the detail, so whoever sees an ended status also finds its text in Detail.
    status_.store(status, std::memory_order_release);
    if (poster_) poster_->Post(MakeSynthStatusEvent(status));
}

// Checks every 5 ms. If loading was never started, it runs to the timeout and returns false.
bool BuiltinSynth::WaitLoaded(int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Status() == kLoading) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string BuiltinSynth::Detail() const {
    std::lock_guard lock(detailMutex_);
    return detail_;
}

void BuiltinSynth::LoadDeferred() {
    deferralEnded_ = true;
    if (portOpened_) StartLoading();
}

std::unique_ptr<MidiOutPort> BuiltinSynth::OpenPort() {
    portOpened_ = true;
    if (!options_.deferLoading || deferralEnded_) StartLoading();
    return std::make_unique<SynthPort>(engine_);
}

}  // namespace vl
