// The on-screen fretboard: wood, frets, dots, strings, question and answer tones with their
// state icons, the tone under the pointer, degree labels and the open-string names; mouse
// input becomes pointer signals carrying the pitch and the string. Also the miniature
// fretboard drawn into list items and previews.
#pragma once

#include <span>
#include <vector>

#include "display/guitar_geometry.h"
#include "display/offscreen_view.h"

namespace vl {

class GuitarView : public OffscreenView {
    Q_OBJECT

  public:
    explicit GuitarView(QWidget* parent = nullptr,
                        const FretboardTuning* tuning = &CurrentTuning());

    const GuitarGeometry& Geometry() const {
        EnsureLayout();
        return geometry_;
    }
    // Lays the board out again after the tuning, left-handedness or dots changed.
    void TuningChanged();
    void SetFixedFretCount(int frets);  // 0 = chosen from the width
    // Semitones between the shown and the sounding pitch (a multiple of 12).
    void SetOctaveShift(int shift);

    // The tones to show; each needs its string (byte 3, see AssignString and
    // SpreadOverStrings). Byte 7 of each shown tone receives the number of earlier shown tones
    // of the same pitch.
    void SetTones(std::span<const tToneRec> tones);
    const std::vector<tToneRec>& Tones() const { return tones_; }
    // The tone under the pointer: sounding pitch and string (byte 3); pitch 0 = none.
    void SetHoverTone(const tToneDef& tone);
    void SetNaming(int key, bool keyKnown);
    void SetNumbering(bool on);
    void SetDegreeLabels(int tonic, bool minor);

    QSize sizeHint() const override { return {709, 172}; }
    // The height the board takes of the height it is given.
    int UsedHeight() const { return Geometry().TotalHeight; }

  signals:
    // hit.tone: the sounding pitch (octave shift included), spelling 0, string in byte 3.
    void pointerPressed(const vl::DisplayHit& hit, Qt::MouseButton button);
    void pointerMoved(const vl::DisplayHit& hit, Qt::MouseButtons buttons);
    void pointerReleased(const vl::DisplayHit& hit, Qt::MouseButton button);
    void pointerLeft();

  protected:
    void PaintPicture(QPainter& painter) const override;
    void Relayout() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    DisplayHit HitAt(QPoint widgetPoint) const;
    void CountRepeats();
    void PaintBoard(QPainter& painter) const;
    void PaintMarks(QPainter& painter) const;
    int Fold(int pitch) const;

    GuitarGeometry geometry_;
    std::vector<tToneRec> tones_;
    tToneDef hover_{};
    int namingKey_ = 0;
    bool keyKnown_ = false;
    bool numbering_ = false;
    int degreeTonic_ = 0;
    bool minor_ = false;
};

// The miniature fretboard at (x0, y0) of a laid-out MicroGuitarGeometry; a tone without a
// string gets one by AssignString, tones above LastNote are skipped.
void DrawMiniGuitar(QPainter& painter, const MicroGuitarGeometry& board, int x0, int y0,
                    std::span<const tToneDef> tones);

}  // namespace vl
