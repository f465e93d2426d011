// The displays of rhythm reading: the rhythm rows on the staff's paper (the notation, each clap
// of an attempt where it fell, each note's mark and the bar being played) and the clap pad
// (tClapControl), a focusable pad that is tapped with the mouse or the space bar. Both report
// taps with the time stamp of their input event, so a busy moment of the UI thread does not
// move a tap.
#pragma once

#include <QWidget>
#include <functional>

#include "display/staff_view.h"
#include "rhythm/rhythm_layout.h"
#include "rhythm/tap_calibration.h"

namespace vl {

class tClapRhythm;

// A tap pressed or released; `stampMs` is the input event's own time stamp (the window
// system's clock, milliseconds).
using TapHandler = std::function<void(TapSource source, bool pressed, qint64 stampMs)>;

class RhythmStaff : public StaffFrameView {
  public:
    explicit RhythmStaff(QWidget* parent = nullptr);

    // Lays the rhythm out for the drawing area and writes the places into its notes; `judged`
    // draws the marks of the notes. Null shows empty paper.
    void SetRhythm(tClapRhythm* rhythm, bool judged);
    // Redraws the claps (a tap came or went).
    void Update() { Refresh(); }
    // Underlines bar `bar` (from 1); 0 or a bar beyond the rhythm clears the underline.
    void MarkBar(int bar);
    int MarkedBar() const { return markedBar_; }
    const RhythmLayout& Layout() const { return layout_; }
    // Where the mark of clap k (from 1) is drawn, in content coordinates.
    QPoint ClapPoint(int k) const;

    TapHandler onTap;

  protected:
    void PaintContent(QPainter& painter) const override;
    void AreaResized() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void LayOut();
    void DrawClaps(QPainter& p) const;
    void DrawMarks(QPainter& p) const;
    void DrawBarMark(QPainter& p) const;

    tClapRhythm* rhythm_ = nullptr;
    bool judged_ = false;
    int markedBar_ = 0;
    RhythmLayout layout_;
};

// The clap pad: idle, or lit with one of two pictures that alternate with every tap.
class tClapControl : public QWidget {
  public:
    explicit tClapControl(QWidget* parent = nullptr);

    void SetLit(bool lit);
    bool Lit() const { return lit_; }
    int Picture() const { return lit_ ? (flip_ ? 1 : 0) : 2; }
    QSize sizeHint() const override { return {50, 49}; }

    TapHandler onTap;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool lit_ = false;
    bool flip_ = false;
    bool spaceDown_ = false;
};

}  // namespace vl
