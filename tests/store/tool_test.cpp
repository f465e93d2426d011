// The store and settings commands of virandole-tool, run as a user would run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "settings/settings_file.h"
#include "store/results_file.h"
#include "store_fixture.h"
#include "tests/support/tool_run.h"

namespace vl {
namespace {

using vltest::StoreTest;

using vltest::RunTool;
using vltest::ToolRun;

// Runs the command line tool on a small prepared store and checks its exit code, output and error
// text. SetUp writes one user and two runs through UserStore; the tests then start the tool on
// that folder, and some damage, lock or replace a file first. Exit code 0 stands for success, 1
// for a finding such as a damaged block or an unknown user, and 2 for bad arguments or files that
// cannot be read or written.
class ToolTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        UserStore store(data);
        // In an empty store the new user gets id 2, the first one handed out, and this is why the
        // runs below belong to user 2.
        ASSERT_TRUE(store.ChooseStartupUser({"jdoe", "Jane_Doe"}));
        TFileResultHeaderV5 a = Run(2, 1, Day(2025, 3, 1, 9, 30), 8, 10, "Triads");
        a.SetItem(1, 3, 4);
        ASSERT_TRUE(
            store.AppendResultBlock(a, std::vector{TFileResultExtV5::Make(1, 2, "My \"chord\"")}));
        ASSERT_TRUE(store.AppendResultBlock(Run(2, 5, Day(2025, 3, 2), 91, 8, "Rhythm"), {}));
        // The tool is given the root and finds the Data folder below it by itself.
        dataArg = " --data " + root.string();
    }
    std::string dataArg;
};

TEST_F(ToolTest, UsersAndResultsAreListed) {
    ToolRun users = RunTool("users list" + dataArg);
    EXPECT_EQ(users.code, 0);
    EXPECT_EQ(users.out, "2\tJDOE\tJane_Doe\t5\n");
    ToolRun list = RunTool("results list --user 2" + dataArg);
    EXPECT_EQ(list.code, 0);
    // The columns are start, exercise, questions, score, title and checksum state; the questions
    // come before the score, unlike in the arguments of Run.
    EXPECT_EQ(list.out,
              "2025-03-01T09:30:00\t1\t10\t8\tTriads\tok\n"
              "2025-03-02T12:00:00\t5\t8\t91\tRhythm\tok\n");
    ToolRun json = RunTool("results list --json" + dataArg);
    EXPECT_EQ(json.code, 0);
    // The times are turned from days into seconds: 5 / 1440 of a day is 300 seconds, and 10
    // questions at 2 seconds make 20.
    EXPECT_NE(json.out.find("\"user\": 2, \"exercise\": 1, \"start\": \"2025-03-01T09:30:00\", "
                            "\"duration_s\": 300, \"answer_time_s\": 20"),
              std::string::npos)
        << json.out;
    // SetItem counts from 1, so item 1 comes first in the list.
    EXPECT_NE(json.out.find("\"items\": [[3, 4], [0, 0]"), std::string::npos);
    EXPECT_NE(json.out.find(
                  "\"details\": [{\"name\": \"My \\\"chord\\\"\", \"correct\": 1, \"asked\": 2}], "
                  "\"checksum_ok\": true}"),
              std::string::npos);
}

TEST_F(ToolTest, SetAccessChangesTheLevelOfAnExistingUserOnly) {
    ToolRun set = RunTool("users set-access 2 3" + dataArg);
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, "user 2: access level 3\n");
    EXPECT_EQ(RunTool("users list" + dataArg).out, "2\tJDOE\tJane_Doe\t3\n");
    UserStore store(data);
    auto back = store.FindUser(2, {}, false);
    ASSERT_TRUE(back);
    // The checksum has to be renewed along with the level, or the changed record would count as
    // damaged.
    EXPECT_TRUE(back->CrcOk());
    EXPECT_EQ(RunTool("users set-access 9 3" + dataArg).code, 1);
    EXPECT_NE(RunTool("users set-access 2 6" + dataArg).code, 0);
    // Neither the unknown user 9 nor the level 6, which is out of range, has changed anything.
    EXPECT_EQ(RunTool("users list" + dataArg).out, "2\tJDOE\tJane_Doe\t3\n");
}

