// The rhythm commands of virandole-tool, run as a user runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rhythm/rhythm_note.h"
#include "setup/setup_file.h"
#include "tests/sound_out/wav_analysis.h"
#include "tests/support/soundfonts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

using vltest::RunToolArgs;
using vltest::ToolRun;

QJsonObject Json(const std::string& out) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

const std::string kEnglish = std::string(VL_SOURCE_DIR) + "/Language/English.lan";

class RhythmToolTest : public testing::Test {
  protected:
    // A setup whose exercise 5 asks for quarter notes in 4/4, two bars, at tempo 120.
    void SetUp() override {
        tExSetupV5 s = DefaultSetup();
        tRhythmExSetup& r = s.RhythmEx(5);
        r.SetNoteEntries(NoteEntrySet().set(kQuarterEntry));
        r.SetBars(2);
        r.SetSpeed(120);
        std::string error;
        ASSERT_TRUE(WriteSetupFile(setup, s, false, {}, &error)) << error;
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path) << text;
        return path;
    }

    vltest::TempDir dir{"vl_rhythm_tool"};
    std::string setup = (dir.path() / "quarters.kel").string();
};

TEST_F(RhythmToolTest, GenerateListsTheNotesWithTheirOnsets) {
    ToolRun r = RunToolArgs({"rhythm", "generate", "--setup", setup, "--seed", "4", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject o = Json(r.out);
    EXPECT_EQ(o["time_signature"].toInt(), 4);
    const QJsonArray notes = o["notes"].toArray();
    ASSERT_EQ(notes.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const QJsonObject n = notes[i].toObject();
        EXPECT_EQ(n["value"].toInt(), 3);
        EXPECT_EQ(n["duration"].toInt(), 672);
        EXPECT_EQ(n["play_duration"].toInt(), 672);
        EXPECT_EQ(n["onset_ms"].toInt(), i * 504);  // a quarter at 120 lasts 504 ms
        EXPECT_EQ(n["bar"].toInt(), i / 4 + 1);
        EXPECT_EQ(n["bar_end"].toInt(), i == 7 ? 2 : i == 3 ? 1 : 0);
        EXPECT_EQ(n["weight"].toInt(), i % 4 == 0 ? 3 : 2);
        for (const char* key : {"modifier", "rest", "tied", "beam_group", "triplet_pos"})
            EXPECT_TRUE(n.contains(key)) << key;
    }

    // The same seed gives the same rhythm; the text form starts with its summary line.
    r = RunToolArgs({"rhythm", "generate", "--seed", "9"});
    ToolRun again = RunToolArgs({"rhythm", "generate", "--seed", "9"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, again.out);
    EXPECT_EQ(r.out.rfind("rhythm in 4/4 (time signature 4), 1 bar, ", 0), 0u) << r.out;
}

TEST_F(RhythmToolTest, EvaluateScoresAFileOfTaps) {
    const std::string taps = Write("taps.txt",
                                   "# one bar exact, the second bar late\n"
                                   "0\n504\n1008\n1512\n"
                                   "2116\n2620\n3124\n\n");
    ToolRun r = RunToolArgs(
        {"rhythm", "evaluate", "--setup", setup, "--taps", taps, "--json", "--lang", kEnglish});
    ASSERT_EQ(r.code, 0) << r.err;
    QJsonObject o = Json(r.out);
    // Three notes 100 ms late (54 ms beyond the exact zone each) and one missed:
    // (3 * 1928 + 10000) / 8 = 1973.
    EXPECT_EQ(o["score"].toInt(), 80);
    EXPECT_EQ(o["verdict"].toString().toStdString(), "You hit 7 of 8 notes.");
    const QJsonArray notes = o["notes"].toArray();
    ASSERT_EQ(notes.size(), 8);
    EXPECT_EQ(notes[0].toObject()["mark"].toInt(), kMarkInTime);
    EXPECT_EQ(notes[4].toObject()["mark"].toInt(), kMarkLate);
    EXPECT_EQ(notes[4].toObject()["deviation"].toInt(), 100);
    EXPECT_EQ(notes[7].toObject()["mark"].toInt(), kMarkMissed);
    EXPECT_TRUE(notes[7].toObject()["deviation"].isNull());
    EXPECT_EQ(notes[0].toObject()["length_mark"].toInt(), kLengthNotJudged);

    // Strict, with lengths: the taps of the first bar are held to the next note.
    const std::string held = Write("held.txt",
                                   "0 480\n504 984\n1008 1488\n1512 1992\n"
                                   "2016 2496\n2520 3000\n3024 3504\n3528 3950\n");
    r = RunToolArgs({"rhythm", "evaluate", "--setup", setup, "--taps", held, "--strictness", "2",
                     "--length", "--lang", kEnglish});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "score 100: Perfect! Every note right on time.");

    // A tempo of its own: the same taps are now too fast.
    r = RunToolArgs(
        {"rhythm", "evaluate", "--setup", setup, "--taps", held, "--tempo", "60", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    o = Json(r.out);
    EXPECT_EQ(o["tempo"].toInt(), 60);
    EXPECT_LT(o["score"].toInt(), 50);
}

TEST_F(RhythmToolTest, CalibratedTapsScoreFull) {
    // The user taps 30 ms late, give or take 5 ms: 16 taps on clicks every 500 ms (tempo 120),
    // then the two bars of quarters of the setup (504 ms apart) with the same lateness.
    const int wobble[] = {-5, 3, 5, -2, 0, 4, -4, 1, -3, 5, -5, 2, -1, 0, 3, -5};
    std::string clicks;
    for (int k = 0; k < 16; ++k)
        clicks += std::to_string(k * 500 + 30 + wobble[k]) + "\n";
    ToolRun r =
        RunToolArgs({"rhythm", "calibrate", "--taps", Write("clicks.txt", clicks), "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject o = Json(r.out);
    const double offset = o["offset_ms"].toDouble();
    EXPECT_NEAR(offset, 30, 2);
    EXPECT_GT(o["spread_ms"].toDouble(), 0);
    EXPECT_LE(o["spread_ms"].toDouble(), 5);
    r = RunToolArgs({"rhythm", "calibrate", "--taps", Write("clicks.txt", clicks)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("offset_ms 3", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nspread_ms "), std::string::npos) << r.out;

    std::string late, corrected;
    for (int i = 0; i < 8; ++i) {
        late += std::to_string(i * 504 + 30 + wobble[i]) + "\n";
        corrected +=
            std::to_string(static_cast<int>(std::lround(i * 504 + 30 + wobble[i] - offset))) + "\n";
    }
    auto score = [&](const std::string& taps) {
        ToolRun e = RunToolArgs({"rhythm", "evaluate", "--setup", setup, "--taps",
                                 Write("taps.txt", taps), "--strictness", "2", "--json"});
        EXPECT_EQ(e.code, 0) << e.err;
        return Json(e.out)["score"].toInt();
    };
    EXPECT_LT(score(late), 100);  // strict: 30 ms is beyond the exact zone
    EXPECT_EQ(score(corrected), 100);
}

TEST_F(RhythmToolTest, CalibrateWithNothingToUseSaysSo) {
    struct Case {
        std::string text, error;
    };
    for (const Case& c :
         {Case{"# nothing\n\n", "no taps"}, Case{"250\n750\n", "within a third of a click period"},
          Case{"12x\n", "line 1"}}) {
        const ToolRun r = RunToolArgs({"rhythm", "calibrate", "--taps", Write("bad.txt", c.text)});
        EXPECT_NE(r.code, 0) << c.text;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    const ToolRun r = RunToolArgs({"rhythm", "calibrate"});
    EXPECT_EQ(r.code, 2);
}

TEST_F(RhythmToolTest, BadInputIsOneLineAndExitCode2) {
    const std::string bad = Write("bad.txt", "0\n504 x\n");
    ToolRun r = RunToolArgs({"rhythm", "evaluate", "--taps", bad});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    r = RunToolArgs({"rhythm", "evaluate"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--taps"), std::string::npos) << r.err;
    r = RunToolArgs({"rhythm", "generate", "--exercise", "2"});
    EXPECT_EQ(r.code, 2);
    r = RunToolArgs({"rhythm", "generate", "--setup", (dir.path() / "none.kel").string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// Distance from t to the nearest moment of a sorted list.
double Nearest(const std::vector<double>& moments, double t) {
    double best = 1e9;
    for (double m : moments)
        best = std::min(best, std::abs(m - t));
    return best;
}

// The rendered rhythm sounds its notes, and its metronome clicks, at the moments the onsets give.
TEST_F(RhythmToolTest, RenderedRhythmSoundsWhereTheOnsetsSay) {
    // Quarters, eighths and pairs of eighths with rests and ties, two bars of 4/4 at tempo 120.
    tExSetupV5 s = DefaultSetup();
    tRhythmExSetup& ex = s.RhythmEx(5);
    ex.SetNoteEntries(NoteEntrySet().set(3).set(4).set(16));
    ex.SetBars(2);
    ex.SetRests(true);
    ex.SetTies(true);
    ex.SetSpeed(120);
    const std::string mixed = (dir.path() / "mixed.kel").string();
    std::string error;
    ASSERT_TRUE(WriteSetupFile(mixed, s, false, {}, &error)) << error;

    ToolRun r = RunToolArgs({"rhythm", "generate", "--setup", mixed, "--seed", "6", "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<double> notes;  // seconds from the start of the rhythm
    bool rests = false, ties = false;
    for (const auto& v : Json(r.out)["notes"].toArray()) {
        const QJsonObject n = v.toObject();
        rests = rests || n["rest"].toBool();
        ties = ties || n["tied"].toBool();
        if (!n["rest"].toBool() && !n["tied"].toBool())
            notes.push_back(n["onset_ms"].toInt() / 1000.0);
    }
    ASSERT_TRUE(rests && ties) << "the rhythm should show rests and ties: " << r.out;

    // Every soundfont the program may pick sounds them where they are.
    const std::vector<std::string> soundfonts = vltest::GmSoundfonts();
    ASSERT_FALSE(soundfonts.empty()) << "no General MIDI soundfont installed";
    for (const std::string& soundfont : soundfonts) {
        SCOPED_TRACE(soundfont);
        // The notes alone.
        const fs::path plain = dir.path() / "plain.wav";
        r = vltest::RunToolWithSoundfont(soundfont, {"rhythm", "play", "--setup", mixed, "--seed",
                                                     "6", "--render", plain.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<double> heard = vltest::Onsets(vltest::ReadWav16(plain));
        ASSERT_EQ(heard.size(), notes.size());
        for (size_t i = 0; i < notes.size(); ++i)
            EXPECT_NEAR(heard[i], notes[i], 0.008) << "note onset " << i;

        // With the lead-in and the metronome: a bar of four clicks, then the rhythm a bar later
        // with a click on every beat.
        const double beat = 0.504, bar = 4 * beat;
        std::vector<double> clicks, expected;
        for (int k = 0; k < 12; ++k)
            clicks.push_back(k * beat);
        expected = clicks;
        for (double t : notes)
            expected.push_back(bar + t);
        std::sort(expected.begin(), expected.end());
        const fs::path full = dir.path() / "full.wav";
        r = vltest::RunToolWithSoundfont(
            soundfont, {"rhythm", "play", "--setup", mixed, "--seed", "6", "--lead-in",
                        "--metronome", "--render", full.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        const vltest::Sound sound = vltest::ReadWav16(full);
        EXPECT_NEAR(sound.Seconds(), 3 * bar + 1.0, 0.01);  // lead-in, two bars, the tail
        heard = vltest::Onsets(sound);
        for (double t : expected)
            EXPECT_LT(Nearest(heard, t), 0.008) << "nothing sounds at " << t;
        // Nothing else starts, but for the metronome samples' own second rise a little after a
        // click (the detector finds it in a plain metronome render as well).
        for (double t : heard) {
            if (Nearest(expected, t) < 0.008) continue;
            bool afterClick = false;
            for (double c : clicks)
                afterClick = afterClick || (t - c > 0.09 && t - c < 0.2);
            EXPECT_TRUE(afterClick) << "a sound starts at " << t;
        }
    }
}

}  // namespace
}  // namespace vl
