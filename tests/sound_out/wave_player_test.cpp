// The answer sounds: the player reads a file and hands it to its output on a thread of its
// own; a newer sound cuts the one playing; a missing file plays nothing. The shipped sounds
// are short and audible.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/wave_player.h"
#include "tests/support/temp_dir.h"

namespace vl {
namespace {

struct Played {
    size_t samples;
    double rate;
    bool cut;
};

class Recorder {
  public:
    // Holds every sound until it is cut (or 5 s pass) when `hold` is set.
    explicit Recorder(bool hold) : hold_(hold) {}
    WavePlayer::Output Output() {
        return [this](const MonoSound& s, const std::function<bool()>& cut) {
            {
                std::lock_guard lock(mutex_);
                ++started_;
            }
            startedChanged_.notify_all();
            bool wasCut = false;
            // The cut is a question the output asks between its blocks, as the audio device
            // does; the pause stands for the device playing a block.
            for (int i = 0; hold_ && i < 500 && !wasCut; ++i) {
                wasCut = cut();
                if (!wasCut) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::lock_guard lock(mutex_);
            played_.push_back({s.samples.size(), s.rate, wasCut});
            return true;
        };
    }
    // Waits until the output has begun `count` sounds (5 s at most); false when it has not.
    bool WaitStarted(int count) {
        std::unique_lock lock(mutex_);
        return startedChanged_.wait_for(lock, std::chrono::seconds(5),
                                        [&] { return started_ >= count; });
    }
    std::vector<Played> Taken() {
        std::lock_guard lock(mutex_);
        return played_;
    }

  private:
    bool hold_;
    std::mutex mutex_;
    std::condition_variable startedChanged_;
    int started_ = 0;
    std::vector<Played> played_;
};

std::filesystem::path Tone(const vltest::TempDir& dir, const char* name, size_t samples) {
    MonoSound s;
    s.rate = 22050;
    s.samples.resize(samples);
    for (size_t i = 0; i < samples; ++i)
        s.samples[i] = 0.5f * float(std::sin(0.1 * double(i)));
    const auto path = dir / name;
    WriteWav16(path, s);
    return path;
}

TEST(WavePlayer, PlaysTheFileAndSkipsWhatCannotBeRead) {
    vltest::TempDir dir;
    Recorder recorder(false);
    WavePlayer player(recorder.Output());
    player.Play(dir / "missing.wav");
    player.WaitIdle();
    player.Play(Tone(dir, "a.wav", 1000));
    player.WaitIdle();
    const auto played = recorder.Taken();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].samples, 1000u);
    EXPECT_DOUBLE_EQ(played[0].rate, 22050);
}

TEST(WavePlayer, ANewSoundCutsTheOnePlaying) {
    vltest::TempDir dir;
    const auto a = Tone(dir, "a.wav", 100), b = Tone(dir, "b.wav", 200);
    Recorder recorder(true);
    {
        WavePlayer player(recorder.Output());
        player.Play(a);
        ASSERT_TRUE(recorder.WaitStarted(1));
        player.Play(b);
        // b is held until the player goes away, which cuts it as well.
        ASSERT_TRUE(recorder.WaitStarted(2));
    }
    const auto played = recorder.Taken();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].samples, 100u);
    EXPECT_TRUE(played[0].cut);
    EXPECT_EQ(played[1].samples, 200u);
    EXPECT_TRUE(played[1].cut);
}

TEST(WavePlayer, ShippedAnswerSoundsAreShortAndAudible) {
    for (const char* name : {"Correct.wav", "Wrong.wav"}) {
        const MonoSound s = ReadWavMono(std::filesystem::path(VL_SOURCE_DIR) / "Media" / name);
        const double seconds = double(s.samples.size()) / s.rate;
        EXPECT_GT(seconds, 0.2) << name;
        EXPECT_LT(seconds, 1.0) << name;
        float peak = 0;
        for (float v : s.samples)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LT(peak, 1.0f) << name;  // no clipping
    }
}

}  // namespace
}  // namespace vl
