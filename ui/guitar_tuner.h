// The guitar tuner TGuitarTuner: the tone the microphone hears on a needle meter, its name with
// octave and its deviation in cents, and the open strings of the current tuning to tune to. A
// click on the meter closes it. The tuner owns the microphone while it is shown (owner 22).
#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

namespace vl {

// The tuner listens more strictly than the exercises: the stored pitch sensitivity lowered by
// 3, not below 0 (on our scale a lower sensitivity asks for a clearer, steadier tone, which a
// plucked string gives; the readings then stay still instead of jumping on noise).
int TunerPitchSensitivity(int storedPitchSensitivity);

// The meter picture's size and the needle's pivot and length.
inline constexpr int kTunerMeterWidth = 287;
inline constexpr int kTunerMeterHeight = 194;
// The needle's tip for a deviation: a = cents x 157 / 10000 radians, so +-50 cents swing it
// about +-45 degrees from upright.
QPoint TunerNeedleEnd(int cents);

// What runs around the tuner's modal window: the sensitivity lowered, the microphone held by
// the tuner, and the stored values put back afterwards however the window closed.
struct TunerMicrophone {
    std::function<void(int clap, int pitch, bool largeWindow)> setSensitivity;
    std::function<bool(int owner)> start;
    std::function<void()> stop;
};
struct StoredMicSettings {
    int clap = 2, pitch = 3;
    bool largeWindow = false;
};
// Runs `show` (the modal window) between the two; returns what `show` returned.
int RunGuitarTuner(const TunerMicrophone& mic, const StoredMicSettings& stored,
                   const std::function<int()>& show);

class TGuitarTuner : public QDialog {
  public:
    explicit TGuitarTuner(QWidget* parent = nullptr);

    // The open strings to show, highest first (MIDI notes as written), with the instrument's
    // name.
    void SetStrings(const QString& instrument, const std::vector<int>& openPitches);
    // A reading of the microphone (the kernel's pitch message for owner 22).
    void ShowTunerPitch(int note, int cents, double frequency);
    int Note() const { return note_; }
    int Cents() const { return cents_; }
    double Frequency() const { return frequency_; }

    // The meter as it is drawn now (tests and screenshots).
    QImage RenderMeter() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;

  private:
    void PaintMeter(QPainter& p) const;
    QRect MeterRect() const;

    bool fresh_ = false;
    int note_ = 0;
    int cents_ = 0;
    double frequency_ = 0;
    QString instrument_;
    std::vector<int> strings_;
};

}  // namespace vl
