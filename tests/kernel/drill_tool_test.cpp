// virandole-tool drill, run as a user would run it: every exercise with every answer mode and
// input, the JSON lines it prints, a stored run listed by "results list", a rendered WAV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sound_out/wav_analysis.h"
#include "tests/support/soundfonts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace {

using vltest::RunTool;
using vltest::ToolRun;

// The number after "key": in a JSON line.
int Number(const std::string& line, const std::string& key) {
    // The quotes and the colon belong to the pattern, so a key is not found inside a longer one:
    // "item" does not match "item_name".
    const size_t at = line.find("\"" + key + "\": ");
    if (at == std::string::npos) return -1;
    // The 4 skips two quotes, the colon and the space: for "score" the number starts 9 characters
    // after the match. stoi stops at the first character that is not a digit, so a fraction is cut
    // off.
    return std::stoi(line.substr(at + key.size() + 4));
}

TEST(DrillTool, EveryExerciseAnswersAsToldWithEveryInput) {
    struct Case {
        int exercise;
        std::string answer, input;
        int correct;  // -1: some, not all
    };
    // Exercise 3 appears with buttons only, because the tool refuses MIDI input for it.
    const Case cases[] = {
        {1, "right", "buttons", 200}, {1, "wrong", "buttons", 0},   {1, "random", "midi", -1},
        {1, "right", "midi", 200},    {2, "right", "midi", 200},    {2, "wrong", "midi", 0},
        {2, "random", "buttons", -1}, {3, "right", "buttons", 200}, {3, "wrong", "buttons", 0},
        {3, "random", "buttons", -1},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.exercise) + " " + c.answer + " " + c.input;
        // The fixed seed makes the random answers the same on every run, so the range check below
        // cannot fail by chance.
        const ToolRun o =
            RunTool("drill --exercise " + std::to_string(c.exercise) +
                    " --questions 200 --seed 5 --answer " + c.answer + " --input " + c.input);
        ASSERT_EQ(o.code, 0) << what;
        const auto lines = o.Lines();
        // One line for each of the 200 questions and the summary after them.
        ASSERT_EQ(lines.size(), 201u) << what;
        for (const char* key : {"\"n\"", "\"item\"", "\"item_name\"", "\"root\"", "\"key\"",
                                "\"mode\"", "\"style\"", "\"tones\"", "\"spelled\"",
                                "\"answer_item\"", "\"correct\"", "\"score\"", "\"questions\""})
            EXPECT_NE(lines[0].find(key), std::string::npos) << what << " " << key;
        if (c.exercise == 3) {
            for (const char* key : {"\"a\"", "\"b\"", "\"larger\""})
                EXPECT_NE(lines[0].find(key), std::string::npos) << what << " " << key;
        }
        // The count runs along with the questions, so the 200th line must show 200.
        EXPECT_EQ(Number(lines[199], "questions"), 200) << what;
        const std::string& summary = lines[200];
        // rfind with position 0 can match at the start only: the line must begin with the summary
        // key.
        EXPECT_EQ(summary.rfind("{\"summary\": ", 0), 0u) << what;
        const int correct = Number(summary, "correct");
        // Right and wrong answers have exact totals. Random ones must give 41 to 159 correct out
        // of 200, which rules out a mode that is nearly always right or nearly always wrong.
        if (c.correct >= 0)
            EXPECT_EQ(correct, c.correct) << what;
        else
            EXPECT_TRUE(correct > 40 && correct < 160) << what << ": " << correct;
    }
}

TEST(DrillTool, SameSeedSameQuestions) {
    const ToolRun a = RunTool("drill --exercise 1 --questions 30 --seed 9");
    const ToolRun b = RunTool("drill --exercise 1 --questions 30 --seed 9");
    // Another seed must change the output; otherwise the equality of the first two runs could come
    // from a seed that is ignored.
    const ToolRun c = RunTool("drill --exercise 1 --questions 30 --seed 10");
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
}

