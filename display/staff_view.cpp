/*
 * Draws a framed, scrolling sheet of staff paper and, on top of it, the pitch staff with its mouse
 * input. A setter of SheetView that can move notes stores its value and ends in Relay, which turns
 * the tones into picture_ and passes the resulting height to the frame; setters that only change
 * looks just ask for a repaint. Painting and hit testing both read picture_ and sheet_, so these
 * must come from the same layout run. The frame and the layout depend on each other: a new content
 * height can show the scroll bar, which narrows the area and starts another layout, until the
 * height no longer changes. Drawing and hits use content coordinates, which differ from widget
 * coordinates by the frame's margin and the scroll position.
 */
#include "display/staff_view.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <climits>

#include "base/texts.h"
#include "display/display_art.h"
#include "display/music_glyphs.h"
#include "display/staff_tone_data.h"
#include "music/names.h"
#include "setup/note_values.h"

namespace vl {

namespace {

// Taken from the width of the drawing area while the bar is shown, so a change here also changes
// where notes wrap.
constexpr int kScrollBarWidth = 14;
const QColor kPaper(0xFC, 0xFA, 0xF3);
const QColor kFrame(0x8C, 0x7A, 0x62);

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

// ---- StaffFrameView ----------------------------------------------------------------------------

StaffFrameView::StaffFrameView(QWidget* parent)
    : OffscreenView(parent), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { Refresh(); });
    // Virtual calls do not reach a derived class from here, so this first run ends in the empty
    // AreaResized of the base.
    Relayout();
}

// Starts again from the full width; PlaceScrollBar then takes off the bar if one is needed. At the
// size hint of 693 x 210 the area is 669 x 197, or 655 wide beside a scroll bar. AreaResized is
// called at the end in any case, because the height may have changed while the width did not.
void StaffFrameView::Relayout() {
    int w = width() - 5;  // the frame's right strip reaches five pixels beyond its width
    int h = height();
    area_ = {8, 3, std::max(0, w - 19), std::max(0, h - 13)};
    PlaceScrollBar();
    AreaResized();
}

// Decides from contentHeight_ and area_.h whether to scroll. The width is worked out from the
// widget and not from area_.w, so repeated calls do not take the bar's width off twice.
void StaffFrameView::PlaceScrollBar() {
    int full = std::max(0, width() - 5 - 19);
    bool scrolls = contentHeight_ > area_.h && area_.h > 0;
    int newWidth = std::max(0, scrolls ? full - kScrollBarWidth : full);
    scrollBar_->setVisible(scrolls);
    if (scrolls) {
        scrollBar_->setGeometry(8 + newWidth, area_.y, kScrollBarWidth, area_.h);
        scrollBar_->setRange(0, contentHeight_ - area_.h);
        scrollBar_->setPageStep(area_.h);
        scrollBar_->setSingleStep(10);
    } else {
        // Content that fits starts at the top, and an old offset does not return when the bar is
        // shown again.
        scrollBar_->setValue(0);
    }
    bool widthChanged = newWidth != area_.w;
    // Stored before AreaResized, which lays out from this width and can come back here through
    // SetContentHeight. The nested call then finds the width unchanged and does not report it
    // again.
    area_.w = newWidth;
    if (widthChanged) AreaResized();
}

// The limit is 1200 pixels or the height of the area if that is larger. In an area 197 high a
// request for 1500 becomes 1200, and the last scroll position is 1003.
void StaffFrameView::SetContentHeight(int height) {
    height = std::min(height, std::max(1200, area_.h));
    // Ends the circle of layout, height, scroll bar and layout. Callers that changed something
    // else must refresh themselves, since nothing is repainted here.
    if (height == contentHeight_) return;
    contentHeight_ = height;
    PlaceScrollBar();
    Refresh();
}

int StaffFrameView::ScrollPosition() const {
    // Asks isHidden and not isVisible, because a bar that is switched on still counts as invisible
    // until its window is shown.
    return scrollBar_->isHidden() ? 0 : scrollBar_->value();
}

void StaffFrameView::SetScrollPosition(int position) {
    scrollBar_->setValue(std::clamp(position, 0, MaxScrollPosition()));
}

