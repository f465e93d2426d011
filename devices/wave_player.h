// Short sounds from wave files (the answer sounds): played asynchronously on the default audio
// output, one at a time, a new one cutting off the one playing. Files are read and the audio
// stream opened on a thread of the player's own, so the caller never waits for the device;
// the audio callback only copies samples that were prepared before the stream started.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "sound/mic_wav.h"

namespace vl {

class WavePlayer {
  public:
    // Plays a prepared sound until it ends or `cut` becomes true; false when it could not
    // play. Runs on the player's thread.
    using Output = std::function<bool(const MonoSound& sound, const std::function<bool()>& cut)>;

    // Without an output: the default device through PortAudio.
    explicit WavePlayer(Output output = {});
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Starts playing the file (a missing or unreadable file plays nothing).
    void Play(const std::filesystem::path& file);
    // Waits until nothing is asked of the player any more (tests).
    void WaitIdle();
    // The level of the sounds, 0..65535 (65535 as recorded); taken by the next sound.
    void SetGain(uint16_t gain) { gain_.store(gain, std::memory_order_relaxed); }
    uint16_t Gain() const { return gain_.load(std::memory_order_relaxed); }

  private:
    void Run();

    Output output_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<std::filesystem::path> next_;
    bool busy_ = false;
    bool quit_ = false;
    std::atomic<uint16_t> gain_{65535};
    std::thread thread_;
};

// Plays on the default PortAudio output in callback mode.
[[nodiscard]] bool PlayOnDefaultOutput(const MonoSound& sound, const std::function<bool()>& cut);

}  // namespace vl
