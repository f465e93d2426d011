// tKelMainCommon on Qt: every action of the program as a QAction (with its radio group,
// shortcuts, picture and check mark), every timer as a QTimer, and the exercise panel. It
// implements the ExerciseWindow interface that the kernel and the exercises drive, and reports
// the user's input and the timer ticks to the kernel through ExerciseWindowInput.
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QObject>
#include <QTimer>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "exercises/base/exercise_window.h"
#include "ui/exercise_panel.h"

namespace vl {

class TVirandoleMain;

class QtExerciseWindow : public QObject, public ExerciseWindow {
  public:
    explicit QtExerciseWindow(QObject* parent = nullptr);
    ~QtExerciseWindow() override;

    void SetInput(ExerciseWindowInput* input) { input_ = input; }
    ExerciseWindowInput* Input() const { return input_; }
    // The main window the panel, the labels and the tool windows belong to.
    void SetMainWindow(TVirandoleMain* main) { main_ = main; }
    // An action whose window this program does not have: it stays disabled whatever the
    // kernel says.
    void SetUnavailable(ActionId id);
    // Timer handlers and input do nothing once the main window is being destroyed.
    void SetClosing() { closing_ = true; }

    QAction* Action(ActionId id) const { return actions_[size_t(id)]; }
    // Puts a main-window item (a submenu's action, a spin box's action) in the place of an
    // entry of the table, so the kernel's enabled and visible states reach it.
    void BindAction(ActionId id, QAction* action);
    // A label of the main window that the kernel fills; a label on a toolbar is shown and
    // hidden through its toolbar item.
    void BindLabel(LabelId id, QLabel* label, QAction* toolbarItem = nullptr);
    // Hook for the spin boxes the main window makes.
    void BindSpin(SpinId id, std::function<void(int)> setter);

    ExercisePanel* Panel() const { return panel_; }
    QTimer* Timer(TimerId id) const { return timers_[size_t(id)]; }
    const tExWinState& LastLayoutState() const { return lastState_; }
    // LowestKey and HighestKey: the keys the visible instruments can show for the question.
    KeyRangeResult KeyRangeShown() const { return keyRange_; }

    // Applies the interface texts to the actions (captions, hints, composed items).
    void ApplyTexts();
    // The user changed a spin box.
    void ReportSpin(SpinId id, int value);
    // Relayouts after a resize of the panel.
    void Relayout();
    // A sound file of the media folder (verdict sounds); nothing when none is set.
    std::function<void(const std::string&)> playWave;
    // A numbered tip (peripheral); nothing when none is set.
    std::function<void(int)> showTip;
    // Runs before an action is reported to the kernel.
    std::function<void(ActionId)> beforeReport;
    // The piano's caption stepped its instrument to this program.
    std::function<void(int)> instrumentStepped;
    // A tap on the clap pad or the rhythm rows, with its input event's time stamp (ms).
    std::function<void(TapSource source, bool pressed, qint64 stampMs)> tapped;

    // ---- ExerciseWindow ----
    void SetActionEnabled(ActionId id, bool enabled) override;
    bool ActionEnabled(ActionId id) const override;
    void SetActionChecked(ActionId id, bool checked) override;
    bool ActionChecked(ActionId id) const override;
    void SetActionVisible(ActionId id, bool visible) override;
    bool ActionVisible(ActionId id) const override;
    void SetActionCaption(ActionId id, const std::string& caption) override;
    std::string ActionCaption(ActionId id) const override;
    void SetSpinValue(SpinId id, int value) override;

    void SetTimerInterval(TimerId id, int ms) override;
    int TimerInterval(TimerId id) const override;
    void StartTimer(TimerId id) override;
    void StopTimer(TimerId id) override;
    bool TimerRunning(TimerId id) const override;

    void SetControlButtonPicture(int index, int imageIndex) override;
    void LayoutControlButtons(int gap) override;
    void FocusControlButton(int index) override;
    int MainClientWidth() const override;

    int AnswerButtonCount() const override { return panel_->AnswerCount(); }
    void AddAnswerButton() override;
    void SetAnswerButtonCaption(int tag, const std::string& caption) override;
    void SetAnswerButtonEnabled(int tag, bool enabled) override;
    void FocusAnswerButton(int tag) override;
    int TextWidth(const std::string& text) const override;

    void SetButtonAB(int which, const std::string& caption, int fontSize) override;

    void ShowInfoIcon(int icon, bool clapPadShown) override;
    void SetLabel(LabelId id, const std::string& text) override;
    std::string Label(LabelId id) const override;
    void SetLabelVisible(LabelId id, bool visible) override;
    bool LabelVisible(LabelId id) const override;
    void SetLabelHint(LabelId id, const std::string& hint) override;
    bool InfoTextFits(const std::string& text) const override;

