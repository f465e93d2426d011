/*
 * Plays wave files one at a time on a worker thread that the first Play starts. Play leaves the
 * file in a single slot, next_; Run takes it, reads and scales the samples and hands them to the
 * output, which polls a function to learn when to stop early. The mutex guards next_, busy_ and
 * quit_, and one condition variable wakes both the worker and WaitIdle.
 */
#include "devices/wave_player.h"

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "devices/midi_lib_messages.h"

namespace vl {

WavePlayer::WavePlayer(Output output)
    : output_(output ? std::move(output) : Output(PlayOnDefaultOutput)) {}

WavePlayer::~WavePlayer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void WavePlayer::Play(const std::filesystem::path& file) {
    {
        std::lock_guard lock(mutex_);
        // Overwrites a request still waiting: if B and then C are asked for before the worker
        // wakes, B is never played.
        next_ = file;
        busy_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
}

void WavePlayer::WaitIdle() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return !busy_; });
}

void WavePlayer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || next_; });
        if (quit_) return;
        const std::filesystem::path file = *next_;
        next_.reset();
        // Unlocked while reading and playing, so that Play need not wait for either and the cut
        // function below can take the mutex itself.
        lock.unlock();
        try {
            MonoSound sound = ReadWavMono(file);
            const float gain = float(gain_.load(std::memory_order_relaxed)) / 65535.0f;
            if (gain < 1.0f)
                for (float& v : sound.samples)
                    v *= gain;
            // A newer request or the end of the program cuts the sound short.
            output_(sound, [this] {
                std::lock_guard l(mutex_);
                return quit_ || next_.has_value();
            });
        } catch (const std::exception& e) {  // a missing or damaged file plays nothing
            std::fprintf(stderr, "%s\n", e.what());
        }
        lock.lock();
        // A request that came in during playback keeps busy_ set, so WaitIdle does not return
        // between two sounds.
        if (!next_) {
            busy_ = false;
            wake_.notify_all();
        }
    }
}

namespace {

struct Playback {
    const MonoSound* sound;
    std::atomic<size_t> position{0};
};

int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
             PaStreamCallbackFlags, void* data) {
    auto* p = static_cast<Playback*>(data);
    auto* out = static_cast<float*>(output);
    const std::vector<float>& samples = p->sound->samples;
    size_t pos = p->position.load(std::memory_order_relaxed);
    unsigned long i = 0;
    for (; i < frames && pos < samples.size(); ++i)
        out[i] = samples[pos++];
    // Fills the rest with silence: 1000 samples in buffers of 256 leave 232 for the fourth call,
    // which adds 24 zeros and returns paComplete.
    for (; i < frames; ++i)
        out[i] = 0.0f;
    p->position.store(pos, std::memory_order_relaxed);
    return pos < samples.size() ? paContinue : paComplete;
}

}  // namespace

bool PlayOnDefaultOutput(const MonoSound& sound, const std::function<bool()>& cut) {
    if (sound.samples.empty() || sound.rate <= 0) return false;
    QuietenAudioLibraries();
    if (Pa_Initialize() != paNoError) return false;
    Playback playback{&sound};
    PaStream* stream = nullptr;
    bool played =
        Pa_OpenDefaultStream(&stream, 0, 1, paFloat32, sound.rate, paFramesPerBufferUnspecified,
                             Callback, &playback) == paNoError;
    if (played && Pa_StartStream(stream) == paNoError) {
        while (Pa_IsStreamActive(stream) == 1 && !cut())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Pa_AbortStream(stream);
    } else {
        played = false;
    }
    // A stream that opened but did not start must be closed too, and before playback, which the
    // callback points to, goes out of scope.
    if (stream) Pa_CloseStream(stream);
    Pa_Terminate();
    return played;
}

}  // namespace vl
