// The names of what the exercise window shows and drives: its actions and menu items, timers,
// labels, shapes and displays. The windows map each id to their widget; the headless window
// keeps a record per id. Names are the component names of the program's forms.
#pragma once

#include <cstdint>
#include <string_view>

namespace vl {

// Actions and the menu items the kernel and the exercises set. Every entry has enabled,
// checked, visible and caption. X(name, radio group, auto-check)
//   radio groups: 0 none; checking a member of a group unchecks the other members.
#define VL_WINDOW_ACTIONS(X)                   \
    X(Action_LoadExSetup, 0, false)            \
    X(Action_SaveExSetup, 0, false)            \
    X(Action_SaveAsExSetup, 0, false)          \
    X(Action_Tutor, 0, true)                   \
    X(Action_Tutor_Open, 0, false)             \
    X(Action_Tutor_LessonInfo, 0, false)       \
    X(Action_TutorEdit, 0, false)              \
    X(Action_LoginUserInfo, 0, false)          \
    X(Action_ResetResults, 0, false)           \
    X(Action_Print, 0, false)                  \
    X(Action_Overview, 1, false)               \
    X(Action_Ex1_ChordID, 1, false)            \
    X(Action_Ex2_IntvID, 1, false)             \
    X(Action_Ex3_IntvComp, 1, false)           \
    X(Action_Ex4_RhythmImit, 1, false)         \
    X(Action_Ex5_RhythmRead, 1, false)         \
    X(Action_Ex6_RhythmCorr, 1, false)         \
    X(Action_Ex7_ChordINV, 1, false)           \
    X(Action_Ex8_Scales, 1, false)             \
    X(Action_Ex9_MelodyDict, 1, false)         \
    X(Action_Ex10_ChordProg, 1, false)         \
    X(Action_Ex11_RhythmNotate, 1, false)      \
    X(Action_Ex12_IntvSing, 1, false)          \
    X(Action_ExSetup, 0, false)                \
    X(Action_Results, 0, false)                \
    X(Action_UsersStatistics, 0, false)        \
    X(Action_HelpContext, 0, false)            \
    X(Action_MIDIremote, 0, false)             \
    X(Action_MetronomeVisible, 0, false)       \
    X(Action_MetronomeSound, 0, false)         \
    X(Action_AnswerInput_Staff, 0, true)       \
    X(Action_AnswerInput_Buttons, 0, true)     \
    X(Action_AnswerInput_Piano, 0, true)       \
    X(Action_AnswerInput_Guitar, 0, true)      \
    X(Action_AnswerInput_Microphone, 0, true)  \
    X(Action_AnswerInput_MidiIn, 0, false)     \
    X(Action_MicrophoneTuneWiz, 0, false)      \
    X(Action_ExCtrl_NewQuestion, 0, false)     \
    X(Action_ExCtrl_RepeatQuestion, 0, false)  \
    X(Action_ExCtrl_Button3, 0, false)         \
    X(Action_ExCtrl_Button4, 0, false)         \
    X(Action_ExCtrl_Stop, 0, false)            \
    X(Action_ExCtrl_Undo, 0, false)            \
    X(Action_Clef_Double, 2, false)            \
    X(Action_Clef_Single, 2, false)            \
    X(Action_Clef_G, 2, false)                 \
    X(Action_Clef_F, 2, false)                 \
    X(Action_Clef_C, 2, false)                 \
    X(Action_Clef_Text, 2, false)              \
    X(Action_Playstyle_Up, 3, false)           \
    X(Action_Playstyle_Down, 3, false)         \
    X(Action_Playstyle_Harm, 3, false)         \
    X(Action_Highscore, 0, false)              \
    X(Action_TempoChange, 0, false)            \
    X(Action_Note_Rubber, 4, false)            \
    X(Action_Note_whole, 4, false)             \
    X(Action_Note_half, 4, false)              \
    X(Action_Note_quarter, 4, false)           \
    X(Action_Note_eighth, 4, false)            \
    X(Action_Note_Sixteenth, 4, false)         \
    X(Action_Note_32th, 4, false)              \
    X(Action_Note_RestToggle, 0, true)         \
    X(Action_Note_DotToggle, 0, true)          \
    X(Action_Note_TripletToggle, 0, true)      \
    X(Action_Note_Tied, 0, true)               \
    X(Action_Note_Doubleflat, 0, false)        \
    X(Action_Note_Flat, 0, false)              \
    X(Action_Note_Natural, 0, false)           \
    X(Action_Note_Sharp, 0, false)             \
    X(Action_Note_Doublesharp, 0, false)       \
    X(Action_Note_MouseAccidentals, 0, true)   \
    X(Menub_PlayToneOnClick, 0, false)         \
    X(Menub_ShowFirstTone, 0, false)           \
    X(Menub_ShowKeySignature, 0, false)        \
    X(Menub_Showkeyname, 0, false)             \
    X(Menub_EvaluateNoteLength, 0, false)      \
    X(Menub_Autoanswer, 0, false)              \
    X(Menub_AutoAnswer_Disabled, 5, false)     \
    X(Menub_AutoAnswer_ToneCount, 5, false)    \
    X(Menub_AutoAnswer_CorrectCount, 5, false) \
    X(Menub_Tonenaming, 0, false)              \
    X(Menub_Tonenaming_Standard, 6, false)     \
    X(Menub_Tonenaming_FixedDo, 6, false)      \
    X(Menub_Tonenaming_MovableDo, 6, false)    \
    X(Menub_NoteIdentification, 0, false)      \
    X(Menub_NoteIDAbsolute, 7, false)          \
    X(Menub_NoteIDAnyoctave, 7, false)         \
    X(Menub_NoteIDRelative, 7, false)          \
    X(Menub_ReplayQuestionLimit, 0, false)     \
    X(Menub_ReplayQuestion, 0, false)          \
    X(Menub_PlayQuestionNoLimit, 8, false)     \
    X(Menub_PlayQuestionOnce, 8, false)        \
    X(Menub_PlayQuestion2times, 8, false)      \
    X(Menub_PlayQuestion3times, 8, false)      \
    X(Menub_AutoNewQuestion, 0, false)         \
    X(Menub_AutoNew_Disabled, 9, false)        \
    X(Menub_AutoNew_IfCorrect, 9, false)       \
    X(Menub_AutoNew_Always, 9, false)          \
    X(MenubSpin_AutoNewDelay, 0, false)        \
    X(Menub_AutoReplayQuestion, 0, false)      \
    X(MenubSpin_AutoReplayDelay, 0, false)     \
    X(Menub_AnswerTimeLimit, 0, false)         \
    X(Menub_AnswerTimeLimit_0, 10, false)      \
    X(Menub_AnswerTimeLimit_2, 10, false)      \
    X(Menub_AnswerTimeLimit_4, 10, false)      \
    X(Menub_AnswerTimeLimit_6, 10, false)      \
    X(Menub_AnswerTimeLimit_10, 10, false)     \
    X(Menub_AnswerTimeLimit_15, 10, false)     \
    X(Menub_AnswerTimeLimit_20, 10, false)     \
    X(Menub_AnswerTimeLimit_30, 10, false)     \
    X(Menub_AnswerTimeLimit_45, 10, false)     \
    X(Menub_AnswerTimeLimit_60, 10, false)     \
    X(Menub_PlayRhythmwithmetronome, 0, false) \
    X(Menub_ClapRhythmWithMetronome, 0, false) \
    X(Menub_PlayLeadIn, 0, false)              \
    X(Menub_AutoShowRhythm, 0, false)          \
    X(Menu_PlayTonic, 0, false)                \
    X(Menu_AddInterval, 0, false)              \
    X(Menu_Control, 0, false)                  \
    X(Menub_Speed, 0, false)                   \
    X(Menu_Notation, 0, false)                 \
    X(Menub_Programsettings, 0, false)         \
    X(Menub_UserMaintenance, 0, false)         \
    X(Menub_Import, 0, false)                  \
    X(Menub_Export, 0, false)

enum class ActionId : int {
#define VL_ACTION_ENUM(name, group, autoCheck) name,
    VL_WINDOW_ACTIONS(VL_ACTION_ENUM)
#undef VL_ACTION_ENUM
        Count
};
inline constexpr int kActionCount = static_cast<int>(ActionId::Count);

std::string_view ActionName(ActionId id);
// The radio group of an action (0: none).
int ActionGroup(ActionId id);
// Checkable actions whose checked state the window toggles before it reports the action.
bool ActionAutoChecks(ActionId id);

// Action_Overview (0) and the twelve exercise actions, by exercise number 0..12.
ActionId ExerciseAction(int exercise);
// The control actions by tag 0..5: new question, repeat, button 3, button 4, stop, undo.
ActionId ControlAction(int tag);
// The answer-time-limit items and their seconds.
inline constexpr int kTimeLimitItems = 10;
inline constexpr int kTimeLimitSeconds[kTimeLimitItems] = {0, 2, 4, 6, 10, 15, 20, 30, 45, 60};
ActionId TimeLimitItem(int index);
// The play-question limit items by limit 0..3.
ActionId PlayLimitItem(int limit);

// The main window's sixteen tool windows and toolbars, by the index of their layout in the
// settings record (3 has no window; 8 and up belong to the setup form).
inline constexpr int kToolWindowCount = 16;
enum class ToolWindowId : int {
    ToolWin_Main = 0,
    ToolWin_Metronome = 1,
    ToolWin_Pitchtuner = 2,
    ToolWin_Results = 4,
    ToolWin_Speed = 5,
    ToolWin_AnswerInput = 6,
    Toolwin_Noteinput = 7,
    SetupFormWindow = 8,
    Toolbar_Exercise = 9,
    Toolbar_Instrument = 10,
    Toolbar_UserSelect = 11,
    Toolbar_ResultColumns = 12,
    Toolbar_UserColumns = 13,
    Toolbar_ChordItems = 14,
    Toolbar_UserEdit = 15,
};
constexpr int ToolWindowIndex(ToolWindowId id) {
    return static_cast<int>(id);
}

// The timers of the exercise window. X(name, interval ms at creation, enabled at creation)
#define VL_WINDOW_TIMERS(X)                    \
    X(Timer_ButtonFlash, 200, false)           \
    X(AutoInsertTimer, 125, false)             \
    X(Timer_ClapAni, 100, false)               \
    X(Timer_PageScroller, 55, false)           \
    X(Timer_AutoRepeatQuestion, 55, false)     \
    X(Timer_Stopwatch, 1000, true)             \
    X(Timer_FirstRunOnComputer, 120000, false) \
    X(AutoNewQuestTimer, 1000, false)          \
    X(QuestionTimeLimitTimer, 1000, false)     \
    X(AutoRepeatQuestionTimer, 1000, false)    \
    X(LightDisplaytime, 150, false)            \
    X(Timer_MIDIinLED, 150, false)

enum class TimerId : int {
#define VL_TIMER_ENUM(name, interval, enabled) name,
    VL_WINDOW_TIMERS(VL_TIMER_ENUM)
#undef VL_TIMER_ENUM
        Count
};
inline constexpr int kTimerCount = static_cast<int>(TimerId::Count);
std::string_view TimerName(TimerId id);
int TimerDefaultInterval(TimerId id);
bool TimerEnabledAtStart(TimerId id);

// Labels of the exercise panel and the main window that the kernel and the exercises fill.
#define VL_WINDOW_LABELS(X) \
    X(Label_Info)           \
    X(Label_info2)          \
    X(Label_ExerciseName)   \
    X(Label_CorrectTotal)   \
    X(Label_Score)          \
    X(Label_ExerciseTime)   \
    X(Label_TimeInfo1)      \
    X(Label_TimeInfo2)      \
    X(Label_LessonInfo1)    \
    X(Label_LessonInfo2)    \
    X(Label_PitchInfo)

enum class LabelId : int {
#define VL_LABEL_ENUM(name) name,
    VL_WINDOW_LABELS(VL_LABEL_ENUM)
#undef VL_LABEL_ENUM
        Count
};
inline constexpr int kLabelCount = static_cast<int>(LabelId::Count);
std::string_view LabelName(LabelId id);

// The highlight shapes: Shape_correct and Shape_wrong around answer buttons, ShapeA and ShapeB
// behind the buttons A and B.
enum class ShapeId : int { Shape_correct, Shape_wrong, ShapeA, ShapeB, Count };
inline constexpr int kShapeCount = static_cast<int>(ShapeId::Count);
std::string_view ShapeName(ShapeId id);

// The displays that show tones and take pointer input.
enum class DisplayId : int { Staff, Piano, Guitar };

// The two spin boxes of the menu, and the two tempo spin boxes.
enum class SpinId : int { AutoNewDelay, AutoReplayDelay, TempoMenu, TempoToolbar };

// The state of the main window's MIDI-in indicator.
enum class MidiInLamp : int { Hidden, Green, Lime };

// View flags (tExWinState::ViewFlags): which parts of the exercise panel are shown.
namespace view {
enum : uint32_t {
    kClapPad = 1u << 0,
    kInfo2 = 1u << 1,
    kTipButton = 1u << 2,
    kButtonsAB = 1u << 3,
    kShapeA = 1u << 4,
    kShapeB = 1u << 5,
    kBars = 1u << 6,
    kStaff = 1u << 7,
    kStaff2 = 1u << 9,
    kChordQuality = 1u << 11,
    kGuitar = 1u << 12,
    kPiano = 1u << 13,
    kAnswerButtons = 1u << 14,
    kShapeCorrect = 1u << 15,
    kShapeWrong = 1u << 16,
};
}  // namespace view

// Verdict icons of the information line.
enum InfoIcon : uint8_t {
    kIconNone = 0,
    kIconCorrect = 1,
    kIconGood = 2,
    kIconPartly = 3,
    kIconWrong = 4,
    kIconOther = 5,
    kIconListen = 6,
};

// Pictures of the control-button picture table.
enum ControlPicture : int {
    kPicNewQuestion = 0,
    kPicStop = 1,
    kPicEvaluate = 2,
    kPicPlayQuestion = 3,
    kPicPlayYourAnswer = 4,
    kPicPlayA = 5,
    kPicPlayB = 6,
    kPicBeginClap = 7,
    kPicRepeatClap = 8,
    kPicPlayOriginal = 9,
    kPicPlayChanged = 10,
};

// Colours of the highlight shapes (0xBBGGRR).
inline constexpr uint32_t kShapeYellow = 9106676;
inline constexpr uint32_t kShapeGreen = 8180604;
inline constexpr uint32_t kShapeRed = 8750550;

}  // namespace vl
