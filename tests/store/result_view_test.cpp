// What the result views show without widgets: bars, periods, columns, cells, plots and the
// report's rows.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "store/result_plots.h"
#include "store/result_report.h"
#include "store/result_view.h"
#include "store_fixture.h"

namespace vl {
namespace {

using vltest::StoreTest;

// Runs are turned into plain display values, which are compared with results worked out by hand,
// so no widget is needed. The first tests build their runs in memory and call the bar, period,
// cell, column and plot functions directly. The ResultReportTest cases go the longer way: they
// append runs to a user's results file through a UserStore and let BuildReport group them into
// sections by exercise. The last of them checks that a failure while building a section shows up
// as an error title rather than ending the report.
TEST(ResultBar, ValuesColoursAndLabels) {
    struct Case {
        int correct, asked;
        bool percent;
        int value;
        bool filled;
        Rgb colour;
        const char* label;
        const char* number;
    } cases[] = {
        {7, 9, true, 77, true, kBarGreen, "77%", "7/9"},
        {4, 9, true, 44, true, kBarOrange, "44%", "4/9"},
        {0, 0, true, 100, false, kBarGreen, "", "0/0"},    // a frame only
        {1, 2, true, 50, true, kBarOrange, "50%", "1/2"},  // 50 is still orange
        {51, 100, true, 51, true, kBarGreen, "51%", "51/100"},
        {83, 10, false, 83, true, kBarGreen, "83%", "10"},  // points: the score itself
        {0, 0, false, 100, false, kBarGreen, "", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.correct) + "/" + std::to_string(c.asked));
        // In percent form the value is rounded down: 7 * 100 / 9 gives 77. Otherwise the first
        // number is already the score and only the second appears as the number text. With nothing
        // asked the value is 100 but the bar is unfilled and has no label, so a caller must look
        // at `filled` before trusting the value.
        const ResultBar b = MakeResultBar(c.correct, c.asked, c.percent);
        EXPECT_EQ(b.value, c.value);
        EXPECT_EQ(b.filled, c.filled);
        EXPECT_EQ(b.colour, c.colour);
        EXPECT_EQ(b.label, c.label);
        EXPECT_EQ(b.numberText, c.number);
    }
    EXPECT_EQ(kBarGreen, (Rgb{55, 213, 74}));
    EXPECT_EQ(kBarOrange, (Rgb{253, 121, 12}));
}

TEST(ResultPeriods, StoredIndexAndCutoff) {
    EXPECT_EQ(ValidPeriodIndex(2), 2);
    // A stored index outside the list of periods, on either side, falls back to the first one.
    EXPECT_EQ(ValidPeriodIndex(5), 0);
    EXPECT_EQ(ValidPeriodIndex(-1), 0);
    const TDateTime now = EncodeDateTime({2025, 3, 10, 15, 0, 0, 0});
    // The time of day is dropped, so the cutoff is the midnight that begins the seventh day back,
    // not 15:00 on that day.
    EXPECT_DOUBLE_EQ(RecentCutoff(now, 7), EncodeDateTime({2025, 3, 3, 0, 0, 0, 0}));
}

TEST(ResultCells, DurationsAndLessons) {
    EXPECT_EQ(FormatDuration(0, true, true, "%d s"), "0 s");
    // Durations are fractions of a day, hence the division by 86400. The third argument selects
    // the short form with a unit text; without it the same 42 seconds read 0:00:42.
    EXPECT_EQ(FormatDuration(42.0 / 86400, true, true, "%d s"), "42 s");
    EXPECT_EQ(FormatDuration(42.0 / 86400, true, false), "0:00:42");
    // With seconds switched off, 1:05:09 loses its last 9 seconds and is not marked as cut.
    EXPECT_EQ(FormatDuration((3600 + 5 * 60 + 9) / 86400.0, false, true), "1:05");
    EXPECT_EQ(FormatDuration(std::nan(""), true, true), "??");
    EXPECT_EQ(FormatDuration(-1, true, true), "??");
    TResultInfo r;
    r.header.SetLessonTitle("Major triads");
    // Without a lesson number the title stands alone and unquoted; setting the number adds both
    // the prefix and the quotes.
    EXPECT_EQ(LessonCellText(r), "Major triads");
    r.header.SetLessonNumber(3);
    EXPECT_EQ(LessonCellText(r), "3 - \"Major triads\"");
}

TEST(ResultColumns, ShownFixedColumnsAndAnswerTypesOfTheListedRuns) {
    TResultInfo a, b;
    a.header.SetExercise(1);
    // The arguments are the answer type, the correct answers and the questions asked: type 2, 1 of
    // 3 correct.
    a.header.SetItem(2, 1, 3);
    b.header.SetExercise(1);
    b.header.SetItem(5, 0, 1);
    b.details.push_back(TFileResultExtV5::Make(1, 2, "Mine"));
    b.details.push_back(TFileResultExtV5::Make(0, 1, "Other"));
    a.details.push_back(TFileResultExtV5::Make(1, 1, "Other"));
    // The order of the runs decides the order of the user's own types. Run a comes first and names
    // "Other", so that gets id 47 and "Mine" gets 48, although b lists "Mine" first.
    const TResultInfo* runs[] = {&a, &b};
    auto ids = [](const std::vector<GridColumn>& cols) {
        std::vector<int> out;
        for (const auto& c : cols)
            out.push_back(c.id);
        return out;
    };
    ResultColumnSettings s = DefaultResultColumns();
    auto cols = GridColumns(runs, 1, s, true);
    // date, time, lesson, attempts, result, types 2 and 5, then the user's types by first use
    EXPECT_EQ(ids(cols), (std::vector<int>{0, 1, 3, 4, 7, 11, 14, 47, 48}));
    EXPECT_EQ(cols[7].customName, "Other");
    EXPECT_EQ(cols[8].customName, "Mine");
    EXPECT_EQ(cols[5].width, 80);
    // All attempts: no attempts column; date and result stay even when switched off.
    s[kColDate].shown = s[kColResult].shown = false;
    // Switching off the details removes the built-in answer types (11 and 14) and the user's own
    // (47 and 48) together.
    s[kColDetails].shown = false;
    s[kColTutor].shown = true;
    EXPECT_EQ(ids(GridColumns(runs, 1, s, false)), (std::vector<int>{0, 1, 2, 3, 7}));
    // Interval comparison has no answer-type counts.
    EXPECT_EQ(ids(GridColumns(runs, 3, DefaultResultColumns(), true)),
              (std::vector<int>{0, 1, 3, 4, 7}));
    // In run b "Mine" was asked twice and answered correctly once. A type that a run never asked
    // gives no bar at all, which differs from the empty frame of a bar with 0 of 0.
    ASSERT_TRUE(AnswerTypeBar(b, cols[8]).has_value());
    EXPECT_EQ(AnswerTypeBar(b, cols[8])->label, "50%");
    EXPECT_FALSE(AnswerTypeBar(a, cols[6]).has_value());  // type 5 not asked in a
}

TEST(ResultPlots, ScoresInOrderWithAMovingAverage) {
    std::vector<TResultInfo> runs(7);
    const int scores[] = {5, 10, 0, 8, 6, 4, 7};
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].header.SetExercise(1);
        // The last run starts a day before the first one, so the points must be sorted by start
        // time and cannot simply follow the list.
        runs[i].header.SetStart(45000.0 + (i == 6 ? -1.0 : static_cast<double>(i)));
        runs[i].header.SetScore(static_cast<uint16_t>(scores[i]));
        runs[i].header.SetQuestions(i == 2 ? 0 : 10);  // a run without questions has no score
    }
    runs[3].header.SetExercise(2);
    // Run 2 has no questions and run 3 belongs to another exercise, which leaves five of seven. By
    // start time their scores are 70, 50, 100, 60 and 40. Each average takes the point and the one
    // before it, for instance (50 + 100) / 2 = 75; the first point has no predecessor and averages
    // itself.
    const auto points = ScoreOverTime(runs, 1, 2);
    ASSERT_EQ(points.size(), 5u);
    // The imported older run comes first.
    EXPECT_DOUBLE_EQ(points[0].score, 70);
    EXPECT_DOUBLE_EQ(points[0].average, 70);
    EXPECT_DOUBLE_EQ(points[1].score, 50);
    EXPECT_DOUBLE_EQ(points[1].average, 60);
    EXPECT_DOUBLE_EQ(points[2].average, 75);
    EXPECT_DOUBLE_EQ(points[3].average, 80);
    EXPECT_DOUBLE_EQ(points[4].score, 40);
    EXPECT_DOUBLE_EQ(points[4].average, 50);
}

