// The built-in synthesizer: the first entry of the MIDI output list and the default, playing
// the role of a system's General MIDI synthesizer.
//
// The soundfont loads on a thread of its own so the program starts at once; what is sent
// meanwhile waits in the synthesizer's rings and plays when loading ends. The end is announced
// as kEvSynthStatus: ready, no audio output (the synthesizer then stays silent and the program
// goes on), or no soundfont.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/synth_engine.h"
#include "devices/synth_null_sink.h"
#include "sound/midi_port.h"

namespace vl {

// The name the settings store for the built-in synthesizer.
inline constexpr const char* kBuiltinSynthName = "Built-in synthesizer";

class BuiltinSynth {
  public:
    struct Options {
        // A soundfont of the user's choice, used as it is (loading refuses what is not a
        // soundfont); empty: FluidR3 GM, else TimGM6mb.
        std::string soundfont;
        // FluidSynth's audio drivers in the order tried; "null" is the real-time null sink.
        std::vector<std::string> drivers{"pulseaudio", "alsa", "jack"};
        SynthEngine::Options engine;
        // Opening a port leaves the loading to LoadDeferred (the program lets its window appear
        // first: reading a large soundfont takes a core for a second).
        bool deferLoading = false;
    };
    static constexpr int kLoading = -1;  // Status() before loading ended

    // `poster` receives kEvSynthStatus when loading ends (may be null).
    BuiltinSynth(Options options, UiEventPoster* poster);
    ~BuiltinSynth();
    BuiltinSynth(const BuiltinSynth&) = delete;
    BuiltinSynth& operator=(const BuiltinSynth&) = delete;

    // Whether a soundfont was named or found, so that the synthesizer belongs in the device
    // list.
    bool Available() const { return !soundfont_.empty(); }
    // Starts loading in the background; later calls do nothing.
    void StartLoading();
    // With deferLoading: from now on an open port starts the loading, one opened before too.
    void LoadDeferred();
    // Waits until loading ended; false on timeout.
    bool WaitLoaded(int timeoutMs);
    // A SynthStatus, or kLoading.
    int Status() const { return status_.load(std::memory_order_acquire); }
    // Why it is silent, or the audio driver it plays through.
    std::string Detail() const;

    // A port on the synthesizer; works at once, also while loading.
    std::unique_ptr<MidiOutPort> OpenPort();
    SynthEngine& Engine() { return engine_; }

  private:
    void Load();

    Options options_;
    UiEventPoster* poster_;
    std::string soundfont_;
    SynthEngine engine_;
    std::unique_ptr<RealtimeNullSink> nullSink_;
    std::thread loader_;
    bool portOpened_ = false, deferralEnded_ = false;
    std::atomic<int> status_{kLoading};
    mutable std::mutex detailMutex_;
    std::string detail_;
};

// A MidiOutPort that feeds a SynthEngine.
class SynthPort : public MidiOutPort {
  public:
    explicit SynthPort(SynthEngine& engine) : engine_(engine) {}
    bool SendNow(uint32_t message) override { return engine_.PushImmediate(message); }
    void SendAt(uint32_t message, int64_t dueNs) override { engine_.PushScheduled(message, dueNs); }
    void CancelPending() override { engine_.CancelScheduled(); }
    std::string ErrorText() const override { return "the synthesizer's queue is full"; }

  private:
    SynthEngine& engine_;
};

}  // namespace vl