int StaffFrameView::MaxScrollPosition() const {
    return std::max(0, contentHeight_ - area_.h);
}

void StaffFrameView::SetContentPainter(ContentPainter painter) {
    contentPainter_ = std::move(painter);
    Refresh();
}

// Takes off the area's corner and adds the scroll position: with the corner at (8, 3) and a scroll
// of 50, widget point (20, 13) becomes (12, 60).
QPoint StaffFrameView::ToContent(QPoint p) const {
    return {p.x() - area_.x, p.y() - area_.y + ScrollPosition()};
}

void StaffFrameView::PaintPicture(QPainter& painter) const {
    int w = width() - 5, h = height();
    // The paper covers the full width, including the strip under the scroll bar, while the clip
    // below keeps the content to area_.w.
    QRectF inner(area_.x, area_.y, std::max(0, w - 19), area_.h);
    DrawFrame(painter, QRectF(0, 0, w + 5, h), inner, kFrame, 5);
    QLinearGradient paper(0, area_.y, 0, area_.Bottom());
    paper.setColorAt(0, kPaper);
    paper.setColorAt(1, kPaper.darker(103));
    painter.fillRect(inner, paper);
    painter.save();
    painter.setClipRect(area_.x, area_.y, area_.w, area_.h);
    // Moves the origin so that content coordinates can be used as they are. The save and restore
    // around it keep the shift and the clip from reaching later drawing.
    painter.translate(area_.x, area_.y - ScrollPosition());
    PaintContent(painter);
    painter.restore();
}

void StaffFrameView::PaintContent(QPainter& painter) const {
    // The size passed on is at least as tall as the area, so a painter can fill the visible paper
    // even when the content is short.
    if (contentPainter_)
        contentPainter_(painter, QSize(area_.w, std::max(contentHeight_, area_.h)));
}

// ---- SheetView ---------------------------------------------------------------------------------

SheetView::SheetView(QWidget* parent) : StaffFrameView(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the note under a
    // free pointer would not be reported.
    setMouseTracking(true);
    // The base constructor could not reach this class's AreaResized, so the first layout is made
    // here.
    AreaResized();
}

void SheetView::AreaResized() {
    PixelBox area = DrawingArea();
    sheet_.AreaWidth = area.w;
    // Before SetRange is called there are no notes to fit the staff to, so only the height of the
    // area is passed on.
    if (rangeSet_)
        sheet_.Resize(lowest_, highest_, area.h);
    else
        sheet_.AreaHeight = area.h;
    Relay();
}

void SheetView::Relay() {
    // Runs first because it also updates sheet_, and the number of systems it finds decides the
    // content height.
    picture_ = LayoutStaff(sheet_, tones_, options_);
    int content = std::max(sheet_.AreaHeight, sheet_.ContentHeight(picture_.systems));
    // A single system without a set range takes exactly the height of the area, so no scroll bar
    // appears.
    if (!rangeSet_ && picture_.systems == 1) content = DrawingArea().h;
    SetContentHeight(content);
    // Needed even after SetContentHeight, which returns without repainting when the height is the
    // same as before.
    Refresh();
}

void SheetView::SetClefLayout(int layout) {
    sheet_.ClefLayout = std::clamp(layout, 0, 5);
    sheet_.ClefChosen = false;
    // Goes through AreaResized and not just Relay, so that a set range is fitted again with the
    // new clefs.
    AreaResized();
}

// Negative fifths are flats. Values beyond 12 either way are cut to 12, and a mode other than
// kMinor counts as major.
void SheetView::SetKey(int fifths, int mode) {
    sheet_.Key = std::clamp(fifths, -12, 12);
    sheet_.KeyMode = mode == kMinor ? kMinor : kMajor;
    Relay();
}

void SheetView::SetShowKeySignature(bool on) {
    sheet_.ShowKeySignature = on;
    Relay();
}

void SheetView::SetShowKeyName(bool on) {
    sheet_.ShowKeyName = on;
    // The name is only painted into the gap below the first staff and moves no note, so no layout
    // is needed.
    Refresh();
}

void SheetView::SetStackedChords(bool on) {
    sheet_.StackedChords = on;
    Relay();
}

void SheetView::SetWrap(bool on) {
    sheet_.Wrap = on;
    Relay();
}

