// virandole-tool answers as documented: the name, catalogue and language commands.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "base/crc32.h"
#include "base/files.h"
#include "temp_folder.h"
#include "tests/support/tool_run.h"

namespace vl {
namespace {

using vltest::RunTool;
using vltest::ToolRun;

// With no line break in the output, find gives npos and substr keeps the whole string, so empty
// output yields an empty first line rather than an error.
std::string FirstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

// Counts line breaks, not pieces of text: a last line without "\n" adds nothing. A count of 1
// therefore also proves that the line was ended.
int CountLines(const std::string& s) {
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

// The single quotes are part of the constant, so the tests append it bare, whereas temporary paths
// get their quotes where the command is put together.
const std::string kEnglish = "'" + std::string(VL_SOURCE_DIR) + "/Language/English.lan'";

TEST(Tool, NamesAsDocumented) {
    struct Case {
        const char* args;
        const char* first;
    };
    const Case cases[] = {
        {"name tone 70 1", "Bb"},
        {"name tone 70 -1", "A#"},
        {"name tone 67 0 --naming movable --key 1", "do"},
        {"name tone 67 0 --naming fixed", "sol"},
        {"name tone 60 3", "???"},
        {"name note 60", "C3"},
        {"name note 61 --sharps", "C#3"},
        {"name key -3 minor", "c"},
        {"name key -3 major", "Eb"},
        {"name key 4 minor", "c#"},
        {"name chord 61 11", "bII 7(b5)"},
        {"name chord 61 255", "bII"},
        {"name spell 66 3 0 major", "-1 3"},
        {"name spell 65 2 0 major --simplify", "0 3"},
        {"name spell 66 0 -6 major", "1 0"},
    };
    for (const auto& c : cases) {
        ToolRun r = RunTool(c.args);
        EXPECT_EQ(r.code, 0) << c.args;
        EXPECT_EQ(FirstLine(r.out), c.first) << c.args;
    }
}

TEST(Tool, TheCatalogue) {
    vltest::TempFolder folder;
    auto file = folder.path() / "catalog.bin";
    ToolRun w = RunTool("catalog write '" + file.string() + "'");
    ASSERT_EQ(w.code, 0);
    auto bytes = ReadWholeFile(file);
    EXPECT_EQ(bytes.size(), 54360u);
    EXPECT_EQ(Crc32(bytes), 0x175183CFu);

    ToolRun chords = RunTool("catalog list chords");
    EXPECT_EQ(FirstLine(chords.out), "1\tmajor\tC3 E3 G3");
    EXPECT_EQ(CountLines(chords.out), 27);
    EXPECT_NE(chords.out.find("\n11\tdiminished 7th\tC3 Eb3 Gb3 Bbb3\n"), std::string::npos);
    EXPECT_EQ(FirstLine(RunTool("catalog list inversions").out),
              "1\tmajor (root position)\tC3 E3 G3");
    EXPECT_EQ(CountLines(RunTool("catalog list intervals").out), 37);
    EXPECT_EQ(FirstLine(RunTool("catalog list scales").out),
              "1\tIonian (major)\tC3 D3 E3 F3 G3 A3 B3 C4");
    ToolRun progs = RunTool("catalog list progressions");
    EXPECT_EQ(CountLines(progs.out), 35);
    EXPECT_NE(progs.out.find("\n11\tII mi7 - V 7 - I maj7\tD3 G3 C3\n"), std::string::npos);

    EXPECT_EQ(RunTool("catalog voicings chords 1 closed").out, "0 4 7\n4 7 12\n7 12 16\n");
    EXPECT_EQ(RunTool("catalog voicings chords 1 open").out, "0 4 7\n0 7 16\n4 12 19\n7 16 24\n");
    EXPECT_EQ(CountLines(RunTool("catalog voicings chords 7 open").out), 21);
}

TEST(Tool, LanguageFiles) {
    vltest::TempFolder folder;
    auto file = folder.Write("Deutsch.lan",
                             "; test\n12=Speichern unter\n12 =x\n6100=y\nno\n3416=B\n3406=H\n");
    ToolRun check = RunTool("lang check '" + file.string() + "'");
    EXPECT_EQ(check.code, 0);
    EXPECT_EQ(check.out,
              "line 3: \"12 \" is not a number\n"
              "line 4: number 6100 is above 6099\n"
              "line 5: no \"=\"\n"
              "3 texts applied\n");
    EXPECT_EQ(RunTool("lang text '" + file.string() + "' 12").out, "Speichern unter\n");
    EXPECT_EQ(RunTool("lang text '" + file.string() + "' 13").code, 2);

    EXPECT_EQ(RunTool("lang check " + kEnglish).out.rfind("line", 0), std::string::npos);
    EXPECT_EQ(FirstLine(RunTool("lang text " + kEnglish + " 3581").out), "\u00BD");

    // --lang loads a file before the command runs.
    EXPECT_EQ(FirstLine(RunTool("name tone 70 1 --lang '" + file.string() + "'").out), "B");
    EXPECT_EQ(FirstLine(RunTool("name key 2 minor --lang '" + file.string() + "'").out), "h");
    EXPECT_EQ(FirstLine(RunTool("name tone 70 1 --lang " + kEnglish).out), "Bb");
}

TEST(Tool, FailuresPrintOneLineAndExitWithTwo) {
    const char* bad[] = {
        "name tone 200 0",
        "name note",
        "name key 3 dorian",
        "name spell 66 7 0 major",
        "catalog list chord",
        "catalog voicings progressions 1 open",
        "catalog voicings chords 30 open",
        "lang check /nonexistent/English.lan",
        "name tone 70 1 --lang /nonexistent/English.lan",
    };
    for (const char* args : bad) {
        ToolRun r = RunTool(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(CountLines(r.err), 1) << args << ": " << r.err;
        // Standard output has to stay empty, so a caller that reads it cannot take part of an
        // answer for a result.
        EXPECT_EQ(r.out, "") << args;
    }
}

}  // namespace
}  // namespace vl