TEST_F(ToolTest, VerifyNamesTheDamageAndWhereItIs) {
    EXPECT_EQ(RunTool("results verify" + dataArg).out, "Res002.da5: 2 blocks, ok\n");
    auto path = ResultsFilePath(data, 2);
    auto bytes = ReadWholeFile(path);
    // The first block is a header of 294 bytes and one detail of 56, so the second starts at byte
    // 350; its score lies 136 bytes further on.
    bytes[294 + 56 + 136] ^= 1;            // the second block's score
    bytes.insert(bytes.end(), 100, 0x11);  // an unfinished append
    WriteFileAtomic(path, bytes);
    ToolRun v = RunTool("results verify --user 2" + dataArg);
    EXPECT_EQ(v.code, 1);
    // The second block has no details and ends at 350 + 294 = 644, where the 100 extra bytes
    // begin. Both faults are reported in one run.
    EXPECT_EQ(v.out,
              "Res002.da5: bad checksum in block 2 at byte 350 (294 bytes)\n"
              "Res002.da5: truncated tail at byte 644 (100 bytes of an unfinished block)\n");
    // A block with a bad checksum is still listed, but marked.
    EXPECT_NE(RunTool("results list --user 2" + dataArg).out.find("Rhythm\tbad-checksum\n"),
              std::string::npos);
}

TEST_F(ToolTest, CsvExportAndDeletingOldResults) {
    auto csv = root / "jdoe.csv";
    EXPECT_EQ(RunTool("results csv --user 2 " + csv.string() + dataArg).code, 0);
    auto text = ReadWholeFile(csv);
    std::string s(text.begin(), text.end());
    // CSV doubles each quote inside a quoted field, and the line ends with CR and LF.
    EXPECT_NE(s.find("\"My \"\"chord\"\"\"\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\"2025-03-02\",\"12:00:00\",\"Rhythm reading\""), std::string::npos) << s;

    ToolRun del = RunTool("results delete-before 2025-03-01 --user 2" + dataArg);
    EXPECT_EQ(del.code, 0);
    // The run of 1 March at 9:30 goes too, so the day given is itself included in what is deleted.
    EXPECT_EQ(del.out, "removed 1 blocks\n");
    EXPECT_EQ(ParseResults(ReadWholeFile(ResultsFilePath(data, 2))).blocks.size(), 1u);
    // There is no month 13, and the export below lacks the user it needs; both are refused as
    // wrong usage.
    EXPECT_EQ(RunTool("results delete-before 2025-13-01 --user 2" + dataArg).code, 2);
    EXPECT_EQ(RunTool("results csv " + csv.string() + dataArg).code, 2);
}

TEST_F(ToolTest, SettingsShowTellsWhereTheRecordCameFrom) {
    ToolRun none = RunTool("settings show --user 2" + dataArg);
    EXPECT_EQ(none.code, 0);
    // Only the first line tells the source; the settings follow below it.
    EXPECT_EQ(none.out.substr(0, none.out.find('\n')), "settings of user 2 (defaults)");
    EXPECT_NE(none.out.find("\ntempo = 120\n"), std::string::npos);
    ProgramSettings s;
    s.record.Set(setting::kTempo, int16_t{96});
    ASSERT_TRUE(s.Save(data, 2));
    ToolRun json = RunTool("settings show --json --user 2" + dataArg);
    EXPECT_NE(json.out.find("\"source\": \"stored\""), std::string::npos);
    EXPECT_NE(json.out.find("\"tempo\": 96"), std::string::npos);
    EXPECT_NE(json.out.find("\"custom_tuning\": [6, 76, 71, 67, 62, 57, 52, 47, 42]"),
              std::string::npos);
}

TEST_F(ToolTest, ASettingsFileThatCannotBeReadIsAFailureNotTheDefaults) {
    std::filesystem::create_directories(SettingsFileOf(data));  // there, but not readable
    ToolRun r = RunTool("settings show --user 2" + dataArg);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    // Exactly one line of error text, and nothing on the normal output that a script could take
    // for settings.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("Setting.da5"), std::string::npos) << r.err;
}

TEST_F(ToolTest, VerifyWaitsForAProgramSavingTheUsersFile) {
    // Held open until the reset below, so the tool meets a busy file for its whole first run.
    auto writer = OpenDataFileForWrite(data / "Users.da5", "test");  // a save at work
    ASSERT_TRUE(writer);
    ToolRun r = RunTool("results verify" + dataArg);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("Users.da5"), std::string::npos) << r.err;
    writer.reset();
    EXPECT_EQ(RunTool("results verify" + dataArg).code, 0);
}

TEST_F(ToolTest, OutputThatCannotBeWrittenIsAFailure) {
    // Writing to /dev/full fails for lack of space. Short output may sit in a buffer until the
    // end, so the tool has to check the final flush as well.
    for (const char* command : {"settings show", "users list", "--help"}) {
        SCOPED_TRACE(command);
        ToolRun r =
            vltest::RunCommand(vltest::ShellQuote(std::string(VL_BIN_DIR) + "/virandole-tool") +
                               " " + command + dataArg + " >/dev/full");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace vl
