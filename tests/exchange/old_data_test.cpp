// The takeover of the older version's data: finding it, its answer types and its runs.
#include "exchange/old_data.h"
#include "base/byte_io.h"
#include "exchange_fixture.h"
#include "music/catalog.h"
#include "store/results_file.h"

namespace vl {
namespace {

using vltest::ExchangeTest;

// Builds a small data folder of the older version by hand and checks what ImportOldData makes of
// it. RecordV4 and Custom produce the raw bytes of a run and of an answer type, and the tests
// write them to User.dat, Chord.dat and the result file. The takeover reads the answer types into
// the catalogue it is given and also needs them to name the details of the runs. For that reason
// the tests check the catalogue first, then the runs parsed back from the new results file. Folder
// and file names vary in case between the tests, as the search must not depend on it.
class OldDataTest : public ExchangeTest {
  protected:
    // A version 4 run: exercise, start, lesson, score, questions and answer types (k, c, a).
    static std::vector<uint8_t> RecordV4(int exercise, TDateTime start, int lesson, int score,
                                         int questions,
                                         std::vector<std::array<int, 3>> types = {}) {
        // Zero-filled, so answer types that are not listed count as not asked.
        std::vector<uint8_t> r(kResultRecordV4Size, 0);
        StoreLE<uint16_t>(r.data(), 1);
        StoreLE<uint16_t>(r.data() + 2, static_cast<uint16_t>(exercise));
        StoreLE<double>(r.data() + 4, start);
        // Times are fractions of a day: 4 / 1440 is four minutes and 20 / 86400 is twenty seconds.
        StoreLE<double>(r.data() + 12, 4.0 / 1440);
        StoreLE<double>(r.data() + 20, 20.0 / 86400);
        // Only a tutor run, one with a lesson number, gets a course title. Each of the two strings
        // takes 52 bytes, a length byte and 51 characters, which leads from 28 to 80 and on to
        // 132.
        ShortString<51>::FromUtf8(lesson ? "Old course" : "").Store(r.data() + 28);
        ShortString<51>::FromUtf8("Old lesson").Store(r.data() + 80);
        StoreLE<uint16_t>(r.data() + 132, static_cast<uint16_t>(lesson));
        StoreLE<uint16_t>(r.data() + 134, static_cast<uint16_t>(score));
        StoreLE<uint16_t>(r.data() + 136, static_cast<uint16_t>(questions));
        // Pairs of four bytes, the correct count before the asked one. k counts from 1: type 28
        // lies at 138 + 4 * 27 = 246. With k = 0 the pair would land on 134 and overwrite score
        // and questions.
        for (auto [k, c, a] : types) {
            StoreLE<uint16_t>(r.data() + 138 + 4 * (k - 1), static_cast<uint16_t>(c));
            StoreLE<uint16_t>(r.data() + 138 + 4 * (k - 1) + 2, static_cast<uint16_t>(a));
        }
        return r;
    }
    static TFileCustomNameV5 Custom(int exercise, int entry, int tones, const char* name,
                                    uint8_t byte2 = 0, uint8_t byte6 = 0) {
        TFileCustomNameV5 c;
        c.b[TFileCustomNameV5::kExercise] = static_cast<uint8_t>(exercise);
        c.b[TFileCustomNameV5::kToneCount] = static_cast<uint8_t>(tones);
        c.set<uint16_t>(TFileCustomNameV5::kEntry, static_cast<uint16_t>(entry));
        c.b[TFileCustomNameV5::kStructure] = 60;
        c.b[TFileCustomNameV5::kStructure + 2] = byte2;
        c.b[TFileCustomNameV5::kStructure + 4] = 64;
        c.b[TFileCustomNameV5::kStructure + 6] = byte6;
        c.setStr<51>(TFileCustomNameV5::kName, name);
        return c;
    }
};

TEST_F(OldDataTest, TheOldFolderIsFoundByItsUserFileInAnyCase) {
    const auto install = root / "old";
    // The folder does not exist yet, which gives an empty result and no error.
    EXPECT_FALSE(FindOldData(install.string()));
    std::filesystem::create_directories(install / "DATA");
    EXPECT_FALSE(FindOldData(install.string()));  // no User.dat: nothing to take over
    // Ten zero bytes are enough, since the folder is recognised by the file's name and not by its
    // content.
    WriteFileAtomic(install / "DATA" / "USER.DAT", std::vector<uint8_t>(10, 0));
    auto found = FindOldData(install.string());
    ASSERT_TRUE(found);
    // The path comes back as it is spelled on disk.
    EXPECT_EQ(*found, install / "DATA");
    EXPECT_EQ(FindOldData(install.string() + "/"), found);
    EXPECT_FALSE(FindOldData(""));
}

TEST_F(OldDataTest, AnswerTypesAndRunsAreTakenOverOnce) {
    const auto old = root / "old" / "Data";
    std::filesystem::create_directories(old / "Result");
    WriteFileAtomic(old / "User.dat", std::vector<uint8_t>(10, 0));
    std::vector<uint8_t> chord;
    // One entry for each case: a new chord, an interval type that is left out, an inversion
    // without a name, and a number that a built-in chord already holds.
    for (const auto& c : {Custom(1, 28, 3, "Quartal"), Custom(2, 40, 2, "Ignored"),
                          Custom(7, 27, 3, "", 0, 1), Custom(1, 5, 3, "Built-in slot")})
        chord.insert(chord.end(), c.b.begin(), c.b.end());
    WriteFileAtomic(old / "Chord.dat", chord);
    std::vector<uint8_t> runs;
    auto add = [&](const std::vector<uint8_t>& r) { runs.insert(runs.end(), r.begin(), r.end()); };
    // Type 28 was asked twice and type 50 not at all, so of the types beyond the built-in chords
    // just 28 leaves a detail.
    add(RecordV4(1, Day(2019, 5, 1), 3, 7, 10, {{1, 3, 4}, {27, 1, 1}, {28, 1, 2}, {50, 0, 0}}));
    add(RecordV4(10, Day(2019, 5, 2), 0, 6, 8, {{1, 2, 3}}));
    // Type 38 lies one past the 37 interval pairs and is dropped.
    add(RecordV4(2, Day(2019, 5, 3), 0, 5, 5, {{37, 2, 2}, {38, 1, 1}}));
    add(RecordV4(7, Day(2019, 5, 4), 0, 1, 1, {{27, 1, 1}}));
    WriteFileAtomic(old / "Result" / "User001.dat", runs);

    UserStore store(data);
    ASSERT_TRUE(store.ChooseStartupUser({"jdoe", "Jane_Doe"}));
    const uint16_t id = store.CurrentUser()->Record().Id();
    // Passed by reference and extended by the takeover, so it must start out as the plain built-in
    // catalogue.
    tChordData catalog = BuiltInCatalog();
    const OldDataTaken taken = ImportOldData(store, old, id, catalog);
    EXPECT_TRUE(taken.customNamesRead);
    EXPECT_EQ(taken.answerTypes, 2);  // intervals and built-in slots are left
    EXPECT_EQ(taken.runsAdded, 4);
    EXPECT_EQ(catalog.Name(CatalogSection::Chords, 28), "Quartal");
    // The built-in chord 5 keeps its name, although the old file has an entry with that number.
    EXPECT_EQ(catalog.Name(CatalogSection::Chords, 5),
              BuiltInCatalog().Name(CatalogSection::Chords, 5));
    // The old entry has no name of its own, so one is made from the built-in chord and the
    // inversion.
    const std::string inversion =
        BuiltInCatalog().Name(CatalogSection::Chords, 1) + " (first inversion)";
    EXPECT_EQ(catalog.Name(CatalogSection::Inversions, 27), inversion);
    // The answer types are in this version's file now.
    tChordData reread = BuiltInCatalog();
    // A new store on the same folder shows that the types were written to disk and not just put
    // into the catalogue above.
    UserStore(data).LoadCustomNames(reread);
    EXPECT_EQ(reread.Name(CatalogSection::Chords, 28), "Quartal");

    auto blocks = ParseResults(ReadWholeFile(ResultsFilePath(data, id))).blocks;
    // The runs keep the order of the old file, so the index below is the order of the add calls.
    ASSERT_EQ(blocks.size(), 4u);
    for (const auto& b : blocks) {
        EXPECT_TRUE(b.ChecksumOk());
        EXPECT_EQ(b.header.UserId(), id);
    }
    const auto& chords = blocks[0].header;
    EXPECT_EQ(chords.Start(), Day(2019, 5, 1));
    EXPECT_EQ(chords.LessonNumber(), 3);
    EXPECT_EQ(chords.LessonQuestions(), 10);  // a tutor run required what it asked
    EXPECT_EQ(chords.CourseTitle(), "Old course");
    // The old record has {1, 3, 4} as type, correct, asked. Mixing up the two counts would show
    // here.
    EXPECT_EQ(chords.ItemAsked(1), 4);
    EXPECT_EQ(chords.ItemCorrect(1), 3);
    // Type 27 is still a pair in the header for exercise 1.
    EXPECT_EQ(chords.ItemAsked(27), 1);
    EXPECT_EQ(chords.ItemAsked(28), 0);  // beyond the built-in chords: a detail
    ASSERT_EQ(blocks[0].details.size(), 1u);
    EXPECT_EQ(blocks[0].details[0].Name(), "Quartal");
    EXPECT_EQ(blocks[0].details[0].Asked(), 2);
    // Progressions: the score becomes a percentage, every answer type a detail.
    EXPECT_EQ(blocks[1].header.Score(), 75);
    // Lesson 0 means a run outside the tutor, for which no number of questions was required.
    // Compare the 10 of the first run.
    EXPECT_EQ(blocks[1].header.LessonQuestions(), 0);
    EXPECT_EQ(blocks[1].header.ItemAsked(1), 0);
    EXPECT_EQ(blocks[1].details.size(), 1u);
    // Intervals keep all 37 pairs and get no details.
    EXPECT_EQ(blocks[2].header.ItemAsked(37), 2);
    EXPECT_TRUE(blocks[2].details.empty());
    // For exercise 7 the same number 27 is a detail, because the limit of the header pairs depends
    // on the exercise.
    ASSERT_EQ(blocks[3].details.size(), 1u);
    EXPECT_EQ(blocks[3].details[0].Name(), inversion);

    // Taken over again (a second first start): nothing new is added, nothing is written.
    const auto before = std::filesystem::last_write_time(ResultsFilePath(data, id));
    // A fresh built-in catalogue again, as a second first start would have.
    tChordData again = BuiltInCatalog();
    const OldDataTaken second = ImportOldData(store, old, id, again);
    EXPECT_EQ(second.runsAdded, 0);
    // The runs are recognised although the first takeover changed their format and user id.
    EXPECT_EQ(second.runsKnown, 4);
    EXPECT_EQ(std::filesystem::last_write_time(ResultsFilePath(data, id)), before);
}

TEST_F(OldDataTest, WithoutTheOldAnswerTypesTheirRunsNameThemWithAQuestionMark) {
    const auto old = root / "old" / "Data";
    std::filesystem::create_directories(old / "result");
    WriteFileAtomic(old / "user.dat", std::vector<uint8_t>(10, 0));
    // There is no Chord.dat in this folder, so nothing can tell what type 33 was called.
    WriteFileAtomic(old / "result" / "user001.dat",
                    RecordV4(8, Day(2019, 6, 1), 0, 2, 2, {{33, 1, 1}}));
    UserStore store(data);
    ASSERT_TRUE(store.ChooseStartupUser({"jdoe", "Jane_Doe"}));
    tChordData catalog = BuiltInCatalog();
    const OldDataTaken taken =
        ImportOldData(store, old, store.CurrentUser()->Record().Id(), catalog);
    EXPECT_FALSE(taken.customNamesRead);
    // A run is worth keeping without the name of its answer type: the counts are still right.
    EXPECT_EQ(taken.runsAdded, 1);
    auto blocks =
        ParseResults(ReadWholeFile(ResultsFilePath(data, store.CurrentUser()->Record().Id())))
            .blocks;
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks[0].details.size(), 1u);
    // The question mark stands in for the name, so the detail is not lost.
    EXPECT_EQ(blocks[0].details[0].Name(), "?");
}

}  // namespace
}  // namespace vl