TEST(ResultPlots, ThinningKeepsEvenlySpacedRunsAndTheLast) {
    std::vector<ScorePoint> points(10);
    for (size_t i = 0; i < points.size(); ++i)
        points[i].score = static_cast<double>(i);
    EXPECT_EQ(ThinPoints(points, 20).size(), 10u);
    // Both ends are kept and the rest is spread evenly: four points out of indices 0 to 9 lie 9 /
    // 3 = 3 apart. A limit above the number of points, as in the call before, leaves the list as
    // it is.
    const auto thin = ThinPoints(points, 4);
    ASSERT_EQ(thin.size(), 4u);
    EXPECT_DOUBLE_EQ(thin[0].score, 0);
    EXPECT_DOUBLE_EQ(thin[1].score, 3);
    EXPECT_DOUBLE_EQ(thin[2].score, 6);
    EXPECT_DOUBLE_EQ(thin[3].score, 9);
}

TEST(ResultPlots, ItemsWorstFirstOverAllRuns) {
    std::vector<TResultInfo> runs(2);
    for (auto& r : runs)
        r.header.SetExercise(2);
    runs[0].header.SetStart(45000);
    runs[1].header.SetStart(45001);
    runs[0].header.SetItem(1, 9, 10);
    runs[1].header.SetItem(1, 1, 10);                                       // 10/20 = 50 %
    runs[0].header.SetItem(3, 1, 4);                                        // 25 %
    runs[1].header.SetItem(4, 3, 4);                                        // 75 %
    runs[1].details.push_back(TFileResultExtV5::Make(0, 2, "Tritone up"));  // 0 %
    // The counts of a type are added over all runs before the rate is taken. The names start with
    // type 1, so type 3 is "Major second", while type 4 lies beyond the list. Types named by the
    // user are ranked among the others.
    const auto items = ItemStats(runs, 2, {"Unison", "", "Major second"});
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].name, "Tritone up");
    EXPECT_EQ(items[1].name, "Major second");
    EXPECT_EQ(items[2].name, "Unison");
    EXPECT_EQ(items[2].asked, 20);
    EXPECT_EQ(items[3].name, "4");  // unnamed types keep their number
    EXPECT_DOUBLE_EQ(items[3].Rate(), 75);
}

class ResultReportTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The store needs the data folder, so it can only be made after the base class has set up.
        store = std::make_unique<UserStore>(data);
        TFileUserV5 u = DefaultUserRecord();
        u.SetId(7);
        u.SetFullName("Jane_Doe");
        store->MakeCurrentUser(u);
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but
    // carries on.
    void Append(const TFileResultHeaderV5& h) { ASSERT_TRUE(store->AppendResultBlock(h, {})); }
    std::unique_ptr<UserStore> store;
};

TEST_F(ResultReportTest, TheWeekPeriodSumsTheLastSevenDaysAndToday) {
    // Today is 2025-03-10.
    Append(Run(7, 1, Day(2025, 3, 10, 9), 9, 10));
    Append(Run(7, 1, Day(2025, 3, 3, 0, 1), 8, 10));    // 7 days back: in the week
    Append(Run(7, 1, Day(2025, 3, 2, 23, 59), 1, 10));  // 8 days back: not
    store->recentDays = kResultPeriodDays[2];
    TUserCollection& u = store->CurrentUser()->data;
    store->CalculateUser(u, true);
    EXPECT_EQ(u.calc.Item(1).recentRuns, 2);
    EXPECT_EQ(u.calc.Item(1).recentScoreSum, 17u);
    EXPECT_EQ(u.calc.Item(1).recentQuestionSum, 20u);
    store->recentDays = kResultPeriodDays[0];  // today (and the day before it)
    // The sums are built anew on each call and not added to: the count falls from 2 to 1 when the
    // period shrinks.
    store->CalculateUser(u, true);
    EXPECT_EQ(u.calc.Item(1).recentRuns, 1);
}

