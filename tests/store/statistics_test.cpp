// The statistics of a user and the selection of the result views.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "store_fixture.h"
#include "tests/support/stored_users.h"

namespace vl {
namespace {

using vltest::StoreTest;

// Checks the statistics UserStore works out for a user per exercise, and the lists that
// SelectResults and UsersInList choose. The fixture makes user 7 the current user of a fresh
// store. Most tests append runs for that user, let the store calculate or select, and then read
// calc or the view list. The expected numbers rest on the fixed clock of StoreTest, noon on
// 2025-03-10, and on the answer time that Run derives from the question count. Runs have to be
// appended before the call that is to count them.
class StatisticsTest : public StoreTest {
  protected:
    void SetUp() override {
        // The base goes first: it sets the data path the store is built on, and the message sink
        // and clock that the tests rely on.
        StoreTest::SetUp();
        store = std::make_unique<UserStore>(data);
        TFileUserV5 u = DefaultUserRecord();
        u.SetId(7);
        u.SetFullName("Jane_Doe");
        store->MakeCurrentUser(u);
    }
    // A failed ASSERT_TRUE only leaves this helper; the calling test is marked as failed but goes
    // on to its next line.
    void Append(const TFileResultHeaderV5& h) { ASSERT_TRUE(store->AppendResultBlock(h, {})); }
    // Gives a reference into the current user, so what CalculateUser writes is still there on the
    // next call. It needs a current user, which SetUp provides.
    TUserCollection& User() { return store->CurrentUser()->data; }
    std::unique_ptr<UserStore> store;
};

TEST_F(StatisticsTest, TheRecentWindowStartsSixDaysBackAtMidnight) {
    // Today is 2025-03-10; six days back is 2025-03-04.
    Append(Run(7, 1, Day(2025, 3, 4, 0, 1), 8, 10));    // recent
    Append(Run(7, 1, Day(2025, 3, 3, 23, 59), 5, 10));  // the seventh day back: not recent
    Append(Run(7, 1, Day(2025, 3, 10, 9), 9, 10, "Last"));
    store->CalculateUser(User(), true);
    const TCalculateItem& it = User().calc.Item(1);
    EXPECT_TRUE(User().calc.calculated);
    EXPECT_EQ(it.recentRuns, 2);
    // The run of 3 March is left out: 8 + 9 = 17 points and 10 + 10 = 20 questions.
    EXPECT_EQ(it.recentScoreSum, 17u);
    EXPECT_EQ(it.recentQuestionSum, 20u);
    EXPECT_EQ(it.lastTitle, "Last");
    EXPECT_EQ(it.lastScore, 9);
    // Times are fractions of a day. The two recent runs hold 20 seconds each, so 40 seconds over
    // 20 questions give 2 seconds.
    EXPECT_DOUBLE_EQ(it.recentAnswerTime, 2.0 / 86400);  // average per question
    // The underscore of the stored full name becomes a space for display.
    EXPECT_EQ(User().calc.displayName, "Jane Doe");
    EXPECT_EQ(User().calc.courseTitle, "Error");  // no tutor to ask
}

TEST_F(StatisticsTest, LargeScoreSumsDoNotSpillIntoTheQuestionSum) {
    // One sum of 3 * 30000 = 90000 already exceeds the 65535 that 16 bits can hold, so both totals
    // need a wider field of their own.
    for (int i = 0; i < 3; ++i)
        Append(Run(7, 2, Day(2025, 3, 9, 8 + i), 30000, 30000));
    store->CalculateUser(User(), true);
    EXPECT_EQ(User().calc.Item(2).recentScoreSum, 90000u);
    EXPECT_EQ(User().calc.Item(2).recentQuestionSum, 90000u);
}

TEST_F(StatisticsTest, PointExercisesAverageTheScorePerRunAndLaterEntriesWinEqualDates) {
    Append(Run(7, 5, Day(2025, 3, 9), 80, 10, "First"));
    Append(Run(7, 5, Day(2025, 3, 9), 91, 10, "Second"));
    store->CalculateUser(User(), true);
    // The two scores add up to 171; over two runs that is 85.5, and the fraction is dropped. The
    // sum field thus holds an average for this exercise.
    EXPECT_EQ(User().calc.Item(5).recentScoreSum, 85u);
    EXPECT_EQ(User().calc.Item(5).lastTitle, "Second");
}

TEST_F(StatisticsTest, ResultsThatCannotBeReadGiveNoStatisticsAndNoOneElses) {
    // User 7 gets real statistics first, so that numbers carried over to user 8 by mistake would
    // show up below.
    Append(Run(7, 1, Day(2025, 3, 9), 8, 10));
    store->CalculateUser(User(), true);
    ASSERT_EQ(User().calc.Item(1).recentRuns, 1);

    // User 8's results file is there but cannot be read, whatever the file system and whoever
    // runs the test (root reads any file): a folder stands in its place, or a link to itself.
    const std::filesystem::path path = ResultsFilePath(data, 8);
    const std::vector<std::pair<const char*, std::function<void()>>> unreadable = {
        {"a folder", [&] { std::filesystem::create_directories(path); }},
        {"a link to itself", [&] { std::filesystem::create_symlink(path.filename(), path); }},
    };
    for (const auto& [what, make] : unreadable) {
        SCOPED_TRACE(what);
        // Clears what the previous round put at this path; otherwise the link could not be created
        // where the folder stands.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path.parent_path());
        make();
        // Emptied in each round, so the check at the end proves that this very failure was
        // reported.
        messages.entries.clear();
        TUserCollection other;
        other.record.SetId(8);
        other.record.SetFullName("Joe_Bloggs");
        store->CalculateUser(other, true);
        EXPECT_FALSE(other.calc.calculated);
        EXPECT_EQ(other.calc.Item(1).recentRuns, 0);
        EXPECT_EQ(other.calc.Item(1).lastScore, 0);
        // The display name comes from the record, not from the results, so it is filled in even
        // though the reading failed.
        EXPECT_EQ(other.calc.displayName, "Joe Bloggs");
        EXPECT_FALSE(messages.entries.empty());
    }
}

TEST_F(StatisticsTest, AUserWithoutRunsIsReadOnce) {
    store->CalculateUser(User(), true);
    ASSERT_TRUE(User().calc.calculated);
    int opens = 0;
    // Set only after the first calculation, so that it counts the opens of the second one alone.
    // The hook refers to the local counter and is taken out again in TearDown.
    SetCrashPointHook([&](std::string_view step) { opens += step == "open:before-lock"; });
    store->CalculateUser(User(), true);
    EXPECT_TRUE(User().calc.calculated);
    EXPECT_EQ(opens, 0);
}

TEST_F(StatisticsTest, TheCourseTitleAndClassComeFromTheirProviders) {
    store->courseTitleOf = [](const TFileUserV5&) {
        return std::optional<std::string>("Standard course");
    };
    // With false the run statistics are not worked out and calculated stays false, but the titles
    // are still filled in.
    store->CalculateUser(User(), false);
    EXPECT_FALSE(User().calc.calculated);
    EXPECT_EQ(User().calc.courseTitle, "Standard course");
    EXPECT_EQ(User().calc.className, "");
}

TEST_F(StatisticsTest, BestOnlyKeepsTheEarlierOfEqualAttemptsAndCountsThem) {
    // Builds runs that share exercise, title, course and lesson number, so they count as attempts
    // at one lesson; required is the lesson's own number of questions.
    auto lesson = [&](TDateTime when, int score, int questions, uint16_t required = 10) {
        TFileResultHeaderV5 h = Run(7, 1, when, score, questions, "Triads");
        h.SetCourseTitle("Standard");
        h.SetLessonNumber(3);
        h.SetLessonQuestions(required);
        return h;
    };
    Append(lesson(Day(2025, 3, 1), 8, 10));
    Append(lesson(Day(2025, 3, 2), 8, 10));  // equal: the earlier stays
    // 9 of 11 is about 82 percent against 80, yet 11 questions are not the 10 the lesson asks for.
    // The run cannot become the best one but still adds to the attempts.
    Append(lesson(Day(2025, 3, 3), 9, 11));  // better but not the lesson's length: does not count
    // Its 100 percent beats the 90 percent of the next run, so the entry keeps the date of 4
    // March.
    Append(Run(7, 1, Day(2025, 3, 4), 0, 0, "Free"));  // no questions: 100 percent
    Append(Run(7, 1, Day(2025, 3, 5), 9, 10, "Free"));
    store->SelectResults(1, true, false, -1);
    const auto& v = store->ViewList();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->header.Start(), Day(2025, 3, 1));
    EXPECT_EQ(v[0]->attempts, 3);
    EXPECT_EQ(v[1]->header.Start(), Day(2025, 3, 4));
    EXPECT_EQ(v[1]->attempts, 2);

