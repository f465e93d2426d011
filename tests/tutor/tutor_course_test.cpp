// Finding, loading and unloading courses.
#include <gtest/gtest.h>

#include "music/catalog.h"
#include "store/highscore.h"
#include "tests/store/file_size_limit.h"
#include "tutor_fixture.h"

namespace vl {
namespace {

using vltest::Example;
using vltest::FileSizeLimit;
using vltest::TutorTest;

// Exercises the way from a course name to loaded lessons: FindCourseFile yields a path under the
// common folder, TutorCourse loads it, filters its lessons by the kind of course and may swap the
// chord catalogue until it is unloaded. Related files are covered too: the high scores kept for a
// course, the user record that says which course is current, and the cache of titles. The tests
// share the fixture's folders and message recorder, and the catalogue is passed by reference, so a
// load can change it.
class TutorCourseTest : public TutorTest {
  protected:
    // A course with `n` chord lessons, besides the example's other lessons.
    std::vector<uint8_t> WithChordLessons(int n) {
        // The first chord lesson of the example serves as a model: the chord list is emptied and
        // refilled with n copies that differ in their titles, Chords 1 to Chords n. Lessons of the
        // other exercises stay, which lets the tests see which of them a load drops.
        CompiledCourse c = Example("first_steps.course");
        TTutorItemV5 model = c.lessons[0][0];
        c.lessons[0].clear();
        for (int i = 1; i <= n; ++i) {
            model.title = "Chords " + std::to_string(i);
            c.lessons[0].push_back(model);
        }
        return c.Bytes();
    }
    tChordData catalog = BuiltInCatalog();
};

TEST_F(TutorCourseTest, TheBuiltInCourseIsCopiedIntoTheCommonFolderOnce) {
    // The fixture has not created the common folder, so the search has to make it before it can
    // copy the course there.
    Put(folders.language / "Stdtut_English.tut", Example("first_steps.course").Bytes());
    auto found = FindCourseFile(false, folders);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "$$COMMON$$\\Stdtut_English.tut");
    EXPECT_TRUE(std::filesystem::exists(folders.common / "Stdtut_English.tut"));
    // With the source gone, the next search can succeed through the copy alone.
    std::filesystem::remove(folders.language / "Stdtut_English.tut");
    EXPECT_EQ(FindCourseFile(false, folders), found);  // the copy is found now
    EXPECT_FALSE(FindCourseFile(true, folders));       // there is no jazz course

