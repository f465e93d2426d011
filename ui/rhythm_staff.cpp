/*
 * Paints the rhythm rows with their claps, marks and bar underline, and the clap pad. SetRhythm
 * and a change of the area both end in LayOut, which keeps the one layout that painting, ClapPoint
 * and MarkBar read. The rhythm is held by plain pointer and read again at each paint, so it has to
 * stay alive until SetRhythm replaces it. Mouse and space bar taps leave through onTap; nothing
 * here records a clap or lights the pad by itself.
 */
#include "ui/rhythm_staff.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "display/rhythm_view.h"
#include "rhythm/clap_rhythm.h"

namespace vl {

namespace {

// Green also fills the in-time mark and red also draws the missed cross, so a change here shows in
// the claps and in PaintMark.
const QColor kMatchedClap(0x1E, 0x9E, 0x3A);
const QColor kExtraClap(0xD0, 0x28, 0x20);
const QColor kBarMark(0x3A, 0x7B, 0xD5);
const QColor kLateEarly(0xE0, 0x8A, 0x10);

// The evaluation mark of a note in an 11 x 11 square at (x, y).
void PaintMark(QPainter& p, int mark, int x, int y) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(x + 0.5, y + 0.5, 10, 10);
    switch (mark) {
        case kMarkInTime:
            p.setPen(Qt::NoPen);
            p.setBrush(kMatchedClap);
            p.drawEllipse(box);
            p.setPen(QPen(Qt::white, 1.6));
            p.drawPolyline(QPolygonF{{x + 3.0, y + 5.5}, {x + 5.0, y + 8.0}, {x + 8.5, y + 3.0}});
            break;
        case kMarkLate:
        case kMarkEarly: {
            // A triangle pointing the way the clap was off: right when late, left when early.
            QPainterPath t;
            if (mark == kMarkLate) {
                t.moveTo(x + 1, y + 1);
                t.lineTo(x + 10, y + 5.5);
                t.lineTo(x + 1, y + 10);
            } else {
                t.moveTo(x + 10, y + 1);
                t.lineTo(x + 1, y + 5.5);
                t.lineTo(x + 10, y + 10);
            }
            t.closeSubpath();
            p.fillPath(t, kLateEarly);
            break;
        }
        default:  // missed
            p.setPen(QPen(kExtraClap, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(x + 2, y + 2), QPointF(x + 9, y + 9));
            p.drawLine(QPointF(x + 9, y + 2), QPointF(x + 2, y + 9));
            break;
    }
    p.restore();
}

}  // namespace

// ---- the rhythm rows ----

RhythmStaff::RhythmStaff(QWidget* parent) : StaffFrameView(parent) {
    setObjectName("PaintBox_Rhythm");
    setAccessibleName(objectName());
    setCursor(Qt::PointingHandCursor);
}

void RhythmStaff::SetRhythm(tClapRhythm* rhythm, bool judged) {
    rhythm_ = rhythm;
    judged_ = judged;
    LayOut();
}

void RhythmStaff::AreaResized() {
    LayOut();
}

// Runs for a new rhythm and for a resized area. Without notes an empty layout stays behind, and
// PaintContent takes that as the sign to draw the paper alone.
void RhythmStaff::LayOut() {
    if (!rhythm_ || rhythm_->NoteCount() == 0) {
        layout_ = RhythmLayout{};
        SetContentHeight(0);
        Refresh();
        return;
    }
    layout_ = LayOutRhythm(rhythm_->Notes(0), rhythm_->TimeSignatureNumber(), DrawingArea().w,
                           rhythm_->NotationSpacing());
    rhythm_->SetNotePlaces(layout_.notes);
    // Every row is shown: the area scrolls when the rows are taller than it.
    SetContentHeight(layout_.height);
    Refresh();
}

void RhythmStaff::MarkBar(int bar) {
    const int bars = int(layout_.bars.size());
    // The check uses the layout of the moment, so the rhythm has to be set before its bar is
    // marked. With 4 bars, 4 is kept and 5 becomes 0.
    markedBar_ = bar >= 1 && bar <= bars ? bar : 0;
    Refresh();
}

// Clap numbers outside 1 to ClapCount give a null point. A clap's X counts from the note it
// belongs to: with the note at 120 and an offset of -6 the mark stands at 114.
QPoint RhythmStaff::ClapPoint(int k) const {
    if (!rhythm_ || k < 1 || k > rhythm_->ClapCount()) return {};
    const tClap& c = rhythm_->Clap(k);
    // A note number outside the rhythm is drawn at the nearest end: with 8 notes, 0 counts as note
    // 1 and 9 as note 8.
    const size_t n = size_t(std::clamp(c.Note, 1, int(layout_.notes.size())) - 1);
    if (n >= layout_.notes.size()) return {};
    const NotePlace& place = layout_.notes[n];
    return {place.X + c.X, place.Row * kRhythmRowHeight + 49};
}

void RhythmStaff::PaintContent(QPainter& p) const {
    StaffFrameView::PaintContent(p);
    // LayOut leaves notes here only when a rhythm is set, so this test also guards the uses of
    // rhythm_ in the calls below.
    if (layout_.notes.empty()) return;
    PaintRhythm(p, layout_);
    DrawClaps(p);
    if (judged_) DrawMarks(p);
    if (markedBar_ > 0) DrawBarMark(p);
}

void RhythmStaff::DrawClaps(QPainter& p) const {
    const int count = rhythm_->ClapCount();
    for (int k = 1; k <= count; ++k) {
        const tClap& c = rhythm_->Clap(k);
        const QPoint at = ClapPoint(k);
        const QColor ink = c.MatchedNote > 0 ? kMatchedClap : kExtraClap;
        p.fillRect(at.x() - 1, at.y(), 3, 5, ink);
        if (!rhythm_->EvaluateLength || c.ReleaseNote < 1 ||
            c.ReleaseNote > int(layout_.notes.size()))
            continue;
        // The hold of the tap: a line to the release, wrapping to the next row.
        const NotePlace& rel = layout_.notes[size_t(c.ReleaseNote - 1)];
        const QPoint end(rel.X + c.ReleaseX, rel.Row * kRhythmRowHeight + 49);
        const int y = at.y() + 2;
        if (end.y() == at.y()) {
            p.fillRect(at.x(), y, std::max(0, end.x() - at.x()), 1, ink);
        } else {
            p.fillRect(at.x(), y, std::max(0, layout_.width - 9 - at.x()), 1, ink);
            p.fillRect(30, end.y() + 2, std::max(0, end.x() - 30), 1, ink);
        }
        p.fillRect(end.x() - 1, end.y(), 3, 5, ink);
    }
}

void RhythmStaff::DrawMarks(QPainter& p) const {
    const auto notes = rhythm_->Notes(0);
    for (size_t i = 0; i < notes.size() && i < layout_.notes.size(); ++i) {
        if (notes[i].Mark == kMarkNotCounted) continue;
        const NotePlace& place = layout_.notes[i];
        PaintMark(p, notes[i].Mark, place.X - 5, place.Row * kRhythmRowHeight + 55);
    }
}

void RhythmStaff::DrawBarMark(QPainter& p) const {
    const BarPlace& bar = layout_.bars[size_t(markedBar_ - 1)];
    // A bar's stored x is its right end, so its left end is the x of the bar before, unless that
    // one stands in another row; then the line starts at 32. With ends at 150 and 260 it starts at
    // 152 and is 106 wide.
    int from = 32;
    if (markedBar_ > 1) {
        const BarPlace& before = layout_.bars[size_t(markedBar_ - 2)];
        if (before.row == bar.row) from = before.x + 2;
    }
    p.fillRect(from, bar.row * kRhythmRowHeight + 69, std::max(0, bar.x - 2 - from), 3, kBarMark);
}

void RhythmStaff::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onTap)
        onTap(TapSource::kMouse, true, qint64(event->timestamp()));
}

