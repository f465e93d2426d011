/*
 * Shows the on-screen piano and turns mouse input into key signals or instrument steps. The
 * setters store what to show and call Refresh, and painting later reads that state together with
 * the geometry. Mouse positions are converted to key-area coordinates and offered to the
 * instrument caption first; what it does not take goes out as pointer signals. The layout must be
 * current before any key is looked up, so the mouse and tone code calls EnsureLayout first.
 * Pitches from outside include the octave shift, which is subtracted wherever a key's position is
 * needed.
 */
#include "display/piano_view.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "display/display_art.h"
#include "display/music_glyphs.h"
#include "display/staff_geometry.h"
#include "display/tone_labels.h"
#include "music/names.h"

namespace vl {

namespace {

// Semitone steps above the tonic. The same values also index RomanNumerals when the degree labels
// are painted.
constexpr std::array<int, 7> kMajorDegrees = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinorDegrees = {0, 2, 3, 5, 7, 8, 10};
const QColor kLacquer(0x26, 0x24, 0x28);
const QColor kHighlight(0x87, 0xCE, 0xEB);  // sky blue

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

PianoView::PianoView(QWidget* parent) : OffscreenView(parent) {
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    captionTimer_.setInterval(150);
    connect(&captionTimer_, &QTimer::timeout, this, &PianoView::CaptionTimerTick);
    // Gives the geometry usable numbers at once. During construction the call reaches this class's
    // own version, not one of a derived class.
    Relayout();
}

void PianoView::Relayout() {
    // The frame is five pixels wider than the width it is given; keep it inside the widget.
    geometry_.Top = 0;
    geometry_.Width = width() - 5;
    geometry_.Height = height();
    geometry_.Layout();
}

void PianoView::SetOctaveShift(int shift) {
    geometry_.OctaveShift = shift;
    // The shift decides which tones have a key, so the repeats are counted again. The temporary
    // copy is needed because SetTones assigns to tones_, and a vector must not be assigned from a
    // range of its own elements.
    SetTones(std::vector<tToneRec>(tones_));
}

void PianoView::SetTones(std::span<const tToneRec> tones) {
    EnsureLayout();
    tones_.assign(tones.begin(), tones.end());
    // Tones of the same pitch are stacked: count the earlier shown ones.
    for (size_t i = 0; i < tones_.size(); ++i) {
        // Tones without a key keep the occurrence they came with; PaintTones filters them out by
        // the same test.
        if (!geometry_.HasKey(tones_[i].pitch)) continue;
        int r = 0;
        for (size_t j = 0; j < i; ++j)
            if (tones_[j].pitch == tones_[i].pitch && geometry_.HasKey(tones_[j].pitch)) ++r;
        // For pitches 60, 64, 60, all with keys, this stores 0, 0, 1; ToneBox uses the number to
        // stack the icons.
        tones_[i].occurrence = uint8_t(r);
    }
    Refresh();
}

void PianoView::SetHoverPitch(int pitch) {
    // Pointer moves within one key would otherwise repaint the whole picture each time.
    if (pitch == hoverPitch_) return;
    hoverPitch_ = pitch;
    Refresh();
}

void PianoView::SetNaming(int key, bool keyKnown) {
    namingKey_ = key;
    keyKnown_ = keyKnown;
    Refresh();
}

void PianoView::SetNumbering(bool on) {
    numbering_ = on;
    Refresh();
}

void PianoView::SetDegreeLabels(int tonic, bool minor) {
    degreeTonic_ = tonic;
    minor_ = minor;
    Refresh();
}

void PianoView::SetInstrument(int program, const QString& name) {
    // Setting the instrument emits no signal, so a slot connected to instrumentStepped may call
    // this without causing a loop.
    program_ = std::clamp(program, 0, 127);
    instrumentName_ = name;
    Refresh();
}

// ---- Mouse ---------------------------------------------------------------------------------

DisplayHit PianoView::HitAt(QPoint p) const {
    EnsureLayout();
    DisplayHit hit;
    const PixelBox& keys = geometry_.KeyBox;
    int x = p.x() - keys.x, y = p.y() - keys.y;
    // The point is filled in even when no key is hit; only the tone depends on valid.
    hit.x = x;
    hit.y = y;
    if (x < 0 || y < 0 || y >= keys.h || x >= keys.w) return hit;
    std::optional<int> pitch = geometry_.KeyAt(x, y);
    if (!pitch) return hit;
    hit.valid = true;
    // KeyAt has already added the octave shift. The clamp keeps the result in 0..127 so that it
    // fits the signed byte.
    hit.tone.pitch = int8_t(std::clamp(*pitch, 0, 127));
    return hit;
}

void PianoView::Step(int step) {
    int program = std::clamp(program_ + step, 0, 127);
    // At either end of the range nothing happens: program 127 with step +1 stays 127 and emits no
    // signal. A step of 0 ends here too.
    if (program == program_) return;
    program_ = program;
    // program_ is already updated, so a directly connected slot can safely set the instrument
    // again. The caption's name does not change here; it comes in through SetInstrument.
    emit instrumentStepped(program);
    Refresh();
}

void PianoView::mousePressEvent(QMouseEvent* event) {
    EnsureLayout();
    QPoint p = event->position().toPoint();
    int zone = geometry_.CaptionZoneAt(p.x() - geometry_.KeyBox.x, p.y() - geometry_.KeyBox.y);
    // The second test leaves out points on the frame above the key area. A press between the two
    // ends (zone 0) is also taken by the caption and never reaches the keys.
    if (zone >= 0 && p.y() >= geometry_.KeyBox.y) {
        Step(caption_.Press(zone));
        captionTimer_.start();
        Refresh();
        return;
    }
    emit pointerPressed(HitAt(p), event->button());
}

void PianoView::mouseMoveEvent(QMouseEvent* event) {
    EnsureLayout();
    QPoint p = event->position().toPoint();
    int zone = geometry_.CaptionZoneAt(p.x() - geometry_.KeyBox.x, p.y() - geometry_.KeyBox.y);
    if (zone >= 0 && p.y() >= geometry_.KeyBox.y) {
        if (caption_.Hover(zone)) Refresh();
        // start() on a running timer begins its interval anew, so each move over the caption puts
        // the next tick a full 150 ms away.
        if (caption_.TimerRunning()) captionTimer_.start();
        return;
    }
    emit pointerMoved(HitAt(p), event->buttons());
}

void PianoView::mouseReleaseEvent(QMouseEvent* event) {
    // The position is not looked at: a press begun on the caption and released over a key is
    // swallowed as well, so listeners get no release without its press.
    if (caption_.Release()) return;
    emit pointerReleased(HitAt(event->position().toPoint()), event->button());
}

void PianoView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // The highlighted key is not cleared here; it stays until SetHoverPitch is called with another
    // value.
    emit pointerLeft();
}

void PianoView::CaptionTimerTick() {
    bool repaint = false;
    int step = caption_.Tick(repaint);
    if (step != 0) Step(step);
    if (repaint) Refresh();
    // The caption decides how long ticks are needed; a release leaves the timer running, and it
    // stops here on a later tick.
    if (!caption_.TimerRunning()) captionTimer_.stop();
}

// ---- Painting --------------------------------------------------------------------------------

void PianoView::PaintPicture(QPainter& painter) const {
    const PianoGeometry& g = geometry_;
    QRectF outer(0, 0, g.KeyBox.w + 39, g.Height);
    QRectF inner(g.KeyBox.x, g.KeyBox.y, g.KeyBox.w, g.KeyBox.h);
    DrawFrame(painter, outer, inner, kLacquer, 6);
    painter.save();
    // From here on coordinates are relative to the key area, as in HitAt. The clip is set after
    // the shift and keeps keys and icons off the frame.
    painter.translate(g.KeyBox.x, g.KeyBox.y);
    painter.setClipRect(0, 0, g.KeyBox.w, g.KeyBox.h);
    PaintKeyArea(painter);
    PaintTones(painter);
    painter.restore();
}

void PianoView::PaintKeyArea(QPainter& painter) const {
    const PianoGeometry& g = geometry_;
    const int w = g.KeyBox.w, h = g.KeyBox.h;
    // The band above the keys with its felt strip.
    QLinearGradient band(0, 0, 0, kPianoKeyTop);
    band.setColorAt(0, QColor(0x34, 0x32, 0x37));
    band.setColorAt(1, QColor(0x18, 0x17, 0x1A));
    painter.fillRect(0, 0, w, kPianoKeyTop, band);
    painter.fillRect(0, kPianoKeyTop - 3, w, 3, QColor(0x8A, 0x1E, 0x24));

    // The instrument caption with its two step arrows.
    QRectF plate(g.CaptionX + 0.5, 1.5, kPianoCaptionWidth - 1, kPianoCaptionHeight);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The plate starts at half-pixel coordinates so that the one-pixel pen covers whole pixels
    // despite antialiasing.
    painter.setPen(QPen(QColor(0x70, 0x70, 0x78), 1));
    painter.setBrush(caption_.Highlighted() ? QColor(0xFF, 0xF3, 0xC4) : QColor(0xD8, 0xD8, 0xDE));
    painter.drawRoundedRect(plate, 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x40, 0x48));
    double cy = plate.center().y();
    QPolygonF left({QPointF(g.CaptionX + 5, cy), QPointF(g.CaptionX + 12, cy - 4.5),
                    QPointF(g.CaptionX + 12, cy + 4.5)});
    double rx = g.CaptionX + kPianoCaptionWidth;
    QPolygonF right({QPointF(rx - 5, cy), QPointF(rx - 12, cy - 4.5), QPointF(rx - 12, cy + 4.5)});
    painter.drawPolygon(left);
    painter.drawPolygon(right);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    // Must be set before the metrics are read below. The elision width of 95 equals the text box,
    // 131 - 36, which leaves 18 pixels at each end for the arrows.
    painter.setFont(SansFont(11));
    painter.drawText(QRectF(g.CaptionX + 18, 1, kPianoCaptionWidth - 36, kPianoCaptionHeight + 1),
                     Qt::AlignCenter,
                     painter.fontMetrics().elidedText(instrumentName_, Qt::ElideRight, 95));

