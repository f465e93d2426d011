/*
 * Keeps a display's picture in an image and repaints that image only when it is stale. Refresh
 * sets dirty_, and the next paintEvent calls Render, which lays out if needed and lets the
 * subclass draw through PaintPicture. A new widget size or pixel ratio also makes the image stale.
 */
#include "display/offscreen_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <cmath>

namespace vl {

OffscreenView::OffscreenView(QWidget* parent) : QWidget(parent) {
    // The picture covers the whole widget: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void OffscreenView::EnsureLayout() const {
    if (laidOut_ == size()) return;
    // Recorded before Relayout runs, so a Relayout that calls EnsureLayout again returns at once
    // instead of recursing.
    laidOut_ = size();
    const_cast<OffscreenView*>(this)->Relayout();
}

QImage OffscreenView::Render(qreal devicePixelRatio) const {
    EnsureLayout();
    QSize logical = size();
    QSize device(int(std::ceil(logical.width() * devicePixelRatio)),
                 int(std::ceil(logical.height() * devicePixelRatio)));
    // At least one pixel, because QPainter cannot paint on a null image.
    QImage image(device.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    PaintPicture(painter);
    return image;
}

void OffscreenView::Refresh() {
    dirty_ = true;
    update();
}

void OffscreenView::paintEvent(QPaintEvent*) {
    qreal dpr = devicePixelRatioF();
    if (dirty_ || cache_.devicePixelRatio() != dpr || cacheSize_ != size()) {
        cache_ = Render(dpr);
        cacheSize_ = size();
        dirty_ = false;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, cache_);
}

void OffscreenView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    laidOut_ = size();
    Relayout();
    Refresh();
}

}  // namespace vl
