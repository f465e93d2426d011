// The plots of the results on Qt Charts: the score of each run over time with its moving
// average, and per item how often it was answered right, the worst first. The result window
// shows them in chart views; the report paints them onto its pages.
#pragma once

#include <QChart>
#include <QRectF>
#include <vector>

#include "store/result_plots.h"

class QPainter;

namespace vl {

// The most runs a score chart draws; a longer history is shown by evenly spaced runs (their
// moving average still taken over every run).
inline constexpr size_t kMaxPlotPoints = 1500;

// A chart of the runs' scores (points) and their moving average (a line); `percent` fixes the
// value axis at 0..100.
QChart* MakeScoreChart(const std::vector<ScorePoint>& points, bool percent);
// A horizontal bar chart of the share answered right per item, worst at the top; at most
// `maxItems` items.
QChart* MakeItemChart(const std::vector<ItemStat>& items, int maxItems = 15);
// Paints a chart into `target` on any paint device (a printer page, a PDF, an image).
void PaintChart(QPainter& painter, const QRectF& target, QChart* chart);

}  // namespace vl
