// The displays of the main window's tool windows: the progress bar under the correct-answer
// count, the metronome, the pitch meter, the MIDI-in lamp, the tutor head and the status bar of
// the results tool window that holds the score labels.
#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "exercises/base/window_ids.h"
#include "ui/panel_layout.h"

namespace vl {

// PaintBox_Progress: a bar of 0..100 per cent, orange below 50, green from 50.
class ProgressBox : public QWidget {
  public:
    explicit ProgressBox(QWidget* parent);
    void SetValue(int percent);
    int Value() const { return value_; }
    // The picture the bar is stretched from for a value.
    static const char* BarPicture(int percent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int value_ = 0;
};

// PaintBox_Metronome: the metronome picture swinging with the beat and a box per beat of the
// bar along the bottom.
class MetronomeView : public QWidget {
  public:
    explicit MetronomeView(QWidget* parent);
    void ShowBeat(int beat, int beatsPerBar);
    int Beat() const { return beat_; }
    int Beats() const { return beats_; }
    QSize sizeHint() const override { return {70, 50}; }
    // The x range of beat box i (1-based) of `beats` in a view `width` wide.
    static std::pair<int, int> BeatBox(int width, int beats, int i);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int beat_ = 0, beats_ = 0;
    mutable int swing_ = 0;
};

// PaintBox_PitchMeter: the meter picture with a needle for the deviation in per cent of a
// semitone.
class PitchMeterView : public QWidget {
  public:
    explicit PitchMeterView(QWidget* parent);
    void ShowPitch(int deviation, int note);
    QSize sizeHint() const override { return {72, 50}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int deviation_ = 0, note_ = 0;
};

// Shape_MidiInLED: a 14 x 14 circle, green, lime while MIDI arrives.
class MidiLed : public QWidget {
  public:
    explicit MidiLed(QWidget* parent);
    void SetLamp(MidiInLamp lamp);
    MidiInLamp Lamp() const { return lamp_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    MidiInLamp lamp_ = MidiInLamp::Hidden;
};

// The status bar of ToolWin_Results: tutor head, lesson labels, correct/total with the
// progress bar, score and the two time-information labels.
class ResultsStatus : public QWidget {
  public:
    explicit ResultsStatus(QWidget* parent);

    QLabel* lesson1 = nullptr;
    QLabel* lesson2 = nullptr;
    QLabel* correctTotal = nullptr;
    QLabel* score = nullptr;
    QLabel* time1 = nullptr;
    QLabel* time2 = nullptr;
    QWidget* tutorHead = nullptr;
    ProgressBox* progress = nullptr;

    // Lays the items out (StatusLayout). The caller measures the sample texts.
    void Apply(const StatusLayoutResult& r, bool tutorHeadShown);
    const StatusLayoutResult& Last() const { return last_; }
    QSize sizeHint() const override { return {421, 34}; }

    std::function<void()> onResize;
    std::function<void()> onResultsClick;
    std::function<void()> onLessonClick;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    StatusLayoutResult last_;
};

}  // namespace vl
