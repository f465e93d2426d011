// SynthEngine: FluidSynth with a General MIDI soundfont, fed with timestamped MIDI messages and
// rendered block by block, so every message takes effect at the synthesizer block nearest its
// moment, whenever it arrived before that block was rendered.
//
// Producers: the player thread (PushScheduled) and the UI thread (PushImmediate,
// CancelScheduled), each through a lock-free ring of its own. Consumer: whoever renders (an
// audio driver's callback, the real-time null sink, or the offline renderer); only it touches
// the FluidSynth object once loaded. Nothing on the producing or rendering paths allocates or
// locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "sound/player_ring.h"

#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace vl {

struct FluidSynthApi;

// The files the soundfont search tries, in order: FluidR3_GM, TimGM6mb (which comes with
// FluidSynth on Debian) and the system's default General MIDI soundfont. The environment
// variable VL_SOUNDFONT_SEARCH (paths separated by ':') replaces the list, so that the tests can
// run as on a machine with only one of the soundfonts installed.
// An installation's own choice comes first (UseSoundfontChoice).
std::vector<std::string> GmSoundfontCandidates();
// The soundfont choice of the installation: the files of a list, one path a line (blank lines
// and lines beginning with '#' left out), tried before the built-in ones. A missing file is
// an empty choice. Set once at start-up, before the synthesizer loads.
std::vector<std::string> ReadSoundfontChoice(const std::filesystem::path& file);
void UseSoundfontChoice(std::vector<std::string> files);
// The General MIDI soundfont to use: `preferred` when it names a soundfont file, else the first
// candidate that is one; empty when none exists.
std::string FindGmSoundfont(const std::string& preferred = {});

// Where each note-on took effect, for the benchmark: due and applied frame, while room lasts.
struct SynthApplyTrace {
    int64_t* dueFrame = nullptr;
    int64_t* appliedFrame = nullptr;
    size_t capacity = 0;
    std::atomic<size_t> count{0};
};

class SynthEngine {
  public:
    struct Options {
        std::string soundfont;  // see FindGmSoundfont
        int sampleRate = 44100;
        int audioGroups = 1;  // stereo pairs: MIDI channel c sounds on pair c % audioGroups
        bool effects = true;  // reverb and chorus
        double gain = 0.5;
    };
    // Messages wait in rings of this size; beyond it they are dropped and counted.
    static constexpr size_t kRingSize = 8192;
    // FluidSynth renders 64 frames at a time; a message takes effect at a block boundary.
    static constexpr int kBlockFrames = 64;

    SynthEngine();
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Creates the synthesizer and loads the soundfont: slow (FluidR3 takes most of a second),
    // so the program calls it off the UI thread. The reason when it cannot (nothing when loaded).
    [[nodiscard]] std::optional<std::string> Load(const Options& options);
    bool Loaded() const { return loaded_.load(std::memory_order_acquire); }
    int SampleRate() const { return options_.sampleRate; }
    int AudioGroups() const { return options_.audioGroups; }

    // Player thread: a message for its moment on the monotonic clock.
    bool PushScheduled(uint32_t message, int64_t dueNs);
    // UI thread: a message for the next block.
    bool PushImmediate(uint32_t message);
    // UI thread, while the player hands nothing over: scheduled messages not yet applied are
    // dropped.
    void CancelScheduled();
    // The synthesizer's own output gain, a factor on every sample rendered from now on (1 at
    // start). Any thread.
    void SetOutputGain(float factor) { outputGain_.store(factor, std::memory_order_relaxed); }
    float OutputGain() const { return outputGain_.load(std::memory_order_relaxed); }
    uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // Rendering. `out` holds 2 * AudioGroups() buffers of `frames` floats that are mixed into.
    // In real time the monotonic time of the first frame maps the sample clock to the monotonic
    // clock; offline the sample clock is the time itself (frame f is at f / rate seconds).
    void RenderRealtime(int frames, float** out, int nout, int64_t nowNs);
    void RenderOffline(int frames, float** out, int nout);
    int64_t FramesRendered() const { return frames_; }
    // The frame at which a moment of the monotonic clock is rendered, under the current mapping.
    int64_t FrameForTime(int64_t ns) const;

    void SetApplyTrace(SynthApplyTrace* trace) { trace_ = trace; }

    // Plays through the first of FluidSynth's audio drivers that opens ("pulseaudio", "alsa",
    // "jack"); JACK only when a JACK server runs, so none is started. When none opens, the
    // reason, naming what was tried. The driver's thread then renders in real time.
    [[nodiscard]] std::optional<std::string> StartAudio(const std::vector<std::string>& drivers);
    void StopAudio();
    // The driver StartAudio opened.
    const std::string& AudioDriver() const { return audioDriver_; }

  private:
    struct TimedMessage {
        int64_t dueNs;
        uint32_t message;
        uint32_t generation;
    };
    void Render(int frames, float** out, int nout);
    void ApplyDue();
    void Apply(uint32_t message, int64_t dueFrame);
    void UpdateMapping(int64_t nowNs);
    static int AudioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

    Options options_;
    const FluidSynthApi* fluid_ = nullptr;  // set by Load once the library is open
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::string audioDriver_;
    std::atomic<bool> loaded_{false};

    SpscRing<TimedMessage, kRingSize> scheduled_;
    SpscRing<uint32_t, 1024> immediate_;
    std::atomic<uint32_t> generation_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<float> outputGain_{1.0f};

    // Renderer side.
    int64_t frames_ = 0;    // frames rendered so far
    int64_t originNs_ = 0;  // the monotonic time of frame 0
    bool mapped_ = false;
    static constexpr int kMappingWindow = 64;  // callbacks
    int64_t windowMinNs_ = 0;
    int windowCount_ = 0;
    int64_t catchUpNs_ = 0;  // added to the moments of messages that waited for loading
    int64_t lastAppliedFrame_ = 0;
    SynthApplyTrace* trace_ = nullptr;
};

}  // namespace vl
