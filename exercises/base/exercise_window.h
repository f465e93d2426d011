// The exercise window as the kernel and the exercises see it, and what the window reports back.
//
// ExerciseWindow is everything the question cycle shows or drives on screen: the actions and
// menu items (enabled, checked, visible, caption), the timers by name with their intervals, the
// five control buttons, the answer buttons, the buttons A and B, the information line and icon,
// the view flags and the layout, the flash and highlight shapes, the staff, piano and guitar,
// and the main-window labels. The Qt window implements it with widgets; HeadlessWindow
// (core/kernel) records every call and runs the timers on a manual clock.
//
// ExerciseWindowInput is the other direction: user input and timer ticks, which the window
// hands to the kernel and never acts on itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exercises/base/window_ids.h"
#include "music/tones.h"

namespace vl {

class tClapRhythm;

// One control button: index 0 new question, 1 repeat question, 2 button 3, 3 button 4, 4 stop.
struct ControlButtonDef {
    bool Enabled = false;
    int32_t ImageIndex = 0;  // into the control-button picture table
    std::string Caption;
};
using tControlButtonSettings = std::array<ControlButtonDef, 5>;

// The width of an answer button before a caption widens it.
inline constexpr int kAnswerButtonWidth = 75;

// The part of an exercise that the exercise window shows.
struct tExWinState {
    tControlButtonSettings Buttons;
    int32_t FocusedButton = -1;
    uint8_t InfoIcon = 0;
    std::string InfoText;
    std::string InfoText2;
    uint32_t ViewFlags = 0;
    int32_t AnswerButtonCount = 0;
    int32_t FocusedAnswerButton = 0;
    int32_t AnswerButtonWidth = kAnswerButtonWidth;
    int32_t CorrectMarkButton = 0;
    int32_t WrongMarkButton = 0;
};

// What a display shows of a question: its tones, and for the staff the key and clef layout.
struct DisplayContent {
    std::span<const tToneRec> tones;
    int octaveShift = 0;  // piano and guitar: semitones between written and shown pitch
    int keyFifths = 0;    // staff
    int keyMode = 0;
    int clefLayout = 0;
    int rangeLow = 48, rangeHigh = 84;  // the question's range (staff layout, keys shown)
    // Staff: the tones of a chord share one x; a chord ends at a tone whose group marker is
    // not 0, and a bar line separates it from the next one.
    bool stackedChords = false;
    // Staff: a framed name above each chord, in chord order (colour as Windows BGR).
    struct ChordLabel {
        std::string text;
        uint32_t colour = 0;
    };
    std::vector<ChordLabel> chordLabels;
    // Staff: leave room for one more chord (the question is open).
    bool reserveChord = false;
    // Names of entered notes are written in this key (fifths keyFifths); without a known key
    // movable do names fall back to the letters' own syllables.
    bool keyKnown = false;
};

// The key range a piano or guitar can show with its octave shift 0.
struct KeyRange {
    int lowest = 21;
    int highest = 108;
};

class ExerciseWindow {
  public:
    virtual ~ExerciseWindow() = default;

    // ---- actions and menu items ----
    virtual void SetActionEnabled(ActionId id, bool enabled) = 0;
    virtual bool ActionEnabled(ActionId id) const = 0;
    // Checking a member of a radio group unchecks the other members.
    virtual void SetActionChecked(ActionId id, bool checked) = 0;
    virtual bool ActionChecked(ActionId id) const = 0;
    virtual void SetActionVisible(ActionId id, bool visible) = 0;
    virtual bool ActionVisible(ActionId id) const = 0;
    virtual void SetActionCaption(ActionId id, const std::string& caption) = 0;
    virtual std::string ActionCaption(ActionId id) const = 0;
    // The value of a spin box (auto-new delay, auto-replay delay, the two tempo boxes).
    virtual void SetSpinValue(SpinId id, int value) = 0;

    // ---- timers ----
    // A running timer fires every interval; the window reports each tick through
    // ExerciseWindowInput::TimerFired. Setting the interval of a running timer restarts it.
    virtual void SetTimerInterval(TimerId id, int ms) = 0;
    virtual int TimerInterval(TimerId id) const = 0;
    // Starts (or restarts) the timer from now.
    virtual void StartTimer(TimerId id) = 0;
    virtual void StopTimer(TimerId id) = 0;
    virtual bool TimerRunning(TimerId id) const = 0;