TEST_F(ResultReportTest, BestOnlyPrintsOneRowPerLessonWithItsAttempts) {
    Append(Run(7, 1, Day(2025, 3, 8), 6, 10, "Triads"));
    Append(Run(7, 1, Day(2025, 3, 9), 8, 10, "Triads"));
    Append(Run(7, 3, Day(2025, 3, 9), 4, 5, "Compare"));
    ReportOptions o;
    // With default options a lesson is reduced to its best run. The two "Triads" runs give one row
    // with 8 points, and the section total counts that row alone, not 6 + 8.
    const ReportContent best = BuildReport(*store, o, {}, Day(2025, 3, 10));
    EXPECT_EQ(best.userName, "Doe, Jane");
    ASSERT_EQ(best.sections.size(), 2u);
    EXPECT_EQ(best.sections[0].exercise, 3);  // menu order: 3 before 1
    const ReportSection& chords = best.sections[1];
    ASSERT_EQ(chords.rows.size(), 1u);
    EXPECT_EQ(chords.rows[0].attempts, 2);
    EXPECT_EQ(chords.rows[0].score, 8);
    EXPECT_EQ(chords.totalScore, 8);
    EXPECT_EQ(chords.scores.size(), 2u);  // the plot shows both attempts
    EXPECT_EQ(best.selectionText, "All results");

    o.allAttempts = true;
    o.since = Day(2025, 3, 9, 0);
    // Bit 0 stands for exercise 1, so the run of exercise 3 on the 9th is left out although its
    // date fits.
    o.exerciseBits = 1;
    const ReportContent all = BuildReport(*store, o, {}, Day(2025, 3, 10));
    ASSERT_EQ(all.sections.size(), 1u);
    ASSERT_EQ(all.sections[0].rows.size(), 1u);  // the run of the 8th is before the date
    EXPECT_EQ(all.selectionText, "Results from 2025-03-09 to 2025-03-10 (Show all attempts)");
    EXPECT_EQ(ReportPercent(all.sections[0].totalScore, all.sections[0].totalQuestions), 80);
}

TEST_F(ResultReportTest, TutorRunsNameCourseAndLesson) {
    TFileResultHeaderV5 h = Run(7, 5, Day(2025, 3, 9), 83, 4, "Quarter notes");
    h.SetCourseTitle("Standard course");
    h.SetLessonNumber(2);
    Append(h);
    ReportOptions o;
    o.tutorOnly = true;
    const ReportContent c = BuildReport(*store, o, {}, Day(2025, 3, 10));
    ASSERT_EQ(c.sections.size(), 1u);
    // The score of 83 for four questions is a number of points, so this section must not be shown
    // as a percentage.
    EXPECT_FALSE(c.sections[0].percentForm);
    EXPECT_EQ(c.sections[0].rows[0].lesson, "Standard course, lesson 2: Quarter notes");
}

TEST_F(ResultReportTest, ABandThatFailsOrResultsThatCannotBeReadAreTitledError) {
    Append(Run(7, 1, Day(2025, 3, 9), 8, 10, "Triads"));
    Append(Run(7, 3, Day(2025, 3, 9), 4, 5, "Compare"));
    ReportNaming naming;
    // The exception for exercise 3 must stay within its own section: BuildReport still returns,
    // and exercise 1 keeps its title and its row.
    naming.exerciseName = [](int e) -> std::string {
        if (e == 3) throw std::runtime_error("no name");
        return "Chord identification";
    };
    const ReportContent c = BuildReport(*store, {}, naming, Day(2025, 3, 10));
    ASSERT_EQ(c.sections.size(), 2u);
    EXPECT_EQ(c.sections[0].title, "error");
    EXPECT_EQ(c.sections[1].title, "Chord identification");
    EXPECT_EQ(c.sections[1].rows.size(), 1u);

    // A results file that cannot be read gives every chosen exercise an error band instead
    // of a report without runs.
    UserStore other(data);
    TFileUserV5 u = DefaultUserRecord();
    u.SetId(12);
    other.MakeCurrentUser(u);
    // A missing results file would count as an empty list, so a folder takes its place to make the
    // reading itself fail.
    std::filesystem::create_directories(other.ResultsFileName(12));  // a folder, not a file
    ReportOptions o;
    // The bits select exercises 1 and 3. Both get an error section, though no run could be read to
    // show that they were used.
    o.exerciseBits = 1 | 4;
    const ReportContent failed = BuildReport(other, o, {}, Day(2025, 3, 10));
    ASSERT_EQ(failed.sections.size(), 2u);
    for (const ReportSection& s : failed.sections) {
        EXPECT_EQ(s.title, "error");
        EXPECT_TRUE(s.rows.empty());
    }
}

}  // namespace
}  // namespace vl