TEST(DrillTool, StoredRunIsListedWithItsExerciseCountAndScore) {
    vltest::TempDir dir;
    // Both commands get the same folder: the first stores the run there and the second has to find
    // it.
    const ToolRun o = RunTool("drill --exercise 2 --questions 25 --answer random --seed 3 --data " +
                              dir.path().string());
    ASSERT_EQ(o.code, 0);
    const std::string summary = o.Lines().back();
    EXPECT_NE(summary.find("\"stored\": true"), std::string::npos);
    const int correct = Number(summary, "correct");
    const ToolRun list = RunTool("results list --data " + dir.path().string());
    ASSERT_EQ(list.code, 0);
    const auto lines = list.Lines();
    // The folder is new, so the one run just stored is all there is to list.
    ASSERT_EQ(lines.size(), 1u);
    // start, exercise, questions, score, title, checksum
    std::istringstream fields(lines[0]);
    // The fields are split at tabs, so spaces inside a field do no harm.
    std::string start, exercise, questions, score;
    std::getline(fields, start, '\t');
    std::getline(fields, exercise, '\t');
    std::getline(fields, questions, '\t');
    std::getline(fields, score, '\t');
    EXPECT_EQ(exercise, "2");
    EXPECT_EQ(questions, "25");
    // The listed score is the number of correct answers, the same figure the drill printed in its
    // summary.
    EXPECT_EQ(score, std::to_string(correct));
    // The tab in the pattern ties "ok" to the start of a field, so a title containing these
    // letters inside a word does not match.
    EXPECT_NE(lines[0].find("\tok"), std::string::npos);
}

TEST(DrillTool, WrongArgumentsAreRefused) {
    // Exit code 2 stands for refused arguments: an unknown exercise, an input the exercise does
    // not take, an unknown answer mode and a setup file that is not there.
    EXPECT_EQ(RunTool("drill --exercise 4").code, 2);
    EXPECT_EQ(RunTool("drill --exercise 3 --input midi").code, 2);
    EXPECT_EQ(RunTool("drill --exercise 1 --answer maybe").code, 2);
    EXPECT_EQ(RunTool("drill --exercise 1 --setup /nonexistent/x.kel").code, 2);
}

}  // namespace

namespace {

TEST(DrillTool, RenderedRunSoundsEveryQuestion) {
    vltest::TempDir dir;
    const auto wav = dir / "drill.wav";
    const std::vector<std::string> soundfonts = vltest::GmSoundfonts();
    // A computer without a soundfont fails this test instead of skipping it.
    ASSERT_FALSE(soundfonts.empty()) << "no General MIDI soundfont installed";
    // Each soundfont renders to the same path, so the file must be read before the next round.
    for (const std::string& soundfont : soundfonts) {
        SCOPED_TRACE(soundfont);
        const ToolRun o =
            vltest::RunToolWithSoundfont(soundfont, {"drill", "--exercise", "3", "--questions", "3",
                                                     "--seed", "2", "--render", wav.string()});
        ASSERT_EQ(o.code, 0) << o.err;
        const std::string summary = o.Lines().back();
        // Three questions of two intervals, each about a second long, and a pause after each.
        EXPECT_GE(Number(summary, "wav_seconds"), 6);
        const vltest::Sound s = vltest::ReadWav16(wav);
        // The summary's seconds are read as a whole number, hence the tolerance of one second.
        EXPECT_NEAR(s.Seconds(), Number(summary, "wav_seconds"), 1.0);
        // Every question is heard: two intervals of two tones one after the other, four
        // attacks, the tones of an interval closer together than the intervals.
        const std::vector<double> onsets = vltest::Onsets(s);
        // Three questions with four attacks each.
        ASSERT_EQ(onsets.size(), 12u);
        // The first tone must start within 20 ms, with no silence ahead of it.
        EXPECT_LT(onsets[0], 0.02);
        for (size_t q = 0; q < 3; ++q) {
            // Points at the four attacks of question q: for q = 1 they are onsets[4] to onsets[7].
            // t[0] and t[1] belong to the first interval, t[2] and t[3] to the second.
            const double* t = &onsets[4 * q];
            EXPECT_LT(t[1] - t[0], t[2] - t[1]) << "question " << q + 1;
            EXPECT_LT(t[3] - t[2], t[2] - t[1]) << "question " << q + 1;
        }
    }
}

}  // namespace