void SheetView::SetMouseAccidentals(bool on) {
    sheet_.MouseAccidentals = on;
    // Switching off also drops the accidental chosen last, so that it does not linger with the
    // mouse choice disabled.
    if (!on) sheet_.MouseAccidental = 0;
}

void SheetView::ApplySettings(const StaffSettings& settings) {
    SetMouseAccidentals(settings.mouseAccidentals);
    sheet_.ShowKeyName = settings.showKeyName;
    // Comes last because its Relay also repaints for the key name, which is stored directly above.
    SetShowKeySignature(settings.showKeySignature);
}

void SheetView::SetLayoutOptions(const StaffLayoutOptions& options) {
    options_ = options;
    Relay();
}

void SheetView::SetChordLabels(std::vector<StaffChordLabel> labels) {
    chordLabels_ = std::move(labels);
    Refresh();
}

// Returns one frame for each label, in the same order. A label whose chord has no drawn note gets
// a null rectangle, which keeps the indexes of frames and labels in step.
std::vector<QRect> SheetView::ChordLabelFrames() const {
    EnsureLayout();
    std::vector<QRect> frames;
    if (chordLabels_.empty()) return frames;
    // The chord of each tone: a bar line after a tone ends its chord.
    std::vector<size_t> chordOf(tones_.size());
    size_t chord = 0;
    for (size_t i = 0; i < tones_.size(); ++i) {
        chordOf[i] = chord;
        // Counts up after the tone has its number, so the tone before the bar line still belongs
        // to the chord it ends: bar codes 0, 1, 0 give chords 0, 0, 1.
        if (StaffBarLine(tones_[i]) != kNoBarLine) ++chord;
    }
    // The start values lie outside the real range, so the first note replaces them; a left still
    // at INT_MAX means that the chord has no note.
    struct Extent {
        int left = INT_MAX, right = INT_MIN, top = INT_MAX, system = 0;
    };
    std::vector<Extent> extents(chordLabels_.size());
    for (const StaffNote& note : picture_.notes) {
        // Goes through the tone index because empty slots have no entry in notes, though their bar
        // lines still count.
        const size_t c = chordOf[size_t(note.index)];
        // There may be more chords than labels; the extra chords stay unnamed.
        if (c >= extents.size()) continue;
        Extent& e = extents[c];
        e.left = std::min(e.left, note.x);
        e.right = std::max(e.right, note.x);
        e.top = std::min(e.top, note.y);
        e.system = note.system;
    }
    const QFontMetrics metrics(SansFont(11));
    for (size_t c = 0; c < chordLabels_.size(); ++c) {
        const Extent& e = extents[c];
        if (e.left == INT_MAX) {
            frames.emplace_back();
            continue;
        }
        const int w = metrics.horizontalAdvance(chordLabels_[c].text) + 10, h = 18;
        const int centre = (e.left + e.right) / 2;
        // Above the staff, or above the highest note when it stands higher.
        const int bottom = std::min(sheet_.SystemTop(e.system), e.top - sheet_.LineSpacing) - 4;
        // With a system top of 40, a highest note at 30 and a line spacing of 8, bottom is min(40,
        // 22) - 4 = 18. The frame would start at 0 and is held at 1, inside the content.
        frames.emplace_back(centre - w / 2, std::max(1, bottom - h), w, h);
    }
    return frames;
}

void SheetView::PaintChordLabels(QPainter& painter) const {
    const std::vector<QRect> frames = ChordLabelFrames();
    painter.setFont(SansFont(11));
    for (size_t c = 0; c < frames.size(); ++c) {
        if (frames[c].isNull()) continue;
        const QColor colour = chordLabels_[c].colour;
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 0xE0));
        // Drawn half a pixel inwards so that the outline runs through pixel centres and stays
        // within the frame.
        painter.drawRoundedRect(QRectF(frames[c]).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setPen(colour.darker(130));
        painter.drawText(frames[c], Qt::AlignCenter, chordLabels_[c].text);
    }
}

void SheetView::SetColours(const StaffColours& colours) {
    colours_ = colours;
    Refresh();
}