    // White keys.
    for (int k = 0; k < g.WhiteKeyCount; ++k) {
        int x = g.WhiteKeyX(k);
        QLinearGradient ivory(0, kPianoKeyTop, 0, h);
        ivory.setColorAt(0, QColor(0xF4, 0xF4, 0xF2));
        ivory.setColorAt(0.85, QColor(0xFF, 0xFF, 0xFF));
        ivory.setColorAt(1, QColor(0xDC, 0xDC, 0xDA));
        painter.fillRect(x, kPianoKeyTop, kWhiteKeyWidth, h - kPianoKeyTop, ivory);
        painter.fillRect(x, kPianoKeyTop, 1, h - kPianoKeyTop, QColor(0x8C, 0x8C, 0x90));
        painter.fillRect(x + kWhiteKeyWidth - 1, kPianoKeyTop, 1, h - kPianoKeyTop,
                         QColor(0xC8, 0xC8, 0xCC));
    }
    // Black keys.
    for (int k = 0; k + 1 < g.WhiteKeyCount; ++k) {
        // Black keys are painted after all the white ones because they overlap two neighbours. The
        // loop ends one key early, as the rightmost white key has no neighbour to share a black
        // key with.
        int x = g.BlackKeyXAfter(k);
        if (x < 0) continue;
        // With BlackKeyBottom at 132 the key is 97 high and covers y 34 to 130; the lighter patch
        // below covers 122 to 129, leaving one dark row under it.
        int bh = g.BlackKeyBottom - 35;
        QLinearGradient ebony(x, 0, x + kBlackKeyWidth, 0);
        ebony.setColorAt(0, QColor(0x3A, 0x3A, 0x3E));
        ebony.setColorAt(0.5, QColor(0x12, 0x12, 0x14));
        ebony.setColorAt(1, QColor(0x2A, 0x2A, 0x2E));
        painter.fillRect(x, kPianoKeyTop, kBlackKeyWidth, bh, ebony);
        painter.fillRect(x + 3, g.BlackKeyBottom - 10, kBlackKeyWidth - 6, 8,
                         QColor(0x48, 0x48, 0x4E));
    }

