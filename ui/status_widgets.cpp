/*
 * Paints the small status displays of the main window and arranges the bar that holds the result
 * labels. The setters of the displays store their values and ask for a repaint with update(), so
 * the drawing happens later, in paintEvent, from the stored values. ResultsStatus has its labels,
 * tutor head and progress bar as child widgets; it computes no positions itself but takes them in
 * Apply, and keeps them to draw the separators. Mouse releases on the children reach it through an
 * event filter and go out, like size changes, as callbacks.
 */
#include "ui/status_widgets.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "ui/art.h"

namespace vl {

// ---- ProgressBox ------------------------------------------------------------------------

ProgressBox::ProgressBox(QWidget* parent) : QWidget(parent) {
    setObjectName("PaintBox_Progress");
    setFixedHeight(8);
}

const char* ProgressBox::BarPicture(int percent) {
    return percent < 50 ? "progress_orange" : "progress_green";
}

void ProgressBox::SetValue(int percent) {
    // The clamp keeps the split between bar and rest in paintEvent inside the widget.
    value_ = std::clamp(percent, 0, 100);
    update();
}

void ProgressBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = width(), h = height();
    // Two end caps of 2 pixels and a middle of w - 4 need at least this width.
    if (w < 6) return;
    PaintArt(p, "progress_end", QRectF(0, 0, 2, h));
    PaintArt(p, "progress_end", QRectF(w - 2, 0, 2, h));
    // The coloured picture is stretched over the whole middle whatever the value; the white one
    // then covers the part not reached, so this order matters.
    PaintArt(p, BarPicture(value_), QRectF(2, 0, w - 4, h));
    // The value scaled to the middle part, past the left cap: with w = 104 and value 50, x = 50 *
    // 100 / 100 + 2 = 52, and white covers 52 to 102. At 100, x equals w - 2 and no white is
    // drawn.
    const int x = value_ * (w - 4) / 100 + 2;
    if (x < w - 2) PaintArt(p, "progress_white", QRectF(x, 0, w - 2 - x, h));
}

// ---- MetronomeView ----------------------------------------------------------------------

MetronomeView::MetronomeView(QWidget* parent) : QWidget(parent) {
    setObjectName("PaintBox_Metronome");
    setFixedSize(70, 50);
}

void MetronomeView::ShowBeat(int beat, int beatsPerBar) {
    beat_ = beat;
    beats_ = beatsPerBar;
    // Flips on every call, even for the same beat, so call this once per beat to keep the swing
    // regular.
    swing_ ^= 1;
    update();
}

std::pair<int, int> MetronomeView::BeatBox(int width, int beats, int i) {
    // The margin at each side grows as the beats get fewer: 1 from six beats, 7 for four or five,
    // 13 for three, 16 below that. With width 70 and 4 beats, m = 7 and c = 56 / 4 = 14, so box 1
    // is 8 to 21 and box 4 is 50 to 63. Cells wider than 6 get a gap of 2 more pixels on the left.
    // beats must not be 0.
    const int m = 1 + 6 * (beats < 6) + 6 * (beats < 4) + 3 * (beats < 3);
    const int c = (width - 2 * m) / beats;
    return {2 * (c > 6) + c * (i - 1) + m - 1, c * i + m};
}

void MetronomeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const char* pic = beat_ > 0 ? (swing_ ? "metro_right" : "metro_left") : "metro_idle";
    PaintArt(p, pic, QRectF((width() - 60) / 2.0, 1, 60, 44));
    // Keeps BeatBox from dividing by zero before the first ShowBeat.
    if (beats_ <= 0) return;
    p.setPen(QColor(0x22, 0x22, 0x22));
    for (int i = 1; i <= beats_; ++i) {
        auto [x0, x1] = BeatBox(width(), beats_, i);
        QColor fill(0xC0, 0xC0, 0xC0);
        // The current beat is lit, in a lighter green when it is the first of the bar.
        if (i == beat_) fill = beat_ == 1 ? QColor(0x75, 0xC7, 0x64) : QColor(0x4D, 0x85, 0x42);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(x0 + 0.5, height() - 9 + 0.5, x1 - x0 - 1, 8), 2.5, 2.5);
    }
}

// ---- PitchMeterView ---------------------------------------------------------------------

PitchMeterView::PitchMeterView(QWidget* parent) : QWidget(parent) {
    setObjectName("PaintBox_PitchMeter");
    setFixedSize(72, 50);
}

void PitchMeterView::ShowPitch(int deviation, int note) {
    deviation_ = deviation;
    note_ = note;
    update();
}

