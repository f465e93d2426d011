// The mixer service: a machine without a mixer, the levels of the program's run kept and given
// back, and levels a crashed run left changed given back at the next start.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "devices/alsa_mixer.h"
#include "sound/mixer.h"

namespace vl {
namespace {

// A mixer whose lines hold numbers; a line missing from `levels` has no control.
class FakeMixer : public Mixer {
  public:
    std::map<MixerLine, uint16_t> levels;
    // Makes reads fail while HasLine still reports the line and writes still work: a control that
    // exists but cannot be read.
    bool failReads = false;
    // Counts successful writes only, so a test can tell an untouched line from one set to the
    // value it already had.
    int writes = 0;
    bool Available() const override { return true; }
    bool HasLine(MixerLine line) const override { return levels.count(line) != 0; }
    bool GetLevel(MixerLine line, uint16_t& level) override {
        // The HasLine check must come before the lookup, because operator[] would insert the
        // missing line and so give it a control.
        if (failReads || !HasLine(line)) return false;
        level = levels[line];
        return true;
    }
    bool SetLevel(MixerLine line, uint16_t level) override {
        if (!HasLine(line)) return false;
        levels[line] = level;
        ++writes;
        return true;
    }
};

// Holds the kept levels outside the service. Two services given the same store act as two starts
// of the program.
class MemoryStore : public LevelStore {
  public:
    std::map<MixerLine, uint16_t> kept;
    std::optional<uint16_t> Load(MixerLine line) const override {
        auto it = kept.find(line);
        // A missing entry differs from a kept 0, which is a real level that has to be given back.
        if (it == kept.end()) return std::nullopt;
        return it->second;
    }
    void Save(MixerLine line, uint16_t level) override { kept[line] = level; }
    void Clear(MixerLine line) override { kept.erase(line); }
};

TEST(NullMixer, ToldOnceEveryCallFailsAndTheMidiVolumeGoesByController) {
    NullMixer none;
    MemoryStore store;
    std::vector<int> told;
    MixerService m(
        none, [&](int text) { told.push_back(text); }, &store);
    m.OpenMixer();
    m.OpenMixer();
    EXPECT_EQ(told, std::vector<int>{kTextNoMixer});
    EXPECT_EQ(kTextNoMixer, 5023);
    // A marker value: it must still be 7 after the failed reads below, which shows that they leave
    // the output argument alone.
    uint16_t level = 7;
    for (MixerLine line : {MixerLine::Synth, MixerLine::Wave, MixerLine::Capture}) {
        EXPECT_FALSE(m.HasLine(line));
        EXPECT_FALSE(m.SetLineVolume(1000, line));
        EXPECT_FALSE(m.GetLineVolume(line, level));
    }
    EXPECT_FALSE(m.SetCaptureLevel(1000));
    EXPECT_EQ(level, 7);

    std::vector<uint16_t> byController;
    // With no synth line the stored MIDI volume of 40000 goes to the callback instead. The wave
    // volume of 30000 has no line to go to.
    m.BeginRun(40000, 30000, [&](uint16_t v) { byController.push_back(v); });
    EXPECT_TRUE(m.MidiVolumeByController());
    EXPECT_EQ(byController, std::vector<uint16_t>{40000});
    // At the end the MIDI output's own volume is stored; nothing was kept, nothing given back.
    const MixerService::RunVolumes v = m.EndRun(41000);
    EXPECT_EQ(v.midi, 41000);
    EXPECT_FALSE(v.waveLine);
    EXPECT_TRUE(store.kept.empty());
}

TEST(MixerRun, TheLevelFoundIsKeptTheStoredOneSetAndAtTheEndStoredAndGivenBack) {
    const uint16_t L0 = 20000, L1 = 50000;
    FakeMixer mixer;
    mixer.levels = {{MixerLine::Synth, L0}, {MixerLine::Wave, 9000}};
    MemoryStore store;
    MixerService m(mixer, {}, &store);
    m.OpenMixer();
    bool controller = false;
    // L1 is the stored MIDI volume and 0 the stored wave volume. The synth line can be read and
    // set, so the callback must stay unused.
    m.BeginRun(L1, 0, [&](uint16_t) { controller = true; });
    EXPECT_FALSE(controller);
    EXPECT_FALSE(m.MidiVolumeByController());
    EXPECT_EQ(mixer.levels[MixerLine::Synth], L1);
    // A stored wave volume of 0 leaves the wave line as it is, but its level is kept.
    EXPECT_EQ(mixer.levels[MixerLine::Wave], 9000);
    EXPECT_EQ(store.kept[MixerLine::Synth], L0);

    mixer.levels[MixerLine::Wave] = 12000;  // the user moved the slider
    // 123 is the MIDI output's own volume and must not be returned, since the synth line supplies
    // the value.
    const MixerService::RunVolumes v = m.EndRun(123);
    EXPECT_EQ(v.midi, L1);
    EXPECT_TRUE(v.waveLine);
    EXPECT_EQ(v.wave, 12000);
    // The levels are read for storing before the old ones are put back: wave returns 12000 while
    // its line goes back to 9000. The store is then emptied, so the next start has nothing to
    // recover.
    EXPECT_EQ(mixer.levels[MixerLine::Synth], L0);
    EXPECT_EQ(mixer.levels[MixerLine::Wave], 9000);
    EXPECT_TRUE(store.kept.empty());
}

TEST(MixerRun, AStoredVolumeOfZeroSetsNothingAndAnUnreadableLineGoesByController) {
    FakeMixer mixer;
    mixer.levels = {{MixerLine::Synth, 300}};
    MixerService m(mixer, {}, nullptr);
    m.OpenMixer();
    m.BeginRun(0, 0, {});
    EXPECT_EQ(mixer.writes, 0);
    // Nothing was set, so the end of the run reports the 300 found on the line, not the 0 passed
    // in.
    EXPECT_EQ(m.EndRun(0).midi, 300);

    // From here the line exists but gives no level, so there would be nothing to give back after a
    // change; the volume goes to the callback instead.
    mixer.failReads = true;
    int told = 0;
    MixerService broken(mixer, {}, nullptr);
    broken.OpenMixer();
    broken.BeginRun(5000, 0, [&](uint16_t v) { told = v; });
    EXPECT_TRUE(broken.MidiVolumeByController());
    EXPECT_EQ(told, 5000);
    // With the line unreadable, the volume passed to EndRun is the one returned.
    EXPECT_EQ(broken.EndRun(4321).midi, 4321);
}

TEST(MixerRun, LevelsLeftChangedByACrashAreGivenBackAtTheNextStart) {
    FakeMixer mixer;
    mixer.levels = {{MixerLine::Synth, 1111}, {MixerLine::Capture, 30000}};
    MemoryStore store;
    {
        // The inner scope destroys this service without EndRun. Its destructor must neither give
        // the levels back nor clear the store, or the checks after the scope fail.
        MixerService run(mixer, {}, &store);
        run.OpenMixer();
        run.BeginRun(60000, 0, {});
        ASSERT_TRUE(run.SetCaptureLevel(65000));
        // The program ends here without EndRun.
    }
    EXPECT_EQ(mixer.levels[MixerLine::Synth], 60000);
    EXPECT_EQ(mixer.levels[MixerLine::Capture], 65000);
    EXPECT_EQ(store.kept[MixerLine::Synth], 1111);
    EXPECT_EQ(store.kept[MixerLine::Capture], 30000);

    MixerService next(mixer, {}, &store);
    next.OpenMixer();
    // Puts 1111 and 30000 back from the store and then empties it. It runs before BeginRun, which
    // keeps whatever level it finds: without this step that would be the leftover 60000.
    next.RecoverLevels();
    EXPECT_EQ(mixer.levels[MixerLine::Synth], 1111);
    EXPECT_EQ(mixer.levels[MixerLine::Capture], 30000);
    EXPECT_TRUE(store.kept.empty());
    // With nothing left over, the next run starts from the user's levels.
    next.BeginRun(60000, 0, {});
    EXPECT_EQ(store.kept[MixerLine::Synth], 1111);
}

TEST(MixerCapture, TheLevelBeforeTheFirstChangeIsKeptAndGivenBackEvenWhenItWasZero) {
    FakeMixer mixer;
    mixer.levels = {{MixerLine::Capture, 0}};
    MemoryStore store;
    MixerService m(mixer, {}, &store);
    m.OpenMixer();
    ASSERT_TRUE(m.SetCaptureLevel(40000));
    // The second change must not replace the kept 0 with 40000, the level the first change set.
    ASSERT_TRUE(m.SetCaptureLevel(45000));
    EXPECT_EQ(store.kept[MixerLine::Capture], 0);
    uint16_t now = 0;
    ASSERT_TRUE(m.GetCaptureLevel(now));
    EXPECT_EQ(now, 45000);
    m.GiveBackLevels();
    EXPECT_EQ(mixer.levels[MixerLine::Capture], 0);
    EXPECT_TRUE(store.kept.empty());
    // A line without a control is not touched.
    EXPECT_FALSE(m.SetLineVolume(100, MixerLine::Wave));
}

TEST(ProgramMixer, TheWaveLineIsThePlayersGainAndACardWithoutControlsHasNoCaptureLine) {
    // The player's function reports success without playing anything, so the test needs no sound
    // output.
    WavePlayer player([](const MonoSound&, const std::function<bool()>&) { return true; });
    // No card has this name, so there are no hardware controls and the wave line has to work
    // without them.
    ProgramMixer mixer(&player, "no-such-card");
    EXPECT_TRUE(mixer.Available());
    EXPECT_FALSE(mixer.HasLine(MixerLine::Synth));
    EXPECT_FALSE(mixer.HasLine(MixerLine::Capture));
    EXPECT_TRUE(mixer.CaptureControlName().empty());
    ASSERT_TRUE(mixer.HasLine(MixerLine::Wave));
    ASSERT_TRUE(mixer.SetLevel(MixerLine::Wave, 20000));
    uint16_t level = 0;
    ASSERT_TRUE(mixer.GetLevel(MixerLine::Wave, level));
    EXPECT_EQ(level, 20000);
    // The gain uses the same 16-bit scale as the line level, so 20000 arrives unchanged.
    EXPECT_EQ(player.Gain(), 20000);
}

TEST(ProgramMixer, TheSynthLineIsTheBuiltInSynthesizersGainWhileItIsTheOutput) {
    WavePlayer player([](const MonoSound&, const std::function<bool()>&) { return true; });
    ProgramMixer mixer(&player, "no-such-card");
    SynthEngine engine;
    bool inUse = false;
    // The lambda refers to inUse, so changing the variable later switches the line on without
    // another SetSynthLine call.
    mixer.SetSynthLine(&engine, [&] { return inUse; });
    // Another output: no line, nothing set.
    EXPECT_FALSE(mixer.HasLine(MixerLine::Synth));
    EXPECT_FALSE(mixer.SetLevel(MixerLine::Synth, 100));
    // The refused write of 100 must not have reached the engine.
    EXPECT_EQ(engine.OutputGain(), 1.0f);
    inUse = true;
    ASSERT_TRUE(mixer.HasLine(MixerLine::Synth));
    uint16_t level = 0;
    ASSERT_TRUE(mixer.GetLevel(MixerLine::Synth, level));
    EXPECT_EQ(level, 65535);  // full gain at start
    // The gain is the square of level / 65535: 32768 is about half and gives 0.25, 16384 is about
    // a quarter and gives 0.0625.
    struct Case {
        uint16_t level;
        float gain;
    } cases[] = {{32768, 0.25f}, {0, 0.0f}, {65535, 1.0f}, {16384, 0.0625f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(mixer.SetLevel(MixerLine::Synth, c.level));
        EXPECT_NEAR(engine.OutputGain(), c.gain, 1e-4) << c.level;
        ASSERT_TRUE(mixer.GetLevel(MixerLine::Synth, level));
        // Reading back goes from gain to level, the inverse of the square, so rounding may move
        // the result by one step.
        EXPECT_NEAR(level, c.level, 1) << c.level;
    }
}

}  // namespace
}  // namespace vl