    // The key under the pointer and its name in the band.
    if (hoverPitch_ > 0 && g.HasKey(hoverPitch_)) {
        for (const PixelBox& b : g.HighlightBoxes(hoverPitch_))
            painter.fillRect(b.x, b.y, b.w, b.h, kHighlight);
        // Back to the written pitch that key positions are based on: with a shift of 12, a
        // sounding 72 is found at key 60.
        int d = hoverPitch_ - g.OctaveShift;
        QString name = Q(DisplayToneName(hoverPitch_, 0, namingKey_, keyKnown_));
        painter.setFont(SansFont(12, true));
        painter.setPen(Qt::white);
        int tw = painter.fontMetrics().horizontalAdvance(name);
        painter.drawText(
            QPointF(g.KeyCentreX(d) - tw / 2.0, 17 + painter.fontMetrics().ascent() - 2), name);
    }

    // Middle C: a small keyhole on its key.
    PianoGeometry::Point mark = g.MiddleCMark();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawEllipse(QRectF(mark.x + 3, mark.y + 2, 6, 6));
    painter.drawRect(QRectF(mark.x + 4.5, mark.y + 6, 3, 6));
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Degree labels.
    if (degreeTonic_ > 0) {
        const auto& degrees = minor_ ? kMinorDegrees : kMajorDegrees;
        for (int i : degrees) {
            // Only the octave upward from the tonic is labelled. Tonic 60 in minor gives 60, 62,
            // 63, 65, 67, 68 and 70, and 63 takes RomanNumerals[3].
            int pitch = degreeTonic_ + i;
            if (!g.HasKey(pitch)) continue;
            int d = pitch - g.OctaveShift;
            QString text = QString::fromLatin1(RomanNumerals[size_t(i)]);
            bool black = IsBlackKey(d);
            painter.setFont(
                SerifFont(black ? (text.size() >= 3 ? 8 : 9) : (text.size() >= 3 ? 9 : 11)));
            QFontMetrics fm = painter.fontMetrics();
            double x = g.KeyCentreX(d) + 1 - fm.horizontalAdvance(text) / 2.0;
            // Labels on black keys start near the key's top, those on white keys just below the
            // black keys, where the full key width is free.
            double y = (black ? 36 : g.BlackKeyBottom) + fm.ascent();
            if (black) {
                painter.setPen(Qt::black);
                // Three offset black copies form a dark edge that keeps the white text readable.
                for (QPointF o : {QPointF(1, 1), QPointF(-1, -1), QPointF(-1, 1)})
                    painter.drawText(QPointF(x, y) + o, text);
                painter.setPen(Qt::white);
            } else {
                painter.setPen(Qt::black);
            }
            painter.drawText(QPointF(x, y), text);
        }
    }
}

