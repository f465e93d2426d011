// The exercise window without a screen: it keeps the state of every action, label, shape,
// control and answer button, view flag and display, records every call in order, and runs the
// timers on a manual clock (AdvanceMs fires the timers that come due, in order). The tests and
// the command-line tool drive the whole question cycle through it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exercises/base/exercise_window.h"

namespace vl {

class HeadlessWindow : public ExerciseWindow {
  public:
    struct ActionState {
        bool enabled = true, checked = false, visible = true;
        std::string caption;
    };
    struct TimerState {
        int interval = 0;
        bool running = false;
        int64_t dueMs = 0;  // next tick on the manual clock
        int fired = 0;      // ticks delivered so far
    };
    struct ShapeState {
        bool visible = false;
        int tag = 0;
        uint32_t colour = 0;
    };
    struct DisplayState {
        std::vector<tToneRec> tones;
        DisplayContent content;  // tones span points at `tones`
        int shows = 0;
    };

    HeadlessWindow();

    // Where ticks and input go (the kernel). Without one, ticks are counted only.
    void SetInput(ExerciseWindowInput* input) { input_ = input; }

    // ---- the manual clock ----
    int64_t NowMs() const { return nowMs_; }
    // Moves the clock on, firing every running timer whose tick comes due, earliest first (a
    // tie goes to the timer listed first).
    void AdvanceMs(int64_t ms);
    // Fires the running timer that comes due next and moves the clock to its tick; false when
    // no timer runs (or the next tick lies beyond `limitMs` from now).
    bool FireNext(int64_t limitMs = INT64_MAX);

    // ---- user input as the Qt window would report it ----
    // Executes an action: an auto-check action is toggled first; a disabled or invisible one
    // does nothing (returns false).
    bool Trigger(ActionId id);
    void ClickAnswerButton(int tag, bool listen = false);
    void ClickButtonAB(int which);
    void Pointer(DisplayId display, int kind, const tToneDef& tone, bool rightButton = false);
    bool Key(int key, bool ctrl = false);
    void KeyUp(int key);
    void Spin(SpinId id, int value);

    // ---- what the window shows ----
    const ActionState& Action(ActionId id) const { return actions_[static_cast<size_t>(id)]; }
    const TimerState& Timer(TimerId id) const { return timers_[static_cast<size_t>(id)]; }
    const ShapeState& Shape(ShapeId id) const { return shapes_[static_cast<size_t>(id)]; }
    const DisplayState& Display(DisplayId id) const { return displays_[static_cast<size_t>(id)]; }
    int InfoIcon() const { return infoIcon_; }
    int ControlPicture(int index) const { return controlPictures_[static_cast<size_t>(index)]; }
    int FocusedControl() const { return focusedControl_; }
    const std::string& ButtonABCaption(int which) const { return abCaptions_[which]; }
    // Caption of answer button `tag` (1-based).
    const std::string& AnswerCaption(int tag) const { return answerCaptions_.at(tag - 1); }
    int ButtonABFontSize(int which) const { return abFontSizes_[which]; }
    const std::string& MainCaption() const { return caption_; }
    bool PanelInMainWindow() const { return panelInMain_; }
    bool ExerciseMenuShown() const { return menuShown_; }
    int Progress() const { return progress_; }
    MidiInLamp Lamp() const { return lamp_; }
    int SpinValue(SpinId id) const { return spins_[static_cast<size_t>(id)]; }
    const tToneDef& HoverTone() const { return hover_; }
    int HoverSource() const { return hoverSource_; }
    const tExWinState& LastLayoutState() const { return lastLayout_; }
    const std::vector<int>& Tips() const { return tips_; }
    const std::vector<std::string>& Waves() const { return waves_; }
    int Level() const { return level_; }
    std::pair<int, int> Beat() const { return beat_; }
    std::pair<int, int> Pitch() const { return pitch_; }
    const std::vector<std::string>& DeviceNotes() const { return deviceNotes_; }

    // Every call, one line each ("SetActionEnabled Action_ExCtrl_Stop 1"), in order.
    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // Recording every call costs time in long runs (the drill); off keeps the state only.
    void SetLogging(bool on) { logging_ = on; }

