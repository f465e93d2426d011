// The comma-separated exports.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>

#include "base/files.h"
#include "store/csv_export.h"
#include "store/store_texts.h"
#include "store_fixture.h"

namespace vl {
namespace {

using vltest::StoreTest;

// Checks the text of the exports exactly, from single quoted fields and file names up to whole
// files. The fixture tests fill a store, export from it and compare the bytes read back, while the
// range test passes a hand-made result straight to the text builder. A last test, apart from the
// exports, compares the built-in store texts with the English language file.
TEST(Csv, FieldsAreQuotedWithInnerQuotesDoubled) {
    EXPECT_EQ(CsvField("plain"), "\"plain\"");
    EXPECT_EQ(CsvField("say \"hi\", then\r\nleave"), "\"say \"\"hi\"\", then\r\nleave\"");
    EXPECT_EQ(CsvField(""), "\"\"");
}

// Slashes become underscores, so a login cannot lead to another folder; an empty name or a bare
// ".." falls back to results.csv.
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
    // Durations are fractions of a day: 3725 seconds must come out as 1:02:05.
    chords.SetDuration((3600 + 125) / 86400.0);
    // Answer type 1 has 1 right of 2 (50%) and type 2 has 2 of 2 (100%). The third is left unset
    // and gives an empty field, not 0%.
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
    // Bit e - 1 selects exercise e, so 0b10101 takes 1, 3 and 5. Exercise 3 has only a block from
    // before 15 February and therefore gets no heading either.
    ASSERT_TRUE(ExportResultsCsv(store, 0b10101, 7, file, Day(2025, 2, 15), naming));
    auto bytes = ReadWholeFile(file);
    std::string text(bytes.begin(), bytes.end());
    std::string head =
        "\"Date\",\"Time\",\"Exercise\",\"Duration\",\"Tutor\",\"LessonNumber\","
        "\"LessonName\",\"Questions\",\"Correct%\"";
    // Exercise 1 shows 3 of 4 as 75%, and its own chord 1 of 3 as 33%. Exercise 5 shows its score
    // of 87 directly as the percentage, although it had 10 questions.
    std::string expected =
        head + ",\"Major\",\"Minor\",\"Dim\",\"My chord\"\r\n" +
        "\"2025-03-01\",\"09:05:00\",\"Chord identification\",\"1:02:05\",\"\",\"0\","
        "\"Triads, \"\"basic\"\"\",\"4\",\"75%\",\"50%\",\"100%\",\"\",\"33%\"\r\n" +
        head + "\r\n" +
        "\"2025-03-02\",\"12:00:00\",\"Rhythm "
        "reading\",\"0:05:00\",\"\",\"0\",\"Rhythm\",\"10\",\"87%\"\r\n";
    EXPECT_EQ(text, expected);
}

// A block with a bad checksum is still exported; its start and duration may be anything.
// Start 8.9e276 and a duration of 2e14 days were once cast to integers and printed as the
// year 2030437201 and "-2562047788015215:-30:-8".
TEST(Csv, StartsAndDurationsOutsideTheValidRangeAreExportedAsInvalid) {
    // The half in 45000.5 is noon. A negative duration is shown as zero, while 3652059 days are
    // still valid and give 3652059 * 24 = 87649416 hours.
    struct Case {
        double start, duration;
        const char* date;
        const char* time;
        const char* shown;
    } cases[] = {
        {8.9e276, 300 / 86400.0, "invalid", "invalid", "0:05:00"},
        {45000.5, 2e14, "2023-03-15", "12:00:00", "invalid"},
        {-1e300, std::numeric_limits<double>::quiet_NaN(), "invalid", "invalid", "invalid"},
        {45000.5, -1.0, "2023-03-15", "12:00:00", "0:00:00"},
        {45000.5, 3652059.0, "2023-03-15", "12:00:00", "87649416:00:00"},
    };
    for (const auto& c : cases) {
        TResultInfo r;
        r.header.SetUserId(7);
        r.header.SetExercise(5);
        r.header.SetStart(c.start);
        r.header.SetDuration(c.duration);
        r.header.SetQuestions(4);
        r.damage = BlockDamage::BadChecksum;
        // Bit 4 selects exercise 5, and the cutoff of minus infinity keeps even a start of -1e300
        // from being filtered out by date.
        std::string text =
            ResultsCsvText(std::span(&r, 1), 1u << 4, -std::numeric_limits<double>::infinity());
        std::string row = std::string("\"") + c.date + "\",\"" + c.time +
                          "\",\"Rhythm reading\",\"" + c.shown + "\",";
        // The line break in front ties the match to the start of a row; columns after the duration
        // are not compared.
        EXPECT_NE(text.find("\r\n" + row), std::string::npos) << text;
    }
}

TEST_F(ExportTest, UsersFileListsLoginDisplayNameLevelAndClass) {
    UserStore store(data);
    TFileUserV5 u = DefaultUserRecord();
    u.SetUserName("JDOE");
    // The underscore is stored as it is and exported as a space.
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
        // getline leaves the carriage return of a CRLF line, which would make every comparison
        // fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto eq = line.find('=');
        if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
        // Only the first equals sign splits the line, so a text may contain more. A key that does
        // not start with a number makes stoi throw and fails the test.
        file[std::stoi(line.substr(0, eq))] = line.substr(eq + 1);
    }
    // Checked in one direction: the language file may hold further numbers.
    for (const auto& [n, english] : StoreEnglishTexts()) {
        if (n == kTextErrorCaption) continue;  // the common caption belongs to the language texts
        ASSERT_TRUE(file.count(n)) << n;
        EXPECT_EQ(file[n], english) << n;
    }
}

}  // namespace
}  // namespace vl