void PianoView::PaintTones(QPainter& painter) const {
    const PianoGeometry& g = geometry_;
    // The labels below are drawn in this font; it turns serif while degree labels are on.
    painter.setFont(degreeTonic_ > 0 ? SerifFont(11) : SansFont(11));
    std::vector<tToneRec> shown;
    for (const tToneRec& tone : tones_)
        if (g.HasKey(tone.pitch)) shown.push_back(tone);
    // Numbering runs over the filtered list, so a tone without a key uses up no number.
    std::vector<int> numbers = RunningNumbers(shown);
    for (size_t i = 0; i < shown.size(); ++i) {
        const tToneRec& tone = shown[i];
        int number = numbers[i];
        PianoGeometry::Point box = g.ToneBox(tone.pitch, tone.occurrence);
        DrawStateIcon(painter, tone.displayState, QRectF(box.x - 1, box.y, 21, 18));
        QString label;
        // In numbering mode a tone above kPianoHighestNumber keeps an empty label, but its icon is
        // still drawn.
        if (!numbering_)
            label = Q(DisplayToneName(tone.pitch, tone.spelling, namingKey_, keyKnown_));
        else if (number <= kPianoHighestNumber)
            label = QString::number(number);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.x, box.y, 20, 18), Qt::AlignCenter, label);
    }
}

}  // namespace vl
