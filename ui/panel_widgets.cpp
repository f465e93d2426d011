/*
 * Paints and drives the small widgets of the exercise panel and reports user input through
 * std::function members, which may be left unset. Setters store a value and ask for a repaint, and
 * the paint handlers read it back later, so drawing never changes state. Input runs the other way:
 * mouse and key handlers turn Qt events into callback calls. The information panel places its
 * label before fitting the text, because the fit depends on the label's position. The chord
 * quality panel keeps its list of buttons in step with the captions and then lays them out again.
 */
#include "ui/panel_widgets.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

#include "ui/art.h"
#include "ui/panel_layout.h"

namespace vl {

void TileBackground(QPainter& painter, QWidget* widget, const char* picture) {
    const QSize tile = ArtSize(picture);
    // A picture without a size ends here, which also keeps the remainders below from dividing by
    // zero.
    if (tile.isEmpty()) return;
    const QPixmap pm = ArtPixmap(picture, tile, widget->devicePixelRatioF());
    // The widget's place in its window keeps the pattern continuous.
    QPoint offset = widget->mapTo(widget->window(), QPoint(0, 0));
    // The offset is reduced to a position inside one tile: a widget 130 pixels from the window's
    // left with a tile 50 wide starts at tile column 30.
    painter.drawTiledPixmap(widget->rect(), pm,
                            QPoint(offset.x() % tile.width(), offset.y() % tile.height()));
}

// ---- ControlButton ----------------------------------------------------------------------

ControlButton::ControlButton(int index, QWidget* parent) : QPushButton(parent), index_(index) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    picture_ = index == 4 ? 1 : 0;  // the stop picture on the last button
    resize(sizeHint());
}

void ControlButton::SetPicture(int imageIndex) {
    if (picture_ == imageIndex) return;
    picture_ = imageIndex;
    update();
}

void ControlButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QPushButton::enterEvent(event);
}

void ControlButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void ControlButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool down = isDown();
    // The half-pixel inset centres the one-pixel pen on whole pixels; without it antialiasing
    // would smear the edge over two rows.
    QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QLinearGradient g(r.topLeft(), r.bottomLeft());
    if (down) {
        g.setColorAt(0, QColor(0xD4, 0xE2, 0xF0));
        g.setColorAt(1, QColor(0xF2, 0xF6, 0xFA));
    } else {
        g.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        g.setColorAt(1, QColor(0xE2, 0xEA, 0xF3));
    }
    // The order of the tests matters: a disabled button stays grey even while the mouse is over
    // it.
    QColor edge = !enabled           ? QColor(0xC8, 0xD0, 0xD8)
                  : hovered_ || down ? QColor(0x3A, 0x7B, 0xD5)
                                     : QColor(0x9F, 0xB3, 0xC8);
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);

    // Picture on the left, dimmed when disabled.
    const int pic = std::min(30, height() - 8);
    p.setOpacity(enabled ? 1.0 : 0.35);
    PaintArt(p, ControlPictureName(picture_),
             QRectF(5 + (down ? 1 : 0), (height() - pic) / 2.0 + (down ? 1 : 0), pic, pic));
    p.setOpacity(1.0);

    // Caption area: from (width - 117, 6) to (width - 1, 31).
    QColor ink = !enabled   ? QColor(0xC0, 0xC0, 0xC0)
                 : down     ? QColor(0x00, 0x00, 0xFF)
                 : hovered_ ? QColor(0x00, 0x00, 0x80)
                            : QColor(0x1A, 0x2F, 0x48);
    p.setPen(ink);
    QFont f = font();
    f.setBold(true);
    // At the default width of 154 the picture wins, max(38, 37), so the caption starts at 38 and
    // is 113 wide after setRight, whose edge is inclusive. At width 200 it starts at 83. The zero
    // width is only a placeholder until setRight.
    QRect caption(std::max(pic + 8, width() - 117), 6, 0, height() - 12);
    caption.setRight(width() - 4);
    // A long caption gets a smaller type before it is cut.
    const QString full = QPushButton::text().remove('&');
    // A font sized in pixels reports a point size of -1, so the loop is skipped and only the
    // eliding below shortens the caption.
    while (f.pointSizeF() > 7.5 && QFontMetrics(f).horizontalAdvance(full) > caption.width())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    p.setFont(f);
    QString text = QFontMetrics(f).elidedText(full, Qt::ElideRight, caption.width());
    p.drawText(caption, Qt::AlignCenter, text);

    if (hasFocus()) {
        QPen focus(QColor(0x3A, 0x7B, 0xD5), 1, Qt::DotLine);
        p.setPen(focus);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
    }
}

