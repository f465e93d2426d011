// The store and settings commands of virandole-tool, run as a user would run them.
#include <gtest/gtest.h>

#include <cstdio>

#include "base/files.h"
#include "settings/settings_file.h"
#include "store/results_file.h"
#include "store_fixture.h"

namespace vl {
namespace {

using testing::StoreTest;

struct Output {
    int status = -1;
    std::string out;
};

Output Tool(const std::string& args) {
    std::string cmd = std::string(VL_BIN_DIR) + "/virandole-tool " + args + " 2>/dev/null";
    Output o;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        o.out.append(buf, n);
    int st = ::pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

class ToolTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        UserStore store(data);
        ASSERT_TRUE(store.ChooseStartupUser({"jdoe", "Jane_Doe"}));
        TFileResultHeaderV5 a = Run(2, 1, Day(2025, 3, 1, 9, 30), 8, 10, "Triads");
        a.SetItem(1, 3, 4);
        ASSERT_TRUE(
            store.AppendResultBlock(a, std::vector{TFileResultExtV5::Make(1, 2, "My \"chord\"")}));
        ASSERT_TRUE(store.AppendResultBlock(Run(2, 5, Day(2025, 3, 2), 91, 8, "Rhythm"), {}));
        dataArg = " --data " + root.string();
    }
    std::string dataArg;
};

TEST_F(ToolTest, UsersAndResultsAreListed) {
    Output users = Tool("users list" + dataArg);
    EXPECT_EQ(users.status, 0);
    EXPECT_EQ(users.out, "2\tJDOE\tJane_Doe\t5\n");
    Output list = Tool("results list --user 2" + dataArg);
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out,
              "2025-03-01T09:30:00\t1\t10\t8\tTriads\tok\n"
              "2025-03-02T12:00:00\t5\t8\t91\tRhythm\tok\n");
    Output json = Tool("results list --json" + dataArg);
    EXPECT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("\"user\": 2, \"exercise\": 1, \"start\": \"2025-03-01T09:30:00\", "
                            "\"duration_s\": 300, \"answer_time_s\": 20"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"items\": [[3, 4], [0, 0]"), std::string::npos);
    EXPECT_NE(json.out.find(
                  "\"details\": [{\"name\": \"My \\\"chord\\\"\", \"correct\": 1, \"asked\": 2}], "
                  "\"checksum_ok\": true}"),
              std::string::npos);
}

TEST_F(ToolTest, VerifyNamesTheDamageAndWhereItIs) {
    EXPECT_EQ(Tool("results verify" + dataArg).out, "Res002.da5: 2 blocks, ok\n");
    auto path = ResultsFilePath(data, 2);
    auto bytes = ReadWholeFile(path);
    bytes[294 + 56 + 136] ^= 1;            // the second block's score
    bytes.insert(bytes.end(), 100, 0x11);  // an unfinished append
    WriteFileAtomic(path, bytes);
    Output v = Tool("results verify --user 2" + dataArg);
    EXPECT_EQ(v.status, 1);
    EXPECT_EQ(v.out,
              "Res002.da5: bad checksum in block 2 at byte 350 (294 bytes)\n"
              "Res002.da5: truncated tail at byte 644 (100 bytes of an unfinished block)\n");
    EXPECT_NE(Tool("results list --user 2" + dataArg).out.find("Rhythm\tbad-checksum\n"),
              std::string::npos);
}

TEST_F(ToolTest, CsvExportAndDeletingOldResults) {
    auto csv = root / "jdoe.csv";
    EXPECT_EQ(Tool("results csv --user 2 " + csv.string() + dataArg).status, 0);
    auto text = ReadWholeFile(csv);
    std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("\"My \"\"chord\"\"\"\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\"2025-03-02\",\"12:00:00\",\"Rhythm reading\""), std::string::npos) << s;

    Output del = Tool("results delete-before 2025-03-01 --user 2" + dataArg);
    EXPECT_EQ(del.status, 0);
    EXPECT_EQ(del.out, "removed 1 blocks\n");
    EXPECT_EQ(ParseResults(ReadWholeFile(ResultsFilePath(data, 2))).blocks.size(), 1u);
    EXPECT_EQ(Tool("results delete-before 2025-13-01 --user 2" + dataArg).status, 2);
    EXPECT_EQ(Tool("results csv " + csv.string() + dataArg).status, 2);
}

TEST_F(ToolTest, SettingsShowTellsWhereTheRecordCameFrom) {
    Output none = Tool("settings show --user 2" + dataArg);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out.substr(0, none.out.find('\n')), "settings of user 2 (defaults)");
    EXPECT_NE(none.out.find("\ntempo = 120\n"), std::string::npos);
    ProgramSettings s;
    s.record.set<int16_t>(so::kTempo, 96);
    ASSERT_TRUE(s.Save(data, 2));
    Output json = Tool("settings show --json --user 2" + dataArg);
    EXPECT_NE(json.out.find("\"source\": \"stored\""), std::string::npos);
    EXPECT_NE(json.out.find("\"tempo\": 96"), std::string::npos);
    EXPECT_NE(json.out.find("\"custom_tuning\": [6, 76, 71, 67, 62, 57, 52, 47, 42]"),
              std::string::npos);
}

}  // namespace
}  // namespace vl