void SheetView::SetRange(int lowest, int highest) {
    lowest_ = std::min(lowest, highest);
    highest_ = std::max(lowest, highest);
    rangeSet_ = true;
    AreaResized();
}

void SheetView::SetTones(std::span<const tToneRec> tones) {
    tones_.assign(tones.begin(), tones.end());
    sheet_.ClefChosen = false;
    Relay();
}

void SheetView::SetEnteredNote(std::optional<tToneDef> tone, int noteValue, bool showName,
                               bool marker) {
    // Pitch 0 means no note. It is cleared before the comparison, so that two empty notes in a row
    // count as equal and cause no repaint.
    if (tone && tone->pitch == 0) tone.reset();
    // The pointer moves far more often than the note under it changes.
    if (tone == entered_ && noteValue == enteredValue_ && showName == enteredName_ &&
        marker == enteredMarker_)
        return;
    entered_ = tone;
    enteredValue_ = noteValue;
    enteredName_ = showName;
    enteredMarker_ = marker;
    // A repaint is enough, since the entered note is not part of picture_ and is placed anew each
    // time it is painted.
    Refresh();
}

void SheetView::SetNaming(int key, bool keyKnown) {
    namingKey_ = key;
    keyKnown_ = keyKnown;
    Refresh();
}

// ---- Mouse ---------------------------------------------------------------------------------

DisplayHit SheetView::HitAt(QPoint p) {
    EnsureLayout();
    DisplayHit hit;
    QPoint c = ToContent(p);
    hit.x = c.x();
    hit.y = c.y();
    PixelBox area = DrawingArea();
    // The area is in widget coordinates, so p is tested and not c. A point outside returns with
    // its coordinates but without a note.
    if (!area.Contains(p.x(), p.y())) return hit;
    // The height is read against the system that holds the cursor, whichever system the pointer is
    // over.
    hit.tone = sheet_.NoteAtY(c.y(), picture_.cursorSystem);
    // On a grand staff the note says which staff it was found on, so that it is drawn there.
    if (sheet_.IsGrand())
        hit.tone.info = sheet_.ClefUsed == kLowerStaff ? kStaffMarkLower : kStaffMarkUpper;
    hit.valid = true;
    return hit;
}

void SheetView::mousePressEvent(QMouseEvent* event) {
    emit pointerPressed(HitAt(event->position().toPoint()), event->button());
}

void SheetView::mouseMoveEvent(QMouseEvent* event) {
    EnsureLayout();
    QPoint c = ToContent(event->position().toPoint());
    // Comes before HitAt, so that the note reported with this move already reflects the new
    // pointer position.
    sheet_.MouseMove(c.x(), c.y(), picture_.cursorSystem);
    emit pointerMoved(HitAt(event->position().toPoint()), event->buttons());
}

void SheetView::mouseReleaseEvent(QMouseEvent* event) {
    emit pointerReleased(HitAt(event->position().toPoint()), event->button());
}

void SheetView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Done before the signal, so that a receiver finds the sheet without the old pointer state.
    sheet_.ForgetMouse();
    emit pointerLeft();
}

// ---- Painting --------------------------------------------------------------------------------

void SheetView::PaintContent(QPainter& painter) const {
    // Later shapes cover earlier ones: staff lines lie under the notes, and the entered note comes
    // last, on top of everything.
    for (int s = 0; s < picture_.systems; ++s)
        PaintSystem(painter, s);
    for (const StaffNote& note : picture_.notes)
        PaintNote(painter, note);

    // One-pixel lines are filled without smoothing, which could blur them over two rows or
    // columns.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const StaffBar& bar : picture_.bars) {
        int top = sheet_.SystemTop(bar.system);
        int bottom = sheet_.SystemBottom(bar.system);
        // Top and bottom are both part of the line, hence the extra pixel: from 40 to 72 it is 33
        // pixels high.
        painter.fillRect(bar.x, top, 1, bottom - top + 1, Qt::black);
        if (bar.isDouble) painter.fillRect(bar.x - 3, top, 1, bottom - top + 1, Qt::black);
    }
    // The extension is vertical and uses only the x of its first point. That point has to be the
    // upper end, because the height is counted down from it.
    for (const StaffLine& stem : picture_.stems)
        painter.fillRect(stem.from.x, stem.from.y, 1, stem.to.y - stem.from.y + 1, Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The four points must go round the outline, as drawPolygon joins them in order. The half
    // pixel puts the corners in the middle of the one-pixel stems.
    for (const StaffQuad& q : picture_.beams) {
        QPolygonF poly;
        for (const StaffPoint& p : q)
            poly << QPointF(p.x + 0.5, p.y);
        painter.drawPolygon(poly);
    }
    for (const PixelBox& b : picture_.stubs)
        painter.fillRect(b.x, b.y, b.w, b.h, Qt::black);
    painter.setFont(SansFont(11));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    for (const StaffCaption& c : picture_.captions)
        painter.drawText(QRectF(c.x - 20, c.y - 8, 40, 16), Qt::AlignCenter, Q(c.text));
    PaintChordLabels(painter);
    if (entered_) PaintEnteredNote(painter);
}