    void ShowViews(uint32_t viewFlags, int answerButtons) override;
    uint32_t ShownViewFlags() const override { return panel_->ShownFlags(); }
    void Layout(const tExWinState& state, bool pitchExercise) override;
    bool LayoutTooSmall() const override { return lastLayout_.tooSmall; }
    void SetSwitching(bool switching) override;
    void SetPanelInMainWindow(bool inMain) override;
    void SetPanelEnabled(bool enabled) override;
    void ShowExerciseMenu(bool shown) override;
    void SetMainCaption(const std::string& caption) override;
    void ShowToolWindow(ToolWindowId id, bool visible) override;

    void SetShapeVisible(ShapeId id, bool visible) override;
    bool ShapeVisible(ShapeId id) const override;
    void SetShapeTag(ShapeId id, int tag) override;
    int ShapeTag(ShapeId id) const override;
    void SetShapeColour(ShapeId id, uint32_t colour) override;

    void ShowTones(DisplayId display, const DisplayContent& content) override;
    void SetHoverTone(const tToneDef& tone, int source) override;
    void RepaintDisplays() override;
    KeyRange InstrumentRange(DisplayId display) const override;
    KeyRange KeysShown() const override { return {keyRange_.lowestKey, keyRange_.highestKey}; }
    int GuitarFirstNote() const override;
    void AssignGuitarStrings(std::span<tToneRec> tones) const override;
    void ScrollStaff(int position) override;
    void SetStaffCursor(int cursor) override;
    int StaffCursor() const { return staffCursor_; }
    void ShowRhythm(tClapRhythm* rhythm, bool judged) override;
    void MarkBar(int bar) override;
    void RepaintMetronome() override;
    void FocusClapPad() override;
    bool ClapPadFocused() const override;
    void SetClapLamp(bool lit) override;

    void SetProgress(int percent) override;
    void SetMidiInLamp(MidiInLamp lamp) override;
    void SetInputLevel(int level) override;
    void ShowPitch(int deviation, int note) override;
    void ShowBeat(int beat, int beatsPerBar) override;
    void AddDeviceNote(const std::string& text) override;
    void ShowTip(int number) override;
    void PlayWave(const std::string& file) override;

  private:
    void CreateActions();
    void CreateTimers();
    void WirePanel();
    void WireDisplays();
    void Triggered(ActionId id, bool checked);
    void ApplyChecks(int group);
    // The staff's switches follow the check marks of their items (the effective values).
    void SyncStaffSwitches();
    // Keyboard between the control buttons and into the answer buttons.
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool ControlKey(int index, int key, Qt::KeyboardModifiers mods);
    bool AnswerKey(int tag, int key, Qt::KeyboardModifiers mods);
    // Focuses the remembered answer button (else the first usable one); false when none.
    bool FocusAnswerArea();
    bool FocusControlArea();
    bool Usable(QWidget* w) const;
    // A control or answer button got the focus: it is remembered (here and by the exercise).
    void Remember(QObject* focused);

    ExerciseWindowInput* input_ = nullptr;
    TVirandoleMain* main_ = nullptr;
    ExercisePanel* panel_;
    std::array<QAction*, kActionCount> actions_{};
    std::array<bool, kActionCount> checked_{};
    std::array<bool, kActionCount> visible_{};
    std::array<bool, kActionCount> unavailable_{};
    std::map<int, QActionGroup*> groups_;
    std::array<QTimer*, kTimerCount> timers_{};
    std::array<QLabel*, kLabelCount> labels_{};
    std::array<std::string, kLabelCount> labelTexts_{};
    std::array<QAction*, kLabelCount> labelActions_{};
    std::array<bool, kLabelCount> labelVisible_{};
    std::array<std::function<void(int)>, 4> spinSetters_{};
    std::array<int, 4> spinValues_{};
    tExWinState lastState_;
    PanelLayoutResult lastLayout_;
    bool layoutValid_ = false;
    bool switching_ = false;
    bool closing_ = false;
    bool pitchExercise_ = false;
    int staffCursor_ = 0;
    KeyRangeResult keyRange_;
    int questionLow_ = 48, questionHigh_ = 84;
    void ComputeKeyRange();
    bool arrangeResults_ = false;  // the menu was left: arrange the results row when shown
    int focusedAnswer_ = 0;        // the answer button that had the focus last
    int focusedControl_ = 0;       // the control button that had the focus last
};

// An ActionId's caption from a "caption|hint" text and the hint part.
std::string CaptionPart(const std::string& text);
std::string HintPart(const std::string& text);

}  // namespace vl
