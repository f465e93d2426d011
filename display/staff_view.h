// The staff widgets. StaffFrameView is the framed drawing area on staff paper that scrolls
// when its content is taller than the window (the rhythm rows are drawn on one); SheetView is
// the pitch staff: clefs, key signature, notes with ledger lines, accidentals, bar lines and
// beams, the note being entered, and mouse input that yields the note under the pointer.
#pragma once

#include <QColor>
#include <QScrollBar>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "display/offscreen_view.h"
#include "display/pixel_box.h"
#include "display/staff_layout.h"

namespace vl {

class StaffFrameView : public OffscreenView {
    Q_OBJECT

  public:
    explicit StaffFrameView(QWidget* parent = nullptr);

    // The drawing area inside the frame, in widget coordinates (without the scroll bar).
    PixelBox DrawingArea() const {
        EnsureLayout();
        return area_;
    }
    // Height of the content; taller content scrolls (at most 1200 pixels).
    void SetContentHeight(int height);
    int ContentHeight() const {
        EnsureLayout();
        return contentHeight_;
    }
    int ScrollPosition() const;
    void SetScrollPosition(int position);
    int MaxScrollPosition() const;

    // Something else draws the content (the rhythm rows): it paints in content coordinates on
    // the paper, which is already laid.
    using ContentPainter = std::function<void(QPainter& painter, const QSize& contentSize)>;
    void SetContentPainter(ContentPainter painter);

    QSize sizeHint() const override { return {693, 210}; }

  protected:
    void PaintPicture(QPainter& painter) const override;
    void Relayout() override;
    // Paints the content in content coordinates (the paper is laid).
    virtual void PaintContent(QPainter& painter) const;
    // The drawing area changed size.
    virtual void AreaResized() {}
    // Converts a widget point to content coordinates.
    QPoint ToContent(QPoint widgetPoint) const;

  private:
    void PlaceScrollBar();

    PixelBox area_;
    int contentHeight_ = 0;
    QScrollBar* scrollBar_;
    ContentPainter contentPainter_;
};

// Colours of the notes by display state (0 pre-selected, 1 tried, 2 question or correct,
// 3 wrong) and of the note being entered.
struct StaffColours {
    std::array<QColor, 4> states{QColor(Qt::black), QColor(Qt::black), QColor(Qt::black),
                                 QColor(0xC0, 0x20, 0x18)};
    QColor entered{0x80, 0x80, 0x80};
};

// What the staff takes from the settings (defaults of a new user).
struct StaffSettings {
    bool mouseAccidentals = false;  // accidentals chosen by mouse position
    bool showKeySignature = true;
    bool showKeyName = true;
};

// A name in a frame above a chord (a chord ends at a tone with a bar line after it).
struct StaffChordLabel {
    QString text;
    QColor colour;
};

// Interface texts of the key-name caption, with the key's name inserted.
inline constexpr int kMajorKeyNameText = 3470;  // "%s major"
inline constexpr int kMinorKeyNameText = 3471;  // "%s minor"

class SheetView : public StaffFrameView {
    Q_OBJECT

  public:
    explicit SheetView(QWidget* parent = nullptr);

    // The staff's numbers. After changing fields directly call Refresh().
    SheetGeometry& Sheet() {
        EnsureLayout();
        return sheet_;
    }
    const SheetGeometry& Sheet() const {
        EnsureLayout();
        return sheet_;
    }

    void SetClefLayout(int layout);
    void SetKey(int fifths, int mode);
    void SetShowKeySignature(bool on);
    void SetShowKeyName(bool on);
    void SetStackedChords(bool on);
    void SetWrap(bool on);
    void SetMouseAccidentals(bool on);
    void ApplySettings(const StaffSettings& settings);
    void SetLayoutOptions(const StaffLayoutOptions& options);
    void SetColours(const StaffColours& colours);
    // Framed names above the chords, the first label above the first chord; empty: none.
    void SetChordLabels(std::vector<StaffChordLabel> labels);
    // Where the frame of each label lies (content coordinates), for tests.
    std::vector<QRect> ChordLabelFrames() const;
    // Sizes the staff for the notes lowest..highest (line spacing, scroll height, mouse range).
    void SetRange(int lowest, int highest);

    // The tones to draw; positions are written back into the copy kept here.
    void SetTones(std::span<const tToneRec> tones);
    const std::vector<tToneRec>& Tones() const { return tones_; }
    const StaffPicture& Picture() const {
        EnsureLayout();
        return picture_;
    }
    // The note being entered, drawn at CursorX (nothing when empty): note value as in byte 6
    // of a tone record, with its name and with the marker under it.
    void SetEnteredNote(std::optional<tToneDef> tone, int noteValue = 0, bool showName = true,
                        bool marker = false);
    // How names are written (the key for movable do and whether it is known).
    void SetNaming(int key, bool keyKnown);

    // x of the clef picture and the sizes the glyphs are drawn at, for tests.
    static constexpr int kClefX = 18;

  signals:
    // hit.tone: the note under the pointer (pitch and spelling); x, y in content coordinates.
    void pointerPressed(const vl::DisplayHit& hit, Qt::MouseButton button);
    void pointerMoved(const vl::DisplayHit& hit, Qt::MouseButtons buttons);
    void pointerReleased(const vl::DisplayHit& hit, Qt::MouseButton button);
    void pointerLeft();

  protected:
    void PaintContent(QPainter& painter) const override;
    void AreaResized() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Relay();
    DisplayHit HitAt(QPoint widgetPoint);
    void PaintSystem(QPainter& painter, int system) const;
    void PaintNote(QPainter& painter, const StaffNote& note) const;
    void PaintHead(QPainter& painter, int x, int y, const StaffNoteValue& value, bool hollow,
                   int flag, const QColor& colour) const;
    void PaintSign(QPainter& painter, const ShownAccidental& sign, int right, int y) const;
    void PaintLedgers(QPainter& painter, int x, int system, const LedgerInfoResult& info) const;
    void PaintEnteredNote(QPainter& painter) const;
    void PaintChordLabels(QPainter& painter) const;

    SheetGeometry sheet_;
    std::vector<tToneRec> tones_;
    StaffPicture picture_;
    StaffLayoutOptions options_;
    StaffColours colours_;
    std::vector<StaffChordLabel> chordLabels_;
    std::optional<tToneDef> entered_;
    int enteredValue_ = 0;
    bool enteredName_ = true;
    bool enteredMarker_ = false;
    int namingKey_ = 0;
    bool keyKnown_ = false;
    int lowest_ = 48, highest_ = 84;
    bool rangeSet_ = false;
};

}  // namespace vl
