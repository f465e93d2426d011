// course compile and course show, run as a user would run them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tests/support/tool_run.h"
#include "tutor_fixture.h"

namespace vl {
namespace {

using vltest::RunTool;
using vltest::ToolRun;

// Runs the command-line tool and checks its exit code and what it prints. The first test compiles
// a course to a file and hands that same file to show, as plain text and as JSON; the second gives
// compile a faulty source. Files live in the temporary root of the fixture.
class CourseToolTest : public vltest::TutorTest {};

TEST_F(CourseToolTest, CompileThenShow) {
    auto out = root / "own.tut";
    ToolRun c = RunTool("course compile " + vltest::CourseSource("own_chords.course").string() +
                        " " + out.string());
    EXPECT_EQ(c.code, 0);
    EXPECT_EQ(c.out, "compiled \"Chords of our own\": 2 lessons into " + out.string() + "\n");
    // The tool must write the same bytes that compiling the source inside the test process gives.
    EXPECT_EQ(ReadWholeFile(out), vltest::Example("own_chords.course").Bytes());

    ToolRun s = RunTool("course show " + out.string());
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.out,
              "course: Chords of our own\n"
              "version: 5\n"
              "author: Virandole Lumen\n"
              "description: \n"
              "answer types of its own: yes\n"
              "exercise 1: 1 lessons\n"
              "  1. Major or add nine: 10 questions, pass 80%, fall back below 50%, weight 20\n"
              "exercise 2: 1 lessons\n"
              "  1. Intervals as before: 10 questions, pass 80%, fall back below 0%, weight 0\n");
    ToolRun j = RunTool("course show --json " + out.string());
    // The table holds where the lessons of an exercise start: exercise 1 at 0, exercise 2 at 1,
    // and from exercise 3 on it stays at 2, as no lessons follow.
    EXPECT_NE(j.out.find("\"table\": [0, 1, 2, 2,"), std::string::npos) << j.out;
    EXPECT_NE(
        j.out.find(
            "{\"number\": 1, \"title\": \"Major or add nine\", \"questions\": 10, \"pass\": 80, "
            "\"fallback\": 50, \"weight\": 20, \"text\": \"The add-nine chord puts the ninth on "
            "top of "
            "a major triad.\", \"items\": [{\"number\": 1, \"name\": \"major\", \"tones\": [0, 4, "
            "7]}, {\"number\": 30, \"name\": \"Add nine\", \"tones\": [0, 4, 7, 14]}], \"play\": "
            "[\"ascending\", \"descending\"], \"voicing\": \"root position\"}"),
        std::string::npos)
        << j.out;
}

TEST_F(CourseToolTest, ABadSourceWritesNothingAndSaysWhere) {
    // Put makes an empty file; the stream then fills it in a block of its own, so that it is
    // closed before the tool reads it.
    auto src = Put(root / "bad.course", {});
    { std::ofstream(src) << "title: T\n\n[lesson]\ntitle: L\nexercise: 1\nquestions: many\n"; }
    ToolRun c = RunTool("course compile " + src.string() + " " + (root / "bad.tut").string());
    EXPECT_EQ(c.code, 2);
    EXPECT_EQ(c.err, "virandole-tool: line 6: the question count must be a number\n");
    EXPECT_FALSE(std::filesystem::exists(root / "bad.tut"));
    // Source text is not a compiled course, so show refuses it with the same code.
    EXPECT_EQ(RunTool("course show " + src.string()).code, 2);
}

}  // namespace
}  // namespace vl
