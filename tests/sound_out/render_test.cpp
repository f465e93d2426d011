// What the render sink and the tool's play commands make audible, checked by analysing the
// WAV: pitches, lengths and onsets at the tempo.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "devices/wav_render.h"
#include "sound/midi_out.h"
#include "sound/midi_single_port.h"
#include "tests/support/soundfonts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "wav_analysis.h"

namespace {

namespace fs = std::filesystem;
using vltest::MidiFrequency;

using vltest::GmSoundfonts;

// The tool's exit code.
int RunTool(const std::string& args) {
    return vltest::RunTool(args).code;
}

TEST(Render, TriadHasItsEnergyAtTheThreeFundamentalsAndSoundsForAHalfNote) {
    ASSERT_FALSE(GmSoundfonts().empty()) << "no General MIDI soundfont installed";
    vltest::TempDir dir("vl_render");
    for (const std::string& soundfont : GmSoundfonts()) {
        SCOPED_TRACE(soundfont);
        fs::path wav = dir / "triad.wav";
        ASSERT_EQ(RunTool("play tones 60 64 67 --style 0 --tempo 90 --render " + wav.string() +
                          " --soundfont " + soundfont),
                  0);
        vltest::Sound s = vltest::ReadWav16(wav);
        ASSERT_EQ(s.rate, 44100);
        // The half note lasts 1.344 s; the WAV one second more.
        EXPECT_NEAR(s.Seconds(), 2.344, 0.01);

        double weakestChordTone = 1e9, strongestOther = 0;
        for (int note : {60, 64, 67})
            weakestChordTone =
                std::min(weakestChordTone, vltest::ToneEnergy(s, MidiFrequency(note), 0.1, 1.2));
        for (int note : {59, 61, 62, 63, 65, 66, 68, 69})
            strongestOther =
                std::max(strongestOther, vltest::ToneEnergy(s, MidiFrequency(note), 0.1, 1.2));
        EXPECT_GT(weakestChordTone, 10 * strongestOther);

        // It sounds from the first moment and dies away after the note-off at 1.344 s: the level
        // falls 10 dB below its level just before the note-off between 1.344 and 1.5 s.
        EXPECT_GT(vltest::RmsDb(s, 0.0, 0.03), -40);
        double before = vltest::RmsDb(s, 1.28, 1.30);
        double end = -1;
        for (double t = 1.30; t < 2.3 && end < 0; t += 0.005)
            if (vltest::RmsDb(s, t, t + 0.02) < before - 10) end = t;
        EXPECT_GE(end, 1.33);
        EXPECT_LE(end, 1.50);
    }
}

TEST(Render, ArpeggioOnsetsFollowTheTempo) {
    struct Case {
        int tempo;
        double quarter;
    };
    vltest::TempDir dir("vl_render");
    for (const std::string& soundfont : GmSoundfonts())
        for (const Case& c : {Case{90, 0.672}, Case{180, 0.336}}) {
            SCOPED_TRACE(soundfont);
            vl::SynthEngine::Options options;
            options.soundfont = soundfont;
            vl::WavRender render(options);
            const std::optional<std::string> error = render.Open();
            ASSERT_FALSE(error) << *error;
            vl::MidiBufferPlayer player(render.Clock(), vl::WavRender::PlayerOptions());
            vl::SinglePortOutSystem system("WAV", render.Port());
            vl::TMidiOut out(system, player, nullptr);
            ASSERT_TRUE(out.ChangeDevice(1));
            player.SetTempo(c.tempo);
            const std::vector<vl::PlayedTone> tones{{60}, {64}, {67}};
            out.PlayTones(tones, 0, 2, vl::psArpUp, false);
            out.Play();
            render.Run(player);
            fs::path wav = dir / ("arp" + std::to_string(c.tempo) + ".wav");
            render.WriteWav(wav);
            vltest::Sound s = vltest::ReadWav16(wav);

            EXPECT_NEAR(s.Seconds(), 3 * c.quarter + 1.0, 0.01) << "tempo " << c.tempo;
            // Three attacks, a quarter note apart, the first at the start of the WAV. The margin is
            // the 2 ms analysis frame, the synthesizer block and the few milliseconds a piano
            // attack takes to stand out over the previous note's release.
            std::vector<double> onsets = vltest::Onsets(s);
            ASSERT_EQ(onsets.size(), 3u) << "tempo " << c.tempo;
            EXPECT_LT(onsets[0], 0.005);
            EXPECT_NEAR(onsets[1] - onsets[0], c.quarter, 0.008) << "tempo " << c.tempo;
            EXPECT_NEAR(onsets[2] - onsets[1], c.quarter, 0.008) << "tempo " << c.tempo;
            // Each attack is the pitch that was asked for.
            const int notes[3] = {60, 64, 67};
            for (int k = 0; k < 3; ++k) {
                double t = onsets[static_cast<size_t>(k)] + 0.05;
                double mine = vltest::ToneEnergy(s, MidiFrequency(notes[k]), t, t + 0.2);
                for (int other : notes) {
                    if (other == notes[k]) continue;
                    EXPECT_GT(mine, vltest::ToneEnergy(s, MidiFrequency(other), t, t + 0.2));
                }
            }
        }
}

TEST(Render, MetronomeClicksOnEveryBeatWithTheAccentOnTheFirst) {
    vltest::TempDir dir("vl_render");
    for (const std::string& soundfont : GmSoundfonts()) {
        SCOPED_TRACE(soundfont);
        fs::path wav = dir / "metronome.wav";
        ASSERT_EQ(RunTool("play metronome --beats 3 --bars 2 --tempo 120 --render " + wav.string() +
                          " --soundfont " + soundfont),
                  0);
        vltest::Sound s = vltest::ReadWav16(wav);
        const double beat = 0.504;  // 672 * 90 / 120 ms
        EXPECT_NEAR(s.Seconds(), 6 * beat + 1.0, 0.01);
        // Each click rises out of the quiet before it, on its beat.
        std::vector<double> level;
        for (int k = 0; k < 6; ++k) {
            double t = k * beat;
            EXPECT_GT(vltest::RmsDb(s, t, t + 0.03),
                      vltest::RmsDb(s, t + beat - 0.05, t + beat) + 10)
                << "click " << k;
            level.push_back(vltest::RmsDb(s, t, t + 0.1));
        }
        // Beats 1 of both bars sound alike, and unlike the other beats.
        EXPECT_NEAR(level[0], level[3], 0.5);
        EXPECT_NEAR(level[1], level[4], 0.5);
        EXPECT_GT(std::abs(level[0] - level[1]), 1.0);
    }
}

TEST(Render, AnUnusableSoundfontRendersNothing) {
    vltest::TempDir dir("vl_render");
    fs::path wav = dir / "none.wav";
    fs::path fake = dir / "fake.sf2";
    { std::ofstream(fake) << "not a soundfont"; }
    EXPECT_EQ(RunTool("play tones 60 --render " + wav.string() + " --soundfont " + fake.string()),
              2);
    EXPECT_FALSE(fs::exists(wav));
}

// Live playback takes the soundfont it is given, too: one that is none is refused by name
// rather than replaced by an installed one.
TEST(Render, LivePlaybackRefusesAnUnusableSoundfontByName) {
    vltest::TempDir dir("vl_render");
    fs::path fake = dir / "fake.sf2";
    { std::ofstream(fake) << "not a soundfont"; }
    const vltest::ToolRun r = vltest::RunToolArgs(
        {"play", "tones", "60", "--soundfont", fake.string(), "--device", vl::kBuiltinSynthName});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("not a soundfont: " + fake.string()), std::string::npos) << r.err;
}

}  // namespace

namespace {

TEST(Render, TestSoundIsTheSameForTheSameSeedAndChangesChordEveryHalfNote) {
    vltest::TempDir dir("vl_render");
    for (const std::string& soundfont : GmSoundfonts()) {
        SCOPED_TRACE(soundfont);
        fs::path a = dir / "test_a.wav", b = dir / "test_b.wav";
        ASSERT_EQ(
            RunTool("play test --seed 7 --render " + a.string() + " --soundfont " + soundfont), 0);
        ASSERT_EQ(
            RunTool("play test --seed 7 --render " + b.string() + " --soundfont " + soundfont), 0);
        EXPECT_EQ(vl::ReadWholeFile(a), vl::ReadWholeFile(b));
        vltest::Sound s = vltest::ReadWav16(a);
        EXPECT_NEAR(s.Seconds(), 3 * 0.8064 + 1.0, 0.01);  // three chords at tempo 150
        std::vector<double> onsets = vltest::Onsets(s);
        ASSERT_EQ(onsets.size(), 3u);
        EXPECT_NEAR(onsets[1] - onsets[0], 0.8064, 0.008);
        EXPECT_NEAR(onsets[2] - onsets[1], 0.8064, 0.008);
    }
}

}  // namespace