// ---- AnswerButton -----------------------------------------------------------------------

AnswerButton::AnswerButton(int tag, QWidget* parent) : QPushButton(parent), tag_(tag) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, "
        "stop:1 #E4ECF4); border: 1px solid #9FB3C8; border-radius: 5px; color: #1A2F48; "
        "padding: 0 4px; }"
        "QPushButton:hover { border-color: #3A7BD5; color: #000080; }"
        "QPushButton:pressed { background: #D4E2F0; color: #0000FF; }"
        "QPushButton:focus { border: 2px solid #3A7BD5; }"
        "QPushButton:disabled { color: #A0A8B0; background: #F0F3F6; border-color: #D0D8E0; }");
}

// QPushButton handles only the left button, so the pressed look of a right click is set by hand
// and rightDown_ remembers that the press began here.
void AnswerButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        rightDown_ = true;
        setDown(true);
        event->accept();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void AnswerButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && rightDown_) {
        rightDown_ = false;
        setDown(false);
        // The pressed state is cleared even when the mouse was dragged off the button; only the
        // callback depends on where it was released.
        if (rect().contains(event->position().toPoint()) && onClick) onClick(tag_, true);
        event->accept();
        return;
    }
    // isDown() must be read before the base handler, which clears it. The callback runs after the
    // base handler, so the button is already up and clicked() has been emitted.
    if (event->button() == Qt::LeftButton && isDown() &&
        rect().contains(event->position().toPoint())) {
        QPushButton::mouseReleaseEvent(event);
        if (onClick) onClick(tag_, false);
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

// Answers on the key press without passing it to the base class, so clicked() is not emitted and
// the button does not look pressed. Repeats from a held key go to the base class, which knows
// nothing of onClick, so one long press gives one answer.
void AnswerButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
         event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        if (onClick) onClick(tag_, false);
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// ---- HighlightShape ---------------------------------------------------------------------

HighlightShape::HighlightShape(QWidget* parent) : QWidget(parent) {
    // Clicks pass through the shape to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void HighlightShape::SetColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void HighlightShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(colour_);
    // The corners scale with low shapes: height 30 gives a radius of 10, and from 36 upwards it
    // stays 12.
    const qreal radius = std::min(12.0, height() / 3.0);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// ---- InfoPanel --------------------------------------------------------------------------

InfoPanel::InfoPanel(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    setObjectName("Info_Panel");
    label_->setObjectName("Label_Info");
    // Presses on the text must reach the panel itself, or onPress would miss them.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setTextFormat(Qt::PlainText);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, QColor(0x1A, 0x1A, 0x1A));
    label_->setPalette(pal);
    label_->setAccessibleName("Label_Info");
    setFixedHeight(49);
}

void InfoPanel::SetIcon(int icon) {
    // A number that has no picture name is stored as 0, so Icon() does not return it.
    icon_ = InfoIconName(icon) ? icon : 0;
    update();
}

// The label's geometry has to be set before FitText, which measures from the label's left edge to
// the panel's right edge.
void InfoPanel::Place(int iconLeft, int labelLeft) {
    iconLeft_ = iconLeft;
    label_->setGeometry(labelLeft, 0, std::max(0, width() - labelLeft - 4), height());
    FitText();
    update();
}

void InfoPanel::SetText(const QString& text) {
    label_->setText(text);
    label_->setAccessibleDescription(text);
    FitText();
}

void InfoPanel::FitText() {
    const QString text = label_->text();
    const int available = width() - label_->x();
    QFont f = label_->font();
    f.setBold(true);
    int size = 15;
    // Sizes 15 down to 10 are measured; if even 10 is too wide, 9 is taken without measuring and
    // the label may cut the text.
    while (size > 9) {
        f.setPointSize(size);
        if (QFontMetrics(f).horizontalAdvance(text) <= available) break;
        --size;
    }
    // Needed when the loop runs out: the font then still has size 10 while size is already 9.
    f.setPointSize(size);
    label_->setFont(f);
}

// Measures in the label's current font, so the result depends on the size FitText last chose for
// the text on show. A text exactly as wide as the space counts as not fitting.
bool InfoPanel::TextFits(const QString& text) const {
    QFont f = label_->font();
    return QFontMetrics(f).horizontalAdvance(text) < width() - label_->x();
}

void InfoPanel::resizeEvent(QResizeEvent*) {
    // Only the width follows the panel; the left edge stays where Place last put it.
    label_->setGeometry(label_->x(), 0, std::max(0, width() - label_->x() - 4), height());
    FitText();
}

void InfoPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TileBackground(p, this, "bg_info");
    if (const char* icon = InfoIconName(icon_)) {
        p.setRenderHint(QPainter::Antialiasing);
        PaintArt(p, icon, QRectF(iconLeft_, 2, 41, 45));
    }
}

void InfoPanel::mousePressEvent(QMouseEvent* event) {
    if (onPress && event->button() == Qt::LeftButton) onPress(true);
    QWidget::mousePressEvent(event);
}

void InfoPanel::mouseReleaseEvent(QMouseEvent* event) {
    // The position is not checked: Qt sends the release to the widget that got the press, so a
    // clap ended outside the panel is still reported as released.
    if (onPress && event->button() == Qt::LeftButton) onPress(false);
    QWidget::mouseReleaseEvent(event);
}

// ---- ChordQualityPanel ------------------------------------------------------------------

ChordQualityPanel::ChordQualityPanel(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    setObjectName("Panel_ChordQuality");
    label_->setObjectName("Label_ChordQuality");
    // Creates the first button, which the next line names. SetButtons never goes below one button
    // and removes from the end, so this button and its object name last as long as the panel.
    SetButtons({QString()});
    buttons_[0]->setObjectName("SpeedButton_NoAlteration");
}

void ChordQualityPanel::SetButtons(const QStringList& captions) {
    const int count = std::max<int>(1, int(captions.size()));
    while (int(buttons_.size()) < count) {
        auto* b = new QPushButton(this);
        const int index = int(buttons_.size());
        b->setCheckable(true);
        // Buttons with the same parent form one group, so checking one unchecks the others.
        b->setAutoExclusive(true);
        b->setFocusPolicy(Qt::StrongFocus);
        // The index is captured once, at creation. It stays right because buttons are added and
        // removed only at the end of the list.
        connect(b, &QPushButton::clicked, this, [this, index] {
            if (onButton) onButton(index);
        });
        buttons_.push_back(b);
    }
    // Going from four captions to two deletes buttons 3 and 2; buttons 0 and 1 keep their checked
    // state.
    while (int(buttons_.size()) > count) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    for (int i = 0; i < count; ++i) {
        const QString text = i < captions.size() ? captions[i] : QString();
        buttons_[size_t(i)]->setText(text);
        buttons_[size_t(i)]->setAccessibleName(QString(text).remove('&'));
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        buttons_[size_t(i)]->show();
    }
    Arrange();
}

// Runs only from SetButtons and on a resize, so a new label text set through Label() changes the
// layout at the next of these.
void ChordQualityPanel::Arrange() {
    const int labelWidth = QFontMetrics(label_->font()).horizontalAdvance(label_->text());
    const ChordQualityLayout l =
        LayoutChordQuality(width() - 4, labelWidth, ButtonCount(), height());
    // An empty label stays hidden even if the layout has room for it.
    label_->setVisible(l.labelShown && !label_->text().isEmpty());
    label_->setGeometry(8, 0, labelWidth + 2, height());
    for (size_t i = 0; i < l.buttons.size() && i < buttons_.size(); ++i) {
        const PanelRect& r = l.buttons[i];
        buttons_[i]->setGeometry(r.x, r.y, r.w, r.h);
    }
}

void ChordQualityPanel::resizeEvent(QResizeEvent*) {
    Arrange();
}

void ChordQualityPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TileBackground(p, this, "bg_main");
}

}  // namespace vl
