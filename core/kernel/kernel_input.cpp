// The kernel's routing of input: the exercise window's actions, timers and pointer, MIDI input
// with its transposition and remote control. The events of the devices and the player come in
// through kernel_events.cpp.
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "base/messages.h"
#include "base/texts.h"
#include "core/kernel/device_settings.h"
#include "core/kernel/kernel.h"
#include "exercises/base/exercise_texts.h"
#include "exercises/rhythm/rhythm_reading.h"
#include "music/names.h"

namespace vl {

namespace {
// Gates what makes sense only where tones are given as the answer: the tonic, the pending
// insertion and the exercise's own key handling.
bool ToneAnswerSlot(int n) {
    return family::ToneAnswer(n);
}

// Relies on the note tools standing in ActionId without a gap from Action_Note_Rubber on, in tool
// order: tool 0 is the rubber, and tool 6 is the sixth action after it.
ActionId NoteToolAction(int tool) {
    return static_cast<ActionId>(static_cast<int>(ActionId::Action_Note_Rubber) + tool);
}

// The accidental actions with their tags.
constexpr ActionId kAccidentalActions[] = {
    ActionId::Action_Note_Doubleflat, ActionId::Action_Note_Flat, ActionId::Action_Note_Natural,
    ActionId::Action_Note_Sharp, ActionId::Action_Note_Doublesharp};
// Pairs by index with kAccidentalActions, and with the run of accidentals in kActionRanges. The
// natural is 10 and not 0, because 0 in noteAccidental_ means that no accidental is chosen.
constexpr int kAccidentalTags[] = {-2, -1, 10, 1, 2};
}  // namespace

// ---- kernel services of the exercises ----

int tKelKernel::MicTarget() const {
    // Gives 0 when there is no microphone service. The handlers of pitches and levels pass data to
    // the window only for a target above 0, so nothing is shown then.
    return deps_.microphone ? deps_.microphone->MicUser() : 0;
}

// Reads the window's check mark and not the stored setting, so HandleMidiIn follows what the user
// sees as switched on at that moment.
bool tKelKernel::MidiAnswerOn() const {
    return window_.ActionChecked(ActionId::Action_AnswerInput_MidiIn);
}

// The way in for commands that do not come from a click, such as the MIDI remote control: a
// disabled action is dropped here. ActionExecuted makes no such check, so a caller that goes there
// directly has to make its own, as KeyPressed does.
void tKelKernel::ExecuteAction(ActionId id) {
    if (!window_.ActionEnabled(id)) return;
    ActionExecuted(id);
}

// The countdown is the number of times FlashTick toggles the shape. The last tick leaves the shape
// visible whatever the count, so odd and even numbers end alike.
void tKelKernel::StartButtonFlash(int countdown) {
    flashCountdown_ = countdown;
    window_.StartTimer(TimerId::Timer_ButtonFlash);
}

// Starts again from the full limit. It expects a limit above 0, since TimeLimitTick counts down
// first and takes anything not above 0 as time run out.
void tKelKernel::StartTimeLimit() {
    timeLimitCountdown_ = timeLimitSeconds_;
    window_.StartTimer(TimerId::QuestionTimeLimitTimer);
    UpdateTimeInfo();
}

// Clearing the ticks gives each tone the full delay: a tone entered while an earlier wait is still
// running does not inherit the time already counted by AutoInsertTick.
void tKelKernel::StartInsertion() {
    insertTicks_ = 0;
    window_.StartTimer(TimerId::AutoInsertTimer);
}

void tKelKernel::RefreshLessonInfo() {
    if (deps_.tutorFlow) deps_.tutorFlow->RefreshLessonInfo();
}

// Outside tutor mode the answer is false without asking the tutor flow, so free practice is not
// ended by a lesson's rules.
bool tKelKernel::CheckLessonEnd(int exercise) {
    return tutorMode_ && deps_.tutorFlow && deps_.tutorFlow->CheckLessonEnd(exercise);
}

// Fills two labels from the top. The replay limit takes the first one if there is such a limit,
// and the time limit takes the first one still empty. With no limit at all both texts stay empty,
// which clears what the labels showed before.
void tKelKernel::UpdateTimeInfo() {
    TExerciseBaseClass* ex = Active();
    if (!ex) return;
    std::string text1, text2;
    const int n = activeExercise_;
    if (family::ReplayLimit(n) && ex->PlayLimit > 0) {
        const std::string name =
            ex->PlayLimit == 1 ? InterfaceText(txt::kPlayLimitOnce)
                               : FormatText(InterfaceText(txt::kPlayLimitTimes), {ex->PlayLimit});
        text1 = FormatText(InterfaceText(txt::kPlayLimitInfo), {name});
    }
    if (ex->TimeLimitOn) {
        // While the timer runs the label shows the seconds left, otherwise the full limit.
        // TimeLimitTick depends on this and refreshes the label before it stops the timer.
        const int seconds = window_.TimerRunning(TimerId::QuestionTimeLimitTimer)
                                ? timeLimitCountdown_
                                : timeLimitSeconds_;
        std::string t = FormatText(InterfaceText(txt::kTimeLimitInfo), {seconds});
        (text1.empty() ? text1 : text2) = t;
    }
    window_.SetLabel(LabelId::Label_TimeInfo1, text1);
    window_.SetLabel(LabelId::Label_TimeInfo2, text2);
}

// Adds the stretch now running to the total without storing it, so it can be called at any rate.
// Times are fractions of a day, hence the factor 86400; the small addition keeps a product such as
// 59.9999999 from being floored to 59.
void tKelKernel::UpdateExerciseTime() {
    TExerciseBaseClass* ex = Active();
    if (!ex) return;
    TDateTime total = ex->TotalTime;
    if (ex->TimingStart != 0) {
        const TDateTime d = clock_.Now() - ex->TimingStart;
        // A stretch counts only if it is positive and shorter than a day, so a system clock set
        // back, or far ahead, does not spoil the displayed time.
        if (d > 0 && d < 1) total += d;
    }
    // Whole seconds passed (a second shows once it is complete).
    const long seconds = static_cast<long>(std::floor(total * 86400.0 + 1e-6));
    // The long form always goes into the hint, while the label takes the shortest form that fits.
    // 75 seconds show as 1:15 with 0:01:15 in the hint; 3725 seconds show as 1:02:05 in both.
    char full[32];
    std::snprintf(full, sizeof full, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    std::string text;
    if (seconds < 60) {
        text = FormatText(InterfaceText(txt::kSecondsFormat), {seconds});
    } else if (seconds < 3600) {
        // Minutes and seconds, so the clock is seen to run.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%ld:%02ld", seconds / 60, seconds % 60);
        text = buf;
    } else {
        text = full;
    }
    window_.SetLabel(LabelId::Label_ExerciseTime, text);
    window_.SetLabelHint(LabelId::Label_ExerciseTime,
                         InterfaceText(txt::kExerciseTimeHint) + ": " + full);
}

// Brings the note tools in line with the active exercise: which are shown, which are enabled and
// which is selected. Each way out ends in UpdateStaffCursor, because the cursor depends on the
// exercise as well as on the tool.
void tKelKernel::UpdateNoteTools() {
    const int n = activeExercise_;
    // Rhythm notation counts as note input but does without this tool window. UpdateStaffCursor
    // still gives it cursors of its own.
    const bool noteInput = family::NoteInput(n) && n != exercise::kRhythmNotation;
    window_.ShowToolWindow(ToolWindowId::Toolwin_Noteinput, noteInput);
    window_.SetActionEnabled(ActionId::Menu_Notation, noteInput);
    TExerciseBaseClass* ex = Active();
    if (!noteInput || !ex) {
        UpdateStaffCursor();
        return;
    }
    // One bit for each tool, with bit 0 for the rubber. A mask of 28 (binary 0011100) enables
    // tools 2, 3 and 4 and disables the others.
    const uint8_t allowed = ex->NoteToolsAllowed;
    ex->NoteToolsEnabled = allowed;
    for (int tool = 0; tool <= 6; ++tool)
        window_.SetActionEnabled(NoteToolAction(tool), (allowed >> tool) & 1);
    for (ActionId a : {ActionId::Action_Note_Doubleflat, ActionId::Action_Note_Flat,
                       ActionId::Action_Note_Natural, ActionId::Action_Note_Sharp,
                       ActionId::Action_Note_Doublesharp})
        window_.SetActionEnabled(a, family::ToneAnswer(n));
    // The selected tool steps down to the nearest enabled one.
    if (allowed != 0) {
        // Looks downwards first and upwards only if nothing is enabled below. With tools 2, 3 and
        // 4 allowed, a selected tool 6 becomes 4, while tool 1 runs down to 0, finds that disabled
        // too and climbs to 2. The enclosing test for a mask of 0 leaves the selection alone when
        // there is nothing to find.
        int tool = std::clamp(noteTool_, 0, 6);
        while (tool > 0 && !((allowed >> tool) & 1))
            --tool;
        if (!((allowed >> tool) & 1))
            while (tool < 6 && !((allowed >> tool) & 1))
                ++tool;
        SelectNoteTool(tool);
    }
    UpdateStaffCursor();
}

// The clamp keeps noteTool_ within the seven tools, so that NoteToolAction does not reach an
// action outside the run. It does not look at the tools allowed; UpdateNoteTools has done so
// before it calls.
void tKelKernel::SelectNoteTool(int tool) {
    noteTool_ = std::clamp(tool, 0, 6);
    window_.SetActionChecked(NoteToolAction(noteTool_), true);
    UpdateStaffCursor();
}

// Reading the accidental uses it up: the choice and its check mark are gone afterwards, so it
// holds for one note. A caller that needs the value twice must keep it. The result is a tag from
// kAccidentalTags, with 10 for a natural and 0 for no choice.
int tKelKernel::TakeNoteAccidental() {
    const int a = noteAccidental_;
    if (a != 0) {
        noteAccidental_ = 0;
        for (ActionId id : kAccidentalActions)
            window_.SetActionChecked(id, false);
    }
    return a;
}

// Must run after a change of either the tool or the exercise. An exercise with neither pitch tools
// nor rhythm notation gets cursor 0.
void tKelKernel::UpdateStaffCursor() {
    const int n = activeExercise_;
    int cursor = 0;
    if (family::PitchTools(n)) {
        static constexpr int kPitchCursors[7] = {12, 5, 6, 7, 8, 9, 0};
        cursor = kPitchCursors[std::clamp(noteTool_, 0, 6)];
        if (noteTool_ == 1 && n != exercise::kChordProgression) cursor = 5;
    } else if (n == exercise::kRhythmNotation) {
        // The rubber shares cursor 12 with the pitch exercises. The note values 1 to 6 take 15 to
        // 20, so tool 3 gives 17.
        cursor = noteTool_ == 0 ? 12 : 14 + std::clamp(noteTool_, 1, 6);
    }
    window_.SetStaffCursor(cursor);
}

// ---- the window's actions ----

void tKelKernel::ControlAction(int tag) {
    TExerciseBaseClass* ex = Active();
    if (!ex) return;
    // The tags are the places in the run from Action_ExCtrl_NewQuestion to Action_ExCtrl_Undo in
    // kActionRanges, so the two orders have to change together. Any other tag does nothing.
    switch (tag) {
        case 0:
            ex->NewQuestion();
            break;
        case 1:
            ex->PlayQuestion();
            break;
        case 2:
            ex->Button3();
            break;
        case 3:
            ex->Button4();
            break;
        case 4:
            ex->Stop(true, true);
            break;
        case 5:
            ex->Undo();
            break;
    }
}

// Collects the check marks into one set of bits: 1 for buttons, 2 for the piano, 4 for the guitar
// and 8 for the staff. Buttons and staff together give 9.
void tKelKernel::ScreenInputChanged() {
    int set = 0;
    if (window_.ActionChecked(ActionId::Action_AnswerInput_Buttons)) set |= 1;
    if (window_.ActionChecked(ActionId::Action_AnswerInput_Piano)) set |= 2;
    if (window_.ActionChecked(ActionId::Action_AnswerInput_Guitar)) set |= 4;
    if (window_.ActionChecked(ActionId::Action_AnswerInput_Staff)) set |= 8;
    // Each exercise keeps its own set, stored from index 0 for exercise 1. The test keeps the
    // menu, which has no exercise number, from indexing before the array.
    if (activeExercise_ >= 1)
        S().Set(setting::kAnswerInput[static_cast<size_t>(activeExercise_) - 1],
                static_cast<uint8_t>(set));
    if (Active()) ApplyAnswerInputs(set);
}

// Tag 1 is the answer input and tag 2 the remote control. A user's click first flips the stored
// setting and its mark; a call by the program changes neither and just brings the device in line
// with the marks.
void tKelKernel::MidiInputToggled(int tag, bool fromUser) {
    if (fromUser && tag == 1) {
        const bool on = !S().On(setting::kMidiAnswerInput);
        S().SetOn(setting::kMidiAnswerInput, on);
        window_.SetActionChecked(ActionId::Action_AnswerInput_MidiIn, on);
    } else if (fromUser && tag == 2) {
        const bool on = !S().On(setting::kMidiRemoteOn);
        S().SetOn(setting::kMidiRemoteOn, on);
        window_.SetActionChecked(ActionId::Action_MIDIremote, on);
    }
    // Answers and remote control share the one MIDI input, so it stays open while either is on and
    // is stopped only when both are off.
    if (window_.ActionChecked(ActionId::Action_AnswerInput_MidiIn) ||
        window_.ActionChecked(ActionId::Action_MIDIremote)) {
        window_.SetMidiInLamp(MidiInLamp::Green);
        StartMidiInput(*midiIn_, activeExercise_, fromUser);
    } else {
        midiIn_->StopMidiIn();
        window_.SetMidiInLamp(MidiInLamp::Hidden);
    }
}

// Takes the check mark as the state already wished for and does not flip it, so callers set the
// mark first. micOn_ records the user's own choice: when the program calls and the start fails,
// the mark is cleared but micOn_ stays.
void tKelKernel::MicrophoneToggled(bool fromUser) {
    const bool on = window_.ActionChecked(ActionId::Action_AnswerInput_Microphone);
    if (fromUser) micOn_ = on;
    if (on) {
        // The wizard comes first until it has been completed once.
        if (fromUser && !S().On(setting::kMicWizardDone) && microphoneWizard) microphoneWizard();
        // StartMicrophone is tried only if there is a service. Either failure ends the same way,
        // with the mark taken back and no error box.
        if (!deps_.microphone || !deps_.microphone->StartMicrophone(activeExercise_)) {
            // The exercise goes on with its other inputs.
            window_.SetActionChecked(ActionId::Action_AnswerInput_Microphone, false);
            if (fromUser) micOn_ = false;
            return;
        }
        if (family::PitchMeter(activeExercise_))
            window_.ShowToolWindow(ToolWindowId::ToolWin_Pitchtuner, true);
    } else {
        const int target = MicTarget();
        // The tone goes to the exercise that owns the microphone, which need not be the active
        // one. HandleMicPitch clamps the notes it transposes to 1 to 127, so its shift cannot turn
        // a sung note into this 0.
        if (family::SungAnswer(target) && Exercise(target)) Exercise(target)->SungTone(0);
        if (deps_.microphone) deps_.microphone->StopMicrophone();
        window_.SetInputLevel(0);
        window_.ShowToolWindow(ToolWindowId::ToolWin_Pitchtuner, false);
    }
}

// With at least one question counted the results are offered for storing first. If the user
// cancels, or storing fails, nothing is reset and the results stay as they are.
void tKelKernel::ResetResults() {
    TExerciseBaseClass* ex = Active();
    if (!ex) return;
    if (ex->QuestionCount >= 1) {
        // The mask has one bit for each exercise, counted from exercise 1: exercise 3 gives 1 << 2
        // = 4.
        const StoreChoice choice = OfferToStoreResults(1u << (activeExercise_ - 1), true);
        if (choice == StoreChoice::Cancelled || choice == StoreChoice::Failed) return;
    }
    ex->Reset(true);
    // The verdict of the last answer goes with the results.
    ex->SetInfoIcon(kIconNone);
    if (tutorMode_ && deps_.tutorFlow) {
        deps_.tutorFlow->SwitchTutor(true, true);
        deps_.tutorFlow->RefreshLessonInfo();
    }
}

// What executing an action does, by runs of actions in the order of ActionId. A handler gets
// the action and its place in its run.
const tKelKernel::ActionRange
    tKelKernel::kActionRanges
        [] =
            {
                {ActionId::Action_Overview, ActionId::Action_Ex12_IntvSing,
                 [](tKelKernel& k, ActionId, int n) {
                     // The place in the run is the exercise number, with Action_Overview as 0.
                     // While a switch is going on the action is ignored, so one switch cannot
                     // start inside another.
                     if (!k.switching_) k.SelectExercise(n);
                 }},
                {ActionId::Action_ExCtrl_NewQuestion, ActionId::Action_ExCtrl_Undo,
                 [](tKelKernel& k, ActionId, int tag) { k.ControlAction(tag); }},
                {ActionId::Action_Clef_Double, ActionId::Action_Clef_Text,
                 [](tKelKernel& k, ActionId id, int i) { k.ClefChosen(id, i + 1); }},
                {ActionId::Action_Note_Rubber, ActionId::Action_Note_32th,
                 [](tKelKernel& k, ActionId, int tool) { k.SelectNoteTool(tool); }},
                {ActionId::Action_Note_Doubleflat, ActionId::Action_Note_Doublesharp,
                 [](tKelKernel& k, ActionId id, int i) {
                     // The place in the run picks the tag, so this run, kAccidentalActions and
                     // kAccidentalTags must keep the same order.
                     k.AccidentalChosen(id, kAccidentalTags[i]);
                 }},
                {ActionId::Menub_AnswerTimeLimit_0, TimeLimitItem(kTimeLimitItems - 1),
                 [](tKelKernel& k, ActionId id, int i) {
                     k.TimeLimitChosen(id, kTimeLimitSeconds[i]);
                 }},
                {ActionId::Action_AnswerInput_Staff, ActionId::Action_AnswerInput_Guitar,
                 [](tKelKernel& k, ActionId, int) { k.ScreenInputChanged(); }},
                {ActionId::Action_AnswerInput_MidiIn, ActionId::Action_AnswerInput_MidiIn,
                 [](tKelKernel& k, ActionId, int) { k.MidiInputToggled(1, true); }},
                {ActionId::Action_MIDIremote, ActionId::Action_MIDIremote,
                 [](tKelKernel& k, ActionId, int) { k.MidiInputToggled(2, true); }},
                {ActionId::Action_AnswerInput_Microphone, ActionId::Action_AnswerInput_Microphone,
                 [](tKelKernel& k, ActionId, int) { k.MicrophoneToggled(true); }},
                {ActionId::Action_Playstyle_Up, ActionId::Action_Playstyle_Harm,
                 [](tKelKernel& k, ActionId id, int i) {
                     // In the order of the actions from Action_Playstyle_Up to
                     // Action_Playstyle_Harm; the index is the place in that run.
                     static constexpr int kStyles[] = {psArpUpHeld, psArpDownHeld, psSimultaneous};
                     k.window_.SetActionChecked(id, true);
                     if (TExerciseBaseClass* ex = k.Active();
                         ex && family::Pitch(k.activeExercise_))
                         ex->SetPlayStyle(kStyles[i]);
                 }},
                {ActionId::Menub_PlayToneOnClick, ActionId::Menub_Showkeyname,
                 [](tKelKernel& k, ActionId id, int i) {
                     // One setting for each action of the run, in the same order. An action added
                     // to the run needs its field at the same place, or the clicks after it change
                     // the wrong setting.
                     static constexpr Field<uint8_t> kFields[] = {
                         setting::kPlayToneOnClick, setting::kShowFirstTone,
                         setting::kShowKeySignature, setting::kShowKeyName};
                     // The new state is the opposite of the mark, so the window must not have
                     // flipped the mark itself. Auto-check actions such as
                     // Action_Note_MouseAccidentals work the other way round and are read as they
                     // stand.
                     const bool on = !k.window_.ActionChecked(id);
                     k.S().SetOn(kFields[i], on);
                     k.window_.SetActionChecked(id, on);
                     if (TExerciseBaseClass* ex = k.Active()) {
                         ex->RefreshAnswerState();
                         ex->RefreshDisplays();
                     }
                     k.window_.RepaintDisplays();
                 }},
                {ActionId::Action_Note_MouseAccidentals, ActionId::Action_Note_MouseAccidentals,
                 [](tKelKernel& k, ActionId id, int) {
                     // An auto-check action: the window has set its check mark.
                     k.S().SetOn(setting::kMouseAccidentals, k.window_.ActionChecked(id));
                     k.window_.RepaintDisplays();
                 }},
                {ActionId::Menub_AutoAnswer_Disabled, ActionId::Menub_AutoAnswer_CorrectCount,
                 [](tKelKernel& k, ActionId id, int choice) {
                     k.S().Set(setting::kAutoAnswerChoice, static_cast<uint8_t>(choice));
                     k.window_.SetActionChecked(id, true);
                     if (TExerciseBaseClass* ex = k.Active()) ex->RefreshAnswerState();
                 }},
                {ActionId::Menub_Tonenaming_Standard, ActionId::Menub_Tonenaming_MovableDo,
                 [](tKelKernel& k, ActionId id, int mode) {
                     k.S().Set(setting::kToneNaming, static_cast<uint8_t>(mode));
                     // Comes before the displays are refreshed and repainted, so that they are
                     // drawn with the new naming and not the old one.
                     SetToneNamingMode(mode);
                     k.window_.SetActionChecked(id, true);
                     if (TExerciseBaseClass* ex = k.Active()) ex->RefreshDisplays();
                     k.window_.RepaintDisplays();
                 }},
                {ActionId::Menub_NoteIDAbsolute, ActionId::Menub_NoteIDRelative,
                 [](tKelKernel& k, ActionId id, int mode) {
                     k.noteIdMode_ = mode;
                     // The choice is remembered for each exercise, at its number less one. In the
                     // menu only noteIdMode_ changes and nothing is stored.
                     if (k.activeExercise_ >= 1)
                         k.S().Set(
                             setting::kNoteIdentification[static_cast<size_t>(k.activeExercise_) -
                                                          1],
                             static_cast<uint8_t>(mode));
                     k.window_.SetActionChecked(id, true);
                 }},
                {ActionId::Menub_PlayQuestionNoLimit, ActionId::Menub_PlayQuestion3times,
                 [](tKelKernel& k, ActionId id, int limit) {
                     // The place in the run is the limit itself, and 0 means no limit;
                     // UpdateTimeInfo and AutoRepeatTick read PlayLimit in the same way.
                     k.S().Set(setting::kPlayLimit, static_cast<uint8_t>(limit));
                     if (TExerciseBaseClass* ex = k.Active())
                         ex->PlayLimit = static_cast<uint8_t>(limit);
                     k.window_.SetActionChecked(id, true);
                     k.UpdateTimeInfo();
                 }},
                {ActionId::Menub_AutoNew_Disabled, ActionId::Menub_AutoNew_Always,
                 [](tKelKernel& k, ActionId id, int tag) {
                     k.S().SetOn(setting::kAutoNewQuestion, tag != 0);
                     // Left alone when the feature is switched off, so the last kind chosen
                     // survives. Ctrl+F5 in KeyPressed relies on this to switch back to the same
                     // kind, if correct or always.
                     if (tag != 0) k.S().SetOn(setting::kAutoNewOnlyIfCorrect, tag == 1);
                     k.window_.SetActionChecked(id, true);
                     if (TExerciseBaseClass* ex = k.Active()) {
                         ex->AutoNew = tag != 0;
                         ex->AutoNewIfCorrect = tag == 1;
                     }
                     // A timer already started would otherwise still bring a new question after
                     // the user has switched this off. The automatic replay stops its timer for
                     // the same reason.
                     if (tag == 0) k.window_.StopTimer(TimerId::AutoNewQuestTimer);
                 }},
                {ActionId::Menub_AutoReplayQuestion, ActionId::Menub_AutoReplayQuestion,
                 [](tKelKernel& k, ActionId id, int) {
                     const bool on = !k.window_.ActionChecked(id);
                     k.S().SetOn(setting::kAutoReplay, on);
                     k.window_.SetActionChecked(id, on);
                     if (TExerciseBaseClass* ex = k.Active()) ex->AutoReplay = on;
                     if (!on) k.window_.StopTimer(TimerId::AutoRepeatQuestionTimer);
                 }},
                {ActionId::Menu_PlayTonic, ActionId::Menu_PlayTonic,
                 [](tKelKernel& k, ActionId, int) {
                     if (TExerciseBaseClass* ex = k.Active();
                         ex && ToneAnswerSlot(k.activeExercise_))
                         ex->PlayTonicNow();
                 }},
                {ActionId::Action_ResetResults, ActionId::Action_ResetResults,
                 [](tKelKernel& k, ActionId, int) { k.ResetResults(); }},
                {ActionId::Action_SaveExSetup, ActionId::Action_SaveExSetup,
                 [](tKelKernel& k, ActionId, int) {
                     if (!k.IsAutosave()) k.SaveExerciseSetup(k.setupFileName_, true);
                 }},
                {ActionId::Action_MetronomeSound, ActionId::Action_MetronomeSound,
                 [](tKelKernel& k, ActionId id, int) {
                     const bool on = !k.window_.ActionChecked(id);
                     k.S().SetOn(setting::kMetronomeSound, on);
                     k.window_.SetActionChecked(id, on);
                     k.player_->SetMetronomeSound(on);
                 }},
                {ActionId::Menub_PlayRhythmwithmetronome, ActionId::Menub_PlayLeadIn,
                 [](tKelKernel& k, ActionId id, int i) {
                     static constexpr Field<uint8_t> kFields[] = {setting::kPlayRhythmWithMetronome,
                                                                  setting::kClapRhythmWithMetronome,
                                                                  setting::kPlayLeadIn};
                     const bool on = !k.window_.ActionChecked(id);
                     k.S().SetOn(kFields[i], on);
                     k.window_.SetActionChecked(id, on);
                 }},
                {ActionId::Menub_EvaluateNoteLength, ActionId::Menub_EvaluateNoteLength,
                 [](tKelKernel& k, ActionId id, int) {
                     const bool on = !k.window_.ActionChecked(id);
                     k.S().SetOn(setting::kEvaluateNoteLength, on);
                     k.window_.SetActionChecked(id, on);
                     // The microphone hears when a clap begins, never when it ends.
                     if (on && k.window_.ActionChecked(ActionId::Action_AnswerInput_Microphone)) {
                         // The mark has to be cleared before the call, because MicrophoneToggled
                         // reads it to decide between start and stop. Passing true makes this
                         // count as the user's choice, so micOn_ goes off too.
                         k.window_.SetActionChecked(ActionId::Action_AnswerInput_Microphone, false);
                         k.MicrophoneToggled(true);
                     }
                 }},
                {ActionId::Action_Tutor, ActionId::Action_Tutor,
                 [](tKelKernel& k, ActionId id, int) {
                     // The window has already set the mark, which is passed on as the wish.
                     // tutorMode_ takes what SwitchTutor returns, which may differ from it;
                     // without a tutor flow the mark is taken back.
                     if (k.deps_.tutorFlow)
                         k.tutorMode_ =
                             k.deps_.tutorFlow->SwitchTutor(k.window_.ActionChecked(id), false);
                     else
                         k.window_.SetActionChecked(id, false);
                 }},
};

// Finds the first run that contains the action and hands over its distance from the run's start.
// The handlers use that distance as a tag or an array index, so a new ActionId in the middle of a
// run shifts the meaning of those behind it. An action outside the runs does nothing.
void tKelKernel::ActionExecuted(ActionId id) {
    const int idx = static_cast<int>(id);
    for (const ActionRange& r : kActionRanges) {
        const int first = static_cast<int>(r.first);
        if (idx >= first && idx <= static_cast<int>(r.last)) {
            r.handle(*this, id, idx - first);
            return;
        }
    }
}

// The choice is stored for a group of exercises, so those of one group share their clef. Group 0
// has no choice of clef and is left alone. Choices count from 1, as the table passes the place in
// the run plus one.
void tKelKernel::ClefChosen(ActionId id, int choice) {
    const int group = ClefGroup(activeExercise_);
    if (group == 0) return;
    TExerciseBaseClass* ex = Active();
    S().Set(setting::kClefChoice[static_cast<size_t>(group) - 1], static_cast<uint8_t>(choice));
    window_.SetActionChecked(id, true);
    // The staff changes its clef at once and lays the question's range out for it.
    if (auto* inst = dynamic_cast<tInstrumentExercise*>(ex)) inst->ClefChoiceChanged(choice);
    if (ex) ex->RefreshDisplays();
    window_.RepaintDisplays();
}

void tKelKernel::AccidentalChosen(ActionId id, int tag) {
    // Choosing the selected accidental again clears the choice.
    const bool again = noteAccidental_ == tag;
    // All marks are cleared first, so at most one is set afterwards. Choosing the flat twice sets
    // the tag to -1 and then back to 0, with no mark left.
    for (ActionId a : kAccidentalActions)
        window_.SetActionChecked(a, false);
    noteAccidental_ = again ? 0 : tag;
    if (!again) window_.SetActionChecked(id, true);
}

void tKelKernel::TimeLimitChosen(ActionId id, int seconds) {
    S().Set(setting::kAnswerTimeLimit, static_cast<uint8_t>(seconds));
    timeLimitSeconds_ = static_cast<uint8_t>(seconds);
    // A countdown that is running goes on from the new limit: with 12 seconds left of 30, choosing
    // 60 leaves 60.
    timeLimitCountdown_ = seconds;
    if (TExerciseBaseClass* ex = Active()) ex->TimeLimitOn = seconds > 0;
    window_.SetActionChecked(id, true);
    UpdateTimeInfo();
}

void tKelKernel::SpinChanged(SpinId id, int value) {
    switch (id) {
        case SpinId::AutoNewDelay:
            value = std::clamp(value, 0, 30);
            S().Set(setting::kAutoNewQuestionDelay, static_cast<uint8_t>(value));
            // The delay is in seconds and the interval in milliseconds. The extra 1 keeps the
            // interval above zero for a delay of 0, which gives 1, while 5 gives 5001.
            window_.SetTimerInterval(TimerId::AutoNewQuestTimer, value * 1000 + 1);
            break;
        case SpinId::AutoReplayDelay:
            value = std::clamp(value, 1, 30);
            S().Set(setting::kAutoReplayDelay, static_cast<uint8_t>(value));
            window_.SetTimerInterval(TimerId::AutoRepeatQuestionTimer, value * 1000 + 1);
            break;
        case SpinId::TempoMenu:
            SetTempo(1, value);
            break;
        case SpinId::TempoToolbar:
            SetTempo(2, value);
            break;
    }
}

void tKelKernel::AnswerButtonClicked(int tag, bool listen) {
    if (TExerciseBaseClass* ex = Active()) ex->AnswerButton(tag, listen);
}

void tKelKernel::ButtonABClicked(int which) {
    if (TExerciseBaseClass* ex = Active()) ex->ButtonAB(which);
}

void tKelKernel::PointerInput(DisplayId display, int kind, const tToneDef& tone, bool rightButton) {
    if (TExerciseBaseClass* ex = Active()) ex->PointerInput(display, kind, tone, rightButton);
}

void tKelKernel::AddIntervalClicked(int steps) {
    const int n = activeExercise_;
    if (TExerciseBaseClass* ex = Active(); ex && family::AddInterval(n)) ex->AddInterval(steps);
}

void tKelKernel::FocusEntered(bool answerButton, int index) {
    TExerciseBaseClass* ex = Active();
    // Focus also moves while exercises are being switched. Recording that would overwrite the
    // place that the exercise keeps in its WinState.
    if (!ex || switching_) return;
    if (answerButton)
        ex->WinState.FocusedAnswerButton = index;
    else if (index >= 0 && index < 5)
        ex->WinState.FocusedButton = index;
}

// Returns true when the key has been used up, which includes keys that belong to a command but
// have no effect at the moment, such as Ctrl+F5 while automatic new questions are disabled.
bool tKelKernel::KeyPressed(int key, bool ctrl) {
    TExerciseBaseClass* ex = Active();
    if (key == keys::kEscape) {
        // Escape works in two steps: with a tone waiting to be inserted it drops just that tone,
        // and only the next Escape leaves for the menu.
        if (ex && ToneAnswerSlot(activeExercise_) && ex->InsertionPending())
            ex->CancelInsertion();
        else
            SelectExercise(exercise::kMenu);
        return true;
    }
    if (!ex) return false;
    if (ctrl && key == keys::kF5) {
        if (window_.ActionEnabled(ActionId::Menub_AutoNew_Always)) {
            const bool on = !ex->AutoNew;
            ActionExecuted(on ? (S().On(setting::kAutoNewOnlyIfCorrect)
                                     ? ActionId::Menub_AutoNew_IfCorrect
                                     : ActionId::Menub_AutoNew_Always)
                              : ActionId::Menub_AutoNew_Disabled);
        }
        return true;
    }
    // Rhythm reading: Ctrl is the tap key.
    if (key == keys::kControl && activeExercise_ == exercise::kRhythmReading) {
        if (auto* clap = dynamic_cast<tClapExercise*>(ex)) clap->Clap(false, 0, 0);
        return true;
    }
    // Interval comparison: A and B choose the larger interval.
    if (activeExercise_ == exercise::kIntervalComparison && !ctrl &&
        (key == keys::kA || key == keys::kB)) {
        // A and B count as used even while the two buttons are hidden, so they do not go on to the
        // exercise's KeyDown.
        if (window_.ShownViewFlags() & view::kButtonsAB) ex->ButtonAB(key == keys::kA ? 0 : 1);
        return true;
    }
    return ToneAnswerSlot(activeExercise_) && ex->KeyDown(key);
}

// The counterpart of the Ctrl key in KeyPressed: letting go ends the clap, which gives it a
// length. The condition must match the one there, or a clap would start without an end.
void tKelKernel::KeyReleased(int key) {
    if (key != keys::kControl || activeExercise_ != exercise::kRhythmReading) return;
    if (auto* clap = dynamic_cast<tClapExercise*>(Active())) clap->EndClap(false, 0);
}

void tKelKernel::Tap(TapSource source, bool pressed, int64_t timeNs) {
    if (activeExercise_ != exercise::kRhythmReading) return;
    if (auto* reading = dynamic_cast<TRhythmReading*>(Active()))
        reading->Tap(source, pressed, timeNs);
}

int64_t tKelKernel::PlayClicks(int count) {
    player_->StopPlaying();
    // At tempo 135 a tick is 2/3 ms: 750 ticks are exactly 500 ms.
    player_->SetTempo(135);
    for (int i = 0; i < count; ++i)
        rhythmOutput_->AddClick(750, 0, false, i % 4 == 0, 0);
    // Taken just before Play, so the result is on the monotonic clock and can be compared with
    // times from the same clock. A start delay of 100 ms and a sync delay of 20 ms put the first
    // click 120,000,000 ns after this moment.
    const int64_t start = clock_.MonotonicNs();
    rhythmOutput_->Play();
    // The player's time base lies its start delay after the start; what is heard comes the
    // sync delay later.
    return start + deps_.playerOptions.startDelayNs + int64_t(S().SyncroDelay()) * 1'000'000;
}

// Must follow PlayClicks, which leaves its own tempo of 135 in the player; ApplyTempo puts the
// tempo in use back.
void tKelKernel::EndClicks() {
    player_->StopPlaying();
    ApplyTempo();
}

// Kept in the kernel as well as handed to rhythm reading, since that exercise may not exist yet.
// It need not be the active one to receive them.
void tKelKernel::SetTapLatencies(const TapLatencies& latencies) {
    tapLatencies_ = latencies;
    if (auto* reading = dynamic_cast<TRhythmReading*>(Exercise(exercise::kRhythmReading)))
        reading->Latency = latencies;
}

// ---- timers ----

void tKelKernel::FlashTick() {
    try {
        const uint32_t shown = window_.ShownViewFlags();
        std::optional<ShapeId> shape;
        // The shape is worked out anew at each tick. Should the view change in between to one with
        // neither kind of button, no shape is found and the timer stops early.
        if (shown & view::kButtonsAB)
            shape = window_.ShapeTag(ShapeId::ShapeA) == 1 ? ShapeId::ShapeA : ShapeId::ShapeB;
        else if (shown & view::kAnswerButtons)
            shape = ShapeId::Shape_correct;
        if (!shape) {
            window_.StopTimer(TimerId::Timer_ButtonFlash);
            return;
        }
        window_.SetShapeVisible(*shape, !window_.ShapeVisible(*shape));
        // With a countdown of 4 the shape is toggled four times. The last tick also shows it for
        // good, whatever state the toggling ended in.
        if (--flashCountdown_ <= 0) {
            window_.StopTimer(TimerId::Timer_ButtonFlash);
            window_.SetShapeVisible(*shape, true);
        }
    } catch (const std::exception&) {
        // A failed flash is no reason to report anything.
    }
}

void tKelKernel::TimeLimitTick() {
    --timeLimitCountdown_;
    // The label changes every five seconds and, below ten, every second: 20, 15, 10, 9, 8. This
    // must come before the timer is stopped, since UpdateTimeInfo would then show the full limit
    // again instead of 0.
    if (timeLimitCountdown_ < 10 || timeLimitCountdown_ % 5 == 0) UpdateTimeInfo();
    if (timeLimitCountdown_ > 0) return;
    window_.StopTimer(TimerId::QuestionTimeLimitTimer);
    TExerciseBaseClass* ex = Active();
    if (!ex || ex->Answered) return;
    ex->TimeOut();
}

// Plays again until the question is answered or its replay limit is reached, where a PlayLimit of
// 0 sets no bound. The first tick that finds nothing to play stops the timer.
void tKelKernel::AutoRepeatTick() {
    TExerciseBaseClass* ex = Active();
    const int n = activeExercise_;
    if (ex && family::ReplayLimit(n) && !ex->Answered &&
        (ex->PlayLimit == 0 || ex->PlayCount < ex->PlayLimit))
        ex->PlayQuestion();
    else
        window_.StopTimer(TimerId::AutoRepeatQuestionTimer);
}

void tKelKernel::AutoInsertTick() {
    ++insertTicks_;
    const int delay = S().Get(setting::kAutoInsertTime);
    // The delay is reached by counting ticks. With an interval of 50 and a delay of 300, five
    // ticks make 250 and wait, and the sixth inserts the tone.
    if (insertTicks_ * window_.TimerInterval(TimerId::AutoInsertTimer) < delay) return;
    window_.StopTimer(TimerId::AutoInsertTimer);
    // Timer and count are put back before the insertion, so a wait started by the exercise from
    // within InsertPendingTone is not undone here.
    insertTicks_ = 0;
    if (TExerciseBaseClass* ex = Active(); ex && ToneAnswerSlot(activeExercise_))
        ex->InsertPendingTone();
}

// Runs for all of the window's timers. Those meant to fire once are stopped here, while the
// repeating ones are stopped by their own handlers when their work is done.
void tKelKernel::TimerFired(TimerId id) {
    TExerciseBaseClass* ex = Active();
    switch (id) {
        case TimerId::Timer_ButtonFlash:
            FlashTick();
            break;
        case TimerId::AutoInsertTimer:
            AutoInsertTick();
            break;
        case TimerId::Timer_ClapAni:
            if (auto* clap = dynamic_cast<tClapExercise*>(ex))
                clap->ClapLampTimer();
            else
                window_.StopTimer(id);
            break;
        // Not to be confused with AutoRepeatQuestionTimer below: this one moves the exercise's own
        // replay on by a step, while the other decides whether to play the question again.
        case TimerId::Timer_AutoRepeatQuestion:
            if (ex) ex->AutoReplayStep();
            break;
        case TimerId::Timer_Stopwatch:
            UpdateExerciseTime();
            break;
        case TimerId::Timer_FirstRunOnComputer:
            window_.StopTimer(id);
            firstRunTipDue_ = false;
            window_.ShowTip(10);
            break;
        case TimerId::AutoNewQuestTimer:
            // At the end of a lesson no further question may come up, so the timer is stopped
            // instead of being passed on.
            if (lessonEnding_ || !ex)
                window_.StopTimer(id);
            else
                ex->AutoNewQuestion();
            break;
        case TimerId::QuestionTimeLimitTimer:
            TimeLimitTick();
            break;
        case TimerId::AutoRepeatQuestionTimer:
            AutoRepeatTick();
            break;
        case TimerId::Timer_MIDIinLED:
            window_.SetMidiInLamp(MidiInLamp::Green);
            window_.StopTimer(id);
            break;
        // A timer with nothing to do here is stopped at its first tick, so it does not go on
        // firing for nothing.
        case TimerId::Timer_PageScroller:
        case TimerId::LightDisplaytime:
        default:
            window_.StopTimer(id);
            break;
    }
}

// ---- MIDI input ----

bool tKelKernel::RemoteCommand(uint32_t message, bool switchedOn) {
    // Builds a key from the message in the layout of the stored entries: channel in bits 0 to 3,
    // kind of message in bits 8 to 13, first data byte from bit 16 and second from bit 24.
    const int status = MidiStatus(message);
    const int type = status & 0xF0;
    uint32_t cls;
    switch (type) {
        case 0x80:
            cls = 0x100;
            break;
        case 0x90:
            cls = 0x200;
            break;
        case 0xB0:
            // Bit 0x200 marks what may run a command and 0x100 alone marks a release. The kinds
            // differ in bits 0x1000 and 0x2000, which are the ones compared below.
            cls = switchedOn ? 0x1200 : 0x1100;
            break;
        case 0xC0:
            cls = 0x2300;
            break;
        default:
            return false;
    }
    const uint32_t key = (static_cast<uint32_t>(MidiData1(message)) << 16) |
                         (static_cast<uint32_t>(MidiData2(message)) << 24) | cls |
                         static_cast<uint32_t>(status & 0x0F);
    for (int i = 0; i < 7; ++i) {
        const uint32_t entry = S().Get(setting::kMidiRemote[static_cast<size_t>(i)]);
        // Bit 0x20 marks an entry in use, and bit 0x10 one that accepts any channel.
        if (!(entry & 0x20)) continue;
        // Compares the first data byte and the kind but not the second byte, so velocity does not
        // matter. Note 60 gives 0x3C0000 both pressed and released, while controller 64 gives
        // 0x401000.
        if ((entry & 0xFFF000) != (key & 0xFFF000)) continue;
        if (!(entry & 0x10) && (entry & 0x0F) != (key & 0x0F)) continue;
        // A match: only note-on, a controller switched on or a program change runs it.
        if (key & 0x200) {
            if (i <= 4) {
                // The qualified name picks the free function that turns a number into an action,
                // as the member ControlAction would hide it here. Going through ExecuteAction
                // means a disabled button cannot be worked from the keyboard either.
                ExecuteAction(vl::ControlAction(i));
            } else if (i == 5) {
                if (TExerciseBaseClass* ex = Active()) ex->Undo();
            } else if (TExerciseBaseClass* ex = Active(); ex && ToneAnswerSlot(activeExercise_)) {
                ex->InsertPendingTone();
            }
        }
        // A release matches too, though it runs nothing. HandleMidiIn then keeps it from the
        // exercise, which would otherwise get the end of a note whose start it has not seen.
        return true;
    }
    return false;
}

void tKelKernel::HandleMidiIn(uint32_t message) {
    int status = MidiStatus(message);
    // Lets only channel messages through; system messages from 0xF0 up and stray data bytes end
    // here and do not light the lamp.
    if (status < 0x80 || status > 0xEF) return;
    int d1 = MidiData1(message), d2 = MidiData2(message);
    bool switchedOn = false;
    try {
        // A note-on with velocity 0 is a note-off by the MIDI standard. Turning it into one here,
        // 0x93 into 0x83, spares the code behind it the second case.
        if ((status & 0xF0) == 0x90 && d2 == 0) status = 0x80 | (status & 0x0F);
        const int type = status & 0xF0;
        if (type == 0x80 || type == 0x90) {
            const int shift =
                S().Get(setting::kMidiInTransposition) - S().Get(setting::kTransposition);
            // The shift is the input's transposition less the general one: 12 and 2 turn note 60
            // into 70. The clamp keeps the result a valid data byte.
            d1 = std::clamp(d1 + shift, 0, 127);
            if (type == 0x90)
                midiIn_->HeldKeyDown(d1);
            else
                midiIn_->HeldKeyUp(d1);
        } else if (type == 0xB0) {
            switchedOn = midiIn_->ControllerChange(d1, d2);
        }
        // From here on the message carries the transposed note and the normalized status. Remote
        // control, exercises, chord editor and settings dialog all get this form, so a note in a
        // remote entry is compared after transposition.
        message = PackMidi(status, d1, d2);
    } catch (const std::exception& e) {
        ShowErrorBox("Error converting MIDI in data", e.what());
        return;
    }
    try {
        const int target = midiIn_->Target();
        // The input must be directed at the exercise that is active. A message meant for one
        // already left is dropped.
        if (target >= 1 && target <= kExerciseCount && target == activeExercise_) {
            const bool matched =
                S().On(setting::kMidiRemoteOn) && RemoteCommand(message, switchedOn);
            // The remote control comes first: a key that belongs to a command is not also taken as
            // an answer.
            if (!matched && MidiAnswerOn()) {
                if (TExerciseBaseClass* ex = Active()) ex->MidiIn(message);
            }
        } else if (target == kChordEditorMidiTarget && chordEditorMidiIn) {
            chordEditorMidiIn(message);
        } else if (target == kMidiInTargetSettings && settingsDialogOpen_ && settingsMidiIn) {
            settingsMidiIn(message);
        }
    } catch (const std::exception& e) {
        ShowErrorBox("Error using MIDI in data", e.what());
    }
    // Also reached after an error in the use of the message, since the lamp shows that data came
    // in. Timer_MIDIinLED turns it back to green and stops itself.
    window_.SetMidiInLamp(MidiInLamp::Lime);
    window_.StartTimer(TimerId::Timer_MIDIinLED);
}

}  // namespace vl