void SheetView::PaintSystem(QPainter& painter, int system) const {
    const int L = sheet_.LineSpacing;
    const int top = sheet_.SystemTop(system);
    const int right = sheet_.StaffRight();
    const bool grand = sheet_.IsGrand();
    const int lowerTop = sheet_.LowerStaffTop(system);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 5; ++i)
        painter.fillRect(15, top + i * L, right - 15 + 1, 1, Qt::black);
    if (grand)
        for (int i = 0; i < 5; ++i)
            painter.fillRect(16, lowerTop + i * L, right - 16 + 1, 1, Qt::black);
    // On a grand staff the lines at both ends run from the top of the upper staff to the bottom of
    // the lower one and join the two.
    int bottom = grand ? lowerTop + 4 * L : top + 4 * L;
    painter.fillRect(15, top, 1, bottom - top + 1, Qt::black);
    painter.fillRect(right, top, 1, bottom - top + 1, Qt::black);

    painter.setBrush(Qt::black);
    // Clefs are placed and sized in line spacings, so they keep their place on the lines at any
    // staff size. With a spacing of 10 the treble clef starts 13.5 pixels above the top line and
    // is 71 high.
    auto treble = [&](int staffTop) {
        DrawSymbol(painter, MusicSymbol::kTrebleClef,
                   QRectF(kClefX, staffTop - 1.35 * L, 0, 7.1 * L));
    };
    auto bass = [&](int staffTop) {
        DrawSymbol(painter, MusicSymbol::kBassClef,
                   QRectF(kClefX + 1, staffTop + 0.05 * L, 0, 3.2 * L));
    };
    int layout = sheet_.ClefLayout;
    if (grand) {
        DrawSymbol(painter, MusicSymbol::kBrace, QRectF(2, top, 11, bottom - top + 1), true);
        treble(top);
        bass(lowerTop);
    } else if (layout == kBassClef) {
        bass(top);
    } else if (layout == kAltoClef) {
        DrawSymbol(painter, MusicSymbol::kAltoClef, QRectF(kClefX, top, 0, 4 * L + 1));
    } else {
        treble(top);
    }

    // Key signature on each staff.
    int count = sheet_.KeySignatureCount();
    for (int i = 0; i < count; ++i) {
        ShownAccidental sign{sheet_.Key < 0 ? AccidentalSign::kFlat : AccidentalSign::kSharp,
                             false};
        // This x is the left edge of the sign, but PaintSign counts from the right edge, so the
        // width is added below.
        int x = sheet_.KeySignatureX(i);
        int upperClef = grand                                          ? kTrebleClef
                        : (layout == kBassClef || layout == kAltoClef) ? layout
                                                                       : kTrebleClef;
        int w =
            int(SymbolWidth(sheet_.Key < 0 ? MusicSymbol::kFlat : MusicSymbol::kSharp, 2.5 * L));
        PaintSign(painter, sign, x + w, sheet_.KeySignatureY(i, top, upperClef));
        if (grand) PaintSign(painter, sign, x + w, sheet_.KeySignatureY(i, lowerTop, kBassClef));
    }
    if (sheet_.ShowKeyName && system == 0) {
        std::string name = KeyName(sheet_.Key, sheet_.KeyMode);
        std::string format = sheet_.KeyMode == kMinor
                                 ? InterfaceTextOr(kMinorKeyNameText, "%s minor")
                                 : InterfaceTextOr(kMajorKeyNameText, "%s major");
        painter.setFont(SansFont(10));
        painter.setPen(QColor(0x80, 0x80, 0x80));
        int gapTop = top + 4 * L;
        painter.drawText(QRectF(38, gapTop, 200, sheet_.StaffGap), Qt::AlignLeft | Qt::AlignVCenter,
                         Q(FormatText(format, {name})));
    }
}

