// The small widgets of the exercise panel: the skinned control buttons, the answer buttons,
// the highlight shapes, the information panel with its icon and text, and the tiled
// backgrounds.
#pragma once

#include <functional>
#include <vector>

#include <QStringList>

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace vl {

// Paints a picture of the resource file repeated over a widget, offset by the widget's place
// in its window so the pattern continues across neighbouring widgets.
void TileBackground(QPainter& painter, QWidget* widget, const char* picture);

// One of the five control buttons: a round picture on the left and the caption beside it.
class ControlButton : public QPushButton {
  public:
    ControlButton(int index, QWidget* parent);

    int Index() const { return index_; }
    void SetPicture(int imageIndex);
    int Picture() const { return picture_; }
    QSize sizeHint() const override { return {154, 38}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int index_;
    int picture_ = 0;
    bool hovered_ = false;
};

// An answer button: a left click answers, a right click listens to the answer.
class AnswerButton : public QPushButton {
  public:
    AnswerButton(int tag, QWidget* parent);
    int Tag() const { return tag_; }

    // Called with the tag and whether the right button was used.
    std::function<void(int tag, bool listen)> onClick;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int tag_;
    bool rightDown_ = false;
};

// A rounded rectangle with a grey pen behind a button (Shape_correct, Shape_wrong, ShapeA/B).
class HighlightShape : public QWidget {
  public:
    explicit HighlightShape(QWidget* parent);
    void SetColour(const QColor& colour);
    QColor Colour() const { return colour_; }
    int tag = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_{0x7C, 0xD3, 0x7C};
};

// Info_Panel: the orange band at the top with the information icon and Label_Info.
class InfoPanel : public QWidget {
  public:
    explicit InfoPanel(QWidget* parent);

    QLabel* Label() const { return label_; }
    // Icon 1..6, 0 hides it.
    void SetIcon(int icon);
    int Icon() const { return icon_; }
    // Places icon and label (PlaceInfoLine) and fits the text.
    void Place(int iconLeft, int labelLeft);
    void SetText(const QString& text);
    // The font size 15..9 at which the text fits beside the icon.
    void FitText();
    bool TextFits(const QString& text) const;

    std::function<void(bool pressed)> onPress;  // the panel as a clap pad

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QLabel* label_;
    int icon_ = 0;
    int iconLeft_ = 8;
};

// Panel_ChordQuality: Label_ChordQuality and the quality buttons (the first one,
// SpeedButton_NoAlteration, stands for the chord without alteration). The label shows only
// when the buttons leave room for it; the buttons share the width.
class ChordQualityPanel : public QWidget {
  public:
    explicit ChordQualityPanel(QWidget* parent);

    QLabel* Label() const { return label_; }
    // Sets the captions of the quality buttons (at least the first).
    void SetButtons(const QStringList& captions);
    QPushButton* Button(int i) const {
        return i >= 0 && i < int(buttons_.size()) ? buttons_[size_t(i)] : nullptr;
    }
    int ButtonCount() const { return int(buttons_.size()); }
    std::function<void(int index)> onButton;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Arrange();
    QLabel* label_;
    std::vector<QPushButton*> buttons_;
};

}  // namespace vl
