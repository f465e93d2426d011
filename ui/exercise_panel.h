// Panel1 of the exercise window: the information line, the five control buttons, the buttons
// A and B, the staves, the chord-quality panel, guitar, piano and the answer buttons with
// their highlight shapes. The panel shows and places its parts; what they mean is the
// business of the exercise window and the kernel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include "display/guitar_view.h"
#include "display/piano_view.h"
#include "display/staff_view.h"
#include "exercises/base/exercise_window.h"
#include "ui/panel_layout.h"
#include "ui/panel_widgets.h"
#include "ui/rhythm_staff.h"

namespace vl {

class ExercisePanel : public QWidget {
  public:
    explicit ExercisePanel(QWidget* parent = nullptr);

    InfoPanel* Info() const { return info_; }
    QLabel* Info2() const { return info2_; }
    ControlButton* Control(int index) const { return controls_[size_t(index)]; }
    int AnswerCount() const { return int(answers_.size()); }
    AnswerButton* Answer(int tag) const;
    AnswerButton* AddAnswer();
    QPushButton* ButtonAB(int which) const { return which == 0 ? buttonA_ : buttonB_; }
    HighlightShape* Shape(ShapeId id) const { return shapes_[size_t(id)]; }

    SheetView* Staff() const { return staff_; }
    StaffFrameView* Staff2() const { return staff2_; }
    GuitarView* Guitar() const { return guitar_; }
    PianoView* Piano() const { return piano_; }
    QWidget* Bars() const { return bars_; }
    ChordQualityPanel* ChordQuality() const { return chordQuality_; }
    tClapControl* ClapPad() const { return clapPad_; }
    // The rhythm rows, shown in the staff's place while the clap pad is shown.
    RhythmStaff* Rhythm() const { return rhythm_; }
    bool RhythmMode() const { return rhythmMode_; }

    // Shows and hides the parts for the view flags; the first `answerButtons` are shown.
    void ShowViews(uint32_t flags, int answerButtons);
    uint32_t ShownFlags() const { return shown_; }
    // Lays the parts out for the exercise's state (the numbers of LayoutExercisePanel).
    PanelLayoutResult ApplyLayout(const tExWinState& state);
    // Places the five control buttons left to right with `gap` pixels between them.
    void LayoutControls(int gap);
    // Places a highlight shape around answer button `tag` (nothing for a tag out of range).
    void PlaceShapeAround(ShapeId id, int tag);

    std::function<void()> onResize;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void SetVisible(QWidget* w, bool on);

    InfoPanel* info_;
    QLabel* info2_;
    std::array<ControlButton*, 5> controls_{};
    std::vector<AnswerButton*> answers_;
    QPushButton* buttonA_;
    QPushButton* buttonB_;
    std::array<HighlightShape*, kShapeCount> shapes_{};
    SheetView* staff_;
    StaffFrameView* staff2_;
    GuitarView* guitar_;
    PianoView* piano_;
    ChordQualityPanel* chordQuality_;
    QWidget* bars_;
    QToolButton* tip_;
    tClapControl* clapPad_;
    RhythmStaff* rhythm_;
    bool rhythmMode_ = false;
    uint32_t shown_ = 0;
    int controlGap_ = 4;
};

}  // namespace vl