// Draws in the painter's current brush, which the caller must set first. Each line is 21 pixels
// wide, ten to either side of x.
void SheetView::PaintLedgers(QPainter& painter, int x, int system,
                             const LedgerInfoResult& info) const {
    int top = sheet_.SystemTop(system);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 1; i <= info.count; ++i)
        painter.fillRect(x - 10, sheet_.LedgerLineY(top, info, i), 21, 1, painter.brush());
}

// Builds the sign from right to left so that it ends at the given edge next to the head, however
// wide it is. The colour is taken from the painter's brush.
void SheetView::PaintSign(QPainter& painter, const ShownAccidental& sign, int right, int y) const {
    const double L = sheet_.LineSpacing;
    const double cy = y + 0.5;  // staff lines cover the pixel row below their y
    // Draws one symbol ending at r and returns the right edge for the next one, a pixel further
    // left. A flat sits higher than the others because its bowl, not its middle, belongs at the
    // note: with L = 10 and y = 50 a sharp spans 38 to 63 and a flat 33.5 to 56.5.
    auto glyph = [&](MusicSymbol symbol, double r) {
        double height = 2.5 * L, topY = cy - 1.25 * L;
        if (symbol == MusicSymbol::kFlat) {
            height = 2.3 * L;
            topY = cy + 0.6 * L - height;
        } else if (symbol == MusicSymbol::kDoubleSharp) {
            height = 1.0 * L;
            topY = cy - 0.5 * L;
        }
        double w = SymbolWidth(symbol, height);
        DrawSymbol(painter, symbol, QRectF(r - w, topY, w, height), false, true);
        return r - w - 1;
    };
    double r = right;
    switch (sign.sign) {
        case AccidentalSign::kNone:
            return;
        case AccidentalSign::kNatural:
            r = glyph(MusicSymbol::kNatural, r);
            break;
        case AccidentalSign::kSharp:
            r = glyph(MusicSymbol::kSharp, r);
            break;
        case AccidentalSign::kFlat:
            r = glyph(MusicSymbol::kFlat, r);
            break;
        case AccidentalSign::kDoubleSharp:
            r = glyph(MusicSymbol::kDoubleSharp, r);
            break;
        case AccidentalSign::kDoubleFlat:
            r = glyph(MusicSymbol::kFlat, r);
            // The added pixel cancels the gap left by glyph, so the two flats stand together as
            // one sign.
            r = glyph(MusicSymbol::kFlat, r + 1);
            break;
        case AccidentalSign::kUnknown: {
            painter.save();
            painter.setFont(SansFont(int(1.4 * L), true));
            painter.setPen(painter.brush().color());
            painter.drawText(QRectF(right - 10, y - 8, 10, 16), Qt::AlignRight | Qt::AlignVCenter,
                             "?");
            painter.restore();
            return;
        }
    }
    // Drawn last and therefore furthest left, so that the natural is read before the new sign.
    if (sign.naturalFirst) glyph(MusicSymbol::kNatural, r);
}

