/*
 * Runs the setup commands of the command-line tool and checks exit codes, printed text, JSON and
 * the files written. SetupToolTest gives the tests paths in a temporary folder, and RunToolArgs
 * returns the exit code and both output streams. In the first test the steps depend on their
 * order: the default file is shown and converted to version 4, and that result is shown and
 * converted back to version 5.
 */
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

#include <sys/wait.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.h"
#include "music/catalog.h"
#include "setup/setup_file.h"
#include "store/user_store.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

using vltest::RunToolArgs;
using vltest::ToolRun;

// Text without a newline comes back whole, because find then gives npos and substr takes
// everything.
std::string FirstLine(const std::string& s) {
    return s.substr(0, s.find('\n'));
}

// GoogleTest builds a new fixture object for each test, so each gets its own TempDir member, which
// lives until that test ends.
class SetupToolTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = tmp_.path(); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    vltest::TempDir tmp_{"vl_setup_tool"};
    fs::path dir_;
};

TEST_F(SetupToolTest, WritesShowsAndConvertsSetupFiles) {
    ToolRun r = RunToolArgs({"setup", "default", Path("d.kel")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(FirstLine(r.out),
              "wrote " + Path("d.kel") + ": default setup, version 5, 1579 bytes");
    const auto bytes = ReadWholeFile(Path("d.kel"));
    // Must stop the test on a wrong size: std::equal below gets no end for the second range and
    // relies on both being equally long.
    ASSERT_EQ(bytes.size(), tExSetupV5::kSize);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), DefaultSetup().Bytes().begin()));

    r = RunToolArgs({"setup", "show", Path("d.kel")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(FirstLine(r.out), "version 5");
    // The leading spaces and the newline pin the whole list, so an extra item after 13 would make
    // the search fail.
    EXPECT_NE(r.out.find("    items 1 5 8 13\n"), std::string::npos);

    r = RunToolArgs({"setup", "convert", Path("d.kel"), Path("d4.kel"), "--to", "4"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(FirstLine(r.out),
              "wrote " + Path("d4.kel") + ": version 4, 670 bytes, from version 5");
    EXPECT_EQ(fs::file_size(Path("d4.kel")), tExSetupV4::kSize);

    r = RunToolArgs({"setup", "show", Path("d4.kel"), "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
    const QJsonObject top = doc.object();
    EXPECT_EQ(top["version"].toInt(), 4);
    const QJsonObject exercises = top["exercises"].toObject();
    ASSERT_EQ(exercises.size(), 12);
    const QJsonObject ex2 = exercises["2"].toObject();
    EXPECT_EQ(ex2["items"].toArray(), (QJsonArray{1, 5, 8, 13}));
    const QJsonObject options = ex2["options"].toObject();
    // Qt holds JSON numbers as doubles here. These integers are far below 2^53, so they compare
    // exactly.
    EXPECT_EQ(options["allowed"].toDouble(), double(0x07E03E3F));
    EXPECT_EQ(options["forced"].toDouble(), double(0x1FF));
    EXPECT_EQ(options["values1"].toDouble(), double(0x04000303));
    EXPECT_EQ(options["values2"].toDouble(), 10.0);
    EXPECT_EQ(exercises["5"].toObject()["speed"].toInt(), 90);
    EXPECT_EQ(exercises["12"].toObject()["items"].toArray(), (QJsonArray{1, 5, 8, 13}));

    r = RunToolArgs({"setup", "convert", Path("d4.kel"), Path("d5.kel"), "--to", "5"});
    ASSERT_EQ(r.code, 0) << r.err;
    tExSetupV5 back;
    ASSERT_TRUE(ReadSetupFile(Path("d5.kel"), true, back));
    // The file went through the smaller version 4 format, so the expected value takes the same two
    // conversions instead of being DefaultSetup() itself.
    EXPECT_EQ(back, ConvertSetupV4ToV5(ConvertSetupV5ToV4(DefaultSetup())));
}

// Returns the "exercises" object of a show command; the caller has to pass --json itself. It uses
// EXPECT because ASSERT needs a function returning void. After unreadable output the result is an
// empty object, so the caller's own checks fail as well.
QJsonObject ShowJson(const std::vector<std::string>& args) {
    const ToolRun r = RunToolArgs(args);
    EXPECT_EQ(r.code, 0) << r.err;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out;
    return doc.object()["exercises"].toObject();
}

// Builds the number and name pair in the form the tool prints for a chosen item, so whole arrays
// can be compared at once.
QJsonObject Numbered(int number, const std::string& name) {
    return QJsonObject{{"number", number}, {"name", QString::fromStdString(name)}};
}

TEST_F(SetupToolTest, ShowJsonNamesTheChoicesOfEachExercise) {
    tExSetupV5 s = DefaultSetup();
    tToneExSetup& chords = s.ToneEx(1);
    // Item 1 is already on in the defaults, so these three calls leave 1, 3 and 30 chosen.
    chords.SetItem(2, false);
    chords.SetItem(3, true);
    chords.SetItem(30, true);  // the user's own chord
    // The flags come out in the JSON as names: the first gives "harmonic" and the third "down",
    // while the false one in the middle is left out.
    chords.SetPlayStyles(true, false, true);
    chords.SetRootByte(0x02);  // random roots over three octaves
    tRhythmExSetup& rhythm = s.RhythmEx(5);
    rhythm.SetTimeSignature(4, false);
    rhythm.SetTimeSignature(3, true);
    rhythm.SetNoteEntry(2, false);
    rhythm.SetNoteEntry(13, true);
    rhythm.SetBars(2);
    rhythm.SetRests(true);
    // The value 1 switches on swing eighths alone; the JSON below must show swing sixteenths as
    // false.
    rhythm.SetSwing(1);
    rhythm.SetSpeed(120);
    ASSERT_TRUE(WriteSetupFile(Path("s.kel"), s, false));

    // A data folder whose Chord.da5 names chord 30.
    const fs::path data = dir_ / "shared" / "Data";
    fs::create_directories(data);
    // Starts from the built-in catalog and changes just chord 30, which gets its tones and the
    // name that the last check looks for.
    tChordData mine = BuiltInCatalog();
    mine.SetTones(CatalogSection::Chords, 30,
                  std::vector<tToneDef>{{60, 0, 255, 0}, {63, 0, 255, 0}, {66, 0, 255, 0}});
    mine.SetName(CatalogSection::Chords, 30, "Mein Akkord");
    UserStore store(data);
    store.LoadCustomNames(mine);
    ASSERT_TRUE(store.SaveCustomNames(mine));

    // Run without --data first, so the tool can't know the name saved in the data folder above.
    QJsonObject ex = ShowJson({"setup", "show", Path("s.kel"), "--json"});
    QJsonObject one = ex["1"].toObject();
    EXPECT_EQ(one["items"].toArray(), (QJsonArray{1, 3, 30}));  // the stored keys stay
    // The tool names the items in the shipped English.
    EXPECT_EQ(one["chosen"].toArray(),
              (QJsonArray{Numbered(1, "major"), Numbered(3, "diminished"), Numbered(30, "")}));
    EXPECT_EQ(one["playStyles"].toArray(), (QJsonArray{"harmonic", "down"}));
    // The range 48 to 83 covers 36 semitones, the three octaves set by root byte 0x02.
    EXPECT_EQ(
        one["range"].toObject(),
        (QJsonObject{{"advancedRoots", false}, {"toneRange", 2}, {"upper", 83}, {"lower", 48}}));
    const QJsonArray intervals = ex["2"].toObject()["chosen"].toArray();
    // Guards the access to element 1 below, which needs an array that long.
    ASSERT_EQ(intervals.size(), 4);
    EXPECT_FALSE(intervals[1].toObject()["name"].toString().isEmpty());

    const QJsonObject options = ex["5"].toObject()["rhythmOptions"].toObject();
    EXPECT_EQ(options["timeSignatures"].toArray(), (QJsonArray{Numbered(3, "3/4")}));
    EXPECT_EQ(options["noteEntries"].toArray(),
              (QJsonArray{Numbered(3, "quarter"), Numbered(13, "dotted quarter")}));
    EXPECT_EQ(options["bars"].toInt(), 2);
    EXPECT_TRUE(options["rests"].toBool());
    EXPECT_FALSE(options["ties"].toBool());
    EXPECT_TRUE(options["swingEighths"].toBool());
    EXPECT_FALSE(options["swingSixteenths"].toBool());
    EXPECT_EQ(options["tempo"].toInt(), 120);
    // The tempo appears twice in the output, as "speed" and inside the rhythm options, and both
    // must show the 120 set above.
    EXPECT_EQ(ex["5"].toObject()["speed"].toInt(), 120);
    EXPECT_EQ(ex["6"].toObject()["rhythmOptions"].toObject()["corrections"].toInt(), 2);

    // --data gets the "shared" folder, not the Data folder inside it where the names were saved.
    ex = ShowJson({"setup", "show", Path("s.kel"), "--json", "--data", (dir_ / "shared").string()});
    // Index 2 is the third chosen item, chord 30.
    EXPECT_EQ(ex["1"].toObject()["chosen"].toArray()[2].toObject(), Numbered(30, "Mein Akkord"));
}

TEST_F(SetupToolTest, FailuresPrintOneLineAndExit2) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool runs.
    std::ofstream(Path("bad.kel")) << "not a setup file at all";
    // Covers unreadable content, a missing file, a target version of 3, a missing --to and a
    // folder that doesn't exist. Each call needs at least three words, as the failure message
    // prints c[1] and c[2].
    const std::vector<std::vector<std::string>> calls = {
        {"setup", "show", Path("bad.kel")},
        {"setup", "show", Path("missing.kel")},
        {"setup", "convert", Path("bad.kel"), Path("out.kel"), "--to", "4"},
        {"setup", "convert", Path("bad.kel"), Path("out.kel"), "--to", "3"},
        {"setup", "convert", Path("bad.kel"), Path("out.kel")},
        {"setup", "default", Path("no/such/dir.kel")},
    };
    for (const auto& c : calls) {
        const ToolRun r = RunToolArgs(c);
        EXPECT_EQ(r.code, 2) << c[1] << " " << c[2];
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Needed before the next check: for empty text find gives npos and size() - 1 wraps round
        // to the same value, so that check would pass.
        ASSERT_FALSE(r.err.empty());
        // The first newline being the last character means exactly one line was printed.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    // A failed convert must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(Path("out.kel")));
}

}  // namespace
}  // namespace vl
