// What the plots of the results show, as numbers: the score of each run over time with its
// moving average, and per answer type (chord, interval, ...) how often it was answered right,
// the worst first.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "store/results_file.h"

namespace vl {

struct ScorePoint {
    TDateTime start = 0;
    double score = 0;    // percent right, or the points of a points exercise
    double average = 0;  // over this run and the ones before it, up to the window
};

// One point per run of `exercise` with at least one question, in order of start; previewed
// and unreadable runs are left out.
std::vector<ScorePoint> ScoreOverTime(std::span<const TResultInfo> runs, int exercise,
                                      int window = 5);

// At most `maxPoints` of the points, evenly spaced and always with the last, for a plot that
// cannot show more than its width anyway; fewer points are returned unchanged.
std::vector<ScorePoint> ThinPoints(const std::vector<ScorePoint>& points, size_t maxPoints);

struct ItemStat {
    std::string name;
    long long correct = 0;
    long long asked = 0;
    double Rate() const { return asked > 0 ? 100.0 * static_cast<double>(correct) / asked : 0; }
};

// The answer types of `exercise` asked in these runs, summed over them, worst share first (on
// equal shares the more often asked first). Built-in types take their names from `builtin`
// (1-based position k-1; "k" when unnamed), user-defined types from the details. The stored
// runs do not record what a wrong answer was taken for, so there are only counts.
std::vector<ItemStat> ItemStats(std::span<const TResultInfo> runs, int exercise,
                                const std::vector<std::string>& builtin);

}  // namespace vl
