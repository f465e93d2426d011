// results export and results import of virandole-tool, run as a user would run them: exit 0
// and one line on success, exit 2 and one line naming the reason on a refusal that changed
// nothing.
#include "exchange_fixture.h"
#include "tests/support/tool_run.h"

namespace vl {
namespace {

using vltest::ExchangeTest;
using vltest::FolderPicture;
using vltest::RunToolArgs;
using vltest::ToolRun;

// Runs the tool's results export and results import with real arguments and checks exit code,
// output and error text. RunToolArgs returns the three, and LineCount counts line ends, so a
// message without a closing newline would count as no line. The success test fixes the exact
// wording of both commands. The refusal test runs a table of commands that must fail and compares
// the target folder once before and once after all of them.
size_t LineCount(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

TEST_F(ExchangeTest, ToolExportsAndImportsWithOneLineEach) {
    // The returned record is not needed: the tool reads the user from disk. Its --data option
    // takes the folder above Data.
    MakeSourceUser();
    const std::string zip = (root / "jane.zip").string();
    ToolRun ex =
        RunToolArgs({"results", "export", "--user", "jdoe", "--out", zip, "--data", root.string()});
    EXPECT_EQ(ex.code, 0) << ex.err;
    EXPECT_EQ(ex.out, "exported JDOE (tutor state and own course, 3 runs) to " + zip + "\n");
    EXPECT_EQ(ex.err, "");

    ToolRun im = RunToolArgs({"results", "import", zip, "--data", target.string()});
    EXPECT_EQ(im.code, 0) << im.err;
    EXPECT_EQ(im.out,
              "imported into JDOE: 3 runs added, 0 already there, tutor state taken, new user\n");
    EXPECT_EQ(im.err, "");
    // On a repeat the runs move from added to already there, and the words "new user" are gone.
    ToolRun again = RunToolArgs({"results", "import", zip, "--data", target.string()});
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, "imported into JDOE: 0 runs added, 3 already there, tutor state taken\n");
    // The bytes are compared after the second import, so a repeat that appended runs again would
    // show here too.
    EXPECT_EQ(ReadWholeFile(ResultsFilePath(target / "Data", 2)),
              ReadWholeFile(ResultsFilePath(data, 2)));
}

TEST_F(ExchangeTest, ToolRefusalsExitWithTwoAndOneLineAndChangeNothing) {
    MakeSourceUser();
    const std::string zip = (root / "jane.zip").string();
    ASSERT_EQ(
        RunToolArgs({"results", "export", "--user", "jdoe", "--out", zip, "--data", root.string()})
            .code,
        0);
    // A tampered copy: the results changed after the export.
    auto files = ReadUserArchive(zip);
    std::vector<vltest::RawEntry> entries;
    for (auto& f : files) {
        // One flipped bit in the results is enough. The other entries are packed again unchanged.
        if (f.name == "exresult.vl5") f.bytes[140] ^= 1;
        entries.push_back({f.name, f.bytes});
    }
    const std::string tampered = (root / "tampered.zip").string();
    vltest::WriteRawZip(tampered, entries);
    // This archive also contains the altered results, yet the expected reason is the entry's path,
    // so names are judged before contents.
    entries.push_back({"../../evil.tut", entries[0].bytes});
    const std::string hostile = (root / "hostile.zip").string();
    vltest::WriteRawZip(hostile, entries);

    // Another person of the same login name on the target computer.
    {
        // The inner scope closes the store before the picture is taken and before the tool opens
        // the same folder.
        UserStore there(target / "Data");
        ASSERT_TRUE(there.ChooseStartupUser({"jdoe", "John_Dee"}));
    }
    const auto before = FolderPicture::Of(target);
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Each reason is a part of the message, enough to tell one refusal from the next. The fourth
    // case is the unaltered archive: it fails because the full names differ and the command line
    // offers nobody to ask.
    const Case cases[] = {
        {{"results", "import", tampered, "--data", target.string()}, "changed or damaged"},
        {{"results", "import", hostile, "--data", target.string()}, "\"../../evil.tut\""},
        {{"results", "import", (root / "missing.zip").string(), "--data", target.string()},
         "is not a file"},
        {{"results", "import", zip, "--data", target.string()},
         "holds the data of \"Jane Doe\", not of \"John Dee\". Nothing was imported."},
        {{"results", "import", zip, "--user", "nobody", "--data", target.string()},
         "there is no user nobody"},
        {{"results", "export", "--user", "nobody", "--out", zip, "--data", root.string()},
         "there is no user nobody"},
        {{"results", "export", "--user", "jdoe", "--out", (root / "no/such/x.zip").string(),
          "--data", root.string()},
         "could not be created"},
        {{"results", "export", "--out", zip, "--data", root.string()}, "--user NAME is needed"},
    };
    for (const Case& c : cases) {
        ToolRun r = RunToolArgs(c.args);
        // The reason or the error text is printed on failure, as the loop would otherwise not tell
        // which case broke.
        EXPECT_EQ(r.code, 2) << c.reason;
        EXPECT_EQ(r.out, "") << c.reason;
        EXPECT_EQ(LineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // One comparison is enough for the whole table, since a change made by one case would still be
    // there at the end.
    EXPECT_TRUE(FolderPicture::Of(target) == before);
}

}  // namespace
}  // namespace vl