void RhythmStaff::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that got the press, so the tap is ended here even when
    // the pointer has left the staff meanwhile.
    if (event->button() == Qt::LeftButton && onTap)
        onTap(TapSource::kMouse, false, qint64(event->timestamp()));
}

// ---- the clap pad ----

tClapControl::tClapControl(QWidget* parent) : QWidget(parent) {
    setObjectName("ClapPad");
    setAccessibleName(objectName());
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the background, so paintEvent must fill the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    resize(50, 49);
}

void tClapControl::SetLit(bool lit) {
    // The picture changes only on the step from idle to lit; repeated calls with true leave it
    // alone. The first tap shows picture 1, the second picture 0.
    if (lit && !lit_) flip_ = !flip_;
    if (lit == lit_) return;
    lit_ = lit;
    update();
}

void tClapControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xF3, 0xE9, 0xD2));
    const QRectF pad = QRectF(rect()).adjusted(5, 4, -5, -8);
    static const QColor kFaces[3] = {QColor(0xF0, 0x8A, 0x24), QColor(0xE8, 0x6A, 0x2C),
                                     QColor(0xC9, 0xBF, 0xA8)};
    const QColor face = kFaces[Picture()];
    p.setPen(QPen(face.darker(130), 1.2));
    p.setBrush(face);
    p.drawEllipse(pad);
    // Two palms meeting: their outlines, and rays while a tap is held.
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = pad.center();
    p.drawLine(QPointF(c.x() - 3, c.y() - 9), QPointF(c.x() - 1, c.y() + 9));
    p.drawLine(QPointF(c.x() + 3, c.y() - 9), QPointF(c.x() + 1, c.y() + 9));
    if (lit_) {
        const double s = flip_ ? 1 : -1;
        p.drawLine(QPointF(c.x() - 9, c.y() - 8 * s), QPointF(c.x() - 13, c.y() - 12 * s));
        p.drawLine(QPointF(c.x() + 9, c.y() - 8 * s), QPointF(c.x() + 13, c.y() - 12 * s));
    }
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor(0x3A, 0x7B, 0xD5), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -5));
    }
}

void tClapControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onTap)
        onTap(TapSource::kMouse, true, qint64(event->timestamp()));
}

void tClapControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onTap)
        onTap(TapSource::kMouse, false, qint64(event->timestamp()));
}

void tClapControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held space bar repeats; only its first press is a tap.
    if (!spaceDown_ && !event->isAutoRepeat()) {
        spaceDown_ = true;
        if (onTap) onTap(TapSource::kKeyboard, true, qint64(event->timestamp()));
    }
    event->accept();
}

void tClapControl::keyReleaseEvent(QKeyEvent* event) {
    // While the bar is held, repeated releases can arrive too; passing them by keeps the hold in
    // one piece.
    if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // A bar pressed while another widget had the focus has no tap to end here.
    if (spaceDown_) {
        spaceDown_ = false;
        if (onTap) onTap(TapSource::kKeyboard, false, qint64(event->timestamp()));
    }
    event->accept();
}

void tClapControl::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void tClapControl::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace vl
