// course compile and course show, run as a user would run them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "tutor_fixture.h"

namespace vl {
namespace {

struct Output {
    int status = -1;
    std::string out;
};

Output Tool(const std::string& args) {
    std::string cmd = std::string(VL_BIN_DIR) + "/virandole-tool " + args + " 2>&1";
    Output o;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        o.out.append(buf, n);
    int st = ::pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

class CourseToolTest : public testing::TutorTest {};

TEST_F(CourseToolTest, CompileThenShow) {
    auto out = root / "own.tut";
    Output c = Tool("course compile " + testing::CourseSource("own_chords.course").string() + " " +
                    out.string());
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.out, "compiled \"Chords of our own\": 2 lessons into " + out.string() + "\n");
    EXPECT_EQ(ReadWholeFile(out), testing::Example("own_chords.course").Bytes());

    Output s = Tool("course show " + out.string());
    EXPECT_EQ(s.status, 0);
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
    Output j = Tool("course show --json " + out.string());
    EXPECT_NE(j.out.find("\"table\": [0, 1, 2, 2,"), std::string::npos) << j.out;
    EXPECT_NE(
        j.out.find(
            "{\"number\": 1, \"title\": \"Major or add nine\", \"questions\": 10, \"pass\": 80, "
            "\"fallback\": 50, \"weight\": 20, \"text\": \"The add-nine chord puts the ninth on "
            "top of "
            "a major triad.\"}"),
        std::string::npos)
        << j.out;
}

TEST_F(CourseToolTest, ABadSourceWritesNothingAndSaysWhere) {
    auto src = Put(root / "bad.course", {});
    { std::ofstream(src) << "title: T\n\n[lesson]\ntitle: L\nexercise: 1\nquestions: many\n"; }
    Output c = Tool("course compile " + src.string() + " " + (root / "bad.tut").string());
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.out, "virandole-tool: line 6: the question count must be a number\n");
    EXPECT_FALSE(std::filesystem::exists(root / "bad.tut"));
    EXPECT_EQ(Tool("course show " + src.string()).status, 2);
}

}  // namespace
}  // namespace vl