void SheetView::PaintHead(QPainter& painter, int x, int y, const StaffNoteValue& value, bool hollow,
                          int flag, const QColor& colour) const {
    const double L = sheet_.LineSpacing;
    const double cy = y + 0.5;
    painter.setBrush(colour);
    // Whole notes have no stem, so hollow and flag have no effect on them.
    if (value.value <= kWholeNote) {
        // Whole notes are centred on x, a little narrower than the font draws them so that the
        // ledger lines show on both sides and seconds moved aside do not touch.
        double h = L - 0.5, w = 1.5 * L;
        DrawSymbol(painter, MusicSymbol::kWholeNote, QRectF(x - w / 2, cy - h / 2, w, h), true);
    } else {
        MusicSymbol head =
            value.value == kHalfNote || hollow ? MusicSymbol::kVoidHead : MusicSymbol::kBlackHead;
        double h = L + 1;
        double w = SymbolWidth(head, h);
        // The head is placed by its right edge, which just covers the stem column at x + 5, so
        // head and stem join whatever the width of the symbol.
        DrawSymbol(painter, head, QRectF(x + 5.8 - w, cy - h / 2, w, h), false, true);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The stem goes up from the head and stops a little above its centre: with L = 10 it fills
        // the 31 rows from y - 33 to y - 3.
        painter.fillRect(QRect(x + 5, y - 33, 1, 33 - int(L * 0.2)), colour);
        if (flag != 0) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            // Code 8 gives one flag; any other code except 0 gives two, the second 7 pixels lower
            // on the stem.
            for (int k = 0; k < (flag == 8 ? 1 : 2); ++k) {
                double fy = y - 33 + k * 7;
                QPainterPath path;
                path.moveTo(x + 5.5, fy);
                path.cubicTo(x + 6.5, fy + 6, x + 14, fy + 9, x + 11, fy + 19);
                path.cubicTo(x + 12.5, fy + 11, x + 8, fy + 8.5, x + 5.5, fy + 7);
                path.closeSubpath();
                painter.fillPath(path, colour);
            }
        }
    }
    if (value.modifier == kDottedNote) {
        // A dot on a staff line would be hard to see, so it moves up into the space. With StaffTop
        // 40 and a spacing of 8, a note at 56 is on a line and its dot rises by 4; a note at 60
        // keeps its dot level.
        bool onLine = (y - sheet_.StaffTop) % sheet_.LineSpacing == 0;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(x + 10, cy - (onLine ? L / 2 : 0)), 1.6, 1.6);
    }
}

void SheetView::PaintNote(QPainter& painter, const StaffNote& note) const {
    // The mask keeps the index within the four colours; a state of 4 would use colour 0 again.
    QColor colour = colours_.states[size_t(note.displayState & 3)];
    // Ledger lines belong to the staff and stay black, whatever colour the note's state gives the
    // head and sign.
    painter.setBrush(Qt::black);
    PaintLedgers(painter, note.x, note.system, note.ledger);
    painter.setBrush(colour);
    // Measured from the slot and not from x, so a head moved aside does not take its sign along.
    // With slot 100 and an offset of 9 the sign ends at 90.
    PaintSign(painter, note.sign, note.slot - note.signOffset - 1, note.y);
    PaintHead(painter, note.x, note.y, note.value, note.hollow, note.flag, colour);
}

// Call only while entered_ holds a note, as it is read without a check.
void SheetView::PaintEnteredNote(QPainter& painter) const {
    QFont font = SansFont(13);
    QFontMetrics fm(font);
    EnteredNotePlacement p = PlaceEnteredNote(sheet_, *entered_, enteredValue_,
                                              picture_.cursorSystem, fm.height(), enteredMarker_);
    painter.setBrush(colours_.entered);
    PaintLedgers(painter, p.x, p.system, p.ledger);
    PaintSign(painter, p.sign, p.slot - 1, p.y);
    PaintHead(painter, p.x, p.y, p.value, false, p.flag, colours_.entered);
    if (enteredName_) {
        QString name =
            Q(DisplayToneName(entered_->pitch, entered_->spelling, namingKey_, keyKnown_));
        painter.setFont(font);
        painter.setPen(Qt::black);
        int w = fm.horizontalAdvance(name);
        // drawText at a point expects the baseline, while nameY is the top of the text, so the
        // ascent is added.
        painter.drawText(QPointF(p.x - w / 2.0, p.nameY + fm.ascent()), name);
    }
    if (p.markerShown) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xD0, 0x70, 0x10));
        // The marker stands two pixels above the end of the content, or of the area when the
        // content is shorter.
        double bottom = std::max(ContentHeight(), DrawingArea().h) - 2;
        QPolygonF arrow(
            {QPointF(p.x, bottom - 9), QPointF(p.x - 6, bottom), QPointF(p.x + 6, bottom)});
        painter.drawPolygon(arrow);
    }
}

}  // namespace vl