void PitchMeterView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    PaintArt(p, "pitchmeter", QRectF(0, 0, 72, 50));
    // Without a note above 35, as at the start, the meter stays empty: no text and no needle.
    if (note_ <= 35) return;
    QFont f = font();
    f.setPointSize(8);
    p.setFont(f);
    p.setPen(QColor(0x24, 0x47, 0x6B));
    const QString text = QString("%1%").arg(deviation_);
    // drawText takes the baseline, so this places the bottom of the text line at y = 47.
    p.drawText(3, 47 - QFontMetrics(f).height() + QFontMetrics(f).ascent(), text);
    // Turns per cent into radians, 100 giving 1.57, about a quarter turn. The needle starts at the
    // bottom centre: 0 points straight up, 100 to the right, negative values to the left. For 50
    // the tip is at (36 + 31, 50 - 31).
    const double x = deviation_ * 157 / 10000.0;
    p.setPen(QPen(QColor(0xD6, 0x45, 0x45), 1.5));
    p.drawLine(QPointF(36, 50),
               QPointF(36 + std::trunc(45 * std::sin(x)), 50 - std::trunc(45 * std::cos(x))));
}

// ---- MidiLed ----------------------------------------------------------------------------

MidiLed::MidiLed(QWidget* parent) : QWidget(parent) {
    setObjectName("Shape_MidiInLED");
    setFixedSize(14, 14);
    // An explicit hide keeps the lamp from appearing together with its parent; SetLamp shows it.
    hide();
}

void MidiLed::SetLamp(MidiInLamp lamp) {
    lamp_ = lamp;
    setVisible(lamp != MidiInLamp::Hidden);
    update();
}

void MidiLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x1F, 0x5E, 0x2A));
    p.setBrush(lamp_ == MidiInLamp::Lime ? QColor(0x00, 0xFF, 0x00) : QColor(0x00, 0x80, 0x00));
    p.drawEllipse(QRectF(1, 1, 12, 12));
}

// ---- ResultsStatus ----------------------------------------------------------------------

namespace {

class TutorHead : public QWidget {
  public:
    explicit TutorHead(QWidget* parent) : QWidget(parent) {
        setObjectName("PaintBox_TutorHead");
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        PaintArt(p, "tutor_face", QRectF(3, 2, 27, 29));
    }
};

QLabel* StatusLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAccessibleName(name);
    // Plain text keeps Qt from reading a caption with angle brackets as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

ResultsStatus::ResultsStatus(QWidget* parent) : QWidget(parent) {
    setObjectName("ResultsStatus");
    setMinimumHeight(34);
    tutorHead = new TutorHead(this);
    tutorHead->hide();
    lesson1 = StatusLabel("Label_LessonInfo1", this);
    lesson2 = StatusLabel("Label_LessonInfo2", this);
    correctTotal = StatusLabel("Label_CorrectTotal", this);
    QFont bold = correctTotal->font();
    bold.setBold(true);
    correctTotal->setFont(bold);
    progress = new ProgressBox(this);
    score = StatusLabel("Label_Score", this);
    QFont big = score->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    score->setFont(big);
    score->setAlignment(Qt::AlignCenter);
    time1 = StatusLabel("Label_TimeInfo1", this);
    time2 = StatusLabel("Label_TimeInfo2", this);
    for (QWidget* w : {static_cast<QWidget*>(correctTotal), static_cast<QWidget*>(score),
                       static_cast<QWidget*>(progress)}) {
        w->setCursor(Qt::PointingHandCursor);
        w->installEventFilter(this);
    }
    // These three also report clicks, but keep the cursor they have. The time labels get no
    // filter, so clicks on them trigger neither callback.
    for (QWidget* w : {static_cast<QWidget*>(lesson1), static_cast<QWidget*>(lesson2), tutorHead})
        w->installEventFilter(this);
}

void ResultsStatus::Apply(const StatusLayoutResult& r, bool tutorHeadShown) {
    // Kept because paintEvent draws the separators from it.
    last_ = r;
    tutorHead->setVisible(tutorHeadShown);
    tutorHead->setGeometry(0, 0, 34, 34);
    lesson1->setVisible(r.lessonShown);
    lesson2->setVisible(r.lessonShown);
    if (r.lessonShown) {
        lesson1->setGeometry(r.lesson.x, 1, r.lesson.w, 16);
        lesson2->setGeometry(r.lesson.x, 17, r.lesson.w, 16);
    }
    correctTotal->setGeometry(r.correctTotal.x, 2, r.correctTotal.w, 20);
    progress->setGeometry(r.progress.x, r.progress.y, r.progress.w, r.progress.h);
    score->setVisible(r.scoreShown);
    if (r.scoreShown) score->setGeometry(r.score.x, 0, r.score.w, 34);
    // A width of 0 means that there is no room or need for the time labels.
    const bool time = r.time.w > 0;
    time1->setVisible(time);
    time2->setVisible(time);
    if (time) {
        time1->setGeometry(r.time.x, 1, r.time.w, 16);
        time2->setGeometry(r.time.x, 17, r.time.w, 16);
    }
    update();
}

void ResultsStatus::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(0xB0, 0xBE, 0xCC));
    for (int x : last_.separators)
        p.drawLine(x, 4, x, height() - 5);
}

void ResultsStatus::resizeEvent(QResizeEvent*) {
    if (onResize) onResize();
}

// Any mouse button counts. The base class result is passed on, so the child still handles the
// event itself.
bool ResultsStatus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == correctTotal || watched == score || watched == progress) {
            if (onResultsClick) onResultsClick();
        } else if (onLessonClick) {
            onLessonClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vl
