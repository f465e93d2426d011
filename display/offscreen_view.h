// The common part of the display widgets: the picture is painted into an off-screen image at
// the screen's device pixel ratio and copied to the screen in one operation; it is painted
// again only after something it shows has changed.
#pragma once

#include <QImage>
#include <QWidget>

#include "music/tones.h"

namespace vl {

// What a pointer event found on a display: the tone under it (pitch, spelling; on the guitar
// the string in byte 3) when `valid`, and the point in the coordinates of the display's drawing
// area (the piano's key area, the fretboard, the staff's scrolled content).
struct DisplayHit {
    bool valid = false;
    tToneDef tone{};
    int x = 0;
    int y = 0;
};

class OffscreenView : public QWidget {
  public:
    explicit OffscreenView(QWidget* parent = nullptr);

    // The whole picture at the widget's size for the given device pixel ratio.
    QImage Render(qreal devicePixelRatio) const;
    // Marks the picture as changed and schedules a repaint.
    void Refresh();
    // Lays the display out for its current size if that has not happened yet: a hidden widget
    // gets its resize event only when it is shown, but its numbers are wanted before that.
    void EnsureLayout() const;

  protected:
    // Paints the picture in logical (device-independent) pixels.
    virtual void PaintPicture(QPainter& painter) const = 0;
    // Recomputes the geometry after a resize.
    virtual void Relayout() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    mutable QImage cache_;
    mutable QSize cacheSize_;  // the widget size the cached picture was painted for
    mutable QSize laidOut_{-1, -1};
    mutable bool dirty_ = true;
};

}  // namespace vl
