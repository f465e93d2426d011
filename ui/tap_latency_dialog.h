// Measuring the tap latency of an input: the user chooses the input (keyboard, mouse, MIDI,
// microphone), starts 16 clicks half a second apart and taps along; the median offset of the
// taps from the clicks becomes that input's latency, and their spread is shown so the user
// knows how steady they were. OK keeps the measured values.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>
#include <vector>

#include "rhythm/tap_calibration.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vl {

class tClapControl;

class TapLatencyDialog : public QDialog {
  public:
    static constexpr int kClicks = 16;
    static constexpr int kPeriodMs = 500;  // tempo 120
    static constexpr int kTempo = 120;

    TapLatencyDialog(const TapLatencies& current, QWidget* parent = nullptr);

    // Starts the clicks; returns the moment the first one is heard (monotonic ns).
    std::function<int64_t()> startClicks;
    std::function<void()> stopClicks;
    // An input event's time stamp (ms) as a monotonic moment (0: now).
    std::function<int64_t(qint64 stampMs)> moment;

    // A tap of any input at `timeNs` (0: now); only presses of the chosen input count.
    void Tap(TapSource source, bool pressed, int64_t timeNs);
    void Start();
    // Measures the taps of the run; false when there was nothing to measure from.
    bool Finish();

    TapSource Chosen() const;
    void Choose(TapSource source);
    const TapLatencies& Result() const { return result_; }
    const TapCalibration& LastMeasurement() const { return last_; }
    bool Running() const { return running_; }
    QString ResultText() const;

  private:
    void ShowValues();

    TapLatencies result_;
    TapCalibration last_;
    QComboBox* source_;
    tClapControl* pad_;
    QPushButton* start_;
    QPushButton* reset_;
    QLabel* values_;
    QLabel* outcome_;
    QTimer finish_;
    std::vector<double> taps_;
    int64_t firstClickNs_ = 0;
    bool running_ = false;
};

}  // namespace vl
