/*
 * Draws one result cell from a ResultBar: the optional number, then the frame, the filled part
 * with its label, and the border on top. The painter's state is saved at the start and restored on
 * both ways out, so the caller's pen, font and clip are unchanged.
 */
#include "results_ui/result_bar_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vl {

QColor ToQColor(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

void PaintResultBar(QPainter& p, const QRect& cell, const ResultBar& bar, bool showNumber) {
    p.save();
    const QFontMetrics fm(p.font());
    int left = cell.left() + ResultBar::kPlainIndent;
    if (showNumber) {
        // The "/" lines up at a fixed place, so a column of numbers reads like a table.
        const QString text = QString::fromStdString(bar.numberText);
        const int slash = static_cast<int>(text.indexOf('/'));
        // For "7/10" and "12/20" only the "7" and the "12" are measured, so the wider one starts
        // further left. A text without "/" ends at that place.
        const int before =
            slash >= 0 ? fm.horizontalAdvance(text.left(slash)) : fm.horizontalAdvance(text);
        const int x = cell.left() + ResultBar::kSlashX - before;
        p.setPen(Qt::black);
        p.drawText(QRect(x, cell.top(), cell.width(), cell.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
        left = cell.left() + ResultBar::kNumberIndent;
    }
    const QRect frame(left, cell.top() + 2, cell.right() - 3 - left, cell.height() - 5);
    if (frame.width() < ResultBar::kMinWidth) {
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(160, 160, 160));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    if (bar.filled) {
        // An outline drawn at left 10 with width 100 covers columns 10 and 110; this leaves 11 to
        // 109 for the fill.
        const QRect inner = frame.adjusted(1, 1, 0, 0);
        // Multiplied before dividing, to keep whole-number precision: 99 pixels at 50 give 49.
        const int fill = inner.width() * std::clamp(bar.value, 0, 100) / 100;
        const QColor colour = ToQColor(bar.colour);
        const QRect filled(inner.left(), inner.top(), fill, inner.height());
        p.fillRect(filled, colour);
        const QString label = QString::fromStdString(bar.label);
        // White over the filled part, the bar colour over the rest.
        p.save();
        // Both passes draw the label in the same rectangle and differ only in clip and pen, so a
        // letter across the edge of the fill changes colour there.
        p.setClipRect(filled);
        p.setPen(Qt::white);
        p.drawText(inner, Qt::AlignCenter, label);
        p.restore();
        p.save();
        p.setClipRect(
            QRect(inner.left() + fill, inner.top(), inner.width() - fill, inner.height()));
        p.setPen(colour.darker(110));
        p.drawText(inner, Qt::AlignCenter, label);
        p.restore();
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawRoundedRect(QRectF(frame).adjusted(-0.5, -0.5, 0.5, 0.5), 6, 6);
    p.restore();
}

}  // namespace vl
