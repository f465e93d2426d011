// The microphone service: owners and their capture modes, a missing device, settings.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "sound/mic_file_capture.h"
#include "sound/microphone.h"
#include "tests/mic/mic_signals.h"

namespace vl {
namespace {

class MicrophoneTest : public ::testing::Test {
  protected:
    void SetUp() override { SetMessageSink(&messages); }
    void TearDown() override { SetMessageSink(nullptr); }
    RecordingMessageSink messages;
    RecordingUiPoster log;
};

TEST(MicUser, OwnersListenForClapsOrPitches) {
    for (int owner : {4, 5, 6, int{kMicWizardClap}})
        EXPECT_EQ(CaptureModeForOwner(owner), MicCaptureMode::Clap) << owner;
    for (int owner : {1, 2, 3, 7, 12, int{kMicWizardTone}, int{kMicTuner}})
        EXPECT_EQ(CaptureModeForOwner(owner), MicCaptureMode::Pitch) << owner;
    EXPECT_EQ(CaptureModeForOwner(kMicNone), MicCaptureMode::Idle);
}

// No capture device: each attempt to switch the microphone on says so once, in one message,
// and leaves nothing half-open; a later attempt tries again.
TEST_F(MicrophoneTest, MissingDeviceIsReportedOncePerAttempt) {
    SoundFileCapture capture(vltest::Silence(44100, 1));
    capture.SetMissing(true);
    Microphone mic(capture, log);
    mic.SetCpuSpeedProbe(nullptr);
    EXPECT_FALSE(mic.StartMicrophone(1));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("cannot be used"), std::string::npos);
    EXPECT_NE(messages.entries[0].text.find("No sound input device"), std::string::npos);
    EXPECT_EQ(mic.MicUser(), kMicNone);
    EXPECT_FALSE(mic.IsOpen());
    mic.StopMicrophone();  // nothing to stop, nothing reported
    EXPECT_EQ(messages.entries.size(), 1u);

    capture.SetMissing(false);  // the device was plugged in
    EXPECT_TRUE(mic.StartMicrophone(1));
    EXPECT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(mic.MicUser(), 1);
}

TEST_F(MicrophoneTest, SlowProcessorAsksFirst) {
    SoundFileCapture capture(vltest::Silence(44100, 1));
    Microphone mic(capture, log);
    mic.SetCpuSpeedProbe([] { return 150; });
    messages.answers = {MsgResult::No, MsgResult::Yes};  // by message
    EXPECT_FALSE(mic.StartMicrophone(1));
    EXPECT_FALSE(mic.IsOpen());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].buttons, MsgButtons::YesNo);
    EXPECT_NE(messages.entries[0].text.find("200"), std::string::npos);
    EXPECT_TRUE(mic.StartMicrophone(1));
    EXPECT_TRUE(mic.StartMicrophone(2));  // asked only until it was answered with yes
    EXPECT_EQ(messages.entries.size(), 2u);
}

// Switching owners restarts the capture in the new owner's mode; stopping clears the owner.
TEST_F(MicrophoneTest, OwnersSwitchTheCaptureMode) {
    MonoSound sound = vltest::Sine(440, 44100, 3.0, -12);
    SoundFileCapture capture(sound, 441);
    Microphone mic(capture, log);
    mic.SetCpuSpeedProbe(nullptr);
    ASSERT_TRUE(mic.StartMicrophone(2));
    for (int i = 0; i < 50; ++i)
        capture.PushBlock();  // 0.5 s
    auto pitchEvents = log.Take();
    EXPECT_EQ(std::count_if(pitchEvents.begin(), pitchEvents.end(),
                            [](const UiEvent& e) { return e.type == kEvMicPitch; }),
              2);
    ASSERT_TRUE(mic.StartMicrophone(5));
    EXPECT_EQ(mic.MicUser(), 5);
    EXPECT_EQ(mic.Processor().CaptureMode(), MicCaptureMode::Clap);
    for (int i = 0; i < 50; ++i)
        capture.PushBlock();
    for (const auto& e : log.Take())
        EXPECT_NE(e.type, kEvMicPitch);
    mic.StopMicrophone();
    EXPECT_EQ(mic.MicUser(), kMicNone);
    EXPECT_TRUE(mic.Processor().Stopping());
    EXPECT_TRUE(mic.IsOpen());  // stays open until the program ends
    mic.CloseMicrophone();
    EXPECT_FALSE(mic.IsOpen());
}

// A buffer refilled after its event gives no tone instead of a later sound's note.
TEST_F(MicrophoneTest, LateAnalysisOfARefilledBufferGivesNoTone) {
    SoundFileCapture capture(vltest::Sine(440, 44100, 2.0, -12), 441);
    Microphone mic(capture, log);
    mic.SetCpuSpeedProbe(nullptr);
    mic.ApplyConfig({});
    ASSERT_TRUE(mic.StartMicrophone(1));
    while (capture.PushBlock()) {
    }
    std::vector<UiEvent> pitch;
    for (const auto& e : log.Take())
        if (e.type == kEvMicPitch) pitch.push_back(e);
    ASSERT_GE(pitch.size(), 6u);
    const UiEvent& old = pitch[0];  // its buffer has been refilled since
    int cents = 0;
    double hz = 0;
    EXPECT_EQ(mic.GetMidiTone(static_cast<int>(old.param1), &cents, &hz,
                              static_cast<uint32_t>(old.param2)),
              0);
    const UiEvent& last = pitch.back();
    EXPECT_EQ(mic.GetMidiTone(static_cast<int>(last.param1), &cents, &hz,
                              static_cast<uint32_t>(last.param2)),
              69);
    EXPECT_NEAR(hz, 440, 1);
}

TEST_F(MicrophoneTest, SettingsAreClampedAndKept) {
    SoundFileCapture capture(vltest::Silence(44100, 1));
    Microphone mic(capture, log);
    const MicConfig defaults;
    EXPECT_EQ(defaults.clapSensitivity, 2);
    EXPECT_EQ(defaults.pitchSensitivity, 3);
    EXPECT_FALSE(defaults.largeWindow);
    EXPECT_EQ(defaults.harmonicChoice, 0);
    EXPECT_EQ(defaults.referencePitchTenths, 4400);
    mic.SetMicSensitivity(12, -1, true);
    mic.SetHarmonicWeights(5);
    mic.SetReferencePitch(470);
    EXPECT_EQ(mic.Config().clapSensitivity, 9);
    EXPECT_EQ(mic.Config().pitchSensitivity, 0);
    EXPECT_EQ(mic.Config().harmonicChoice, 2);
    EXPECT_EQ(mic.Config().referencePitchTenths, 4500);
    EXPECT_EQ(mic.Detector().WindowSize(), 4096);
    EXPECT_EQ(mic.Processor().ClapThreshold(), ClapThreshold(9));
    // opening uses the opening values only until the settings are applied again
    mic.SetCpuSpeedProbe(nullptr);
    ASSERT_TRUE(mic.StartMicrophone(1));
    EXPECT_EQ(mic.Detector().WindowSize(), 4096);
    EXPECT_EQ(mic.Processor().ClapThreshold(), ClapThreshold(9));
    EXPECT_EQ(mic.Detector().ReferencePitch(), 450);
}

}  // namespace
}  // namespace vl
