/*
 * Holds what the exercises have in common: time keeping, the information line, the control
 * buttons, verdict and score, and the reaction to playback. The state lives in the exercise,
 * mainly in WinState, and most setters record a value first and touch the window just while the
 * exercise is active. Activate puts the recorded state on the window, and Deactivate reads back
 * what may have changed there. The instrument class adds clefs, octave shifts and sounds, and the
 * clap class the end of a clap.
 */
#include "exercises/base/exercise_base.h"

#include <algorithm>

#include "base/texts.h"
#include "exercises/base/exercise_texts.h"

namespace vl {

TExerciseBaseClass::TExerciseBaseClass(ExerciseHost& host) : host_(host) {
    WinState.Buttons[4].ImageIndex = kPicStop;
}

// Buttons 2 and 3 get no caption here. The texts are recorded even while the exercise is inactive,
// so a later Activate shows them in the current language.
void TExerciseBaseClass::ApplyTexts() {
    WinState.Buttons[0].Caption = InterfaceText(txt::kNewQuestion);
    WinState.Buttons[1].Caption = InterfaceText(txt::kRepeatQuestion);
    WinState.Buttons[4].Caption = InterfaceText(txt::kStop);
    if (IsActive()) {
        for (int i : {0, 1, 4})
            Win().SetActionCaption(ControlAction(i),
                                   WinState.Buttons[static_cast<size_t>(i)].Caption);
    }
}

// ---- timing ----

void TExerciseBaseClass::StartTiming() {
    // Times count in days, so a value below 1 means that no start was set. StartTime keeps the
    // first start until Reset clears it, while TimingStart begins a new span at each call; a span
    // still running is dropped unless StopTiming was called before.
    const TDateTime now = host_.Now();
    if (StartTime < 1) StartTime = now;
    TimingStart = now;
    if (IsActive()) host_.UpdateExerciseTime();
}

void TExerciseBaseClass::StopTiming() {
    // A span that is negative or a day or more (clock change, sleep) is not counted.
    const TDateTime d = host_.Now() - TimingStart;
    // A TimingStart of 0 means no span is running, so a second call in a row adds nothing. Ninety
    // seconds add 90 / 86400, about 0.00104.
    if (TimingStart != 0 && d > 0 && d < 1) TotalTime += d;
    TimingStart = 0;
}

// ---- information line and buttons ----

void TExerciseBaseClass::SetInfoIcon(int icon, bool keep) {
    // With `keep` the recorded icon survives and the new one is just shown, so ShowInfo can bring
    // the old one back.
    if (!keep) WinState.InfoIcon = static_cast<uint8_t>(icon);
    if (IsActive()) Win().ShowInfoIcon(icon, (WinState.ViewFlags & view::kClapPad) != 0);
}

void TExerciseBaseClass::SetInfoText(const std::string& text, bool showOnly) {
    if (!showOnly) WinState.InfoText = text;
    if (IsActive()) Win().SetLabel(LabelId::Label_Info, text);
}

// Puts the recorded text and icon back after something was shown for a while without being
// recorded.
void TExerciseBaseClass::ShowInfo() {
    if (!IsActive()) return;
    Win().SetLabel(LabelId::Label_Info, WinState.InfoText);
    Win().ShowInfoIcon(WinState.InfoIcon, (WinState.ViewFlags & view::kClapPad) != 0);
}

// Indexes outside 0 to 4 are ignored. The state is recorded as well, so it holds for an inactive
// exercise until Activate.
void TExerciseBaseClass::SetButtonEnabled(int index, bool enabled) {
    if (index < 0 || index > 4) return;
    WinState.Buttons[static_cast<size_t>(index)].Enabled = enabled;
    if (IsActive()) Win().SetActionEnabled(ControlAction(index), enabled);
}

bool TExerciseBaseClass::FocusButton(int index) {
    if (index < 0 || index >= 5 || !WinState.Buttons[static_cast<size_t>(index)].Enabled)
        return false;
    // The choice is remembered even when the exercise is not running, and true then means
    // recorded, not focused.
    WinState.FocusedButton = index;
    if (ActiveState == kRunning) Win().FocusControlButton(index);
    return true;
}

void TExerciseBaseClass::ScrollStaff(int position) {
    if (IsActive()) Win().ScrollStaff(position);
}

// ---- verdict and score ----

void TExerciseBaseClass::ShowVerdict(bool correct) {
    // The icon follows LastScore, and `correct` just picks the sound. With a pass mark of 80, a
    // score of 100 is correct, 85 good, 50 partly and 20 wrong. The pass mark is tested before the
    // limit of 20, so with a mark of 15 a score of 20 would be good.
    const SettingsRecord& s = host_.Settings();
    int icon = kIconPartly;
    if (LastScore == 100)
        icon = kIconCorrect;
    else if (LastScore >= s.Get(setting::kPassPercentage))
        icon = kIconGood;
    else if (LastScore <= 20)
        icon = kIconWrong;
    SetInfoIcon(icon);

    if (s.On(setting::kSoundEffects)) {
        std::string file = correct ? s.Get(setting::kCorrectSound) : s.Get(setting::kWrongSound);
        if (!file.empty() && IsActive()) Win().PlayWave(file);
    }

    // Adds the time since NewQuestion under the same rule as StopTiming. Clearing QuestionStart
    // keeps a second verdict on the same question from counting the time again.
    const TDateTime d = host_.Now() - QuestionStart;
    if (QuestionStart != 0 && d > 0 && d < 1) AnswerTime += d;
    QuestionStart = 0;
}

int TExerciseBaseClass::ProgressValue() const {
    // Guards the divisions below. Percentages are rounded to the nearest whole: 2 right of 3 give
    // (200 + 1) / 3 = 67. For the other families Score is a sum of points and the average is cut:
    // 250 points in 3 questions give 83.
    if (QuestionCount <= 0) return 0;
    if (family::Percentage(ExerciseNo)) return (Score * 100 + QuestionCount / 2) / QuestionCount;
    return Score / QuestionCount;
}

void TExerciseBaseClass::ShowScore() {
    if (!IsActive()) return;
    ExerciseWindow& w = Win();
    const int progress = ProgressValue();
    if (family::Percentage(ExerciseNo)) {
        w.SetLabel(LabelId::Label_CorrectTotal,
                   FormatText(InterfaceText(txt::kCorrectTotal), {Score, QuestionCount}));
        w.SetProgress(progress);
        w.SetLabel(LabelId::Label_Score, FormatText(InterfaceText(txt::kScorePercent), {progress}));
        return;
    }
    w.SetProgress(progress);
    if (QuestionCount == 0) {
        w.SetLabel(LabelId::Label_Score, "");
        return;
    }
    w.SetLabel(LabelId::Label_Score,
               FormatText(InterfaceText(txt::kPointsScore), {QuestionCount, LastScore}));
    // The second label depends on whether the score label can be seen: if so, it shows the
    // average; if not, it takes over the points in a short form and the unseen label is emptied.
    if (w.LabelVisible(LabelId::Label_Score)) {
        w.SetLabel(LabelId::Label_CorrectTotal,
                   FormatText(InterfaceText(txt::kAverage), {progress}));
    } else {
        w.SetLabel(LabelId::Label_CorrectTotal,
                   FormatText(InterfaceText(txt::kPointsShort), {QuestionCount, LastScore}));
        w.SetLabel(LabelId::Label_Score, "");
    }
}

// ---- the base operations ----

void TExerciseBaseClass::AutoReplayStep() {
    if (!Answered && ReplayAllowed()) PlayQuestion();
}

void TExerciseBaseClass::ApplySetup() {
    // Forced options leave the allowed set because there is no choice about them, and withdrawn
    // ones leave both sets, so withdrawing wins. With allowed 1111, forced 0110 and withdrawn 0010
    // in binary, allowed becomes 1001 and, from an empty start, forced becomes 0100.
    const uint32_t forced = ForcedOptionBits(ExerciseNo);
    const uint32_t withdrawn = WithdrawnOptionBits(ExerciseNo);
    AllowedOptions &= ~(forced | withdrawn);
    ForcedOptions = (ForcedOptions | forced) & ~withdrawn;
}

void TExerciseBaseClass::Reset(bool clearStatistics) {
    // Asked before the times are cleared, because clearing TimingStart would hide that a span was
    // running.
    const bool timingRan = TimingRuns();
    if (clearStatistics) {
        StartTime = TotalTime = TimingStart = AnswerTime = 0;
        QuestionCount = Score = 0;
    }
    if (IsActive()) {
        if (Win().ActionEnabled(ActionId::Action_ExCtrl_Stop))
            host_.ExecuteAction(ActionId::Action_ExCtrl_Stop);
        ShowScore();
        // The label of the exercise time starts again from 0 at once.
        if (clearStatistics && timingRan) StartTiming();
    }
    // Recorded without showing it; the window follows at the next ShowInfo or Activate.
    WinState.InfoIcon = kIconNone;
}

void TExerciseBaseClass::NewQuestion() {
    SetInfoIcon(kIconListen);
    if (host_.TutorMode()) host_.RefreshLessonInfo();
    host_.UpdateTimeInfo();
    // Taken last, so the time spent on refreshing the displays does not count as answer time.
    QuestionStart = host_.Now();
}

void TExerciseBaseClass::NextNoteTool() {
    // Bit n of NoteToolsEnabled stands for tool n. The search goes upwards from the selected tool
    // and falls back to 0, which needs no bit. With tools 1 and 4 enabled, repeated calls go 0, 1,
    // 4, 0.
    int next = 0;
    for (int tool = host_.SelectedNoteTool() + 1; tool <= 6; ++tool)
        if ((NoteToolsEnabled >> tool) & 1) {
            next = tool;
            break;
        }
    host_.SelectNoteTool(next);
    host_.UpdateNoteTools();
}

void TExerciseBaseClass::Activate() {
    // The window is shared state as far as an exercise is concerned, so buttons, captions, labels
    // and icon are all set anew from the record.
    ExerciseWindow& w = Win();
    for (int i = 0; i < 5; ++i) {
        const ControlButtonDef& b = WinState.Buttons[static_cast<size_t>(i)];
        w.SetActionEnabled(ControlAction(i), b.Enabled);
        w.SetActionCaption(ControlAction(i), b.Caption);
    }
    for (int i = 1; i <= 3; ++i)
        w.SetControlButtonPicture(i, WinState.Buttons[static_cast<size_t>(i)].ImageIndex);
    w.LayoutControlButtons(w.MainClientWidth() > 840 ? 14 : 6);
    w.SetActionEnabled(ActionId::Action_ExCtrl_Undo, UndoEnabled);
    // ShowScore returns at once unless IsActive() holds, so the score appears here just when the
    // exercise already counts as active.
    ShowScore();
    w.ShowInfoIcon(WinState.InfoIcon, (WinState.ViewFlags & view::kClapPad) != 0);
    w.SetLabel(LabelId::Label_Info, WinState.InfoText);
    w.SetLabel(LabelId::Label_info2, WinState.InfoText2);
    w.SetLabelVisible(LabelId::Label_info2, (WinState.ViewFlags & view::kInfo2) != 0);
}

void TExerciseBaseClass::Deactivate() {
    // The running span is added to TotalTime before the exercise goes inactive, so the time until
    // the next start is not counted.
    StopTiming();
    ActiveState = kInactive;
    // Actions can be switched on the window directly, past SetButtonEnabled, so the window's state
    // is copied back; otherwise the next Activate would restore old values.
    for (int i = 0; i < 5; ++i)
        WinState.Buttons[static_cast<size_t>(i)].Enabled = Win().ActionEnabled(ControlAction(i));
    UndoEnabled = Win().ActionEnabled(ActionId::Action_ExCtrl_Undo);
}

// ---- shared playback codes ----

void TExerciseBaseClass::ArmAnswerTimers() {
    ExerciseWindow& w = Win();
    // A time limit that is already running is left alone, so hearing the question again gives no
    // extra time.
    if (TimeLimitOn && !w.TimerRunning(TimerId::QuestionTimeLimitTimer)) host_.StartTimeLimit();
    // A PlayLimit of 0 means no limit, and the replay then goes on until the user stops it. With a
    // limit of 3, the timer starts after the second playing but not after the third.
    if (AutoReplay && ((PlayLimit == 0 && !StoppedByUser) || PlayCount < PlayLimit))
        w.StartTimer(TimerId::AutoRepeatQuestionTimer);
}

void TExerciseBaseClass::StopPlaying(bool byUser, bool questionOpen) {
    // The replay timer is stopped before it may be armed again, so the delay starts afresh.
    host_.Player().Stop();
    Win().StopTimer(TimerId::AutoRepeatQuestionTimer);
    if (byUser && PlayLimit == 0) StoppedByUser = true;
    // The replay delay counts from the end of this playing.
    if (!Answered && questionOpen) ArmAnswerTimers();
}

bool TExerciseBaseClass::SharedPlaybackEvent(int code) {
    // The return value tells the caller whether the code was dealt with. A metronome tick needs no
    // action here but still counts as handled.
    switch (code) {
        case kCodeMetronomeTick:
            return true;
        case kCodePlaybackFinished:
            Stop(false, true);
            return true;
        case kCodeAnswerable:
            ArmAnswerTimers();
            return true;
        default:
            return false;
    }
}

void TExerciseBaseClass::StartAutoNewIfDue() {
    // With AutoNewIfCorrect set, a wrong answer holds the next question back until it is asked
    // for.
    if (Answered && AutoNew && (LastCorrect || !AutoNewIfCorrect))
        Win().StartTimer(TimerId::AutoNewQuestTimer);
}

// ---- tInstrumentExercise ----

ActionId PlayStyleAction(int style) {
    // The held and the plain form of an arpeggio share one action; any other style falls to the
    // harmonic one.
    if (style == psArpUpHeld || style == psArpUp) return ActionId::Action_Playstyle_Up;
    if (style == psArpDownHeld || style == psArpDown) return ActionId::Action_Playstyle_Down;
    return ActionId::Action_Playstyle_Harm;
}

int tInstrumentExercise::ChooseClef() const {
    // Groups count from 1 and the settings array from 0; an exercise without a group acts as
    // choice 0.
    const int group = ClefGroup(ExerciseNo);
    const int choice =
        group > 0 ? host_.Settings().Get(setting::kClefChoice[static_cast<size_t>(group) - 1]) : 0;
    // Distances from middle C, MIDI note 60; a tie goes to the upper side. Under choice 1, notes
    // 55 to 72 give 12 up and 5 down, so layout 1, while 48 to 72 reach more than 5 both ways and
    // give 0. Choice 2 has no such case and gives 3 for both ranges.
    const int up = HighNote - 60, down = 60 - LowNote;
    switch (choice) {
        case 1:
            if (up > 5 && down > 5) return 0;
            return up >= down ? 1 : 2;
        case 2:
            return up >= down ? 3 : 4;
        case 3:
            return 3;
        case 4:
            return 4;
        case 5:
            return 5;
        default:
            return 0;
    }
}

void tInstrumentExercise::ClefChoiceChanged(int choice) {
    // Layouts 1 and 2 pair with 3 and 4, and a switch between the pairs keeps the side: from 4 to
    // 2, and from 2 to 4. From other layouts the first of the pair is taken. The default stores
    // -1, which ChooseClef does not return.
    const int was = ClefLayout();
    switch (choice) {
        case 1:
            ChosenClefLayout = was == 4 ? 2 : 1;
            break;
        case 2:
            ChosenClefLayout = was == 2 ? 4 : 3;
            break;
        case 3:
        case 4:
        case 5:
            ChosenClefLayout = choice;
            break;
        default:
            ChosenClefLayout = -1;
            break;
    }
}

int tInstrumentExercise::DisplayShift(std::span<const int> notes, int t) const {
    // Without notes there is no lowest or highest to read, so this must come first.
    if (notes.empty()) return 0;
    const auto [lo, hi] = std::minmax_element(notes.begin(), notes.end());
    const int f = *lo + LowKey - t;
    const int g = *hi + LowKey + KeySpan - t;
    int shift = 0;
    // Notes outside the piano's MIDI range of 21 to 108 move by whole octaves, which keeps their
    // names. A lowest note of 20 gives 0 + 12 and lands on 32; a highest of 109 gives -12 and
    // lands on 97. The low end is tested first and wins if both are outside.
    if (f <= 20)
        shift = (21 - f) / 12 * 12 + 12;
    else if (g > 108)
        shift = -((g - 108) / 12 * 12 + 12);
    // A built-in range follows the guitar when it is shown: the lowest root lands on its
    // lowest string.
    if ((WinState.ViewFlags & view::kGuitar) != 0 && ExerciseNo != exercise::kChordProgression &&
        BuiltInRange)
        shift = host_.Window().GuitarFirstNote() - f;
    return shift;
}

void tInstrumentExercise::Activate() {
    TExerciseBaseClass::Activate();
    ExercisePlayer& p = host_.Player();
    // Both sounds are sent, piano and guitar, so either can play without another program change
    // first.
    if (host_.Settings().On(setting::kSendProgramChanges)) {
        const tMidiSound piano = p.Sound(false), guitar = p.Sound(true);
        p.ProgramChangeNow(piano.Instrument, piano.Channel);
        p.ProgramChangeNow(guitar.Instrument, guitar.Channel);
    }
}

void tInstrumentExercise::EnablePlayStyleActions() {
    // In tutor mode the three play styles cannot be chosen by hand.
    const bool tutor = host_.TutorMode();
    for (ActionId a : {ActionId::Action_Playstyle_Up, ActionId::Action_Playstyle_Down,
                       ActionId::Action_Playstyle_Harm})
        Win().SetActionEnabled(a, !tutor);
}

// ---- tClapExercise ----

void tClapExercise::EndClap(bool fromTimer, int64_t value) {
    // A clap may be ended by the user or by the timer; whichever comes first records it, and the
    // later call finds Clapping false and does nothing.
    if (!Clapping) return;
    if (RecordClaps && Rhythm) Rhythm->RecordClapEnd(value);
    // When the timer ends the clap, the sound is left to itself.
    if (!fromTimer) StopClapSound();
    Clapping = false;
    if (IsActive()) Win().SetClapLamp(false);
}

void tClapExercise::ClapLampTimer() {
    // The timer is stopped even if the clap had already ended, so it does not fire again for the
    // same clap.
    EndClap(true, 0);
    Win().StopTimer(TimerId::Timer_ClapAni);
}

}  // namespace vl
