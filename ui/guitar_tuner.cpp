/*
 * Draws the tuner's needle meter with a row of string cells under it, and wraps the window's run
 * in temporary microphone settings. RunGuitarTuner lowers the sensitivity, starts the microphone,
 * shows the window and then undoes both. While the window is up, ShowTunerPitch stores the latest
 * reading and requests a repaint, and paintEvent draws from that reading and the pitches given to
 * SetStrings. The meter itself is drawn by PaintMeter, which RenderMeter also uses to paint into
 * an image.
 */
#include "ui/guitar_tuner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "music/names.h"

namespace vl {

// A stored 5 gives 2; a stored 3 or anything lower gives 0.
int TunerPitchSensitivity(int storedPitchSensitivity) {
    return std::max(0, storedPitchSensitivity - 3);
}

// The pivot (144, 194) lies just under the meter's last row and the needle is 184 long: 0 cents
// gives (144, 10), +50 gives (274, 64). Truncating toward zero makes -50 the exact mirror image,
// (14, 64). The angle is not clamped, so larger deviations swing further.
QPoint TunerNeedleEnd(int cents) {
    const float a = float(cents) * 157.0f / 10000.0f;
    return {144 + int(std::trunc(184.0f * std::sin(a))),
            194 - int(std::trunc(184.0f * std::cos(a)))};
}

int RunGuitarTuner(const TunerMicrophone& mic, const StoredMicSettings& stored,
                   const std::function<int()>& show) {
    // Any callback may be left empty; calling an empty std::function would throw.
    if (mic.setSensitivity)
        mic.setSensitivity(stored.clap, TunerPitchSensitivity(stored.pitch), stored.largeWindow);
    if (mic.start) mic.start(22);
    int result = 0;
    try {
        result = show ? show() : 0;
    } catch (...) {
        // The same undoing as on the normal path below, so an exception from the window leaves
        // neither the microphone running nor the lowered sensitivity in place.
        if (mic.stop) mic.stop();
        if (mic.setSensitivity) mic.setSensitivity(stored.clap, stored.pitch, stored.largeWindow);
        throw;
    }
    if (mic.stop) mic.stop();
    if (mic.setSensitivity) mic.setSensitivity(stored.clap, stored.pitch, stored.largeWindow);
    return result;
}

namespace {

constexpr int kStringsHeight = 64;

// The meter's face: a dark dial with the scale from -50 to +50 cents and the green middle.
void PaintFace(QPainter& p) {
    p.fillRect(QRect(0, 0, kTunerMeterWidth, kTunerMeterHeight), QColor(0x20, 0x24, 0x2c));
    const QPointF pivot(144, 194);
    p.setPen(QPen(QColor(0x90, 0x98, 0xa8), 1));
    for (int c = -50; c <= 50; c += 5) {
        const float a = float(c) * 157.0f / 10000.0f;
        // Every 25 cents the tick is longer and thicker; the ticks at -5, 0 and +5 are green.
        const double inner = (c % 25 == 0) ? 160 : 170;
        const QPointF from(pivot.x() + inner * std::sin(a), pivot.y() - inner * std::cos(a));
        const QPointF to(pivot.x() + 182 * std::sin(a), pivot.y() - 182 * std::cos(a));
        p.setPen(QPen(std::abs(c) <= 5 ? QColor(0x68, 0xea, 0x75) : QColor(0x90, 0x98, 0xa8),
                      c % 25 == 0 ? 2 : 1));
        p.drawLine(from, to);
    }
    QFont f = p.font();
    f.setPointSize(7);
    p.setFont(f);
    p.setPen(QColor(0xc0, 0xc8, 0xd0));
    for (int c : {-50, -25, 0, 25, 50}) {
        const float a = float(c) * 157.0f / 10000.0f;
        const QPointF at(pivot.x() + 148 * std::sin(a), pivot.y() - 148 * std::cos(a));
        p.drawText(QRectF(at.x() - 15, at.y() - 6, 30, 12), Qt::AlignCenter,
                   c > 0 ? QStringLiteral("+%1").arg(c) : QString::number(c));
    }
    p.setBrush(QColor(0x90, 0x98, 0xa8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(pivot, 6, 6);
}

}  // namespace

TGuitarTuner::TGuitarTuner(QWidget* parent) : QDialog(parent) {
    setFixedSize(kTunerMeterWidth, kTunerMeterHeight + kStringsHeight);
}

void TGuitarTuner::SetStrings(const QString& instrument, const std::vector<int>& openPitches) {
    instrument_ = instrument;
    strings_ = openPitches;
    update();
}

// Only stores the reading; Qt may merge several updates into one repaint, which then shows the
// last one.
void TGuitarTuner::ShowTunerPitch(int note, int cents, double frequency) {
    note_ = note;
    cents_ = cents;
    frequency_ = frequency;
    fresh_ = true;
    update();
}

QRect TGuitarTuner::MeterRect() const {
    return {0, 0, kTunerMeterWidth, kTunerMeterHeight};
}

void TGuitarTuner::PaintMeter(QPainter& p) const {
    PaintFace(p);
    // Below note 36 nothing is a string of ours: only the meter.
    if (note_ <= 35) return;
    QFont f = p.font();
    f.setPointSize(10);
    p.setFont(f);
    p.setPen(Qt::white);
    const int base = 188;
    const QFontMetrics m(f);
    const QString cents = QString::number(cents_) + "%";
    // Both texts are right-aligned by their measured width: the cents end at x = 44, the tone name
    // at x = 272.
    p.drawText(44 - m.horizontalAdvance(cents), base, cents);
    const QString name = QString::fromStdString(ToneNameWithOctave(note_, true));
    p.drawText(272 - m.horizontalAdvance(name), base, name);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(QPoint(144, 194), TunerNeedleEnd(cents_));
    p.setRenderHint(QPainter::Antialiasing, false);
}

QImage TGuitarTuner::RenderMeter() const {
    QImage image(kTunerMeterWidth, kTunerMeterHeight, QImage::Format_RGB32);
    QPainter p(&image);
    PaintMeter(p);
    return image;
}

void TGuitarTuner::paintEvent(QPaintEvent*) {
    fresh_ = false;
    QPainter p(this);
    PaintMeter(p);
    // The strings to tune to, the one nearest the reading marked.
    const QRect area(0, kTunerMeterHeight, width(), kStringsHeight);
    p.fillRect(area, palette().window());
    p.setPen(palette().windowText().color());
    p.drawText(area.adjusted(6, 2, -6, -area.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
               instrument_);
    if (strings_.empty()) return;
    int nearest = -1;
    if (note_ > 35) {
        // The strict comparison gives a tie to the earlier, higher string: with 59 and 55 in the
        // list, a reading of 57 marks 59. A string more than 2 semitones away is not marked.
        int best = 1000;
        for (size_t i = 0; i < strings_.size(); ++i)
            if (std::abs(strings_[i] - note_) < best) {
                best = std::abs(strings_[i] - note_);
                nearest = int(i);
            }
        if (best > 2) nearest = -1;
    }
    p.setBrush(Qt::NoBrush);
    const int n = int(strings_.size());
    // Six strings in the 287 pixel width give (287 - 12) / 6 = 45 per step, and so cells 41 wide.
    const int w = (width() - 12) / std::max(n, 1);
    // Lowest string on the left, as a player looks down at the instrument.
    for (int k = 0; k < n; ++k) {
        const int i = n - 1 - k;
        const QRect cell(6 + k * w, kTunerMeterHeight + area.height() / 2, w - 4,
                         area.height() / 2 - 4);
        const bool lit = i == nearest;
        p.fillRect(cell, lit ? QColor(0x68, 0xea, 0x75) : palette().base().color());
        p.setPen(palette().windowText().color());
        // A one pixel outline reaches a pixel beyond its rectangle at the right and bottom, so it
        // is shrunk to stay inside the cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.drawText(cell, Qt::AlignCenter,
                   QString::fromStdString(ToneNameWithOctave(strings_[size_t(i)], true)));
    }
}

// Clicks on the strings below the meter do nothing.
void TGuitarTuner::mousePressEvent(QMouseEvent* e) {
    if (MeterRect().contains(e->position().toPoint())) accept();
}

}  // namespace vl
