// Painting a laid-out rhythm (rhythm/rhythm_layout.h): note heads and rests from the music font,
// stems, flags, dots, ties, triplet brackets, beams and stubs, bar lines, the rhythm lines and
// the time signature, each where the layout put it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include "rhythm/rhythm_layout.h"

namespace vl {

// Paints `layout` in the painter's coordinates (one unit a layout pixel) in `ink`; the paper is
// the caller's.
void PaintRhythm(QPainter& painter, const RhythmLayout& layout, const QColor& ink = Qt::black);

// The layout on white paper, layout.width x layout.height logical pixels at `pixelRatio`.
QImage RenderRhythm(const RhythmLayout& layout, double pixelRatio = 1.0);

}  // namespace vl
