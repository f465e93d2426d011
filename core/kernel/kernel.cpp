// The kernel: construction, exercise selection, the option words, user rights, suspending
// around dialogs, playback events and the close query.
#include "core/kernel/kernel.h"

#include <exception>

#include "base/messages.h"
#include "base/texts.h"
#include "core/language/language_loader.h"
#include "exercises/base/exercise_texts.h"
#include "exercises/intervalcomp/interval_comparison.h"
#include "exercises/rhythm/rhythm_reading.h"
#include "exercises/tones/tones_exercise.h"
#include "music/catalog.h"
#include "music/names.h"
#include "rhythm/midi_rhythm_output.h"
#include "store/user_store.h"
#include "tutor/tutor_course.h"

namespace vl {

namespace {

// The tool windows shown with an active exercise.
constexpr ToolWindowId kExerciseToolWindows[] = {
    ToolWindowId::ToolWin_Results, ToolWindowId::ToolWin_Speed, ToolWindowId::ToolWin_AnswerInput};

}  // namespace

// window, midiOut and midiIn are dereferenced here and must be set; clock and random fall back to
// the defaults. The exercises do not exist yet after this: CreateExercises makes them.
tKelKernel::tKelKernel(ProgramSettings& settings, const KernelDeps& deps)
    : window_(*deps.window),
      clock_(deps.clock ? *deps.clock : DefaultClock()),
      random_(deps.random ? *deps.random : DefaultRandom()),
      settings_(settings),
      deps_(deps) {
    // The order of creation follows the references: the MIDI output takes the player, and the
    // exercise player and the rhythm output take the MIDI output.
    player_ = std::make_unique<MidiBufferPlayer>(clock_, deps.playerOptions);
    // The microphone hears of the clicks the player hands out (and passes them on to the clap
    // detector while an exercise asks it to).
    player_->SetClickObserver(deps.microphone);
    // Started after the observer is set, so the thread cannot hand out a click before there is
    // someone to hear it.
    if (deps.playerThread) player_->StartThread();
    midiOut_ = std::make_unique<TMidiOut>(*deps.midiOut, *player_, &events_);
    midiIn_ = std::make_unique<TMidiIn>(*deps.midiIn, events_);
    exercisePlayer_ = std::make_unique<MidiExercisePlayer>(*midiOut_);
    rhythmOutput_ = std::make_unique<MidiRhythmOutput>(*midiOut_);
    catalog_ = BuiltInCatalog();
    setup_ = DefaultSetup();
    firstRunTipDue_ = deps.firstRun;
    // Nothing is pending at the start, so each record begins with a question count of 0.
    for (TResultInfo& r : pending_)
        r.header.SetQuestions(0);
    // After every load of the main texts: the catalogue's names and the exercises' captions.
    composedTextsId_ = RegisterComposedTexts(kMainTexts, [this](int) { ApplyLanguageTexts(); });
    // The actions of the reserved exercises are never shown.
    for (int n :
         {exercise::kIntervalSinging, exercise::kChordInversion, exercise::kChordProgression,
          exercise::kScales, exercise::kRhythmImitation, exercise::kRhythmNotation,
          exercise::kRhythmCorrection, exercise::kMelodyDictation})
        window_.SetActionVisible(ExerciseAction(n), false);
}

tKelKernel::~tKelKernel() {
    // The registered callback holds this, so it has to go before the members it works on are
    // destroyed.
    UnregisterComposedTexts(composedTextsId_);
    if (deps_.playerThread) player_->StopThread();
    // Comes after the thread has stopped, so the observer is not removed while the thread is
    // handing out a click.
    player_->SetClickObserver(nullptr);
    midiOut_->Stop();
}

void tKelKernel::CreateExercises() {
    // If a constructor throws, the exercises made before it stay and the later ones are not
    // created. The error is shown, and the loops below skip the empty places.
    try {
        exercises_[exercise::kChordId] = std::make_unique<tExChordID>(*this);
        exercises_[exercise::kIntervalId] = std::make_unique<tExIntervalID>(*this);
        exercises_[exercise::kIntervalComparison] = std::make_unique<TIntervalSam>(*this);
        exercises_[exercise::kRhythmReading] =
            std::make_unique<TRhythmReading>(*this, rhythmOutput_.get(), clock_);
    } catch (const std::exception& e) {
        ShowErrorBox("Error creating Kernel objects", e.what());
    }
    // Numbers run from 1, as 0 is the menu. They are set before texts and setup are applied, so an
    // exercise knows its number by then.
    for (int n = 1; n <= kExerciseCount; ++n)
        if (TExerciseBaseClass* ex = Exercise(n)) ex->ExerciseNo = static_cast<uint8_t>(n);
    ApplyLanguageTexts();
    // A separate pass after the texts: every exercise has its number and texts before the first
    // one applies its setup.
    for (int n = 1; n <= kExerciseCount; ++n) {
        TExerciseBaseClass* ex = Exercise(n);
        if (!ex) continue;
        ex->ApplySetup();
        ex->Reset(true);
    }
}

// Also runs as the callback registered in the constructor, so it can be called before
// CreateExercises has filled exercises_; hence the null test in the last loop.
void tKelKernel::ApplyLanguageTexts() {
    FillCatalogNames(catalog_);
    const std::pair<int, int> captions[] = {
        {exercise::kChordId, txt::kChordIdCaption},
        {exercise::kIntervalId, txt::kIntervalIdCaption},
        {exercise::kIntervalComparison, txt::kIntervalCompCaption},
        {exercise::kRhythmReading, txt::kRhythmReadingCaption}};
    // A caption without a text in the loaded language stays as it was.
    for (auto [n, text] : captions)
        if (HasInterfaceText(text))
            window_.SetActionCaption(ExerciseAction(n), InterfaceText(text));
    for (auto& e : exercises_)
        if (e) e->ApplyTexts();
}

bool tKelKernel::OpenMidiOutput(const std::string& deviceName) {
    midiIn_->AddNoDeviceEntry();
    const bool ok = midiOut_->ChangeDevice(deviceName);
    // Runs whether or not the device could be opened; the caller learns the outcome from the
    // return value.
    ApplyTempo();
    return ok;
}

// ---- selecting an exercise ----

void tKelKernel::StopExerciseTimers() {
    // The timers that belong to a question in progress. The stopwatch and the first-run timer are
    // not in the list, so this leaves them running.
    for (TimerId t : {TimerId::AutoNewQuestTimer, TimerId::QuestionTimeLimitTimer,
                      TimerId::AutoRepeatQuestionTimer, TimerId::Timer_ButtonFlash})
        window_.StopTimer(t);
}

// Sets the menu items that depend on the kind of exercise, with n = 0 for the menu. For several
// items this decides just the visibility, and ShowExerciseOptions decides later whether they are
// enabled.
void tKelKernel::SetFamilyItems(int n) {
    ExerciseWindow& w = window_;
    const bool active = n > 0;
    // Set by SelectExercise when the user goes to the menu with the tutor on. While it is set, the
    // setup editor is locked and the tutor can be opened outside the menu too.
    const bool tutorRemembered = S().On(setting::kTutorWasOn);
    w.SetActionEnabled(ActionId::Action_ExSetup, mayEditSetups_ && !tutorRemembered && active);
    w.SetActionEnabled(ActionId::Action_Tutor, tutorVisible_ && active);
    w.SetActionEnabled(ActionId::Action_Tutor_Open,
                       mayOpenTutor_ && (n == exercise::kMenu || tutorRemembered));
    for (ActionId a : {ActionId::Action_MetronomeVisible, ActionId::Action_MetronomeSound})
        w.SetActionVisible(a, family::Rhythm(n));
    w.SetActionEnabled(ActionId::Menub_ReplayQuestionLimit, family::Replay(n));
    w.SetActionEnabled(ActionId::Menub_ReplayQuestion, family::Replay(n));
    w.SetActionVisible(ActionId::Menub_PlayLeadIn, family::Rhythm(n));
    w.SetActionEnabled(ActionId::Menub_PlayLeadIn, family::Rhythm(n));
    // Items that also test for kMenu are shown in the menu as well; whether they can be used is a
    // separate call with the family test alone.
    w.SetActionVisible(ActionId::Menub_PlayRhythmwithmetronome,
                       n == exercise::kMenu || family::Rhythm(n));
    w.SetActionEnabled(ActionId::Menub_PlayRhythmwithmetronome, family::Rhythm(n));
    w.SetActionVisible(ActionId::Menub_ClapRhythmWithMetronome,
                       n == exercise::kMenu || family::Clap(n));
    w.SetActionEnabled(ActionId::Menub_ClapRhythmWithMetronome, family::Clap(n));
    w.SetActionVisible(ActionId::Menub_EvaluateNoteLength, family::NoteLength(n));
    w.SetActionVisible(ActionId::Menub_AutoShowRhythm,
                       n == exercise::kMenu || n == exercise::kRhythmImitation);
    w.SetActionEnabled(ActionId::Menub_AutoShowRhythm, n == exercise::kRhythmImitation);
    for (ActionId a :
         {ActionId::Menub_NoteIdentification, ActionId::Menub_Autoanswer,
          ActionId::Menub_PlayToneOnClick, ActionId::Menub_ShowFirstTone, ActionId::Menu_PlayTonic})
        w.SetActionVisible(a, family::ToneAnswer(n));
    for (ActionId a : {ActionId::Menub_Tonenaming, ActionId::Menub_ShowKeySignature,
                       ActionId::Menub_Showkeyname})
        w.SetActionVisible(a, family::Pitch(n));
    w.SetActionEnabled(ActionId::Menu_AddInterval, family::AddInterval(n));
    for (ActionId a : {ActionId::Action_Clef_Double, ActionId::Action_Clef_Single,
                       ActionId::Action_Clef_G, ActionId::Action_Clef_F, ActionId::Action_Clef_C})
        w.SetActionEnabled(a, family::Pitch(n));
    w.SetActionEnabled(ActionId::Action_Clef_Text, n == exercise::kChordProgression);
    // Groups count from 1, so group 1 reads entry 0 of kClefChoice; a group of 0 or less has no
    // clef choice to restore.
    if (const int group = ClefGroup(n); group > 0) {
        const int choice = S().Get(setting::kClefChoice[static_cast<size_t>(group) - 1]);
        // Choices 1 to 6 map onto consecutive action ids from Action_Clef_Double: choice 3 is that
        // id plus 2. The order of the enum must therefore match the stored choices. Any other
        // stored value leaves the marks alone.
        if (choice >= 1 && choice <= 6)
            w.SetActionChecked(
                static_cast<ActionId>(static_cast<int>(ActionId::Action_Clef_Double) + choice - 1),
                true);
    }
    w.SetActionVisible(ActionId::Action_Playstyle_Harm, family::HarmonicStyle(n));
    w.SetActionVisible(ActionId::Action_Playstyle_Up, family::Harmonic(n));
    w.SetActionVisible(ActionId::Action_Playstyle_Down, family::Harmonic(n));
    // The tuner needs sound from the microphone, so it stays hidden without a microphone target,
    // even for an exercise that has a pitch meter.
    w.ShowToolWindow(ToolWindowId::ToolWin_Pitchtuner, family::PitchMeter(n) && MicTarget() > 0);
}

void tKelKernel::SelectExercise(int n) {
    // Selecting the current exercise again or a number outside 0 to kExerciseCount changes
    // nothing.
    if (n == activeExercise_ || n < 0 || n > kExerciseCount) return;
    // ApplyExerciseOptions raises this count, so a zero further down means that no step on the way
    // has applied the options yet.
    selectCount_ = 0;
    // CanClose reads this and leaves out the offer to store results while a change is under way.
    switching_ = true;
    window_.SetSwitching(true);
    const int o = activeExercise_;
    // Playback has to end before activeExercise_ changes: HandleExerciseCallback shows an error
    // for an event of an exercise that is not the active one.
    midiOut_->Stop();
    try {
        // Leave the old state.
        if (o == 0) {
            window_.ShowExerciseMenu(false);
            // The first run on this computer offers a tip two minutes in.
            if (firstRunTipDue_ && !window_.TimerRunning(TimerId::Timer_FirstRunOnComputer))
                window_.StartTimer(TimerId::Timer_FirstRunOnComputer);
        }
        if (o > 0) {
            // A number can be without an exercise object, as with the reserved ones, so the
            // pointer is tested here and below.
            if (TExerciseBaseClass* old = Exercise(o)) {
                if (o == exercise::kRhythmReading) old->Stop(false, true);
                old->Deactivate();
            }
            window_.SetPanelInMainWindow(false);
            if (window_.ActionChecked(ActionId::Action_AnswerInput_Microphone)) {
                // Mark and microphone go off together. ShowExerciseOptions compares the mark with
                // the wanted state, so a cleared mark makes it open the microphone again if the
                // next exercise uses it.
                window_.SetActionChecked(ActionId::Action_AnswerInput_Microphone, false);
                MicrophoneToggled(false);
            }
            midiIn_->StopMidiIn();
            window_.SetPanelEnabled(false);
            StopExerciseTimers();
        }

        // From here on the new exercise counts as active; the old one had to be deactivated
        // before.
        activeExercise_ = n;
        TExerciseBaseClass* ex = Exercise(n);
        if (n > 0) {
            // Stays suspended until the end of the change. ApplyAnswerInputs therefore does not
            // show tip 8 on the way, and the check near the end shows it once.
            if (ex) ex->ActiveState = kSuspended;
            // The menu is not stored, so the last real exercise remains remembered.
            S().Set(setting::kLastExercise, static_cast<uint8_t>(n));
        }
        SetFamilyItems(n);
        window_.SetLabel(LabelId::Label_ExerciseName, window_.ActionCaption(ExerciseAction(n)));
        window_.SetActionChecked(ExerciseAction(n), true);

        // These items depend on menu or exercise, not on which exercise, so a change from one
        // exercise to another skips them.
        if (o <= 0 || n == 0) {
            for (ActionId a : {ActionId::Action_MIDIremote, ActionId::Action_ResetResults,
                               ActionId::Menu_Control, ActionId::Menub_Speed,
                               ActionId::Menub_AutoNewQuestion, ActionId::Menub_AnswerTimeLimit})
                window_.SetActionEnabled(a, n > 0);
            window_.SetLabelVisible(LabelId::Label_ExerciseTime, n > 0);
            // In the menu the windows are hidden without touching the stored visible flags, which
            // bring them back with the next exercise.
            for (ToolWindowId k : kExerciseToolWindows)
                window_.ShowToolWindow(k, n > 0 && S().ToolWindow(ToolWindowIndex(k)).visible != 0);
        }

        if (n > 0) {
            UpdateExerciseTime();
            if (ex) ex->Activate();
            window_.SetPanelInMainWindow(true);
            window_.SetPanelEnabled(true);
            if (ex) window_.Layout(ex->WinState, family::Pitch(n));
        } else {
            // The tutor goes off in the menu, but kTutorWasOn remembers it. The next choice of an
            // exercise finds the flag and switches the tutor on again further down.
            if (tutorMode_) {
                window_.SetActionChecked(ActionId::Action_Tutor, false);
                if (deps_.tutorFlow) deps_.tutorFlow->SwitchTutor(false, false);
                tutorMode_ = false;
                S().SetOn(setting::kTutorWasOn, true);
            }
            // Keeps the tutor block below from switching the tutor on again in this same call; it
            // is set back to true right after that block.
            restoreTutor_ = false;
            SetWindowCaption(window_.ActionCaption(ActionId::Action_Overview));
            window_.ShowToolWindow(ToolWindowId::ToolWin_Metronome, false);
            window_.ShowExerciseMenu(true);
        }

        // Coming from the menu: the user's last setup.
        if (o == 0 && !S().On(setting::kTutorWasOn) && deps_.store && deps_.store->CurrentUser()) {
            const TFileUserV5& user = deps_.store->CurrentUser()->Record();
            const std::string last = user.LastSetupPath();
            // Origin 1 loads the path in the user's record, unless it is empty, names an autosave
            // or is loaded already. Any other origin loads the autosave from the personal folder,
            // unless an autosave is the current setup.
            if (user.SetupOrigin() == 1 && !last.empty() &&
                last.find(kAutosaveName) == std::string::npos && last != setupFileName_) {
                LoadExerciseSetup(last, true);
            } else if (user.SetupOrigin() != 1 &&
                       setupFileName_.find(kAutosaveName) == std::string::npos) {
                LoadExerciseSetup((deps_.personalFolder / kAutosaveName).string(), true);
            }
            SetWindowCaption(SetupDisplayName());
        }

        if (restoreTutor_) {
            // The tutor is still on when the user goes from one exercise to another; coming from
            // the menu, the remembered flag decides instead.
            if (tutorMode_) {
                if (deps_.tutorFlow) deps_.tutorFlow->SwitchTutor(true, true);
            } else if (S().On(setting::kTutorWasOn) && deps_.tutorFlow) {
                window_.SetActionChecked(ActionId::Action_Tutor, true);
                // The result decides whether tutor mode is on, so a tutor that does not start
                // leaves the exercise in normal mode.
                tutorMode_ = deps_.tutorFlow->SwitchTutor(true, false);
            }
        }
        restoreTutor_ = true;

        // Loading a setup or switching the tutor can already have applied the options; a count
        // above 0 spares a second pass.
        if (selectCount_ == 0) ApplyExerciseOptions();

        // A customized exercise starts with its setup (a disabled command does not run).
        if (o == 0 && n > 0 && customSetupChosen && customSetupChosen() &&
            window_.ActionEnabled(ActionId::Action_ExSetup) && exerciseSetupCommand)
            exerciseSetupCommand();

        if (n > 0 && ex) {
            ex->StartTiming();
            ex->ActiveState = kRunning;
            // Tries the button that had the focus last, then button 0, and falls back on button 1
            // if neither takes it.
            if (!ex->FocusButton(ex->WinState.FocusedButton) && !ex->FocusButton(0))
                ex->FocusButton(1);
            if (window_.LayoutTooSmall()) window_.ShowTip(8);
            // Must come after ApplyExerciseOptions, which sets AutoNew and the interval of this
            // timer. In tutor mode the timer is not started here.
            if (!tutorMode_ && ex->AutoNew) window_.StartTimer(TimerId::AutoNewQuestTimer);
        }
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
    // Reached after a caught exception too, so kernel and window do not stay in the switching
    // state.
    switching_ = false;
    window_.SetSwitching(false);
}

// ---- the option words ----

UserOptionChoices tKelKernel::UserChoices(int n) const {
    const SettingsRecord& s = S();
    // The settings keep one entry per exercise from index 0, so exercise 3 uses slot 2. In the
    // menu the slot is 0 just to be valid; the fields that use it get 0 instead.
    const size_t slot = n >= 1 ? static_cast<size_t>(n) - 1 : 0;
    UserOptionChoices u;
    u.answerInputs = n >= 1 ? s.Get(setting::kAnswerInput[slot]) : 0;
    u.midiIn = s.On(setting::kMidiAnswerInput);
    // Taken from the current state of the microphone, not from the settings like the fields around
    // it.
    u.microphone = micOn_;
    u.playToneOnClick = s.On(setting::kPlayToneOnClick);
    u.showFirstTone = s.On(setting::kShowFirstTone);
    u.showKeySignature = s.On(setting::kShowKeySignature);
    u.evaluateNoteLength = s.On(setting::kEvaluateNoteLength);
    u.showKeyName = s.On(setting::kShowKeyName);
    u.autoAnswer = s.Get(setting::kAutoAnswerChoice);
    u.toneNaming = s.Get(setting::kToneNaming);
    u.noteIdentification = n >= 1 ? s.Get(setting::kNoteIdentification[slot]) : 0;
    u.playLimit = s.Get(setting::kPlayLimit);
    u.autoNew = s.On(setting::kAutoNewQuestion);
    u.autoNewIfCorrect = s.On(setting::kAutoNewOnlyIfCorrect);
    u.autoNewDelay = s.Get(setting::kAutoNewQuestionDelay);
    u.autoReplay = s.On(setting::kAutoReplay);
    u.autoReplayDelay = s.Get(setting::kAutoReplayDelay);
    u.answerTimeLimit = s.Get(setting::kAnswerTimeLimit);
    return u;
}

// Merges what the exercise allows and forces with the user's choices into one result, shows that
// in the menu and copies it to the exercise. Call it again after either side has changed. In the
// menu there is no exercise, so the words keep their defaults and the steps that need one are
// skipped.
void tKelKernel::ApplyExerciseOptions() {
    ++selectCount_;
    const int n = activeExercise_;
    TExerciseBaseClass* ex = Exercise(n);
    ExerciseOptionWords words;
    if (ex) words = {ex->AllowedOptions, ex->ForcedOptions, ex->OptionValues1, ex->OptionValues2};
    const EffectiveOptions e = EffectiveExerciseOptions(n, words, UserChoices(n));
    ShowExerciseOptions(e);
    if (ex) {
        ex->PlayLimit = static_cast<uint8_t>(e.playLimit);
        ex->AutoNew = e.autoNew;
        ex->AutoNewIfCorrect = e.autoNewIfCorrect;
        ex->AutoReplay = e.autoReplay;
        // Relies on ShowExerciseOptions having run just before, as it stores the new
        // timeLimitSeconds_.
        ex->TimeLimitOn = timeLimitSeconds_ > 0;
    }
    if (ex && e.refreshAnswerState) ex->RefreshAnswerState();
    UpdateNoteTools();
    ApplyTempo();
    UpdateTimeInfo();
    if (ex) ApplyAnswerInputs(e.ScreenInputs());
}

void tKelKernel::ShowExerciseOptions(const EffectiveOptions& e) {
    ExerciseWindow& w = window_;
    // The bits the user may switch; an option that is on without its bit here is shown checked but
    // cannot be changed.
    const uint32_t A = e.userSwitchable;
    // The answer inputs; MIDI input and microphone open or close with their check mark.
    const std::pair<ActionId, uint32_t> inputActions[] = {
        {ActionId::Action_AnswerInput_Buttons, opt::kButtons},
        {ActionId::Action_AnswerInput_Piano, opt::kPiano},
        {ActionId::Action_AnswerInput_Guitar, opt::kGuitar},
        {ActionId::Action_AnswerInput_Staff, opt::kStaff},
        {ActionId::Action_AnswerInput_MidiIn, opt::kMidiIn},
        {ActionId::Action_AnswerInput_Microphone, opt::kMicrophone}};
    for (const auto& [action, bit] : inputActions) {
        w.SetActionEnabled(action, (A & bit) != 0);
        const bool on = e.On(bit);
        // Read before the mark is overwritten. Applying the same options again gives no change and
        // so leaves an open MIDI input or microphone alone.
        const bool changed = w.ActionChecked(action) != on;
        w.SetActionChecked(action, on);
        if (changed && action == ActionId::Action_AnswerInput_MidiIn) MidiInputToggled(1, false);
        if (changed && action == ActionId::Action_AnswerInput_Microphone) MicrophoneToggled(false);
    }
    // The switches of the menu.
    const std::pair<ActionId, uint32_t> switches[] = {
        {ActionId::Menub_PlayToneOnClick, opt::kPlayToneOnClick},
        {ActionId::Menub_ShowFirstTone, opt::kShowFirstTone},
        {ActionId::Menub_ShowKeySignature, opt::kShowKeySignature},
        {ActionId::Menub_Showkeyname, opt::kShowKeyName},
        {ActionId::Menub_EvaluateNoteLength, opt::kEvaluateNoteLength}};
    for (const auto& [action, bit] : switches) {
        w.SetActionChecked(action, e.On(bit));
        w.SetActionEnabled(action, (A & bit) != 0);
    }
    // Has to follow the loop, which has just enabled or disabled the same item by its bit; this
    // condition has the last word.
    w.SetActionEnabled(ActionId::Menub_Showkeyname, e.showKeyNameEnabled);
    // Auto answer.
    const ActionId autoItems[] = {ActionId::Menub_AutoAnswer_Disabled,
                                  ActionId::Menub_AutoAnswer_ToneCount,
                                  ActionId::Menub_AutoAnswer_CorrectCount};
    for (ActionId a : autoItems)
        w.SetActionEnabled(a, e.autoAnswerByUser);
    // autoAnswer is used as an index, so it must be 0, 1 or 2 in the order of the array.
    w.SetActionChecked(autoItems[e.autoAnswer], true);
    // Tone naming.
    SetToneNamingMode(e.toneNaming);
    w.SetActionEnabled(ActionId::Menub_Tonenaming, e.toneNamingEnabled);
    for (int i = 0; i < 3; ++i) {
        const auto item =
            static_cast<ActionId>(static_cast<int>(ActionId::Menub_Tonenaming_Standard) + i);
        w.SetActionEnabled(item, e.toneNamingByUser);
        // The three modes are consecutive ids from Menub_Tonenaming_Standard, so mode 2 checks
        // that id plus 2.
        if (i == e.toneNaming) w.SetActionChecked(item, true);
    }
    // Note identification.
    noteIdMode_ = e.noteIdentification;
    w.SetActionEnabled(ActionId::Menub_NoteIDAbsolute, e.noteIdentificationByUser);
    w.SetActionEnabled(ActionId::Menub_NoteIDAnyoctave, e.noteIdentificationByUser);
    // The relative mode has a condition of its own, so it can differ from the two items above.
    w.SetActionEnabled(ActionId::Menub_NoteIDRelative, e.relativeNoteIdEnabled);
    // The mode is the distance from Menub_NoteIDAbsolute, so the order of these ids in the enum
    // must match the mode numbers.
    w.SetActionChecked(
        static_cast<ActionId>(static_cast<int>(ActionId::Menub_NoteIDAbsolute) + noteIdMode_),
        true);
    // Play-question limit.
    for (int i = 0; i <= 3; ++i)
        w.SetActionEnabled(PlayLimitItem(i), e.playLimitByUser);
    w.SetActionChecked(PlayLimitItem(e.playLimit), true);
    // Auto new question.
    for (ActionId a : {ActionId::Menub_AutoNew_Disabled, ActionId::Menub_AutoNew_IfCorrect,
                       ActionId::Menub_AutoNew_Always})
        w.SetActionEnabled(a, e.autoNewByUser);
    w.SetActionEnabled(ActionId::MenubSpin_AutoNewDelay, e.autoNewDelayEnabled);
    // Off gives 0, which is Disabled. On gives 2 - 1 = 1 with the if-correct option and 2 without
    // it, so the ids must follow each other as Disabled, IfCorrect, Always.
    w.SetActionChecked(static_cast<ActionId>(static_cast<int>(ActionId::Menub_AutoNew_Disabled) +
                                             (e.autoNew ? 2 - (e.autoNewIfCorrect ? 1 : 0) : 0)),
                       true);
    w.SetSpinValue(SpinId::AutoNewDelay, e.autoNewDelay);
    // Seconds become milliseconds plus 1: a delay of 3 gives 3001, and a delay of 0 still gives an
    // interval above 0.
    w.SetTimerInterval(TimerId::AutoNewQuestTimer, e.autoNewDelay * 1000 + 1);
    // Auto replay.
    w.SetActionEnabled(ActionId::Menub_AutoReplayQuestion, e.autoReplayByUser);
    w.SetActionEnabled(ActionId::MenubSpin_AutoReplayDelay, e.autoReplayByUser);
    w.SetActionChecked(ActionId::Menub_AutoReplayQuestion, e.autoReplay);
    w.SetSpinValue(SpinId::AutoReplayDelay, e.autoReplayDelay);
    w.SetTimerInterval(TimerId::AutoRepeatQuestionTimer, e.autoReplayDelay * 1000 + 1);
    // Answer time limit.
    timeLimitSeconds_ = static_cast<uint8_t>(e.timeLimitSeconds);
    for (int i = 0; i < kTimeLimitItems; ++i)
        w.SetActionEnabled(TimeLimitItem(i), e.timeLimitByUser);
    w.SetActionChecked(TimeLimitItem(e.timeLimitItem), true);
    // Each call puts the countdown back to the full limit, so applying options also restarts the
    // time.
    timeLimitCountdown_ = timeLimitSeconds_;
    // Tempo and metronome.
    w.SetActionEnabled(ActionId::Action_TempoChange, e.tempoChange);
    for (ActionId a : {ActionId::Action_MetronomeVisible, ActionId::Action_MetronomeSound})
        w.SetActionEnabled(a, e.metronomeEnabled);
}

// Turns the input bits into view flags and lays the window out again. For most exercises 0x0A
// shows piano and staff and hides guitar and answer buttons.
void tKelKernel::ApplyAnswerInputs(int inputs) {
    TExerciseBaseClass* ex = Active();
    if (!ex) return;
    const uint32_t before = ex->WinState.ViewFlags;
    // An exercise of another type keeps its flags as they are but still gets the new layout below.
    if (auto* inst = dynamic_cast<tInstrumentExercise*>(ex)) {
        uint32_t& f = inst->WinState.ViewFlags;
        // Changes a single flag and leaves the others, as ViewFlags also holds views that do not
        // depend on the inputs.
        auto set = [&f](uint32_t bit, bool on) { f = on ? (f | bit) : (f & ~bit); };
        set(view::kPiano, inputs & 0x02);
        set(view::kGuitar, inputs & 0x04);
        set(view::kStaff, inputs & 0x08);
        // Interval comparison answers with its own buttons A and B.
        if (activeExercise_ != exercise::kIntervalComparison)
            set(view::kAnswerButtons, inputs & 0x01);
        // Goes away together with the answer buttons but is not switched on here when they return.
        if (!(inputs & 0x01)) set(view::kShapeCorrect, false);
        if (activeExercise_ == exercise::kChordProgression) set(view::kChordQuality, inputs & 0x06);
        guitarOnly_ = (inputs & 0x04) && !(inputs & 0x02);
        inst->AnswerInputs = static_cast<uint8_t>(inputs);
    }
    (void)before;
    const uint32_t flags = ex->WinState.ViewFlags;
    // Shows at first just the views that are visible now and remain so: with 0b0011 shown and
    // 0b0110 wanted, this leaves 0b0010. Views that go are hidden before the layout, and new ones
    // appear after it, in their final place.
    window_.ShowViews(flags & window_.ShownViewFlags(), ex->WinState.AnswerButtonCount);
    window_.Layout(ex->WinState, family::Pitch(activeExercise_));
    window_.ShowViews(flags, ex->WinState.AnswerButtonCount);
    // During SelectExercise the state is still suspended, so the tip is left to the check there.
    if (ex->ActiveState == kRunning && window_.LayoutTooSmall()) window_.ShowTip(8);
}

// ---- rights, options of lessons ----

void tKelKernel::ApplyUserRights() {
    // Every user has the same rights.
    mayEditSetups_ = mayOpenTutor_ = maySaveSetupData_ = mayChangeSettings_ = mayViewResults_ =
        tutorVisible_ = mayImportExport_ = true;
    // With both off, the items for editing the tutor, user statistics and user maintenance are
    // hidden below.
    isTeacher_ = mayEditTutor_ = false;
    ExerciseWindow& w = window_;
    w.SetActionEnabled(ActionId::Action_LoadExSetup, mayEditSetups_);
    w.SetActionEnabled(ActionId::Action_SaveAsExSetup, mayEditSetups_);
    // Saving needs a modified setup as well as the right; saving under another name needs just the
    // right.
    w.SetActionEnabled(ActionId::Action_SaveExSetup, mayEditSetups_ && setupModified_);
    w.SetActionVisible(ActionId::Action_Tutor, tutorVisible_);
    w.SetActionEnabled(ActionId::Action_Tutor, tutorVisible_ && activeExercise_ > 0);
    w.SetActionVisible(ActionId::Action_TutorEdit, mayEditTutor_);
    w.SetActionEnabled(ActionId::Action_Tutor_Open, mayOpenTutor_);
    w.SetActionEnabled(ActionId::Menub_Import, mayImportExport_);
    w.SetActionEnabled(ActionId::Menub_Export, mayImportExport_);
    w.SetActionVisible(ActionId::Action_UsersStatistics, isTeacher_);
    w.SetActionVisible(ActionId::Menub_UserMaintenance, isTeacher_);
    w.SetActionEnabled(ActionId::Action_Results, mayViewResults_);
    w.SetActionEnabled(ActionId::Menub_Programsettings, mayChangeSettings_);
    w.SetActionVisible(ActionId::Action_LoginUserInfo, mayChangeSettings_);
    startupDone_ = true;
}

void tKelKernel::SetExerciseOption(uint32_t exerciseMask, int value) {
    for (int n = 1; n <= kExerciseCount; ++n) {
        TExerciseBaseClass* ex = Exercise(n);
        // Bit n - 1 stands for exercise n: a mask of 0x05 reaches exercises 1 and 3. Numbers
        // without an exercise are skipped.
        if (!ex || !(exerciseMask & (1u << (n - 1)))) continue;
        // Set before ApplySetup, so that the setup is applied with the new value in place.
        ex->LessonValue = value;
        ex->ApplySetup();
    }
}

// ---- around dialogs ----

void tKelKernel::SuspendExercise(SuspendRecord& r) {
    // Cleared before the early return, so that nothing from an earlier suspension is left in a
    // record that is used again.
    r = {};
    TExerciseBaseClass* ex = Active();
    if (!ex) return;
    // Stopping comes first, so whatever it does to the timers is already in the state recorded
    // next.
    if (window_.ActionEnabled(ActionId::Action_ExCtrl_Stop))
        ExecuteAction(ActionId::Action_ExCtrl_Stop);
    // Has to be read before the timer is stopped; the microphone and MIDI targets below are
    // likewise read before their devices close.
    r.autoNewRan = window_.TimerRunning(TimerId::AutoNewQuestTimer);
    window_.StopTimer(TimerId::AutoNewQuestTimer);
    // In tutor mode these two timers run on. Otherwise they are stopped without a note in the
    // record, so ResumeExercise does not start them again.
    if (!tutorMode_) {
        window_.StopTimer(TimerId::AutoRepeatQuestionTimer);
        window_.StopTimer(TimerId::QuestionTimeLimitTimer);
    }
    r.micTarget = MicTarget();
    if (deps_.microphone) deps_.microphone->StopMicrophone();
    window_.SetInputLevel(0);
    r.midiTarget = midiIn_->Target();
    midiIn_->StopMidiIn();
    r.exercise = activeExercise_;
    // Recorded so that ResumeExercise restarts the timing just when it ran before, and not for an
    // exercise that was already paused.
    r.timingRan = ex->TimingRuns();
    if (r.timingRan) ex->StopTiming();
    ex->ActiveState = kSuspended;
    midiOut_->AllNotesOff();
}

void tKelKernel::ResumeExercise(const SuspendRecord& r) {
    TExerciseBaseClass* ex = Exercise(r.exercise);
    // Another exercise may have been selected in the meantime; the record then no longer fits and
    // nothing is resumed.
    if (!ex || r.exercise != activeExercise_) return;
    if (r.autoNewRan) window_.StartTimer(TimerId::AutoNewQuestTimer);
    // The options can have changed since the suspension, so an input is reopened just if the
    // exercise still allows or forces it.
    const uint32_t options = ex->AllowedOptions | ex->ForcedOptions;
    if (r.micTarget > 0 && (options & opt::kMicrophone) && deps_.microphone)
        deps_.microphone->StartMicrophone(r.micTarget);
    if (r.midiTarget > 0 && (options & opt::kMidiIn)) midiIn_->StartMidiIn(r.midiTarget);
    ex->ActiveState = kRunning;
    if (r.timingRan) ex->StartTiming();
    window_.RepaintDisplays();
}

// ---- playback events ----

void tKelKernel::HandleExerciseCallback(int number, int32_t value) {
    // Numbers from 1 to kExerciseCount address an exercise, while 255 carries a beat and 254 a
    // mark for the settings dialog. Other numbers are ignored.
    if (number >= 1 && number <= kExerciseCount) {
        TExerciseBaseClass* ex = Exercise(number);
        if (number == activeExercise_ && ex) {
            ex->PlaybackEvent(value);
        } else {
            ShowErrorBox(std::string(kCallbackErrorText) + std::to_string(number) +
                         "  value=" + std::to_string(value));
        }
    } else if (number == 255) {
        // The low four bits hold the beat and the bits from 8 up the beats per bar: 0x0403 is beat
        // 3 of 4.
        window_.ShowBeat(value & 15, value >> 8);
    } else if (number == 254 && settingsDialogOpen_ && settingsSyncMark) {
        // The settings dialog's test playback.
        settingsSyncMark(value);
    }
}

// ---- closing ----

bool tKelKernel::CanClose() {
    // An exception skips the steps after the one that failed, but the close still goes ahead.
    try {
        if (!switching_) {
            uint32_t marked = 0;
            if (ExercisesWithAnswers(0xFFF, RecordingThreshold(), marked)) {
                switch (OfferToStoreResults(marked, true)) {
                    case StoreChoice::Cancelled:
                    case StoreChoice::Failed:  // the program stays open with the answers
                        return false;
                    case StoreChoice::Stored:
                        // Reset at once, because the question about the setup below can still keep
                        // the program open and the same answers would then be offered a second
                        // time.
                        for (auto& e : exercises_)
                            if (e) e->Reset(true);
                        break;
                    case StoreChoice::Discarded:
                        // Nothing is reset here, so the answers are still there if the setup
                        // question keeps the program open.
                        break;
                }
            }
        }
        if (!ConfirmSetupSaved()) return false;
        if (deps_.store && deps_.store->CurrentUser()) {
            TFileUserV5& user = deps_.store->CurrentUser()->Record();
            // An autosave is not remembered as the last setup; SelectExercise finds it by its
            // fixed name in the personal folder. The path is cut to at most 255 bytes.
            if (!IsAutosave()) user.SetLastSetupPath(setupFileName_.substr(0, 255));
            deps_.store->SaveUser(user, true);
            if (mayChangeSettings_) settings_.Save(deps_.store->DataFolder(), user.Id());
        }
        window_.StopTimer(TimerId::Timer_Stopwatch);
        // A course's own catalogue never reaches the user's saved chords.
        if (deps_.tutor && deps_.tutor->CatalogReplaced()) deps_.tutor->UnloadCourse(catalog_);
    } catch (const std::exception& e) {
        // The program can always close; the user learns what was not saved.
        ShowErrorBox(e.what());
    }
    return true;
}

void tKelKernel::SetWindowCaption(const std::string& text) {
    window_.SetMainCaption(std::string(kAppTitle) + " - " + text);
}

// A later call replaces the function set by an earlier one.
void tKelKernel::SetTapWave(std::function<bool()> play) {
    // The kernel's rhythm output is always the one over its MIDI output.
    static_cast<MidiRhythmOutput&>(*rhythmOutput_).tapWave = std::move(play);
}

}  // namespace vl
