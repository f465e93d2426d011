/*
 * Paints the shared icons and frame bands straight onto the caller's painter, scaled to the
 * rectangle given. Each drawing function saves the painter first and restores it last, so pens,
 * brushes and render hints do not leak into the caller's drawing.
 */
#include "display/display_art.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace vl {

// Any state outside 1..3, not only 0, gets the pale colour.
QColor StateColour(int state) {
    switch (state) {
        case 1:
            return QColor(0x8E, 0xC3, 0xF0);  // tried: blue
        case 2:
            return QColor(0x8F, 0xD6, 0x8A);  // question or correct: green
        case 3:
            return QColor(0xF2, 0x8B, 0x80);  // wrong: red
        default:
            return QColor(0xE4, 0xE8, 0xEE);  // pre-selected: pale
    }
}

void DrawStateIcon(QPainter& painter, int state, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = StateColour(state);
    // The light spot sits up and to the left of the middle: in a 20 by 20 box it is moved 4 left
    // and 5 up, with a radius of 15.
    QRadialGradient shine(box.center() - QPointF(box.width() * 0.2, box.height() * 0.25),
                          box.width() * 0.75);
    shine.setColorAt(0, fill.lighter(125));
    shine.setColorAt(1, fill);
    painter.setBrush(shine);
    painter.setPen(QPen(fill.darker(170), 1.2));
    // The inset is half the pen width of 1.2, which keeps the outline inside the box.
    painter.drawEllipse(box.adjusted(0.6, 0.6, -0.6, -0.6));
    painter.restore();
}

void DrawDragIcon(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QColor(0xFF, 0xE0, 0x8A));
    painter.setPen(QPen(QColor(0xC0, 0x7A, 0x10), 1.6));
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    painter.restore();
}

void DrawStringOffIcon(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The cross covers the middle half of the box, 10 by 10 in a box of 20.
    QRectF r = box.adjusted(box.width() * 0.25, box.height() * 0.25, -box.width() * 0.25,
                            -box.height() * 0.25);
    painter.setPen(QPen(QColor(0xE8, 0xE8, 0xE8), 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
    // The same cross again, dark and narrower, leaves a light rim of 0.6 on each side so that it
    // shows on dark and light wood.
    painter.setPen(QPen(QColor(0x60, 0x20, 0x10), 1.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
    painter.restore();
}

void DrawFrame(QPainter& painter, const QRectF& outer, const QRectF& inner, const QColor& base,
               double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath band;
    band.addRoundedRect(outer, radius, radius);
    QPainterPath hole;
    hole.addRect(inner);
    // Cutting the inner rectangle out of the path keeps the fill off the display's own area.
    band = band.subtracted(hole);
    QLinearGradient shade(outer.topLeft(), outer.bottomRight());
    shade.setColorAt(0, base.lighter(135));
    shade.setColorAt(0.5, base);
    shade.setColorAt(1, base.darker(140));
    painter.fillPath(band, shade);
    // A thin highlight along the outer edge and a shadow along the inner one.
    painter.setPen(QPen(base.lighter(160), 1));
    // Without this the rounded rectangle would be filled with the painter's current brush,
    // covering the inner area too.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(base.darker(200), 1));
    // Shifts the left and top lines one pixel outwards; the right and bottom lines already fall
    // just past the inner area when drawn without antialiasing.
    QRectF in = inner.adjusted(-1, -1, 0, 0);
    painter.drawRect(in);
    painter.restore();
}

}  // namespace vl
