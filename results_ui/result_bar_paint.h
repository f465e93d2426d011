// Painting a result bar: the number text, a grey frame, the bar filled over its value in
// orange or green, the percentage centred (white over the bar, the bar's colour beside it) and a
// rounded grey border.
#pragma once

#include <QColor>
#include <QRect>

#include "store/result_view.h"

class QPainter;

namespace vl {

QColor ToQColor(const Rgb& c);
void PaintResultBar(QPainter& painter, const QRect& cell, const ResultBar& bar, bool showNumber);

}  // namespace vl
