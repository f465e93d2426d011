// The live capture path on PortAudio, against ALSA devices of a private configuration: a
// "file" device that plays a prepared recording into the capture, and a default device that
// does not exist. ALSA's "null" device keeps no time, so the recording arrives faster than
// real time; the checks do not depend on its pace.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "base/messages.h"
#include "devices/mic_portaudio_capture.h"
#include "sound/microphone.h"
#include "tests/mic/mic_signals.h"
#include "tests/support/temp_dir.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

class PortAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldHome_ = getenv("HOME") ? getenv("HOME") : "";
        setenv("HOME", home_.c_str(), 1);
        snd_config_update_free_global();  // read the private configuration afresh
        SetMessageSink(&messages_);
    }
    void TearDown() override {
        SetMessageSink(nullptr);
        setenv("HOME", oldHome_.c_str(), 1);
        snd_config_update_free_global();
    }
    void WriteAsoundrc(const std::string& text) { std::ofstream(home_ / ".asoundrc") << text; }

    vltest::TempDir homeDir_{"vl_mic_home"};
    const fs::path& home_ = homeDir_.path();
    std::string oldHome_;
    RecordingMessageSink messages_;
    RecordingUiPoster log_;
};

// Raw little-endian float samples of a tone (the file device reads the capture format).
void WriteRawSine(const fs::path& path, double hz, double rate, double seconds) {
    std::ofstream out(path, std::ios::binary);
    for (long i = 0; i < static_cast<long>(rate * seconds); ++i) {
        const float v = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * hz * i / rate));
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
}

std::vector<UiEvent> WaitForEvents(RecordingUiPoster& log, int type, size_t count) {
    std::vector<UiEvent> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (auto now = std::chrono::steady_clock::now(); got.size() < count && now < deadline;
         now = std::chrono::steady_clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        for (const auto& e : log.TakeWhenPosted(static_cast<int>(left.count()) + 1))
            if (e.type == type) got.push_back(e);
    }
    return got;
}

TEST_F(PortAudioTest, CapturesAToneThroughTheCallback) {
    // The null device asks for the rate it is opened with; PortAudio opens ALSA's default at
    // 44100 Hz, float samples.
    WriteRawSine(home_ / "in.raw", 440, 44100, 20);
    WriteAsoundrc("pcm.!default { type file slave.pcm \"null\" file \"/dev/null\" infile \"" +
                  (home_ / "in.raw").string() + "\" format \"raw\" }\n");
    PortAudioCapture capture;
    Microphone mic(capture, log_);
    mic.SetCpuSpeedProbe(nullptr);
    mic.ApplyConfig({});
    ASSERT_TRUE(mic.StartMicrophone(1))
        << (messages_.entries.empty() ? "" : messages_.entries[0].text);
    auto pitch = WaitForEvents(log_, kEvMicPitch, 4);
    mic.StopMicrophone();  // the callback has finished when this returns
    for (const auto& e : log_.Take())
        if (e.type == kEvMicPitch) pitch.push_back(e);
    ASSERT_GE(pitch.size(), 4u);
    for (size_t i = 1; i < pitch.size(); ++i) {
        EXPECT_EQ(pitch[i].param1, (pitch[i - 1].param1 + 1) % 4);
        EXPECT_EQ(pitch[i].param2, pitch[i - 1].param2 + 1);
    }
    EXPECT_EQ(capture.Channels(), 1);
    EXPECT_GT(capture.Rate(), 0);
    int cents = 0;
    double hz = 0;
    // The last buffer posted is complete; the one after it may have been cut by the stop.
    const UiEvent& last = pitch.back();
    EXPECT_EQ(mic.GetMidiTone(static_cast<int>(last.param1), &cents, &hz,
                              static_cast<uint32_t>(last.param2)),
              69);
    EXPECT_NEAR(hz, 440, 1);
    EXPECT_TRUE(messages_.entries.empty());
}

TEST_F(PortAudioTest, MissingDeviceIsOneClearMessageAndNoNoise) {
    WriteAsoundrc("pcm.!default { type hw card 29 }\nctl.!default { type hw card 29 }\n");
    PortAudioCapture capture;
    Microphone mic(capture, log_);
    mic.SetCpuSpeedProbe(nullptr);
    ::testing::internal::CaptureStderr();
    const bool started = mic.StartMicrophone(5);
    const std::string noise = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
    ASSERT_EQ(messages_.entries.size(), 1u);
    EXPECT_NE(messages_.entries[0].text.find("microphone cannot be used"), std::string::npos);
    EXPECT_EQ(noise, "");
    EXPECT_FALSE(mic.IsOpen());
    EXPECT_EQ(mic.MicUser(), kMicNone);
}

}  // namespace
}  // namespace vl
