// The on-screen piano: keys, the tone under the pointer, question and answer tones with their
// state icons, degree labels, the middle-C mark and the instrument caption; mouse input becomes
// pointer signals carrying the key's pitch (octave shift included).
#pragma once

#include <QString>
#include <QTimer>
#include <span>
#include <vector>

#include "display/offscreen_view.h"
#include "display/piano_geometry.h"

namespace vl {

class PianoView : public OffscreenView {
    Q_OBJECT

  public:
    explicit PianoView(QWidget* parent = nullptr);

    const PianoGeometry& Geometry() const {
        EnsureLayout();
        return geometry_;
    }
    // Semitones added to every key (a multiple of 12).
    void SetOctaveShift(int shift);

    // The tones to show (a copy is kept; byte 7 of each shown tone receives the number of
    // earlier shown tones of the same pitch).
    void SetTones(std::span<const tToneRec> tones);
    const std::vector<tToneRec>& Tones() const { return tones_; }
    void ClearTones() { SetTones({}); }
    // The lit key (sounding pitch, 0 = none).
    void SetHoverPitch(int pitch);
    int HoverPitch() const { return hoverPitch_; }
    // How tone names are written: the key for movable do and whether it is known.
    void SetNaming(int key, bool keyKnown);
    // Running numbers instead of names.
    void SetNumbering(bool on);
    // Roman numerals on the degrees of the scale on `tonic` (0 = none).
    void SetDegreeLabels(int tonic, bool minor);
    // The piano sound's instrument: program 0..127 and the name shown in the caption.
    void SetInstrument(int program, const QString& name);
    int Instrument() const { return program_; }

    // The caption's state (for the exercise window's key-highlight timer and tests).
    const PianoCaption& Caption() const { return caption_; }
    // One tick of the caption timer (150 ms); the view runs its own timer as well.
    void CaptionTimerTick();

    QSize sizeHint() const override { return {22 * 29 + 39, 214}; }

  signals:
    void pointerPressed(const vl::DisplayHit& hit, Qt::MouseButton button);
    void pointerMoved(const vl::DisplayHit& hit, Qt::MouseButtons buttons);
    void pointerReleased(const vl::DisplayHit& hit, Qt::MouseButton button);
    void pointerLeft();
    // A press on an end of the caption stepped the instrument; the new program is given (the
    // caller stores it, sends the program change and names it with SetInstrument).
    void instrumentStepped(int program);

  protected:
    void PaintPicture(QPainter& painter) const override;
    void Relayout() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    DisplayHit HitAt(QPoint widgetPoint) const;
    void Step(int step);
    void PaintKeyArea(QPainter& painter) const;
    void PaintTones(QPainter& painter) const;

    PianoGeometry geometry_;
    std::vector<tToneRec> tones_;
    int hoverPitch_ = 0;
    int namingKey_ = 0;
    bool keyKnown_ = false;
    bool numbering_ = false;
    int degreeTonic_ = 0;
    bool minor_ = false;
    int program_ = 0;
    QString instrumentName_;
    PianoCaption caption_;
    QTimer captionTimer_;
};

}  // namespace vl