    // Window geometry the layout and the control buttons depend on.
    int mainClientWidth = 900;
    int panelHeight = 493;
    bool tooSmall = false;
    KeyRange pianoRange{41, 95};
    KeyRange guitarRange{40, 88};
    int guitarFirstNote = 40;
    KeyRange keysShown{21, 108};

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
    int MainClientWidth() const override { return mainClientWidth; }

    int AnswerButtonCount() const override { return static_cast<int>(answerCaptions_.size()); }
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
    bool LabelVisible(LabelId id) const override { return labelVisible_[static_cast<size_t>(id)]; }
    bool InfoTextFits(const std::string& text) const override;

    void ShowViews(uint32_t viewFlags, int answerButtons) override;
    uint32_t ShownViewFlags() const override { return shownFlags_; }
    void Layout(const tExWinState& state, bool pitchExercise) override;
    bool LayoutTooSmall() const override { return tooSmall; }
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
    int GuitarFirstNote() const override { return guitarFirstNote; }
    KeyRange KeysShown() const override { return keysShown; }
    void AssignGuitarStrings(std::span<tToneRec> tones) const override;
    void ScrollStaff(int position) override;
    void SetStaffCursor(int cursor) override { staffCursor_ = cursor; }
    void ShowRhythm(tClapRhythm* rhythm, bool judged) override;
    void MarkBar(int bar) override;
    void RepaintMetronome() override { ++metronomeRepaints_; }
    void FocusClapPad() override { clapPadFocused_ = true; }
    bool ClapPadFocused() const override { return clapPadFocused_; }
    // What the rhythm display was last given, the underlined bar and the metronome repaints.
    const tClapRhythm* ShownRhythm() const { return shownRhythm_; }
    bool RhythmJudged() const { return rhythmJudged_; }
    void SetClapLamp(bool lit) override { clapLamp_ = lit; }
    bool ClapLampLit() const { return clapLamp_; }
    int MarkedBar() const { return markedBar_; }
    int MetronomeRepaints() const { return metronomeRepaints_; }
    int StaffCursor() const { return staffCursor_; }

    void SetProgress(int percent) override;
    void SetMidiInLamp(MidiInLamp lamp) override;
    void SetInputLevel(int level) override;
    void ShowPitch(int deviation, int note) override;
    void ShowBeat(int beat, int beatsPerBar) override;
    void AddDeviceNote(const std::string& text) override;
    void ShowTip(int number) override;
    void PlayWave(const std::string& file) override;

  private:
    void Record(std::string line);
    TimerState& T(TimerId id) { return timers_[static_cast<size_t>(id)]; }

    ExerciseWindowInput* input_ = nullptr;
    bool logging_ = true;
    std::vector<std::string> log_;
    std::vector<std::string> deviceNotes_;
    int64_t nowMs_ = 0;

    std::array<ActionState, kActionCount> actions_{};
    std::array<TimerState, kTimerCount> timers_{};
    std::array<std::string, kLabelCount> labels_{};
    std::array<bool, kLabelCount> labelVisible_{};
    std::array<ShapeState, kShapeCount> shapes_{};
    std::array<DisplayState, 3> displays_{};
    std::array<int, 5> controlPictures_{};
    std::array<int, 4> spins_{};
    std::array<bool, kToolWindowCount> toolWindows_{};
    std::vector<std::string> answerCaptions_;
    std::vector<bool> answerEnabled_;
    std::array<std::string, 2> abCaptions_{"A", "B"};
    std::array<int, 2> abFontSizes_{36, 36};
    int focusedControl_ = -1;
    int focusedAnswer_ = 0;
    int infoIcon_ = 0;
    uint32_t shownFlags_ = 0;
    bool panelInMain_ = false, panelEnabled_ = true, menuShown_ = false, switching_ = false;
    std::string caption_;
    int progress_ = 0;
    MidiInLamp lamp_ = MidiInLamp::Hidden;
    tToneDef hover_{};
    int hoverSource_ = 0;
    int layouts_ = 0;
    tExWinState lastLayout_;
    std::vector<int> tips_;
    std::vector<std::string> waves_;
    int level_ = 0;
    int staffCursor_ = 0;
    const tClapRhythm* shownRhythm_ = nullptr;
    bool clapLamp_ = false;
    bool rhythmJudged_ = false;
    int markedBar_ = 0;
    int metronomeRepaints_ = 0;
    bool clapPadFocused_ = false;
    std::pair<int, int> beat_{0, 0}, pitch_{0, 0};
};

}  // namespace vl
