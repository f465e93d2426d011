#include "results_ui/result_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCoreApplication>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <memory>

#include "base/datetime.h"
#include "results_ui/result_texts.h"

namespace vl {
namespace {

qint64 MsecsOf(TDateTime t) {
    return static_cast<qint64>(ToUnixTime(t)) * 1000;
}

}  // namespace

QChart* MakeScoreChart(const std::vector<ScorePoint>& all, bool percent) {
    // A long history is shown by evenly spaced runs: a chart draws every marker as an item of
    // its own, and more of them than pixels shows nothing more.
    const std::vector<ScorePoint> points = ThinPoints(all, kMaxPlotPoints);
    auto* chart = new QChart;
    chart->setTitle(rtxt::QText(rtxt::kScoreOverTime));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* runs = new QScatterSeries;
    runs->setName(rtxt::QText(rtxt::kRunScore));
    runs->setMarkerSize(6);
    runs->setColor(QColor(60, 110, 200));
    runs->setBorderColor(QColor(60, 110, 200));
    auto* average = new QLineSeries;
    average->setName(rtxt::QText(rtxt::kMovingAverage));
    QPen pen(QColor(55, 160, 60));
    pen.setWidthF(2.0);
    average->setPen(pen);
    double top = percent ? 100 : 0;
    // Handed over whole: a series redraws at every single append.
    QList<QPointF> scores, averages;
    scores.reserve(static_cast<qsizetype>(points.size()));
    averages.reserve(static_cast<qsizetype>(points.size()));
    for (const ScorePoint& p : points) {
        const qreal x = static_cast<qreal>(MsecsOf(p.start));
        scores.append({x, p.score});
        averages.append({x, p.average});
        top = std::max(top, p.score);
    }
    runs->replace(scores);
    average->replace(averages);
    chart->addSeries(runs);
    chart->addSeries(average);
    auto* time = new QDateTimeAxis;
    time->setTickCount(5);
    time->setFormat("dd.MM.");
    if (!points.empty()) {
        qint64 first = MsecsOf(points.front().start), last = MsecsOf(points.back().start);
        constexpr qint64 kDay = 86400000;
        if (last - first < kDay) {
            first -= kDay / 2;
            last += kDay / 2;
        }
        // A little room on both sides, so the first and last runs are not cut at the frame.
        const qint64 margin = (last - first) / 20;
        first -= margin;
        last += margin;
        // Within a few days the hours tell the runs apart.
        if (last - first < 4 * kDay) time->setFormat("dd.MM. HH:mm");
        time->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    }
    auto* value = new QValueAxis;
    value->setRange(0, top > 0 ? top : 100);
    value->setLabelFormat(percent ? "%d%%" : "%d");
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(value, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(time);
        s->attachAxis(value);
    }
    return chart;
}

QChart* MakeItemChart(const std::vector<ItemStat>& items, int maxItems) {
    auto* chart = new QChart;
    chart->setTitle(rtxt::QText(rtxt::kItemsWorstFirst));
    chart->legend()->hide();
    const size_t n = std::min(items.size(), static_cast<size_t>(std::max(maxItems, 0)));
    auto* set = new QBarSet(rtxt::QText(rtxt::kPercentRight));
    set->setColor(QColor(55, 213, 74));
    // The bars of items answered right half the time or less are orange, as in the grid; a
    // bar set has one colour, its selected bars a second one.
    set->setSelectedColor(QColor(253, 121, 12));
    QStringList names;
    // A horizontal bar series draws its first category at the bottom: the worst goes last.
    for (size_t i = n; i-- > 0;) {
        const ItemStat& s = items[i];
        *set << s.Rate();
        if (s.correct * 2 <= s.asked) set->selectBar(set->count() - 1);
        names << QString("%1 (%2/%3)")
                     .arg(QString::fromStdString(s.name))
                     .arg(s.correct)
                     .arg(s.asked);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsFormat("@value%");
    series->setLabelsPrecision(3);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(names);
    categories->setTruncateLabels(false);
    auto* value = new QValueAxis;
    value->setRange(0, 100);
    value->setLabelFormat("%d%%");
    chart->addAxis(categories, Qt::AlignLeft);
    chart->addAxis(value, Qt::AlignBottom);
    series->attachAxis(categories);
    series->attachAxis(value);
    return chart;
}

void PaintChart(QPainter& painter, const QRectF& target, QChart* chart) {
    // A chart paints through a scene of its own, laid out at the target's size.
    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setGeometry(QRectF(QPointF(0, 0), target.size()));
    // The axes lay themselves out on a posted layout request; a chart painted at once needs it
    // now, else its labels are measured for no room at all.
    QCoreApplication::sendPostedEvents(chart, QEvent::LayoutRequest);
    if (chart->layout()) chart->layout()->activate();
    scene.setSceneRect(chart->geometry());
    scene.render(&painter, target, scene.sceneRect());
    scene.removeItem(chart);
}

}  // namespace vl