    // Another language falls back to the English course, then to any standard course.
    TutorFolders german = folders;
    german.languageName = "Deutsch";
    // A fresh common folder is needed for each step, since a copy from an earlier search would be
    // found first and hide the fallback.
    german.common = root / "Common2";
    Put(folders.language / "Stdtut_English.tut", Example("first_steps.course").Bytes());
    EXPECT_EQ(FindCourseFile(false, german), "$$COMMON$$\\Stdtut_English.tut");
    german.common = root / "Common3";
    // No German or English course is left now, so the Italian one is taken.
    std::filesystem::remove(folders.language / "Stdtut_English.tut");
    Put(folders.language / "Stdtut_Italiano.tut", Example("first_steps.course").Bytes());
    EXPECT_EQ(FindCourseFile(false, german), "$$COMMON$$\\Stdtut_Italiano.tut");
}

TEST_F(TutorCourseTest, ACopyCutShortIsNotTakenForTheCourseAndIsMadeAgain) {
    const auto source = Put(folders.language / "Stdtut_English.tut", WithChordLessons(20));
    {
        // The disk fills up part way through the copy.
        FileSizeLimit limit(1000);
        // The course is larger than 1000 bytes, so the copy fails inside this block. The limit
        // ends with the block, and the later search can then write the whole file.
        EXPECT_FALSE(FindCourseFile(false, folders));
    }
    EXPECT_FALSE(std::filesystem::exists(folders.common / "Stdtut_English.tut"));
    EXPECT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(FindCourseFile(false, folders), "$$COMMON$$\\Stdtut_English.tut");
    EXPECT_EQ(ReadWholeFile(folders.common / "Stdtut_English.tut"), ReadWholeFile(source));
    // A single entry in the folder shows that neither try left a partial or temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.common), {}), 1);
}

TEST_F(TutorCourseTest, TheStandardCourseKeepsItsLimitsAndSkipsReservedExercises) {
    Put(folders.common / "Stdtut_English.tut", WithChordLessons(20));
    TutorCourse t(folders);
    ASSERT_TRUE(t.LoadCourse("$$COMMON$$\\Stdtut_English.tut", 0, catalog));
    // The standard course takes at most 16 lessons of exercise 1, so lessons 17 to 20 of the file
    // are dropped.
    EXPECT_EQ(t.Lessons(1).size(), 16u);
    EXPECT_EQ(t.Lessons(1)[15].title, "Chords 16");
    EXPECT_EQ(t.Lessons(2).size(), 2u);
    EXPECT_EQ(t.Lessons(4).size(), 0u);  // exercise 4 is not offered
    EXPECT_EQ(t.Lessons(5).size(), 1u);
    // The table is counted again after the filtering. Exercise e owns the entries from table[e-1]
    // up to but not including table[e]: exercise 1 has 0 to 15, exercise 2 has 16 and 17, and the
    // repeated 19 is the empty exercise 4.
    EXPECT_EQ(t.Header().table, (LessonIndexTable{0,  16, 18, 19, 19, 20, 20, 20, 20, 20,
                                                  20, 20, 20, 20, 20, 20, 20, 20, 20, 20}));
    EXPECT_EQ(t.Header().title, "First steps");
    EXPECT_EQ(t.ShortName(), "Stdtut_English");
    // Lesson counts from 1, unlike the vector above, and gives a null pointer past the last
    // lesson.
    EXPECT_EQ(t.Lesson(1, 16)->title, "Chords 16");
    EXPECT_EQ(t.Lesson(1, 17), nullptr);
    EXPECT_FALSE(t.CatalogReplaced());
}

TEST_F(TutorCourseTest, TheJazzCourseKeepsOnlyChordAndRhythmLessons) {
    Put(folders.common / "Jzztut_English.tut", WithChordLessons(12));
    TutorCourse t(folders);
    ASSERT_TRUE(t.LoadCourse("$$COMMON$$\\Jzztut_English.tut", 0, catalog));
    // Twelve chord lessons are cut to nine. Exercises 2 and 3 have lessons in the file, yet they
    // come out empty.
    EXPECT_EQ(t.Lessons(1).size(), 9u);
    EXPECT_EQ(t.Lessons(2).size(), 0u);
    EXPECT_EQ(t.Lessons(3).size(), 0u);
    EXPECT_EQ(t.Lessons(5).size(), 1u);
}

TEST_F(TutorCourseTest, AnOtherCourseKeepsAllLessonsOfTheOfferedExercises) {
    auto path = Put(root / "mine" / "lots.tut", WithChordLessons(20));
    TutorCourse t(folders);
    ASSERT_TRUE(t.LoadCourse(path.string(), 0, catalog));
    // A course from any other path has no limit of 16, but exercise 4 stays left out here too.
    EXPECT_EQ(t.Lessons(1).size(), 20u);
    EXPECT_EQ(t.Lessons(4).size(), 0u);
}

TEST_F(TutorCourseTest, ACourseWithItsOwnChordsReplacesTheCatalogueUntilUnloaded) {
    auto path = Put(root / "own.tut", Example("own_chords.course").Bytes());
    TutorCourse t(folders);
    int changes = 0;
    // Counts the announcements: one when the course's chords go in and one when the built-in ones
    // come back.
    t.onCatalogChanged = [&](const tChordData&) { ++changes; };
    ASSERT_TRUE(t.LoadCourse(path.string(), 0, catalog));
    EXPECT_TRUE(t.UsesOwnAnswerTypes());
    EXPECT_TRUE(t.CatalogReplaced());
    EXPECT_EQ(catalog.Name(CatalogSection::Chords, 30), "Add nine");
    // The names of the built-in chords stay available while the catalogue holds those of the
    // course; entry 0 is chord 1.
    EXPECT_EQ(t.BuiltInNames()[1][0], BuiltInCatalog().Name(CatalogSection::Chords, 1));
    EXPECT_EQ(changes, 1);
    t.UnloadCourse(catalog);
    EXPECT_EQ(catalog, BuiltInCatalog());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(t.Loaded());
    EXPECT_TRUE(t.Lessons(1).empty());

    // A course without own answer types leaves the catalogue alone.
    auto plain = Put(root / "plain.tut", Example("first_steps.course").Bytes());
    ASSERT_TRUE(t.LoadCourse(plain.string(), 0, catalog));
    EXPECT_FALSE(t.CatalogReplaced());
    EXPECT_EQ(catalog, BuiltInCatalog());
}

TEST_F(TutorCourseTest, ADamagedCourseIsReportedAndLeavesNoHalfLoadedLists) {
    auto good = Put(root / "good.tut", Example("first_steps.course").Bytes());
    auto bytes = Example("first_steps.course").Bytes();
    bytes[54808 + 236 * 2 + 200] = 0;  // somewhere in the second lesson's text or record
    bytes[54808 + 52] = 3;
    auto bad = Put(root / "bad.tut", bytes);
    TutorCourse t(folders);
    // A good course is loaded first so that the lists are filled. The failed load after it must
    // then empty them, not merely leave empty lists as they were.
    ASSERT_TRUE(t.LoadCourse(good.string(), 0, catalog));
    EXPECT_FALSE(t.LoadCourse(bad.string(), 0, catalog));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("error loading tutorlessons"), std::string::npos);
    for (int e = 1; e <= 12; ++e)
        EXPECT_TRUE(t.Lessons(e).empty());