    // ---- control buttons ----
    // Picture of button 0..4 (captions and enabled states follow the control actions).
    virtual void SetControlButtonPicture(int index, int imageIndex) = 0;
    // Lays the five buttons out from left to right with this gap between them.
    virtual void LayoutControlButtons(int gap) = 0;
    // Gives button 0..4 the keyboard focus.
    virtual void FocusControlButton(int index) = 0;
    // Width of the main window's client area (decides the gap between control buttons).
    virtual int MainClientWidth() const = 0;

    // ---- answer buttons ----
    virtual int AnswerButtonCount() const = 0;
    // Appends one hidden answer button; its tag is the new count.
    virtual void AddAnswerButton() = 0;
    virtual void SetAnswerButtonCaption(int tag, const std::string& caption) = 0;
    virtual void SetAnswerButtonEnabled(int tag, bool enabled) = 0;
    virtual void FocusAnswerButton(int tag) = 0;
    // Width of a text in the answer buttons' font, in pixels.
    virtual int TextWidth(const std::string& text) const = 0;

    // ---- buttons A and B (interval comparison) ----
    // which: 0 A, 1 B.
    virtual void SetButtonAB(int which, const std::string& caption, int fontSize) = 0;

    // ---- information line ----
    // Icon 0..6 (0 hides it); placed past the clap pad when that is shown.
    virtual void ShowInfoIcon(int icon, bool clapPadShown) = 0;
    virtual void SetLabel(LabelId id, const std::string& text) = 0;
    virtual std::string Label(LabelId id) const = 0;
    virtual void SetLabelVisible(LabelId id, bool visible) = 0;
    // The hint shown when the pointer rests on a label.
    virtual void SetLabelHint(LabelId id, const std::string& hint) {
        (void)id;
        (void)hint;
    }
    virtual bool LabelVisible(LabelId id) const = 0;
    // Whether a text fits into the information line.
    virtual bool InfoTextFits(const std::string& text) const = 0;

    // ---- view and layout ----
    // Shows and hides the panel's parts; the first `answerButtons` answer buttons are shown.
    virtual void ShowViews(uint32_t viewFlags, int answerButtons) = 0;
    virtual uint32_t ShownViewFlags() const = 0;
    // Lays the exercise panel out from the active exercise's state.
    virtual void Layout(const tExWinState& state, bool pitchExercise) = 0;
    // The last layout did not fit into the panel.
    virtual bool LayoutTooSmall() const = 0;
    // Repaints are suppressed while a switch of exercises runs.
    virtual void SetSwitching(bool switching) = 0;
    // The exercise panel is lent to the main window (an exercise is active) or given back.
    virtual void SetPanelInMainWindow(bool inMain) = 0;
    virtual void SetPanelEnabled(bool enabled) = 0;
    // Shows the exercise menu inside the main window (0 active) or hides it.
    virtual void ShowExerciseMenu(bool shown) = 0;
    virtual void SetMainCaption(const std::string& caption) = 0;
    virtual void ShowToolWindow(ToolWindowId id, bool visible) = 0;

    // ---- shapes ----
    virtual void SetShapeVisible(ShapeId id, bool visible) = 0;
    virtual bool ShapeVisible(ShapeId id) const = 0;
    // The tag: the answer button a shape marks, or the state of shape A or B.
    virtual void SetShapeTag(ShapeId id, int tag) = 0;
    virtual int ShapeTag(ShapeId id) const = 0;
    virtual void SetShapeColour(ShapeId id, uint32_t colour) = 0;

