// What the rhythm engine queues on the player: metronome bars with their codes, the rhythm, the
// user's taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "rhythm/clap_rhythm.h"
#include "tests/rhythm/rhythm_test_support.h"

namespace vl {
namespace {

using vltest::Note;
using vltest::Notes;
using vltest::Rest;
using vltest::Tied;

// Records the queued events as short words, per track.
class RecordingOutput : public RhythmOutput {
  public:
    void PutMidi(int track, int status, int data1, int data2) override {
        Add(track, ((status & 0xF0) == 0x90 ? "on" : "off") + std::string(" ") +
                       std::to_string(data1) + "/" + std::to_string(data2));
    }
    void PutDelay(int track, int ticks) override { Add(track, "d" + std::to_string(ticks)); }
    void PutSync(int track, int exercise, int code) override {
        Add(track, "sync" + std::to_string(exercise) + ":" + std::to_string(code));
    }
    void AddClick(int duration, int drop, bool silent, bool accent, int code) override {
        char b[64];
        std::snprintf(b, sizeof b, "%s%d%s%s", accent ? "A" : "c", duration, drop ? "-" : "",
                      silent ? " silent" : "");
        std::string w = b;
        if (code) {
            std::snprintf(b, sizeof b, " #%x", code);
            w += b;
        }
        Add(2, w);
    }
    RhythmVoice RhythmSound() const override { return {9, 100, 39}; }
    void Play() override { ++plays; }

    std::vector<std::string> track1, track2;
    int plays = 0;

  private:
    void Add(int track, const std::string& w) { (track == 1 ? track1 : track2).push_back(w); }
};

using Words = std::vector<std::string>;

class PlaybackTest : public testing::Test {
  protected:
    void SetRhythm(int signature, const std::vector<WrittenNote>& notes) {
        rhythm.SetRhythm(signature, notes);
        rhythm.SetOutput(&out);
    }
    ManualClock clock;
    SeededRandom random{1};
    tClapRhythm rhythm{clock, random};
    RecordingOutput out;
};

TEST_F(PlaybackTest, MetronomeBars) {
    SetRhythm(kFourFour, Notes(4, kQuarterNote));
    rhythm.PlayMetronomeBar(5, 2, true, true, 3);
    EXPECT_EQ(out.track2,
              (Words{"A672 #401", "c672- #402", "c672- #403", "sync5:3", "c672- #404", "sync5:2"}));
    EXPECT_EQ(out.track1, (Words{"d2688"}));  // the tones wait for the bar
    EXPECT_EQ(out.plays, 1);

    // 6/8 counts two dotted quarters; the middle code comes after the first.
    out = RecordingOutput{};
    SetRhythm(6, Notes(6, kEighthNote));
    rhythm.PlayMetronomeBar(5, 7, true, false, 9);
    EXPECT_EQ(out.track2, (Words{"A1008 #201", "sync5:9", "c1008- #202", "sync5:7"}));
    EXPECT_TRUE(out.track1.empty());

    // Without metronome the clicks only take their time and tell the visual metronome nothing.
    out = RecordingOutput{};
    SetRhythm(3, Notes(3, kQuarterNote));
    rhythm.PlayMetronomeBar(5, 0, false, false, 0);
    EXPECT_EQ(out.track2, (Words{"A672 silent", "c672- silent", "c672- silent"}));
}

TEST_F(PlaybackTest, MetronomeBarsWhileClapping) {
    SetRhythm(2, Notes(4, kQuarterNote));  // two bars of 2/4
    rhythm.PlaySwitches.clapWithMetronome = false;
    rhythm.PlayMetronomeBars(5, -1);
    EXPECT_EQ(out.track2, (Words{"A672 silent", "c672- silent", "sync5:6", "A672 silent",
                                 "c672- silent", "sync5:6", "sync5:8"}));
}

TEST_F(PlaybackTest, RhythmWithLeadIn) {
    // A half tied to a quarter, a quarter rest; then a bar of two quarters.
    SetRhythm(kFourFour, {Note(kHalfNote), Tied(kQuarterNote), Rest(kQuarterNote),
                          Note(kQuarterNote), Note(kQuarterNote), Note(kHalfNote)});
    rhythm.PlaySwitches.playWithMetronome = true;
    rhythm.PlayRhythm(5, 0, true);
    // Velocity: attack 100 + 10 * weight - 30.
    EXPECT_EQ(out.track1,
              (Words{"d2688", "on 39/100", "d2016", "off 39/0", "d672", "on 39/100", "d672",
                     "off 39/0", "on 39/90", "d672", "off 39/0", "on 39/90", "d1344", "off 39/0"}));
    std::vector<std::string> codes;
    for (const std::string& w : out.track2)
        if (w.rfind("sync", 0) == 0) codes.push_back(w);
    EXPECT_EQ(codes, (Words{"sync5:1", "sync5:2", "sync5:3", "sync5:2"}));
}

TEST_F(PlaybackTest, PlayClaps) {
    SetRhythm(kFourFour, Notes(4, kQuarterNote));
    rhythm.SetTempo(90);
    rhythm.PlaySwitches.leadIn = false;
    // No taps: nothing is queued, and the caller learns there is no playback to wait for.
    rhythm.RecordClap(true, 1'000'000'000);
    EXPECT_FALSE(rhythm.PlayClaps(5));
    EXPECT_TRUE(out.track1.empty() && out.track2.empty());
    EXPECT_EQ(out.plays, 0);

    const int64_t start = 1'000'000'000, ms = 1'000'000;
    rhythm.RecordClap(false, start + 10 * ms);
    rhythm.RecordRelease(start + 300 * ms);
    rhythm.RecordClap(false, start + 672 * ms);  // held: sounds until the next tap
    rhythm.RecordClap(false, start + 700 * ms);  // from the microphone: no release
    ASSERT_TRUE(rhythm.PlayClaps(5));
    EXPECT_EQ(out.track1, (Words{"d10", "on 39/100", "d290", "off 39/0", "d372", "on 39/100", "d28",
                                 "off 39/0", "on 39/100", "d100", "off 39/0", "d1888"}));
    EXPECT_EQ(out.track2.front(), "sync5:1");
    EXPECT_EQ(out.plays, 2);

    // With the lead-in the taps come a bar later, after the lead-in's code 1.
    out = RecordingOutput{};
    rhythm.PlaySwitches.leadIn = true;
    rhythm.SetTempo(180);  // the taps keep the tempo of their attempt
    ASSERT_TRUE(rhythm.PlayClaps(5));
    EXPECT_EQ(out.track1.front(), "d2698");
    EXPECT_EQ(out.track2.front(), "A672 #401");
    EXPECT_EQ(out.track2[4], "sync5:1");
}

}  // namespace
}  // namespace vl
