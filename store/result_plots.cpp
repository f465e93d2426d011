/*
 * Turns stored runs into the numbers behind two plots. Both start from the same list of runs and
 * skip unreadable ones, other exercises and start times below 1.0. One path builds a point per
 * run, sorts by start and then averages, and its result can be thinned to the plot's width. The
 * other sums the answer counts per type over the runs and ranks them by share. Nothing is kept
 * between calls.
 */
#include "store/result_plots.h"

#include <algorithm>
#include <map>

#include "store/records.h"

namespace vl {

std::vector<ScorePoint> ScoreOverTime(std::span<const TResultInfo> runs, int exercise, int window) {
    std::vector<ScorePoint> points;
    const bool percent = ScoreCountsCorrectAnswers(exercise);
    for (const TResultInfo& r : runs) {
        const auto& h = r.header;
        if (!r.Readable() || h.Exercise() != exercise || h.Start() < 1.0 || h.Questions() == 0)
            continue;
        ScorePoint p;
        p.start = h.Start();
        // 8 right of 10 gives 80; a points exercise keeps its stored score.
        p.score = percent ? 100.0 * h.Score() / h.Questions() : h.Score();
        points.push_back(p);
    }
    // The file is in order of storage; a run imported later may be older.
    std::stable_sort(points.begin(), points.end(),
                     [](const ScorePoint& a, const ScorePoint& b) { return a.start < b.start; });
    // A window of 0 would make the divisor n zero.
    if (window < 1) window = 1;
    double sum = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        sum += points[i].score;
        // Drops the point that has left the window: with window 5, point 5 removes point 0. Early
        // points are divided by the number there is so far.
        if (i >= static_cast<size_t>(window)) sum -= points[i - static_cast<size_t>(window)].score;
        const size_t n = std::min(i + 1, static_cast<size_t>(window));
        points[i].average = sum / static_cast<double>(n);
    }
    return points;
}

std::vector<ScorePoint> ThinPoints(const std::vector<ScorePoint>& points, size_t maxPoints) {
    // Below 2 there is no spacing to compute (the divisor would be 0), so the points come back
    // unthinned.
    if (maxPoints < 2 || points.size() <= maxPoints) return points;
    std::vector<ScorePoint> out;
    out.reserve(maxPoints);
    // 11 points cut to 5 give step 2.5 and, rounded, the indices 0, 3, 5, 8 and 10.
    const double step = static_cast<double>(points.size() - 1) / static_cast<double>(maxPoints - 1);
    for (size_t i = 0; i < maxPoints; ++i)
        out.push_back(points[static_cast<size_t>(static_cast<double>(i) * step + 0.5)]);
    out.back() = points.back();
    return out;
}

std::vector<ItemStat> ItemStats(std::span<const TResultInfo> runs, int exercise,
                                const std::vector<std::string>& builtin) {
    std::vector<ItemStat> items(kAnswerTypePairs);
    for (int k = 1; k <= kAnswerTypePairs; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        items[i].name = i < builtin.size() && !builtin[i].empty() ? builtin[i] : std::to_string(k);
    }
    // Maps a user-defined name to its index in items, so the same name adds up across runs; an
    // index stays valid when push_back moves the vector.
    std::map<std::string, size_t> custom;
    for (const TResultInfo& r : runs) {
        if (!r.Readable() || r.header.Exercise() != exercise || r.header.Start() < 1.0) continue;
        for (int k = 1; k <= kAnswerTypePairs; ++k) {
            ItemStat& s = items[static_cast<size_t>(k - 1)];
            s.correct += r.header.ItemCorrect(k);
            s.asked += r.header.ItemAsked(k);
        }
        for (const auto& d : r.details) {
            auto [it, fresh] = custom.try_emplace(d.Name(), items.size());
            if (fresh) items.push_back({d.Name(), 0, 0});
            items[it->second].correct += d.Correct();
            items[it->second].asked += d.Asked();
        }
    }
    // Must come before the sort: with asked 0 both cross products are 0, and such an item would
    // tie on share with every other. The indices in custom no longer hold afterwards.
    std::erase_if(items, [](const ItemStat& s) { return s.asked == 0; });
    std::stable_sort(items.begin(), items.end(), [](const ItemStat& a, const ItemStat& b) {
        // correct/asked compared without rounding: a.c * b.a < b.c * a.a
        const long long l = a.correct * b.asked, r = b.correct * a.asked;
        // 1 of 2 against 3 of 5 compares 5 with 6, so the 50 percent item comes first.
        if (l != r) return l < r;
        return a.asked > b.asked;
    });
    return items;
}

}  // namespace vl
