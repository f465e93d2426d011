// The comma-separated exports.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "base/files.h"
#include "store/csv_export.h"
#include "store/store_texts.h"
#include "store_fixture.h"

namespace vl {
namespace {

using testing::StoreTest;

TEST(Csv, FieldsAreQuotedWithInnerQuotesDoubled) {
    EXPECT_EQ(CsvField("plain"), "\"plain\"");
    EXPECT_EQ(CsvField("say \"hi\", then\r\nleave"), "\"say \"\"hi\"\", then\r\nleave\"");
    EXPECT_EQ(CsvField(""), "\"\"");
}

TEST(Csv, ExportFileNamesStayInTheChosenFolder) {
    EXPECT_EQ(ResultsCsvFileName("JDOE"), "JDOE.csv");
    EXPECT_EQ(ResultsCsvFileName(""), "results.csv");
    EXPECT_EQ(ResultsCsvFileName("../../etc/x"), ".._.._etc_x.csv");
    EXPECT_EQ(ResultsCsvFileName(".."), "results.csv");
}

class ExportTest : public StoreTest {};

TEST_F(ExportTest, ResultsAreGroupedByExerciseInMenuOrderWithAnswerTypeColumns) {
    UserStore store(data);
    TFileResultHeaderV5 chords = Run(7, 1, Day(2025, 3, 1, 9, 5), 3, 4, "Triads, \"basic\"");
    chords.SetDuration((3600 + 125) / 86400.0);
    chords.SetItem(1, 1, 2);
    chords.SetItem(2, 2, 2);
    std::vector<TFileResultExtV5> details = {TFileResultExtV5::Make(1, 3, "My chord")};
    ASSERT_TRUE(store.AppendResultBlock(chords, details));
    ASSERT_TRUE(store.AppendResultBlock(Run(7, 5, Day(2025, 3, 2), 87, 10, "Rhythm"), {}));
    ASSERT_TRUE(store.AppendResultBlock(Run(7, 3, Day(2025, 2, 1), 5, 10), {}));  // before the date
    ASSERT_TRUE(store.AppendResultBlock(Run(7, 2, Day(2025, 3, 3), 1, 1), {}));   // not chosen

    CsvNaming naming;
    naming.builtinAnswerTypes = [](int e) {
        return e == 1 ? std::vector<std::string>{"Major", "Minor", "Dim"}
                      : std::vector<std::string>{};
    };
    auto file = root / "out.csv";
    ASSERT_TRUE(ExportResultsCsv(store, 0b10101, 7, file, Day(2025, 2, 15), naming));
    auto bytes = ReadWholeFile(file);
    std::string text(bytes.begin(), bytes.end());
    std::string head =
        "\"Date\",\"Time\",\"Exercise\",\"Duration\",\"Tutor\",\"LessonNumber\","
        "\"LessonName\",\"Questions\",\"Correct%\"";
    std::string expected =
        head + ",\"Major\",\"Minor\",\"Dim\",\"My chord\"\r\n" +
        "\"2025-03-01\",\"09:05:00\",\"Chord identification\",\"1:02:05\",\"\",\"0\","
        "\"Triads, \"\"basic\"\"\",\"4\",\"75%\",\"50%\",\"100%\",\"\",\"33%\"\r\n" +
        head + "\r\n" +
        "\"2025-03-02\",\"12:00:00\",\"Rhythm "
        "reading\",\"0:05:00\",\"\",\"0\",\"Rhythm\",\"10\",\"87%\"\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(ExportTest, UsersFileListsLoginDisplayNameLevelAndClass) {
    UserStore store(data);
    TFileUserV5 u = DefaultUserRecord();
    u.SetUserName("JDOE");
    u.SetFullName("Jane_Doe");
    u.SetAccess(2);
    store.MakeCurrentUser(u);
    auto users = store.UsersInList(-1, -1);
    ASSERT_TRUE(ExportUsersCsv(store, users, root));
    auto bytes = ReadWholeFile(root / "Users.csv");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "\"Username\",\"Full name\",\"Access\",\"Class\"\r\n"
              "\"JDOE\",\"Jane Doe\",\"Teacher\",\"\"\r\n");
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

TEST(StoreTexts, TheEnglishLanguageFileHoldsTheBuiltInTexts) {
    std::ifstream in(std::string(VL_SOURCE_DIR) + "/Language/English.lan");
    ASSERT_TRUE(in);
    std::map<int, std::string> file;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        file[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
    }
    for (const auto& [n, english] : StoreEnglishTexts()) {
        if (n == kTextErrorCaption) continue;  // the common caption belongs to the language texts
        ASSERT_TRUE(file.count(n)) << n;
        EXPECT_EQ(file[n], english) << n;
    }
}

}  // namespace
}  // namespace vl
