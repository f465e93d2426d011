/*
 * Turns stored runs into the values, texts and columns that a result view draws. GridColumns
 * decides from the settings and the given runs which columns exist; AnswerTypeBar later takes such
 * a column and finds the matching counts in one run. Both kinds of bar end in MakeResultBar, which
 * keeps the rules for value, colour and label in one place. Nothing here holds state between
 * calls.
 */
#include "store/result_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/texts.h"
#include "store/records.h"

namespace vl {

bool PercentageForm(int exercise) {
    return ScoreCountsCorrectAnswers(exercise);
}

bool HasAnswerTypeCounts(int e) {
    return e == 1 || e == 2 || e == 7 || e == 8 || e == 10 || e == 12;
}

// In the percentage form 7 of 9 gives value 77, label "77%" and number text "7/9"; a value of
// exactly 50 is still orange. With nothing asked the value is 100, but the bar stays unfilled and
// has no label.
ResultBar MakeResultBar(int correct, int asked, bool percentForm) {
    ResultBar bar;
    if (percentForm) {
        bar.value = asked == 0 ? 100 : correct * 100 / asked;
        bar.numberText = std::to_string(correct) + "/" + std::to_string(asked);
    } else {
        bar.value = asked == 0 ? 100 : correct;
        bar.numberText = std::to_string(asked);
    }
    bar.filled = asked > 0;
    bar.colour = bar.value > 50 ? kBarGreen : kBarOrange;
    if (bar.filled) bar.label = std::to_string(bar.value) + "%";
    return bar;
}

int ValidPeriodIndex(int stored) {
    return stored >= 0 && stored < static_cast<int>(kResultPeriodDays.size()) ? stored : 0;
}

TDateTime RecentCutoff(TDateTime now, int days) {
    return DateOf(now) - days;
}

ResultColumnSettings DefaultResultColumns() {
    // The entries stand in the order of ResultColumnId, because the settings are indexed by column
    // id. Entry 8 has no width of its own, being a switch and not a column.
    return {{{true, 80},
             {true, 80},
             {false, 100},
             {true, 180},
             {true, 70},
             {false, 70},
             {false, 70},
             {true, 120},
             {false, 0},
             {true, 80}}};
}

std::vector<GridColumn> GridColumns(std::span<const TResultInfo* const> runs, int exercise,
                                    const ResultColumnSettings& s, bool bestOnly) {
    std::vector<GridColumn> cols;
    auto fixed = [&](int id, bool shown) {
        if (shown) cols.push_back({id, s[static_cast<size_t>(id)].width, 0, {}});
    };
    fixed(kColDate, true);
    fixed(kColTime, s[kColTime].shown);
    fixed(kColTutor, s[kColTutor].shown);
    fixed(kColLesson, s[kColLesson].shown);
    // The shown flag stored for this column is not consulted; the attempts column depends on
    // bestOnly alone.
    fixed(kColAttempts, bestOnly);
    fixed(kColDuration, s[kColDuration].shown);
    fixed(kColAnswerTime, s[kColAnswerTime].shown);
    fixed(kColResult, true);
    if (!HasAnswerTypeCounts(exercise) || !s[kColDetails].shown) return cols;

    const int width = s[kColDetails].width;
    // One slot more than there are types, so that type k can use index k; slot 0 stays unused.
    std::array<bool, kAnswerTypePairs + 1> asked{};
    std::vector<std::string> custom;
    for (const TResultInfo* r : runs) {
        for (int k = 1; k <= kAnswerTypePairs; ++k)
            if (r->header.ItemAsked(k) > 0) asked[static_cast<size_t>(k)] = true;
        for (const auto& d : r->details) {
            std::string name = d.Name();
            if (std::find(custom.begin(), custom.end(), name) == custom.end())
                custom.push_back(std::move(name));
        }
    }
    // Built-in types come in numeric order, whichever run asked them first. Type 1 gets id 10 and
    // type 37 id 46, just below the first custom id.
    for (int k = 1; k <= kAnswerTypePairs; ++k)
        if (asked[static_cast<size_t>(k)])
            cols.push_back({kColFirstAnswerType + k - 1, width, k, {}});
    // A custom id is just a position among the names found in these runs and may differ for other
    // runs, so customName is what identifies the type.
    for (size_t i = 0; i < custom.size(); ++i)
        cols.push_back({kColFirstCustomType + static_cast<int>(i), width, 0, custom[i]});
    return cols;
}

std::string LessonCellText(const TResultInfo& r) {
    if (r.header.LessonNumber() != 0)
        return std::to_string(r.header.LessonNumber()) + " - \"" + r.header.LessonTitle() + "\"";
    return r.header.LessonTitle();
}

std::string FormatDuration(TDateTime span, bool withSeconds, bool compact,
                           const std::string& secondsFormat) {
    // A span longer than the valid dates, or no number, comes from a damaged block.
    if (!std::isfinite(span) || span < 0 || span > 3652059.0) return "??";
    // Rounds to the nearest second before splitting, so the parts cannot show 60 seconds. Hours
    // are not wrapped at 24: a span of 1.5 days gives 36:00.
    const long long total = static_cast<long long>(span * 86400.0 + 0.5);
    const long long h = total / 3600;
    const int m = static_cast<int>(total / 60 % 60), sec = static_cast<int>(total % 60);
    // 45 seconds gives "45 s" with the default format, while 60 seconds already takes the clock
    // form below. Without seconds the rest is dropped, so 119 seconds reads 0:01.
    if (compact && h == 0 && m == 0)
        return FormatText(secondsFormat, {static_cast<long long>(sec)});
    char buf[48];
    if (withSeconds)
        std::snprintf(buf, sizeof buf, "%lld:%02d:%02d", h, m, sec);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02d", h, m);
    return buf;
}

ResultBar RunResultBar(const TResultInfo& r) {
    return MakeResultBar(r.header.Score(), r.header.Questions(),
                         PercentageForm(r.header.Exercise()));
}

std::optional<ResultBar> AnswerTypeBar(const TResultInfo& r, const GridColumn& c) {
    if (c.answerType > 0) {
        const int asked = r.header.ItemAsked(c.answerType);
        // MakeResultBar would return an empty frame here; no value at all keeps the cell blank.
        if (asked == 0) return std::nullopt;
        return MakeResultBar(r.header.ItemCorrect(c.answerType), asked, true);
    }
    for (const auto& d : r.details)
        if (d.Name() == c.customName) return MakeResultBar(d.Correct(), d.Asked(), true);
    return std::nullopt;
}

}  // namespace vl