    // A missing file adds a second message, while the junk file after it is refused without one.
    EXPECT_FALSE(t.LoadCourse((root / "missing.tut").string(), 0, catalog));
    EXPECT_EQ(messages.entries.size(), 2u);
    Put(root / "junk.tut", std::vector<uint8_t>(500, 7));
    EXPECT_FALSE(t.LoadCourse((root / "junk.tut").string(), 0, catalog));
    EXPECT_EQ(messages.entries.size(), 2u);  // not a course: silently
    // A name that climbs out of the common folder through the placeholder must not load.
    EXPECT_FALSE(t.LoadCourse("$$COMMON$$\\..\\..\\etc\\passwd", 0, catalog));
}

TEST_F(TutorCourseTest, AStaleHighScoreFileIsDeletedWhenTheCourseLoads) {
    auto path = Put(root / "c.tut", Example("first_steps.course").Bytes());
    // The title is that of the example; the difference lies in the table, which gives exercise 1
    // two lessons where the course has three. That alone makes the score file stale.
    HighScoreCourse other{"First steps",
                          {0, 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}};
    ASSERT_TRUE(UpdateHighScore(
        path, [&] { return std::optional(other); }, {3, "A", ""}, 1, 10, 1));
    ASSERT_TRUE(std::filesystem::exists(HighScoreFileOf(path)));
    TutorCourse t(folders);
    ASSERT_TRUE(t.LoadCourse(path.string(), 0, catalog));
    EXPECT_FALSE(std::filesystem::exists(HighScoreFileOf(path)));

    // The next tutor run makes a fresh file from the course's own header.
    ASSERT_TRUE(UpdateHighScore(
        path, [&] { return HighScoreCourseOf(path); }, {3, "A", ""}, 2, 17, 2));
    auto list = ReadHighScores(HighScoreFileOf(path));
    ASSERT_TRUE(list);
    // The score file keeps the table as stored in the course file, not the one counted again after
    // filtering. Comparing it with Header().table would make a fresh score file look stale.
    EXPECT_EQ(list->table, t.StoredTable());  // exercise 4's skipped lesson still counts there
    EXPECT_NE(list->table, t.Header().table);
    EXPECT_EQ(list->items[0].sums[2], 17);
    // With matching tables the check returns false, and the scores remain usable.
    EXPECT_FALSE(CheckHighScoreFile(path, t.StoredTable()));
}

