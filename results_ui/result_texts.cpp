/*
 * Finds the wording for the result screens and the report, and turns stored moments into Qt dates
 * and back. Text looks a number up in the English table and passes the English wording along as
 * the fallback for the loaded interface text; QText is the same as a QString. ExerciseName has its
 * own fallbacks, since its numbers are not in the table. The date functions keep no state and use
 * the default locale where they format.
 */
#include "results_ui/result_texts.h"

#include <QDate>
#include <QLocale>
#include <utility>
#include <vector>

#include "base/texts.h"

namespace vl::rtxt {
namespace {

// Built on the first call and then shared by reference. Text searches it from the front, so the
// order is free, but of two entries with one number only the first would be found. Placeholders
// must keep their kind and order, because callers pass the values by position: the lesson format
// gets course, number and title.
const std::vector<std::pair<int, const char*>>& English() {
    static const std::vector<std::pair<int, const char*>> texts = {
        {kColumnDate, "Date"},
        {kColumnTime, "Time"},
        {kColumnTutor, "Tutor course"},
        {kColumnLesson, "Lesson"},
        {kColumnAttempts, "Attempts"},
        {kColumnDuration, "Duration"},
        {kColumnAnswerTime, "Answer time"},
        {kColumnResult, "Result"},
        {kColumnDetailsText, "Numbers in the details"},
        {kColumnDetails, "Details"},
        {kShowAllAttempts, "Show all attempts"},
        {kOnlyTutor, "Only tutor results"},
        {kPreviewedDate, "Not stored"},
        {kColumns, "Columns"},
        {kPreviewedTime, "now"},
        {kRecentResults, "Recent results"},
        {kPeriod1Day, "1 day"},
        {kPeriod1Day + 1, "3 days"},
        {kPeriod1Day + 2, "1 week"},
        {kPeriod1Day + 3, "2 weeks"},
        {kPeriod1Day + 4, "1 month"},
        {kDeleteLabel, "Delete the results of %s from before this day:"},
        {kRemovedRuns, "%d results were removed."},
        {kDeleteButton, "&Delete"},
        {kPeriodMenu, "&Period"},
        {kViewMenu, "&View"},
        {kExercise, "Exercise"},
        {kSecondsFormat, "%d s"},
        {kRunsTab, "Runs"},
        {kPlotsTab, "Plots"},
        {kScoreOverTime, "Score over time"},
        {kMovingAverage, "Average of the last 5 runs"},
        {kItemsWorstFirst, "Answered right per item, worst first"},
        {kTakenForUnknown,
         "The stored results count right and wrong answers per item; what a wrong answer was "
         "taken for is not stored."},
        {kReportButton, "&Report..."},
        {kExportButton, "&Export..."},
        {kRecentDuration, "Time:"},
        {kAverageAnswerTime, "Per answer:"},
        {kRunScore, "Run"},
        {kPercentRight, "% right"},
        {kReportCaption, "Results report"},
        {kSingleUser, "Single user"},
        {kUserCount, "Users"},
        {kAllResultsChoice, "All results"},
        {kResultsSince, "Results since"},
        {kPreview, "Pre&view..."},
        {kPrint, "&Print..."},
        {kSavePdf, "Save as &PDF..."},
        {kAll, "All"},
        {kQuestions, "Questions"},
        {kCorrect, "Correct"},
        {kTotal, "Total"},
        {kClass, "Class"},
        {kLessonFormat, "%s, lesson %d: %s"},
        {kAllResults, "All results"},
        {kExercises, "Exercises"},
        {kResultsGroup, "Results"},
        {kResultsFromTo, "Results from %s to %s"},
        {kPdfSaved, "The report was saved to %s."},
        {kPdfNotSaved, "The report could not be saved to %s."},
        {kExportCaption, "Export results"},
        {kDestination, "Destination folder"},
        {kBrowse, "&Browse..."},
        {kExportRun, "E&xport"},
        {kPage, "Page %d"},
        {kAllUsers, "All users"},
        {kAllStudents, "All students"},
    };
    return texts;
}

}  // namespace

std::string Text(int n) {
    for (const auto& [number, english] : English())
        if (number == n) return InterfaceTextOr(n, english);
    // A number outside the table has no English wording to fall back on.
    return InterfaceText(n);
}

QString QText(int n) {
    return QString::fromStdString(Text(n));
}

QString ShortDateText(const QDate& date) {
    // Made anew at each call, so a change of the default locale shows in the next date.
    const QLocale locale;
    if (locale.language() == QLocale::C) return date.toString(Qt::ISODate);
    return locale.toString(date, QLocale::ShortFormat);
}

// The clock reading is carried over part by part, with no time zone conversion: 14:05:09 stays
// 14:05:09. Anything below a second is dropped.
QDateTime QtDateTime(TDateTime t) {
    const DateTimeParts p = DecodeDateTime(t);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// The value is the day count alone, with no fraction for the time of day, which makes it midnight.
TDateTime DayStart(const QDate& day) {
    return static_cast<TDateTime>(DaysFromEpoch(day.year(), day.month(), day.day()));
}

// The text number is 200 times the exercise, so 3 reads text 600. An exercise without an English
// name here, such as 4, is shown as "Exercise 4" when its text comes back empty.
QString ExerciseName(int exercise) {
    const char* english = exercise == 1   ? "Chord identification"
                          : exercise == 2 ? "Interval identification"
                          : exercise == 3 ? "Interval comparison"
                          : exercise == 5 ? "Rhythm reading"
                                          : "";
    const std::string t = InterfaceTextOr(200 * exercise, english);
    return QString::fromStdString(t.empty() ? "Exercise " + std::to_string(exercise) : t);
}

}  // namespace vl::rtxt
