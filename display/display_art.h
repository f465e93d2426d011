// Pictures the staff, piano and guitar share, drawn as vector shapes so that they stay crisp at
// any scaling: the state icons of question and answer tones, the hover and unplayed-string
// icons, and the bevelled frames around the displays.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace vl {

// The fill of a tone's state icon: 0 pre-selected, 1 selected or tried, 2 question or correct,
// 3 wrong.
QColor StateColour(int state);
void DrawStateIcon(QPainter& painter, int state, const QRectF& box);
// The tone under the pointer on the fretboard.
void DrawDragIcon(QPainter& painter, const QRectF& box);
// A string that no tone uses.
void DrawStringOffIcon(QPainter& painter, const QRectF& box);

// A frame band between two rectangles: `outer` filled with `base` shaded from light at the top
// left to dark at the bottom right, `inner` left untouched.
void DrawFrame(QPainter& painter, const QRectF& outer, const QRectF& inner, const QColor& base,
               double radius);

}  // namespace vl
