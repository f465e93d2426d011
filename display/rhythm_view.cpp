#include "display/rhythm_view.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cmath>
#include <numbers>

#include "display/music_glyphs.h"
#include "setup/note_values.h"

namespace vl {

namespace {

QRectF Box(const LayoutRect& r) {
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A note glyph with its top-left corner at (x, y): the head sits on the rhythm line 25 pixels
// down, the stem is the column x + 8 from y + 1 to the head (where beams meet it).
void PaintNote(QPainter& p, const RhythmGlyph& g, const QColor& ink) {
    const double x = g.at.x, y = g.at.y, line = y + 25, headH = 7;
    if (g.value == kWholeNote) {
        DrawSymbol(p, MusicSymbol::kWholeNote, QRectF(x + 1, line - headH / 2, 10, headH), true);
        return;
    }
    const MusicSymbol head =
        g.value == kHalfNote ? MusicSymbol::kVoidHead : MusicSymbol::kBlackHead;
    DrawSymbol(p, head, QRectF(x, line - headH / 2 - 0.5, 9, headH), false, true);
    p.fillRect(QRectF(x + 8, y + 1, 1, line - y - 2), ink);
    if (g.beamed) return;
    for (int k = 0; k < g.value - kQuarterNote; ++k) {
        const double sx = x + 9, fy = y + 1 + k * 5;
        QPainterPath flag;
        flag.moveTo(sx - 0.4, fy);
        flag.cubicTo(sx + 0.5, fy + 4, sx + 6, fy + 5, sx + 4, fy + 11);
        flag.cubicTo(sx + 4.5, fy + 6.5, sx + 2, fy + 5, sx - 0.4, fy + 4);
        flag.closeSubpath();
        p.fillPath(flag, ink);
    }
}

// A rest glyph with its top-left corner at (x, y); the rhythm line of an unshifted rest is
// 15 pixels down.
void PaintRest(QPainter& p, const RhythmGlyph& g) {
    const double x = g.at.x, y = g.at.y;
    switch (g.value) {
        case kWholeNote:
            DrawSymbol(p, MusicSymbol::kWholeRest, QRectF(x, y + 15, 9, 4), true);
            break;
        case kHalfNote:
            DrawSymbol(p, MusicSymbol::kHalfRest, QRectF(x, y + 11, 9, 4), true);
            break;
        case kQuarterNote:
            DrawSymbol(p, MusicSymbol::kQuarterRest, QRectF(x + 2, y + 1, 7, 19));
            break;
        case kEighthNote:
            DrawSymbol(p, MusicSymbol::kEighthRest, QRectF(x + 2, y + 5, 7, 12));
            break;
        case kSixteenthNote:
            DrawSymbol(p, MusicSymbol::kSixteenthRest, QRectF(x + 1, y + 5, 9, 17));
            break;
        default:
            DrawSymbol(p, MusicSymbol::kThirtySecondRest, QRectF(x + 1, y, 10, 22));
            break;
    }
}

// The angle in degrees (counter-clockwise from 3 o'clock, 180..360 below the centre) of a point
// on the ellipse in `box`.
double AngleOf(const QRectF& box, LayoutPoint at) {
    const double dx = (at.x - box.center().x()) / (box.width() / 2);
    const double dy = (at.y - box.center().y()) / (box.height() / 2);
    double a = std::atan2(-dy, dx) * 180 / std::numbers::pi;
    if (a < 0) a += 360;
    return a;
}

void PaintTie(QPainter& p, const RhythmArc& tie) {
    // The ellipse runs through the centres of the box's outer pixels: its right and bottom
    // edges are outside it.
    const QRectF box = Box(tie.box).adjusted(0.5, 0.5, -0.5, -0.5);
    double from = AngleOf(box, tie.from), to = AngleOf(box, tie.to);
    if (from < 180) from = 180;
    if (to < 180) to = 360;
    p.drawArc(box, static_cast<int>(std::lround(from * 16)),
              static_cast<int>(std::lround((to - from) * 16)));
}

}  // namespace

void PaintRhythm(QPainter& p, const RhythmLayout& l, const QColor& ink) {
    p.save();
    p.setBrush(ink);
    p.setPen(Qt::NoPen);

    // Straight lines and rectangles on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const RhythmLine& line : l.lines) {
        if (line.from.x == line.to.x)
            p.fillRect(QRect(line.from.x, line.from.y, 1, line.to.y - line.from.y + 1), ink);
        else
            p.fillRect(QRect(line.from.x, line.from.y, line.to.x - line.from.x + 1, 1), ink);
    }
    for (const RhythmBeam& b : l.beams)
        p.fillRect(Box(b.rect), ink);

    p.setRenderHint(QPainter::Antialiasing, true);
    for (const RhythmGlyph& g : l.glyphs) {
        if (g.rest)
            PaintRest(p, g);
        else
            PaintNote(p, g, ink);
    }
    for (const LayoutRect& d : l.dots)
        p.drawEllipse(Box(d).adjusted(0.2, 0.2, -0.2, -0.2));

    QPen pen(ink, 1.1);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (const RhythmArc& tie : l.ties)
        PaintTie(p, tie);
    QFont figure = SerifFont(10);
    figure.setItalic(true);
    p.setFont(figure);
    for (const TripletBracket& t : l.triplets) {
        // The bracket is broken where the figure stands on it.
        const QPointF a(t.points[0].x + 0.5, t.points[0].y + 0.5);
        const QPointF b(t.points[1].x + 0.5, t.points[1].y + 0.5);
        const QPointF c(t.points[2].x + 0.5, t.points[2].y + 0.5);
        const QPointF d(t.points[3].x + 0.5, t.points[3].y + 0.5);
        const QRectF label(t.figure.x - 1, t.figure.y, 9, 12);
        p.drawLine(a, b);
        p.drawLine(b, QPointF(std::max(b.x(), label.left()), b.y()));
        p.drawLine(QPointF(std::min(c.x(), label.right()), c.y()), c);
        p.drawLine(c, d);
        p.drawText(label, Qt::AlignCenter, QStringLiteral("3"));
    }
    if (l.hasTimeSignature) {
        QFont digits = SerifFont(14);
        digits.setBold(true);
        p.setFont(digits);
        const int x = l.timeSignatureAt.x, y = l.timeSignatureAt.y;
        p.drawText(QRectF(x, y, 20, 13), Qt::AlignCenter, QString::number(l.numerator));
        p.drawText(QRectF(x, y + 12, 20, 13), Qt::AlignCenter, QString::number(l.denominator));
    }
    p.restore();
}

QImage RenderRhythm(const RhythmLayout& layout, double pixelRatio) {
    QImage image(static_cast<int>(std::ceil(layout.width * pixelRatio)),
                 static_cast<int>(std::ceil(layout.height * pixelRatio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter p(&image);
    PaintRhythm(p, layout);
    return image;
}

}  // namespace vl