    Append(lesson(Day(2025, 3, 6), 10, 10));  // better: replaces and carries the count on
    store->SelectResults(1, true, false, -1);
    ASSERT_EQ(store->ViewList().size(), 2u);
    // The lesson's entry now carries the date of 6 March and so comes after the free one of 4
    // March; its attempts go from 3 to 4.
    EXPECT_EQ(store->ViewList()[1]->header.Start(), Day(2025, 3, 6));
    EXPECT_EQ(store->ViewList()[1]->attempts, 4);

    store->SelectResults(1, false, true, Day(2025, 3, 2));
    // Of the four lesson runs those of 2, 3 and 6 March remain: the start date itself is included,
    // and the free runs are left out.
    EXPECT_EQ(store->ViewList().size(), 3u);  // tutor runs from the 2nd on
}

TEST_F(StatisticsTest, UsersInListFiltersByAccessGroupAndClass) {
    struct Case {
        int level, groups, classFilter;
        // A filter of -1 lets everyone through. Group bit 1 takes levels 1 and 5, bit 2 level 2
        // and bit 4 level 3. The last two cases differ only in the class, which therefore decides
        // between them.
        bool listed;
    } cases[] = {{5, 1, -1, true}, {1, 1, -1, true},  {2, 1, -1, false}, {2, 2, -1, true},
                 {3, 4, -1, true}, {3, -1, -1, true}, {3, 0, 4, false},  {3, 0, 0, true}};
    for (const auto& c : cases) {
        store->CurrentUser()->Record().SetAccess(static_cast<uint8_t>(c.level));
        EXPECT_EQ(store->UsersInList(c.groups, c.classFilter).size(), c.listed ? 1u : 0u)
            << c.level << " " << c.groups << " " << c.classFilter;
    }
}

TEST_F(StatisticsTest, TheLoadedUsersListHoldsEveryStoredUserWithTheCurrentOneItself) {
    ASSERT_TRUE(vltest::SaveUsers(*store, {{7, "JDOE", "Jane_Doe", 2, 0},
                                           {8, "ANNA", "Anna_Zeller", 5, 4},
                                           {9, "BEN", "Ben_Adler", 1, 0},
                                           {10, "TOM", "Tom_Berg", 3, 4}}));
    // Makes the stored record of user 7 the current user in place of the one from SetUp, which has
    // neither this login nor this level.
    ASSERT_TRUE(store->FindUser(7, {}, true));
    // Before the list is loaded only the current user is in it.
    EXPECT_EQ(store->UsersInList(-1, -1).size(), 1u);
    EXPECT_EQ(store->LoadUsersList(), 4u);
    auto names = [&](int groups, int classId) {
        std::string out;
        for (TUserInfo* u : store->UsersInList(groups, classId))
            out += (out.empty() ? "" : ",") + u->Record().UserName();
        return out;
    };
    EXPECT_EQ(names(-1, -1), "ANNA,BEN,JDOE,TOM");  // by display name
    EXPECT_EQ(names(1, -1), "ANNA,BEN");
    EXPECT_EQ(names(-1, 4), "ANNA,TOM");
    // The bits add up: 2 brings in level 2 and 4 brings in level 3.
    EXPECT_EQ(names(2 | 4, -1), "JDOE,TOM");
    // The current user's entry is the current user, not a copy of its stored record.
    bool found = false;
    for (TUserInfo* u : store->UsersInList(2, -1))
        found = found || u == store->CurrentUser();
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace vl