    // ---- displays ----
    virtual void ShowTones(DisplayId display, const DisplayContent& content) = 0;
    // The tone under the pointer or sounding from an input (pitch 0: none).
    virtual void SetHoverTone(const tToneDef& tone, int source) = 0;
    virtual void RepaintDisplays() = 0;
    // What piano and guitar can show without shifting, and the guitar's first (open lowest)
    // note.
    virtual KeyRange InstrumentRange(DisplayId display) const = 0;
    // The keys the visible instruments show for the question (the lowest and highest key,
    // octave shifts included); with neither instrument shown, all keys.
    virtual KeyRange KeysShown() const = 0;
    virtual int GuitarFirstNote() const = 0;
    // Gives each tone the string of the current tuning that plays it (byte 3).
    virtual void AssignGuitarStrings(std::span<tToneRec> tones) const = 0;
    virtual void ScrollStaff(int position) = 0;
    // The staff's pointer: a cursor of the note tools (5 whole .. 9 sixteenth, 12 rubber, 15-20
    // notes, 22-27 rests, 28 tie; 0 the default pointer).
    virtual void SetStaffCursor(int cursor) = 0;

    // ---- the rhythm display ----
    // The rhythm the staff draws (null: none) and whether the judged attempt (the claps and
    // the marks of the notes and bars) is drawn on it.
    // The window writes where it drew each note into the rhythm's notes.
    virtual void ShowRhythm(tClapRhythm* rhythm, bool judged) = 0;
    // Underlines bar `bar` (from 1) of the shown rhythm; 0 clears the underline.
    virtual void MarkBar(int bar) = 0;
    virtual void RepaintMetronome() = 0;
    // The clap pad takes the keyboard focus, and whether it has it.
    virtual void FocusClapPad() = 0;
    virtual bool ClapPadFocused() const = 0;
    // The clap lamp (the pad's picture of a held tap) lights while a tap sounds.
    virtual void SetClapLamp(bool lit) { (void)lit; }

    // ---- main window ----
    virtual void SetProgress(int percent) = 0;
    virtual void SetMidiInLamp(MidiInLamp lamp) = 0;
    virtual void SetInputLevel(int level) = 0;
    virtual void ShowPitch(int deviation, int note) = 0;
    virtual void ShowBeat(int beat, int beatsPerBar) = 0;
    // A note about the sound devices (a silent synthesizer): it joins what the status bar says
    // about them and stays there.
    virtual void AddDeviceNote(const std::string& text) = 0;
    // A numbered tip (peripheral).
    virtual void ShowTip(int number) = 0;
    // Plays a sound file of the media folder asynchronously (verdict sounds).
    virtual void PlayWave(const std::string& file) = 0;
};

// Input of the exercise window, implemented by the kernel.
class ExerciseWindowInput {
  public:
    virtual ~ExerciseWindowInput() = default;
    // An action or menu item was executed (after the window toggled an auto-check action).
    virtual void ActionExecuted(ActionId id) = 0;
    virtual void TimerFired(TimerId id) = 0;
    virtual void SpinChanged(SpinId id, int value) = 0;
    // Answer button `tag` clicked; listen: with the right mouse button.
    virtual void AnswerButtonClicked(int tag, bool listen) = 0;
    // Button A (0) or B (1).
    virtual void ButtonABClicked(int which) = 0;
    // Pointer on a display: kind 0 press, 1 move, 2 release, 3 leave; the tone under it.
    virtual void PointerInput(DisplayId display, int kind, const tToneDef& tone,
                              bool rightButton) = 0;
    // A key of the keyboard: Qt key code and whether Ctrl is held; returns whether it was used.
    virtual bool KeyPressed(int key, bool ctrl) = 0;
    // A key was released.
    virtual void KeyReleased(int key) { (void)key; }
    // An item of the add-interval menu: n diatonic steps (8 a ninth above .. -8 below).
    virtual void AddIntervalClicked(int steps) = 0;
    // A control button (0..4) or an answer button (its tag) received the keyboard focus.
    virtual void FocusEntered(bool answerButton, int index) {
        (void)answerButton;
        (void)index;
    }
};

// Key codes KeyPressed understands (the values of Qt's keys).
namespace keys {
enum : int {
    kEscape = 0x01000000,
    kInsert = 0x01000006,
    kDelete = 0x01000007,
    kControl = 0x01000021,
    kF5 = 0x01000034,
    kA = 0x41,
    kB = 0x42,
};
}  // namespace keys

}  // namespace vl
