/*
 * Draws the large fretboard, reports pointer positions as tones, and draws the miniature board
 * with a free function. Setters store what to show and ask for a new picture; Relayout computes
 * positions, and painting only reads them, relative to the board's corner. OctaveShift links both
 * directions: HitAt adds it to a board pitch, and the marks subtract it from a tone's pitch before
 * finding the fret. Tones for the large board must arrive with their strings, while DrawMiniGuitar
 * finds a missing one itself.
 */
#include "display/guitar_view.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "display/display_art.h"
#include "display/music_glyphs.h"
#include "display/staff_geometry.h"
#include "display/tone_labels.h"
#include "music/names.h"

namespace vl {

namespace {

// Semitones above the tonic; the same numbers index RomanNumerals in PaintMarks.
constexpr std::array<int, 7> kMajorDegrees = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinorDegrees = {0, 2, 3, 5, 7, 8, 10};

// Colours given as the board was designed.
const QColor kFretLight(0xFF, 0xF9, 0xC9);
const QColor kFretMid(0xCE, 0xB6, 0x86);
const QColor kFretDark(0x4B, 0x28, 0x0C);
const QColor kTopEdge(0xFE, 0xC9, 0x85);
const QColor kDegreeOutline(0x9E, 0x5A, 0x1D);
const QColor kRosewood(0x4A, 0x2A, 0x1A);
const QColor kBinding(0x2E, 0x1A, 0x10);
// The fourth value is the opacity, so a little of the wood shows through.
const QColor kStringNamePlate(0x1A, 0x10, 0x08, 0xD8);

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Both ends are included, so 0 to w - 1 fills w pixels, and they may come in either order. VLine
// needs y1 at or above y2.
void HLine(QPainter& p, int x1, int x2, int y, const QColor& c, int thickness = 1) {
    p.fillRect(std::min(x1, x2), y, std::abs(x2 - x1) + 1, thickness, c);
}
void VLine(QPainter& p, int x, int y1, int y2, const QColor& c, int thickness = 1) {
    p.fillRect(x, y1, thickness, y2 - y1 + 1, c);
}

}  // namespace

// The view keeps the pointer, not a copy, so the tuning must outlive it.
GuitarView::GuitarView(QWidget* parent, const FretboardTuning* tuning)
    : OffscreenView(parent), geometry_(tuning) {
    // Without tracking, Qt sends move events only while a button is held, and no tone could follow
    // a free pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    Relayout();
}

void GuitarView::Relayout() {
    // The frame is four pixels wider than the width it is given; keep it inside the widget.
    geometry_.Top = 0;
    geometry_.AvailWidth = width() - 4;
    geometry_.AvailHeight = height();
    geometry_.Layout();
    CountRepeats();
}

// Call this after changing the tuning the view points to; until then its positions belong to the
// old one.
void GuitarView::TuningChanged() {
    Relayout();
    Refresh();
}

// With 0, or a negative value clamped to it, Layout chooses the fret count from the width.
void GuitarView::SetFixedFretCount(int frets) {
    geometry_.FixedFretCount = std::clamp(frets, 0, kMaxFrets);
    TuningChanged();
}

// The large board's shift comes from the caller; LayoutMini works one out only for the miniature.
void GuitarView::SetOctaveShift(int shift) {
    geometry_.OctaveShift = shift;
    CountRepeats();
    Refresh();
}

// The same folding as in DegreeString: with the lowest string at 52, pitch 76 becomes 52 and pitch
// 45 becomes 57.
int GuitarView::Fold(int p) const {
    const FretboardTuning& t = geometry_.Tuning();
    int low = t.OpenPitch[size_t(std::clamp(t.StringCount, 1, kMaxStrings))];
    return low + Mod(p - low, 12);
}

// Counts the earlier tones of equal pitch, so 60, 64, 60 gives 0, 0, 1. PaintMarks moves an icon
// 12 pixels per count, which keeps equal tones on one string from covering each other.
void GuitarView::CountRepeats() {
    for (size_t i = 0; i < tones_.size(); ++i) {
        int r = 0;
        for (size_t j = 0; j < i; ++j)
            if (tones_[j].pitch == tones_[i].pitch) ++r;
        tones_[i].occurrence = uint8_t(r);
    }
}

// The tones are copied, so the caller's span need not outlive the call; occurrence values passed
// in are replaced.
void GuitarView::SetTones(std::span<const tToneRec> tones) {
    tones_.assign(tones.begin(), tones.end());
    CountRepeats();
    Refresh();
}

void GuitarView::SetHoverTone(const tToneDef& tone) {
    // An unchanged tone costs no repaint, which matters when the pointer moves within one fret.
    if (tone == hover_) return;
    hover_ = tone;
    Refresh();
}

void GuitarView::SetNaming(int key, bool keyKnown) {
    namingKey_ = key;
    keyKnown_ = keyKnown;
    Refresh();
}

void GuitarView::SetNumbering(bool on) {
    numbering_ = on;
    Refresh();
}

// A tonic above 0 shows the labels, folds question tones into the lowest octave and hides the
// unused-string marks; 0 turns this off.
void GuitarView::SetDegreeLabels(int tonic, bool minor) {
    degreeTonic_ = tonic;
    minor_ = minor;
    Refresh();
}

// ---- Mouse ---------------------------------------------------------------------------------

DisplayHit GuitarView::HitAt(QPoint p) const {
    EnsureLayout();
    DisplayHit hit;
    const PixelBox& board = geometry_.BoardBox;
    // Filled before any return, so a miss still tells where the pointer was.
    hit.x = p.x() - board.x;
    hit.y = p.y() - board.y;
    if (p.y() >= board.Bottom() + 10) return hit;  // below the bottom edge
    tToneDef tone;
    if (!geometry_.NoteAt(p.x() - board.x, p.y() - board.y, tone)) return hit;
    hit.valid = true;
    // Turns the board's pitch into the tone's pitch; the limits keep the sum within int8_t.
    tone.pitch = int8_t(std::clamp(tone.pitch + geometry_.OctaveShift, 0, 127));
    hit.tone = tone;
    return hit;
}

void GuitarView::mousePressEvent(QMouseEvent* event) {
    emit pointerPressed(HitAt(event->position().toPoint()), event->button());
}

void GuitarView::mouseMoveEvent(QMouseEvent* event) {
    // A move is not caused by one button, so the set of held buttons is sent.
    emit pointerMoved(HitAt(event->position().toPoint()), event->buttons());
}

void GuitarView::mouseReleaseEvent(QMouseEvent* event) {
    emit pointerReleased(HitAt(event->position().toPoint()), event->button());
}

void GuitarView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit pointerLeft();
}

