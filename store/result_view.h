// What the result views show, without widgets: the result bars with their numbers and colours,
// the periods of the recent sums, the grid's columns and the texts of its cells. The result
// window and the printed report draw from these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "store/results_file.h"

namespace vl {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kBarOrange{253, 121, 12};  // values up to 50
inline constexpr Rgb kBarGreen{55, 213, 74};    // values above 50

// A result bar of `correct` of `asked`. In the percentage form the value is the share answered
// right and the number text "correct/asked"; in the points form the value is the score itself
// and the number text the questions asked.
struct ResultBar {
    int value = 100;      // 100 when nothing was asked
    bool filled = false;  // false: a frame only, without a percentage
    Rgb colour = kBarGreen;
    std::string label;       // "77%", empty when nothing was asked
    std::string numberText;  // "7/9" (percentage form) or "9" (points form)
    // Where the bar starts right of the cell's edge: past the number text when it is shown.
    static constexpr int kNumberIndent = 60, kPlainIndent = 3;
    // The least width left for the bar to be drawn at all.
    static constexpr int kMinWidth = 30;
    // The "/" of the number text lines up this far from the cell's left edge.
    static constexpr int kSlashX = 31;
};
ResultBar MakeResultBar(int correct, int asked, bool percentForm);
// Whether the exercise's result is a share of right answers (else points).
bool PercentageForm(int exercise);
// Whether the exercise stores counts per answer type.
bool HasAnswerTypeCounts(int exercise);

// ---- periods of the recent sums ----
inline constexpr std::array<int, 5> kResultPeriodDays{1, 3, 7, 14, 30};
// The period entry a stored index stands for: outside 0..4 the first.
int ValidPeriodIndex(int stored);
// The first moment that still counts as recent with `days` days before today: runs started
// after it are summed (a week is the last 7 days and today).
TDateTime RecentCutoff(TDateTime now, int days);

// ---- the grid's columns ----
enum ResultColumnId : int {
    kColDate = 0,
    kColTime = 1,
    kColTutor = 2,
    kColLesson = 3,
    kColAttempts = 4,
    kColDuration = 5,
    kColAnswerTime = 6,
    kColResult = 7,
    kColDetailsText = 8,       // the number texts of the answer-type bars (a setting, no column)
    kColDetails = 9,           // the answer-type columns
    kColFirstAnswerType = 10,  // 10..46: built-in answer types 1..37
    kColFirstCustomType = 47,  // 47..: user-defined answer types
};
inline constexpr int kResultColumnEntries = 10;

struct ResultColumnSetting {
    bool shown = true;
    int width = 80;
    friend bool operator==(const ResultColumnSetting&, const ResultColumnSetting&) = default;
};
using ResultColumnSettings = std::array<ResultColumnSetting, kResultColumnEntries>;
// The widths and shown flags of a fresh settings record.
ResultColumnSettings DefaultResultColumns();
// How much the details text toggle widens the answer-type columns.
inline constexpr int kDetailsTextExtra = 60;

struct GridColumn {
    int id = 0;
    int width = 0;
    int answerType = 0;      // 1..37 for built-in answer types
    std::string customName;  // for user-defined answer types
};

// The columns the grid shows for these runs of `exercise`, in display order: date and result
// always, attempts exactly when only the best attempts are shown, an answer-type column for
// every built-in type asked in some run and every user-defined type named in some run's details
// (in order of first appearance).
std::vector<GridColumn> GridColumns(std::span<const TResultInfo* const> runs, int exercise,
                                    const ResultColumnSettings& settings, bool bestOnly);

// ---- cell texts ----
// Whether the run is a previewed one (held in memory, never stored).
inline bool IsPreviewedRun(const TResultInfo& r) {
    return r.header.Start() < 1.0;
}
// "3 - \"Major triads\"" for a tutor run, the setup name otherwise (not yet shortened).
std::string LessonCellText(const TResultInfo& r);
// Hours, the time separator and minutes (and seconds when wanted); in the compact form a span
// under a minute is `secondsFormat` (a format with one number) filled with the seconds. "??"
// when the value is no span.
std::string FormatDuration(TDateTime span, bool withSeconds, bool compact,
                           const std::string& secondsFormat = "%d s");
// The bar of the result column and of an answer-type column (nullopt: the cell stays empty).
ResultBar RunResultBar(const TResultInfo& r);
std::optional<ResultBar> AnswerTypeBar(const TResultInfo& r, const GridColumn& c);

}  // namespace vl
