// Export and import of a user: the round trip into a fresh installation, merging without
// duplicates, damaged runs kept and marked, the tutor state and the own course.
#include "exchange/exchange_texts.h"
#include "exchange/safe_file_name.h"
#include "exchange_fixture.h"
#include "store/results_file.h"

namespace vl {
namespace {

using vltest::ExchangeTest;
using vltest::FolderPicture;

// Exports a user into an archive and imports it into a second installation below target, then
// compares records, run lists and files on both sides. Most tests go the same way: MakeSourceUser
// or a hand-built user fills data, Export writes the archive, and ImportUserArchive merges it into
// a UserStore on target / "Data". The outcome's counters and flags are checked first, then the
// bytes on disk, since the two must agree. ImportQuestions carries the callbacks by which an
// import asks before it takes another person's data or replaces a course. The first test covers
// just the file name rules.
TEST(SafeFileName, KeepsLettersDigitsDotsAndSpellsOutAccents) {
    const std::pair<const char*, const char*> cases[] = {
        {"Åsa Ølby", "AasaOelby"},
        {"Jane Doe", "JaneDoe"},
        {"Jane_Doe", "JaneDoe"},
        {"Ærlig Çelik-Ñúñez", "AerligCelikNunez"},
        {"ÿ ý Ý æ ø å", "yyyaeoeaa"},
        {"../../etc/passwd", "....etcpasswd"},
        {"新しい", ""},
    };
    // Letters without a plain spelling and separators are dropped, while dots stay, so
    // "../../etc/passwd" loses its slashes and keeps four dots. A capital Ý comes out as a small
    // y.
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SafeFileName(in), out) << in;
    EXPECT_EQ(ArchiveNameFor("Åsa Ølby"), "AasaOelby.zip");
    // An extension that is already there is not doubled. The blank goes, as in other names.
    EXPECT_EQ(ArchiveNameFor("my archive.zip"), "myarchive.zip");
    // A name of nothing but dots would give no usable file name, so it gets the same fallback as
    // an empty one.
    EXPECT_EQ(ArchiveNameFor(".."), "ExpUserdata.zip");
    EXPECT_EQ(ArchiveNameFor(""), "ExpUserdata.zip");
}

// The target folder has no user at all, so the import has to create one. With no other user in the
// way the id can stay the same, and that is what allows whole records and files to be compared
// byte by byte.
TEST_F(ExchangeTest, ExportThenImportIntoAFreshFolderGivesEqualData) {
    const TFileUserV5 u = MakeSourceUser();
    const auto archive = Export(u);
    auto files = ReadUserArchive(archive);
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(f.name);
    // Comparing vectors also fixes the order of the entries, with the course file last.
    EXPECT_EQ(names, (std::vector<std::string>{"exuser.vl5", "exdata.vl5", "exresult.vl5",
                                               "My course.tut"}));

    UserStore fresh(target / "Data");
    const ImportOutcome r = ImportUserArchive(fresh, archive, TargetFolders());
    ASSERT_TRUE(r.ok) << r.failure.Line();
    EXPECT_TRUE(r.userCreated);
    EXPECT_TRUE(r.tutorTaken);
    EXPECT_EQ(r.runsAdded, 3);
    auto users = fresh.AllUsers();
    ASSERT_EQ(users.size(), 1u);
    // Read back through a second store, so that the comparison uses what is on disk and not the
    // copy in u.
    TFileUserV5 stored = UserStore(data).AllUsers().at(0).record;
    EXPECT_EQ(users[0].record, stored);  // the same id on a fresh folder: the same bytes
    // Run headers hold the user id, so these bytes can match only if the id was kept.
    EXPECT_EQ(ReadWholeFile(ResultsFilePath(target / "Data", r.targetId)),
              ReadWholeFile(ResultsFilePath(data, u.Id())));
    EXPECT_EQ(ReadWholeFile(target / "Common" / "My course.tut"), CourseBytes());
    // Nothing is left in the temporary folder.
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(ExchangeTest, ASecondImportAddsNothingAndWritesNothing) {
    const auto archive = Export(MakeSourceUser());
    UserStore fresh(target / "Data");
    ASSERT_TRUE(ImportUserArchive(fresh, archive, TargetFolders()).ok);
    // Old times, so that any write would show.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    // With the times set back 48 hours, a file rewritten with the same bytes would still get a new
    // time.
    for (const auto& e : std::filesystem::recursive_directory_iterator(target))
        if (e.is_regular_file()) std::filesystem::last_write_time(e.path(), old);
    // Taken after the times were changed, or the change itself would count as a difference.
    const auto before = FolderPicture::Of(target);

    const ImportOutcome again = ImportUserArchive(fresh, archive, TargetFolders());
    ASSERT_TRUE(again.ok) << again.failure.Line();
    EXPECT_FALSE(again.userCreated);
    // The three runs move from added to known: the first import stored them, and the second finds
    // them by their keys.
    EXPECT_EQ(again.runsAdded, 0);
    EXPECT_EQ(again.runsKnown, 3);
    EXPECT_FALSE(again.userChanged);
    EXPECT_TRUE(FolderPicture::Of(target) == before);
}

TEST_F(ExchangeTest, RunsAreMergedByKeyIntoAUserWhoHasSomeOfThem) {
    const TFileUserV5 u = MakeSourceUser();
    const auto archive = Export(u);
    // The target installation: the same person under another id, with one run in common and
    // one of her own.
    UserStore there(target / "Data");
    // Somebody is created first, so that jdoe gets a different id here than in the source. Without
    // that, the rewriting of the id in the runs would go untested.
    ASSERT_TRUE(there.ChooseStartupUser({"other", "Somebody"}));
    ASSERT_TRUE(there.ChooseStartupUser({"jdoe", "Jane_Doe"}));
    const uint16_t id = there.CurrentUser()->Record().Id();
    ASSERT_NE(id, u.Id());
    // The run in common has the same exercise and start as one of the source's. The next one,
    // exercise 3 in February, exists only here.
    ASSERT_TRUE(there.AppendResultBlock(Run(id, 2, Day(2025, 3, 2), 5, 9), {}));
    ASSERT_TRUE(there.AppendResultBlock(Run(id, 3, Day(2025, 2, 1), 7, 7), {}));
    // The list is loaded before the import, so that the test can see whether an import also
    // refreshes a list already in memory.
    there.LoadResults(id);

    ImportTarget t = TargetFolders();
    // The target user is named by id here.
    t.userId = id;
    const ImportOutcome r = ImportUserArchive(there, archive, t);
    ASSERT_TRUE(r.ok) << r.failure.Line();
    // The source has exercises 1, 2 and 5. Exercise 2 is already there, so 1 and 5 are added, and
    // 2 + 2 gives the four entries below.
    EXPECT_EQ(r.runsAdded, 2);
    EXPECT_EQ(r.runsKnown, 1);
    // The loaded list follows the file, its imported runs told apart.
    const auto& list = there.Results();
    ASSERT_EQ(list.size(), 4u);
    std::vector<int> exercises, origins;
    for (const auto& b : list) {
        exercises.push_back(b.header.Exercise());
        origins.push_back(b.origin);
        // The imported runs were stored under the source's id. Their headers must now carry this
        // one, and the checksum must hold for the changed header.
        EXPECT_EQ(b.header.UserId(), id);
        EXPECT_TRUE(b.ChecksumOk());
    }
    // Imported runs are appended behind the existing ones and not sorted by date: 2 and 3 were
    // here before, 1 and 5 follow. Origin 2 marks the runs stored here, origin 1 the imported
    // ones.
    EXPECT_EQ(exercises, (std::vector<int>{2, 3, 1, 5}));
    EXPECT_EQ(origins, (std::vector<int>{2, 2, 1, 1}));
    // Entry 2 is the first imported run, exercise 1. Its detail has to travel with its header.
    ASSERT_EQ(list[2].details.size(), 1u);
    EXPECT_EQ(list[2].details[0].Name(), "Mine");
    // The tutor state: her own course with its lesson pointers, now in this common folder.
    const TFileUserV5 now = there.CurrentUser()->Record();
    EXPECT_EQ(now.CurrentCourse(), 2);
    EXPECT_EQ(now.LessonPointer(2, 2), 4);
    EXPECT_EQ(now.LessonPointer(2, 1), 3);
    EXPECT_EQ(now.OtherCoursePath(), MarkCommonPath("My course.tut"));
    EXPECT_EQ(now.UserName(), "JDOE");
    // The list has grown by two runs, so the record must not claim to be calculated.
    EXPECT_FALSE(there.CurrentUser()->data.calc.calculated);
}

TEST_F(ExchangeTest, ADamagedRunInsideAGoodCopyIsImportedAndMarked) {
    const TFileUserV5 u = MakeSourceUser();
    auto path = ResultsFilePath(data, u.Id());
    auto bytes = ReadWholeFile(path);
    // The first run takes 294 + 56 = 350 bytes, so this offset lies 136 bytes into the second.
    // Flipping the lowest bit turns a score of 5 into the 4 expected below.
    bytes[294 + 56 + 136] ^= 1;  // the second run's score, after it was stored
    WriteFileAtomic(path, bytes);
    // Exported after the damage, so the archive itself is intact and just carries a bad run. An
    // archive changed after its export is refused instead.
    const auto archive = Export(u);

    UserStore fresh(target / "Data");
    const ImportOutcome r = ImportUserArchive(fresh, archive, TargetFolders());
    ASSERT_TRUE(r.ok) << r.failure.Line();
    // The damaged run counts among the three added and is counted once more in runsDamaged.
    EXPECT_EQ(r.runsAdded, 3);
    EXPECT_EQ(r.runsDamaged, 1);
    auto loaded = ParseResults(ReadWholeFile(ResultsFilePath(target / "Data", r.targetId)));
    ASSERT_EQ(loaded.blocks.size(), 3u);
    EXPECT_TRUE(loaded.blocks[0].ChecksumOk());
    // The run keeps its wrong checksum. Writing a new one on import would make the altered score
    // look genuine.
    EXPECT_EQ(loaded.blocks[1].damage, BlockDamage::BadChecksum);
    EXPECT_EQ(loaded.blocks[1].header.Score(), 4);
    EXPECT_TRUE(loaded.blocks[2].ChecksumOk());
}

TEST_F(ExchangeTest, AUserWithoutResultsOrOwnCourseExportsTwoFiles) {
    UserStore store(data);
    ASSERT_TRUE(store.ChooseStartupUser({"anna", "Anna"}));
    TFileUserV5 u = store.CurrentUser()->Record();
    u.SetLessonPointer(1, 5, 7);  // jazz course, rhythm lesson 7
    u.SetCurrentCourse(1);
    ASSERT_TRUE(store.SaveUser(u, true));
    const auto archive = Export(u, "anna.zip");
    auto peek = PeekArchive(archive);
    ASSERT_TRUE(peek);
    // Zero means that the archive holds neither results nor a course of the user's own.
    EXPECT_EQ(peek->block.Contents(), 0);
    EXPECT_EQ(peek->user.FullName(), "Anna");
    EXPECT_EQ(ReadUserArchive(archive).size(), 2u);

    UserStore there(target / "Data");
    ASSERT_TRUE(there.ChooseStartupUser({"anna", "Anna"}));
    const ImportOutcome r = ImportUserArchive(there, archive, TargetFolders());
    ASSERT_TRUE(r.ok) << r.failure.Line();
    // The tutor state can be taken without a course file, because course 1 is not one of the
    // user's own.
    EXPECT_TRUE(r.tutorTaken);
    EXPECT_EQ(there.CurrentUser()->Record().CurrentCourse(), 1);
    EXPECT_EQ(there.CurrentUser()->Record().LessonPointer(1, 5), 7);
}

TEST_F(ExchangeTest, AnotherPersonsDataAreImportedOnlyWhenTheUserSaysSo) {
    const auto archive = Export(MakeSourceUser());
    UserStore there(target / "Data");
    // The login name is the same and only the full name differs, which is enough to make the
    // import ask.
    ASSERT_TRUE(there.ChooseStartupUser({"jdoe", "John_Dee"}));
    const auto before = FolderPicture::Of(target);
    std::string asked;
    ImportQuestions no;
    no.otherUser = [&](const std::string& from, const std::string& to) {
        asked = from + " / " + to;
        return false;
    };
    const ImportOutcome refused = ImportUserArchive(there, archive, TargetFolders(), no);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.failure.text, kTextOtherUsersData);
    // The archive's person comes first, then the target's. The underscores of the stored names are
    // shown as blanks.
    EXPECT_EQ(asked, "\"Jane Doe\" / \"John Dee\"");
    EXPECT_TRUE(FolderPicture::Of(target) == before);

    ImportQuestions yes;
    yes.otherUser = [](const std::string&, const std::string&) { return true; };
    // The same store and archive are used again. All three runs arrive, so the refusal left
    // nothing half done.
    const ImportOutcome taken = ImportUserArchive(there, archive, TargetFolders(), yes);
    ASSERT_TRUE(taken.ok);
    EXPECT_EQ(taken.runsAdded, 3);
}

TEST_F(ExchangeTest, ACourseFromAnArchiveNeverReplacesABuiltInCourse) {
    UserStore store(data);
    ASSERT_TRUE(store.ChooseStartupUser({"jdoe", "Jane_Doe"}));
    TFileUserV5 u = store.CurrentUser()->Record();
    u.SetCurrentCourse(2);
    u.SetOtherCoursePath(MarkCommonPath("Stdtut_English.tut"));
    ASSERT_TRUE(store.SaveUser(u, true));
    // The source user's own course has the file name of a built-in one, and its path points to the
    // common folder.
    WriteFileAtomic(common / "Stdtut_English.tut", CourseBytes());  // someone's own version
    ASSERT_TRUE(store.AppendResultBlock(Run(u.Id(), 1, Day(2025, 3, 1), 8, 10), {}));
    const auto archive = Export(u);

    // The target's built-in course is another file of that name.
    const std::vector<uint8_t> builtIn(2000, 0x42);
    WriteFileAtomic(target / "Common" / "Stdtut_English.tut", builtIn);
    UserStore there(target / "Data");
    ASSERT_TRUE(there.ChooseStartupUser({"jdoe", "Jane_Doe"}));
    const int courseBefore = there.CurrentUser()->Record().CurrentCourse();
    ImportQuestions yes;
    // Agreement is given in advance, to show that even a yes does not let the file be replaced.
    yes.replaceCourse = [](const std::string&) { return true; };
    const ImportOutcome r = ImportUserArchive(there, archive, TargetFolders(), yes);
    ASSERT_TRUE(r.ok) << r.failure.Line();
    EXPECT_EQ(ReadWholeFile(target / "Common" / "Stdtut_English.tut"), builtIn);
    // Without its course the tutor state would point to lessons of another file, so it stays
    // behind too. The import still succeeds, and the note names the course.
    EXPECT_FALSE(r.tutorTaken);
    EXPECT_EQ(there.CurrentUser()->Record().CurrentCourse(), courseBefore);
    EXPECT_NE(r.note.find("Stdtut_English.tut"), std::string::npos);
    EXPECT_EQ(r.runsAdded, 1);  // the results still come
}

TEST_F(ExchangeTest, AnotherVersionOfAnOwnCourseIsReplacedOnlyWhenNewerOrConfirmed) {
    const auto archive = Export(MakeSourceUser());
    const std::filesystem::path mine = target / "Common" / "My course.tut";
    auto other = CourseBytes();
    other[100] ^= 0x20;  // a different title byte: another version
    WriteFileAtomic(mine, other);
    // The copy here is newer than the archive's.
    std::filesystem::last_write_time(
        mine, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    UserStore there(target / "Data");
    ASSERT_TRUE(there.ChooseStartupUser({"jdoe", "Jane_Doe"}));
    int asked = 0;
    ImportQuestions no;
    // The comma operator counts the call and then returns false.
    no.replaceCourse = [&](const std::string&) { return ++asked, false; };
    const ImportOutcome kept = ImportUserArchive(there, archive, TargetFolders(), no);
    // Declining the course does not fail the import, unlike declining another person's data. Just
    // the course and the tutor state are left out.
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadWholeFile(mine), other);
    EXPECT_FALSE(kept.tutorTaken);

    ImportQuestions yes;
    yes.replaceCourse = [](const std::string&) { return true; };
    // The runs are already here from the first round, yet the course and the tutor state can still
    // be taken later.
    const ImportOutcome replaced = ImportUserArchive(there, archive, TargetFolders(), yes);
    ASSERT_TRUE(replaced.ok);
    EXPECT_EQ(ReadWholeFile(mine), CourseBytes());
    EXPECT_TRUE(replaced.tutorTaken);
}

}  // namespace
}  // namespace vl