// ---- Painting --------------------------------------------------------------------------------

void GuitarView::PaintPicture(QPainter& painter) const {
    const GuitarGeometry& g = geometry_;
    // Edges: the binding left, right and below the board.
    QRectF outer(0, 0, g.BottomEdgeBox.w, g.TotalHeight);
    QRectF inner(g.BoardBox.x, g.BoardBox.y, g.BoardBox.w, g.BoardBox.h);
    DrawFrame(painter, outer, inner, kBinding, 4);
    // The frame uses widget coordinates and must come before the translation. From here on 0, 0 is
    // the board's corner, as PaintBoard and PaintMarks expect, and the clip keeps them off the
    // frame.
    painter.save();
    painter.translate(g.BoardBox.x, g.BoardBox.y);
    painter.setClipRect(0, 0, g.BoardBox.w, g.BoardBox.h);
    PaintBoard(painter);
    PaintMarks(painter);
    painter.restore();
}

// Layers go from back to front: wood, head, dots, frets, string shadows, nut, strings. Another
// order would, for instance, lay shadows over the nut.
void GuitarView::PaintBoard(QPainter& painter) const {
    const GuitarGeometry& g = geometry_;
    const FretboardTuning& t = g.Tuning();
    const int w = g.BoardWidth, h = g.BoardHeight, n = std::clamp(t.StringCount, 1, kMaxStrings);
    const int c = g.FretCount;

    // Wood: rosewood with a little grain; the head beyond the nut in a lighter wood.
    QLinearGradient wood(0, 0, 0, h);
    wood.setColorAt(0, kRosewood.lighter(118));
    wood.setColorAt(0.5, kRosewood);
    wood.setColorAt(1, kRosewood.darker(125));
    painter.fillRect(0, 0, w, h, wood);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < 14; ++i) {
        // Gives scattered heights that are the same in every repaint: 0, 37, 74, 14 and so on, in
        // 97ths of the board.
        double y = (i * 37 % 97) / 97.0 * h;
        painter.setPen(QPen(QColor(0x2A, 0x14, 0x0A, 60), 1));
        painter.drawLine(QPointF(0, y), QPointF(w, y + ((i % 3) - 1) * 3));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    int nut = g.FretX[0];
    QLinearGradient maple(0, 0, 0, h);
    maple.setColorAt(0, QColor(0xD9, 0xB0, 0x72));
    maple.setColorAt(1, QColor(0xA8, 0x7A, 0x42));
    if (t.LeftHanded)
        painter.fillRect(nut, 0, w - nut, h, maple);
    else
        painter.fillRect(0, 0, nut, h, maple);

    // Dots.
    if (t.ShowDots) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        // In object mode the gradient is measured in fractions of each shape, so one brush fits
        // every dot.
        QRadialGradient pearl(0.5, 0.4, 0.6);
        pearl.setCoordinateMode(QGradient::ObjectMode);
        pearl.setColorAt(0, QColor(0xFF, 0xFF, 0xF6));
        pearl.setColorAt(1, QColor(0xC8, 0xC4, 0xB8));
        painter.setBrush(pearl);
        painter.setPen(QPen(QColor(0x30, 0x20, 0x18, 120), 1));
        for (int f = 1; f <= c; ++f) {
            if (!t.HasDot(f)) continue;
            // Left edge of a 14-pixel box centred between two frets. Lines at 200 and 260 give 200
            // + 46 / 2 = 223; mirrored, 260 + (-60 - 14) / 2 is 223 as well.
            int x = g.FretX[size_t(f - 1)] + (g.FretX[size_t(f)] - g.FretX[size_t(f - 1)] - 14) / 2;
            if (f % 12 != 0) {
                painter.drawEllipse(QRectF(x + 1, (h - 17) / 2 + 3 + 1, 12, 12));
            } else {
                // Places the octave dots a third of the strings, rounded down, in from each edge.
                // With six strings and h = 183, k is 2 * 183 / 6 = 61, between strings 2 and 3.
                int k = (n / 3) * h / n;
                painter.drawEllipse(QRectF(x + 1, k - 4 + 1, 12, 12));
                painter.drawEllipse(QRectF(x + 1, h - k - 7 + 1, 12, 12));
            }
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    // Frets (finger-position lines on fretless instruments).
    for (int f = 1; f <= c; ++f) {
        if (!t.HasFretLine(f)) continue;
        int x = g.FretX[size_t(f)];
        VLine(painter, x - 2, 6, h - 2, kFretLight);
        VLine(painter, x - 1, 5, h - 2, kFretMid, 2);
        VLine(painter, x + 1, 6, h - 2, kFretDark);
    }
    // String shadows on the wood.
    for (int s = 1; s <= n; ++s) {
        int style = std::clamp(t.StringStyle[size_t(s)], 1, 4);
        // Thicker strings cast a lower, broader shadow: style 1 starts 2 pixels down and is 2
        // high, style 4 starts 4 down and is 3 high.
        HLine(painter, 0, w - 1, g.StringY[size_t(s)] + style / 2 + 2, QColor(0, 0, 0, 70),
              (style + 1) / 2 + 1);
    }
    // The nut.
    VLine(painter, nut - 3, 3, h, kFretLight);
    VLine(painter, nut - 2, 3, h, QColor(0xF2, 0xEC, 0xDC), 5);
    VLine(painter, nut + 3, 3, h, kFretDark);
    // Strings by their thickness.
    for (int s = 1; s <= n; ++s) {
        int y = g.StringY[size_t(s)];
        switch (std::clamp(t.StringStyle[size_t(s)], 1, 4)) {
            case 1:
                HLine(painter, 0, w - 1, y, QColor(0xD6, 0xD6, 0xD6));
                break;
            case 2:
                HLine(painter, 0, w - 1, y - 1, QColor(0xE0, 0xE0, 0xE0));
                HLine(painter, 0, w - 1, y, QColor(0xAC, 0xAC, 0xAC));
                break;
            case 3:
                HLine(painter, 0, w - 1, y - 1, QColor(0xEE, 0xEE, 0xEE));
                HLine(painter, 0, w - 1, y, QColor(0xB9, 0xB9, 0xB9));
                HLine(painter, 0, w - 1, y + 1, QColor(0x85, 0x85, 0x85));
                break;
            default:
                HLine(painter, 0, w - 1, y - 1, QColor(0xEE, 0xEE, 0xEE));
                HLine(painter, 0, w - 1, y + 1, QColor(0xB9, 0xB9, 0xB9), 2);
                HLine(painter, 0, w - 1, y + 2, QColor(0x85, 0x85, 0x85));
                break;
        }
    }
}

// Tones whose string or fret lies outside the board are skipped, not moved to a nearby place.
void GuitarView::PaintMarks(QPainter& painter) const {
    const GuitarGeometry& g = geometry_;
    const FretboardTuning& t = g.Tuning();
    const int w = g.BoardWidth, h = g.BoardHeight, n = std::clamp(t.StringCount, 1, kMaxStrings);
    const int c = g.FretCount;
    const int sign = t.LeftHanded ? -1 : 1;
    // The same rule as GuitarGeometry::IconOffset.
    auto offset = [&](int fret, int base) { return t.Fretless && fret > 0 ? 0 : base; };

    // Degree labels on the two lowest strings.
    if (degreeTonic_ > 0) {
        painter.setFont(SerifFont(15));
        QFontMetrics fm = painter.fontMetrics();
        const auto& degrees = minor_ ? kMinorDegrees : kMajorDegrees;
        for (int i : degrees) {
            // On the standard guitar with tonic 60 and no shift, the tonic lands on string 5, fret
            // 3; the fifth, 67, folds to 55 on string 6, fret 3.
            int p = Fold(degreeTonic_ + i - g.OctaveShift);
            int s = DegreeString(p, t);
            if (s < 1) continue;
            int f = p - t.OpenPitch[size_t(s)];
            if (f < 0 || f > c) continue;
            QString text = QString::fromLatin1(RomanNumerals[size_t(i)]);
            double x = g.FretX[size_t(f)] - sign * 17 - fm.horizontalAdvance(text) / 2.0;
            // drawText takes the baseline, so the ascent is added to the top of the centred text.
            double y = g.StringY[size_t(s)] - fm.height() / 2.0 - 1 + fm.ascent();
            painter.setPen(kDegreeOutline);
            // Two brown copies, shifted a pixel to opposite corners, outline the white text.
            painter.drawText(QPointF(x - 1, y - 1), text);
            painter.drawText(QPointF(x + 1, y + 1), text);
            painter.setPen(Qt::white);
            painter.drawText(QPointF(x, y), text);
        }
    }
    painter.setFont(SansFont(h > 131 ? 12 : 11));

    // The tone under the pointer.
    bool hover = hover_.pitch != 0 && hover_.weight != 0 && hover_.weight <= n;
    if (hover) {
        int f = hover_.pitch - g.OctaveShift - t.OpenPitch[hover_.weight];
        // The tuning or fret count may have changed since the tone was set, so its fret is checked
        // at each paint.
        if (f >= 0 && f <= c) {
            int x = g.FretX[size_t(f)] - sign * offset(f, 11) - 10;
            int y = g.StringY[hover_.weight] - 10;
            DrawDragIcon(painter, QRectF(x - 1, y - 1, 22, 22));
            painter.setPen(Qt::black);
            painter.drawText(
                QRectF(x, y, 20, 20), Qt::AlignCenter,
                Q(DisplayToneName(hover_.pitch, hover_.spelling, namingKey_, keyKnown_)));
        }
    }

    // Question and answer tones.
    std::array<bool, kMaxStrings + 1> used{};
    // Set when two drawn tones share a string; the unused-string marks are then left out.
    bool conflict = false;
    // shown and frets grow together, and numbers is made from shown, so index i means the same
    // tone in all three.
    std::vector<tToneRec> shown;
    std::vector<int> frets;
    for (const tToneRec& tone : tones_) {
        int s = tone.guitarString;
        if (tone.pitch == 0 || s < 1 || s > n) continue;
        int p = tone.pitch - g.OctaveShift;
        // The tone keeps its string, so one whose folded pitch falls below that string's open
        // pitch is not drawn.
        if (degreeTonic_ > 0) p = Fold(p);
        int f = p - t.OpenPitch[size_t(s)];
        if (f < 0 || f > c) continue;
        if (used[size_t(s)]) conflict = true;
        used[size_t(s)] = true;
        shown.push_back(tone);
        frets.push_back(f);
    }
    std::vector<int> numbers = RunningNumbers(shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        const tToneRec& tone = shown[i];
        int s = tone.guitarString;
        int f = frets[i];
        int number = numbers[i];
        // The same sum as in ToneBoxX: a second tone of equal pitch sits 12 pixels further from
        // the fret line, on the nut's side.
        int x = g.FretX[size_t(f)] - sign * (offset(f, 12) + 12 * tone.occurrence) - 10;
        int y = g.StringY[size_t(s)] - 9;
        DrawStateIcon(painter, tone.displayState, QRectF(x - 1, y, 21, 18));
        painter.setPen(Qt::black);
        QString label = numbering_
                            ? QString::number(number)
                            : Q(DisplayToneName(tone.pitch, tone.spelling, namingKey_, keyKnown_));
        painter.drawText(QRectF(x, y, 20, 18), Qt::AlignCenter, label);
    }
    if (tones_.empty()) {
        // The open strings' names, sharps for the black keys: white on a dark plate at the
        // board's edge, wholly inside it, so that they read on the wood of the head.
        const QFont font = SansFont(h > 131 ? 12 : 11, true);
        painter.setFont(font);
        const QFontMetrics names(font);
        const int spacing = h / (2 * n) * 2;
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (int s = 1; s <= n; ++s) {
            int pc = Mod(t.OpenPitch[size_t(s)], 12);
            QString name = Q(LetterName(pc, SharpSpelling[size_t(pc)].altered ? -1 : 0));
            const int pw = names.horizontalAdvance(name) + 6;
            // Leaves a pixel between neighbouring plates, unless that would make them lower than
            // 8.
            const int ph = std::max(8, std::min(names.height(), spacing - 1));
            int cx = t.LeftHanded ? w - 4 : 5;
            // A plate 16 wide gets its centre moved from 5 to 9 and covers 1 to 17. The inner max
            // keeps the upper bound from falling below the lower one on a very narrow board, which
            // std::clamp does not allow.
            cx = std::clamp(cx, pw / 2 + 1, std::max(pw / 2 + 1, w - pw / 2 - 1));
            const QRectF plate(cx - pw / 2.0, g.StringY[size_t(s)] - ph / 2.0, pw, ph);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kStringNamePlate);
            painter.drawRoundedRect(plate, 3, 3);
            painter.setPen(Qt::white);
            painter.drawText(plate, Qt::AlignCenter, name);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
    }
    // Strings no tone uses are marked at the nut.
    if (!conflict && !hover && degreeTonic_ == 0 && !tones_.empty()) {
        for (int s = 1; s <= n; ++s) {
            if (used[size_t(s)]) continue;
            DrawStringOffIcon(painter,
                              QRectF(g.FretX[0] - sign * 15 - 9, g.StringY[size_t(s)] - 8, 18, 16));
        }
    }
    // The top edge.
    HLine(painter, 0, w - 1, 0, kTopEdge, 3);
}

// ---- Miniature
// ------------------------------------------------------------------------------------

void DrawMiniGuitar(QPainter& painter, const MicroGuitarGeometry& board, int x0, int y0,
                    std::span<const tToneDef> tones) {
    // LayoutMini must have run on the board. The painter is not translated, so x0 and y0 are added
    // to each coordinate.
    const FretboardTuning& t = board.Tuning();
    const int h = board.BoardHeight, w = board.BoardWidth, n = std::clamp(t.StringCount, 1, 8);
    const int sign = t.LeftHanded ? -1 : 1;
    painter.save();
    painter.fillRect(x0, y0, w, h, QColor(0x5E, 0x3A, 0x0D));
    int nut = x0 + board.FretX[0];
    VLine(painter, nut - 1, y0, y0 + h - 1, Qt::white);
    VLine(painter, nut, y0, y0 + h - 1, QColor(0xDD, 0xB5, 0x55));
    VLine(painter, nut + 1, y0, y0 + h - 1, Qt::black);
    for (int f = 1; f <= board.FretCount; ++f)
        if (t.HasFretLine(f))
            VLine(painter, x0 + board.FretX[size_t(f)], y0 + 1, y0 + h - 1,
                  QColor(0xDD, 0xB5, 0x55));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xE8, 0xE4, 0xD8));
    for (int f = 1; f <= board.FretCount; ++f) {
        if (!t.HasDot(f)) continue;
        int x = x0 + board.FretX[size_t(f - 1)] +
                (board.FretX[size_t(f)] - board.FretX[size_t(f - 1)] - 4) / 2;
        if (f % 12 != 0) {
            painter.drawEllipse(QRectF(x, y0 + (h - 4) / 2, 4, 4));
        } else {
            // With six strings and h = 36, k is 12 and the dots start at 9 and 22, between strings
            // 2 and 3 and between 4 and 5.
            int k = (n / 3) * h / n;
            painter.drawEllipse(QRectF(x, y0 + k - 3, 4, 4));
            painter.drawEllipse(QRectF(x, y0 + h - k - 2, 4, 4));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int s = 1; s <= n; ++s)
        HLine(painter, x0, x0 + w - 1, y0 + board.StringY[size_t(s)], QColor(0xB0, 0xB0, 0xB0));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QColor(0xFF, 0xE8, 0x30));
    painter.setPen(QPen(QColor(0x80, 0x60, 0x00), 0.8));
    for (size_t i = 0; i < tones.size(); ++i) {
        // A copy, because AssignString writes into weight and the caller's tones are read-only.
        tToneDef tone = tones[i];
        if (tone.pitch == 0) continue;
        if (tone.weight == 0) AssignString(tone, board.OctaveShift, t);
        int s = tone.weight;
        int p = tone.pitch - board.OctaveShift;
        if (s < 1 || s > n || p > board.LastNote) continue;
        int f = p - t.OpenPitch[size_t(s)];
        // A string given by the caller may be one that cannot reach the pitch, so the fret is
        // checked even below LastNote.
        if (f < 0 || f > board.FretCount) continue;
        int r = 0;
        for (size_t j = 0; j < i; ++j)
            if (tones[j].pitch == tone.pitch) ++r;
        int o = t.Fretless && f > 0 ? 0 : 4;
        // Equal pitches stand 7 pixels apart, which leaves 2 between dots of 5. Right-handed, with
        // a fret line at 80, the second dot is centred at 80 - (4 + 7) = 69.
        int x = board.FretX[size_t(f)] + x0 - sign * (o + 7 * r) - 2;
        painter.drawEllipse(QRectF(x - 0.5, y0 + board.StringY[size_t(s)] - 2.5, 5, 5));
    }
    painter.restore();
}

}  // namespace vl