TEST_F(TutorCourseTest, TheUsersCourseFallsBackToTheStandardOneAndNeedsLessonPointers) {
    Put(folders.language / "Stdtut_English.tut", Example("first_steps.course").Bytes());
    TFileUserV5 user = DefaultUserRecord();
    user.SetCurrentCourse(2);
    user.SetOtherCoursePath((root / "gone.tut").string());
    TutorCourse t(folders);
    // The flag allows the fallback. Without it a missing course is a failure; with it the standard
    // course is loaded and the user record is set back to course 0.
    EXPECT_FALSE(t.LoadUserCourse(user, false, catalog));
    ASSERT_TRUE(t.LoadUserCourse(user, true, catalog));
    EXPECT_EQ(user.CurrentCourse(), 0);
    EXPECT_EQ(t.Lessons(1).size(), 3u);

    // Pointer 0 means no current lesson. The load is refused and the course that was loaded before
    // is dropped as well.
    user.SetLessonPointer(0, 2, 0);  // exercise 2 has lessons but no pointer
    EXPECT_FALSE(t.LoadUserCourse(user, false, catalog));
    EXPECT_FALSE(t.Loaded());

    TFileUserV5 other = DefaultUserRecord();
    auto own = Put(root / "own.tut", Example("own_chords.course").Bytes());
    // CourseKindOf also writes to the record: here it stores the path, and below it changes the
    // current course to 1. The load in between therefore has to come before the second call.
    EXPECT_EQ(CourseKindOf(own.string(), other), 2);
    EXPECT_EQ(other.OtherCoursePath(), own.string());
    ASSERT_TRUE(t.LoadUserCourse(other, false, catalog));
    EXPECT_EQ(t.Header().title, "Chords of our own");
    EXPECT_EQ(CourseKindOf("$$COMMON$$\\Jzztut_English.tut", other), 1);
    EXPECT_EQ(other.CurrentCourse(), 1);
}

TEST_F(TutorCourseTest, TheTitleCacheHoldsTwentyPaths) {
    CourseTitleCache cache;
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 22; ++i) {
        CompiledCourse c = Example("own_chords.course");
        c.header.title = "Course " + std::to_string(i);
        paths.push_back(Put(root / ("c" + std::to_string(i) + ".tut"), c.Bytes()));
    }
    // The first 20 titles fill the cache; those of files 20 and 21 are returned but not kept.
    for (const auto& p : paths)
        cache.TitleOf(p);
    EXPECT_EQ(cache.size(), 20u);
    EXPECT_EQ(cache.TitleOf(paths[21]), "Course 21");  // read from its header each time
    // Once the file is gone, its title can come from nowhere but the cache.
    std::filesystem::remove(paths[3]);
    EXPECT_EQ(cache.TitleOf(paths[3]), "Course 3");  // cached
    EXPECT_EQ(cache.TitleOf(root / "none.tut"), "");

    CompiledCourse untitled = Example("own_chords.course");
    untitled.header.title.clear();
    auto p = Put(root / "untitled.tut", untitled.Bytes());
    // A course with an empty title goes by its file name, whereas a missing file above gives an
    // empty string.
    EXPECT_EQ(ReadCourseHeader(p)->title, "untitled.tut");

    Put(folders.language / "Stdtut_English.tut", Example("first_steps.course").Bytes());
    auto provider = CourseTitleProvider(folders, cache);
    EXPECT_EQ(provider(DefaultUserRecord()), "First steps");
    TFileUserV5 none = DefaultUserRecord();
    // Course 1 is the jazz course. No file for it exists, so the provider has no title to give.
    none.SetCurrentCourse(1);
    EXPECT_EQ(provider(none), std::nullopt);
}

}  // namespace
}  // namespace vl
