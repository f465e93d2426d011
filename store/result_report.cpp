/*
 * Gathers what the printed report shows for the store's current user. BuildReport makes sure that
 * user's results are loaded, then goes through the exercises in menu order. For each chosen
 * exercise the store narrows its list to a view, and the runs of that view become rows and totals.
 * The view belongs to the store and is refilled for the next exercise, so everything needed is
 * copied into the section first. Plot data is drawn from the full list instead.
 */
#include "store/result_report.h"

#include <exception>

#include "base/texts.h"
#include "store/names.h"
#include "store/records.h"

namespace vl {

std::vector<int> ReportExerciseOrder() {
    return {3, 2, 1, 5};
}

int ReportPercent(long long correct, long long questions) {
    // The product is formed in long long and the quotient is cut, not rounded: 7 of 9 gives 700 /
    // 9 = 77. Without questions this is 0, whereas MakeResultBar takes 100.
    return questions > 0 ? static_cast<int>(correct * 100 / questions) : 0;
}

ReportContent BuildReport(UserStore& store, const ReportOptions& o, const ReportNaming& naming,
                          TDateTime today) {
    ReportContent c;
    TUserInfo* user = store.CurrentUser();
    // Without a current user the caller gets a content with no sections rather than an error.
    if (!user) return c;
    const TFileUserV5& u = user->Record();
    c.userName = SortName(u.FullName());
    c.className = store.ClassNameOf(u.ClassId());
    c.allAttempts = o.allAttempts;
    auto date = [&](TDateTime t) {
        return naming.shortDate ? naming.shortDate(t) : ToIso8601(t).substr(0, 10);
    };
    c.selectionText = o.since ? FormatText(naming.sinceFormat, {date(*o.since), date(today)})
                              : naming.allResultsText;
    if (o.allAttempts) c.selectionText += " (" + naming.attemptsCaption + ")";

    // Results that cannot be read give each chosen exercise a band titled "error", rather
    // than a report that looks as if there had been no runs.
    const bool readable = store.LoadedResultsUser() == u.Id() || store.LoadResults(u.Id());
    for (int e : ReportExerciseOrder()) {
        // Exercise 5 is tested with bit 4, so a mask of 0x10 reports exercise 5 alone.
        if (!(o.exerciseBits & (1u << (e - 1)))) continue;
        // A failed LoadResults leaves the earlier list in the store, perhaps another user's, so
        // nothing may be selected from it here.
        if (!readable) {
            ReportSection failed;
            failed.exercise = e;
            failed.title = kReportErrorTitle;
            c.sections.push_back(std::move(failed));
            continue;
        }
        // From 1.0 when all results are asked for: a previewed run never prints.
        store.SelectResults(e, !o.allAttempts, o.tutorOnly, o.since ? *o.since : 1.0);
        if (store.ViewList().empty()) continue;
        ReportSection s;
        s.exercise = e;
        s.percentForm = ScoreCountsCorrectAnswers(e);
        // A band that fails while it is put together keeps what it has, titled "error".
        try {
            s.title =
                naming.exerciseName ? naming.exerciseName(e) : "Exercise " + std::to_string(e);
            for (const TResultInfo* r : store.ViewList()) {
                const auto& h = r->header;
                ReportRow row;
                row.start = h.Start();
                row.courseTitle = h.CourseTitle();
                row.lessonNumber = h.LessonNumber();
                row.lessonTitle = h.LessonTitle();
                row.lesson =
                    h.LessonNumber() != 0
                        ? FormatText(naming.lessonFormat,
                                     {row.courseTitle, static_cast<long long>(h.LessonNumber()),
                                      row.lessonTitle})
                        : row.lessonTitle;
                // SelectResults counts the attempts in the store's own list and resets them at its
                // next call, so they are copied now. With all attempts shown each row has 1.
                row.attempts = r->attempts;
                row.duration = h.Duration();
                row.questions = h.Questions();
                row.score = h.Score();
                s.totalDuration += row.duration;
                s.totalQuestions += row.questions;
                s.totalScore += row.score;
                s.rows.push_back(std::move(row));
            }
            if (o.withPlots) {
                // The plots show every stored run of the period, not only the best attempts.
                std::vector<TResultInfo> shown;
                for (const TResultInfo& r : store.Results())
                    if (r.header.Exercise() == e &&
                        r.header.Start() >= (o.since ? *o.since : 1.0) &&
                        (!o.tutorOnly || r.header.LessonNumber() != 0))
                        shown.push_back(r);
                s.scores = ScoreOverTime(shown, e);
                if (naming.answerTypes || !shown.empty())
                    s.items = ItemStats(
                        shown, e,
                        naming.answerTypes ? naming.answerTypes(e) : std::vector<std::string>{});
            }
        } catch (const std::exception&) {
            s.title = kReportErrorTitle;
        }
        c.sections.push_back(std::move(s));
    }
    return c;
}

}  // namespace vl
