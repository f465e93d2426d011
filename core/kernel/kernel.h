// tKelKernel: the one object that owns the exercises and sits between the windows and
// everything else. Every exercise selection, control command, MIDI-input message, microphone
// event and playback event is routed through it to the active exercise.
//
// Ownership: the kernel owns the exercise objects (slots 1, 2, 3; slot 5 stays empty until
// rhythm reading comes), the UI event queue, the MIDI player, TMidiOut and TMidiIn, the
// exercises' player, the working catalogue, the current setup and the twelve pending results.
// It uses, but does not own: the current user's settings (given to the constructor), the
// exercise window, the MIDI device systems, the clock and random source, the user store, the
// tutor course, the microphone and the lesson flow (given in KernelDeps; the optional ones may
// be null).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "core/kernel/exercise_options.h"
#include "core/kernel/kernel_ports.h"
#include "core/kernel/midi_exercise_player.h"
#include "exercises/base/exercise_base.h"
#include "exercises/base/exercise_host.h"
#include "music/chord_data.h"
#include "rhythm/rhythm_output.h"
#include "rhythm/tap_calibration.h"
#include "settings/settings_file.h"
#include "setup/setup_file.h"
#include "setup/setup_record.h"
#include "sound/midi_in.h"
#include "sound/midi_out.h"
#include "sound/player.h"
#include "sound/ui_event_queue.h"
#include "store/results_file.h"

namespace vl {

class UserStore;
class TutorCourse;

// What the kernel is built on.
struct KernelDeps {
    ExerciseWindow* window = nullptr;
    MidiOutSystem* midiOut = nullptr;
    MidiInSystem* midiIn = nullptr;
    Clock* clock = nullptr;          // DefaultClock() when null
    RandomSource* random = nullptr;  // DefaultRandom() when null
    MidiBufferPlayer::Options playerOptions{};
    // The program runs the player on a thread of its own; tests and the tool call
    // ServicePlayer with their clock instead.
    bool playerThread = true;
    UserStore* store = nullptr;
    TutorCourse* tutor = nullptr;
    TutorFlow* tutorFlow = nullptr;
    MicrophoneControl* microphone = nullptr;
    // The user's own folder (the autosave setup) and the common folder ("$$COMMON$$" names).
    std::filesystem::path personalFolder;
    std::filesystem::path commonFolder;
    bool firstRun = false;
    // The screen's work area, which the stored window placements are kept inside.
    WorkArea workArea{0, 0, 1920, 1080};
};

// What SuspendExercise records and ResumeExercise restores.
struct SuspendRecord {
    bool autoNewRan = false;
    bool timingRan = false;
    int32_t micTarget = 0;
    int32_t midiTarget = 0;
    int32_t exercise = 0;
};

inline constexpr const char* kAutosaveName = "CustomAutosave.kel";
inline constexpr const char* kCallbackErrorText = "Error: callback to a non-active exercise:";

class tKelKernel : public ExerciseHost, public ExerciseWindowInput {
  public:
    // The kernel reads and writes the current user's settings in `settings`.
    tKelKernel(ProgramSettings& settings, const KernelDeps& deps);
    ~tKelKernel() override;
    tKelKernel(const tKelKernel&) = delete;
    tKelKernel& operator=(const tKelKernel&) = delete;

    // ---- state ----
    // The exercise shown: 1..12, 0 the exercise menu, -1 none yet.
    int ActiveExercise() const { return activeExercise_; }
    // An exercise switch is under way.
    bool Switching() const { return switching_; }
    // Whether the next switch brings the tutor back as it was.
    bool RestoreTutor() const { return restoreTutor_; }
    void SetRestoreTutor(bool on) { restoreTutor_ = on; }
    bool SettingsDialogOpen() const { return settingsDialogOpen_; }
    void SetSettingsDialogOpen(bool open) { settingsDialogOpen_ = open; }
    // The user's own catalogue entries were changed (they are saved at shutdown).
    bool SetupDataChanged() const { return setupDataChanged_; }
    void SetSetupDataChanged(bool changed) { setupDataChanged_ = changed; }
    bool SetupModified() const { return setupModified_; }
    bool SetupLoaded() const { return setupLoaded_; }
    const std::string& SetupFileName() const { return setupFileName_; }
    bool StartupDone() const { return startupDone_; }
    bool LessonEnding() const { return lessonEnding_; }
    // The user's rights (ApplyUserRights).
    bool MayEditSetups() const { return mayEditSetups_; }
    bool MayOpenTutor() const { return mayOpenTutor_; }
    bool MaySaveSetupData() const { return maySaveSetupData_; }
    bool MayChangeSettings() const { return mayChangeSettings_; }
    bool MayViewResults() const { return mayViewResults_; }
    bool IsTeacher() const { return isTeacher_; }
    bool TutorVisible() const { return tutorVisible_; }
    bool MayEditTutor() const { return mayEditTutor_; }
    bool MayImportExport() const { return mayImportExport_; }

    // ---- start-up ----
    // Creates the exercise objects and puts them into their slots (start-up steps 1 and 3).
    void CreateExercises();
    // The catalogue's names and the exercises' captions from the interface texts (after
    // every load of the main texts).
    void ApplyLanguageTexts();
    // Opens the MIDI output (by name; empty: the first device) and reads the MIDI inputs.
    bool OpenMidiOutput(const std::string& deviceName = {});

    // ---- exercise selection and options ----
    void SelectExercise(int n);
    // The active exercise's options from its option words and the user's choices
    // (EffectiveExerciseOptions), shown on the window and handed to the exercise.
    void ApplyExerciseOptions();
    void ApplyUserRights();
    void SetExerciseOption(uint32_t exerciseMask, int value);
    void SuspendExercise(SuspendRecord& record);
    void ResumeExercise(const SuspendRecord& record);
    void HandleExerciseCallback(int number, int32_t value);
    bool CanClose();
    void SetWindowCaption(const std::string& text);

    // ---- input routing ----
    void HandleMidiIn(uint32_t message);
    // Any event of the UI event queue, decoded here and only here: player marks, MIDI input,
    // the reports of the MIDI devices and the synthesizer, the microphone's pitch buffers (read
    // back through the microphone port), claps and levels.
    void HandleUiEvent(const UiEvent& event);
    // UI thread: hands every waiting event of the queue to HandleUiEvent; returns how many.
    size_t DrainEvents();

    // ---- setups ----
    bool ConfirmSetupSaved();
    bool LoadExerciseSetup(const std::string& name, bool silent);
    // Writes the current setup; `older` writes the version 4 format, whose rhythm blocks carry
    // the show-rhythm and play-with-metronome switches as the menus have them now.
    bool SaveExerciseSetup(const std::string& name, bool showSavedNote, bool older = false);
    static bool SetupsDiffer(const tExSetupV5& a, const tExSetupV5& b) { return !(a == b); }
    // The display name of the current setup: the autosave's text, or the file name.
    std::string SetupDisplayName() const;
    bool IsAutosave() const;
    // The setup was changed in the setup dialog.
    void SetupChanged(const tExSetupV5& edited);
    void SetCurrentSetup(const tExSetupV5& setup) { setup_ = setup; }

    // ---- results ----
    int RecordingThreshold() const { return tutorMode_ ? 1 : 5; }
    // Marks (bit n - 1) the exercises of the mask with at least `minimum` answered questions.
    bool ExercisesWithAnswers(uint32_t mask, int minimum, uint32_t& out) const;
    // Stores the runs of the marked exercises; false when a run could not be stored (the store
    // has told the user why), so that the caller keeps the answers instead of clearing them.
    bool StoreResults(uint32_t mask, bool tutor, bool preview);
    // Asks whether to store the runs of the marked exercises (the tutor stores without asking).
    enum class StoreChoice { Stored, Discarded, Cancelled, Failed };
    StoreChoice OfferToStoreResults(uint32_t mask, bool allowCancel);
    // The result block StoreResults makes of an exercise (without storing it).
    bool BuildResult(int exercise, bool tutor, TFileResultHeaderV5& header,
                     std::vector<TFileResultExtV5>& details, int* weight = nullptr) const;
    const TResultInfo& PendingResult(int exercise) const { return pending_[exercise - 1u]; }

    // ---- settings and tempo ----
    // Reads the current user's record (or takes the defaults) and applies it.
    void LoadProgramSettings(bool defaultsOnly);
    // Hands the record in hand to the MIDI output, the player and the actions.
    void ApplyProgramSettings();
    void ApplyTempo();
    void SetTempo(int source, int tempo);
    void UpdateNoteTools() override;
    // The staff's pointer for the selected note tool.
    void UpdateStaffCursor();
    int SelectedNoteTool() const override { return noteTool_; }
    void SelectNoteTool(int tool) override;
    int TakeNoteAccidental() override;
    int NoteAccidental() const { return noteAccidental_; }

    // ---- the objects ----
    TExerciseBaseClass* Exercise(int n) const {
        return n >= 1 && n <= kExerciseCount ? exercises_[static_cast<size_t>(n)].get() : nullptr;
    }
    TExerciseBaseClass* Active() const { return Exercise(activeExercise_); }
    UiEventQueue& Events() { return events_; }
    MidiBufferPlayer& MidiPlayer() { return *player_; }
    TMidiOut& MidiOut() { return *midiOut_; }
    TMidiIn& MidiIn() { return *midiIn_; }
    // The MIDI-input target of the chord editor, and who takes its messages while it listens.
    static constexpr int kChordEditorMidiTarget = 16;
    std::function<void(uint32_t message)> chordEditorMidiIn;
    // The settings dialog: the MIDI messages while it learns a remote key (target 15), and the
    // marks of its synchronisation test (addressee 254).
    std::function<void(uint32_t message)> settingsMidiIn;
    std::function<void(int code)> settingsSyncMark;
    // The microphone's services: the wizard's tone (owner 20), claps (21) and level bar (20 and
    // 21), the tuner's readings (22).
    std::function<void(int note, int cents, double frequency)> wizardPitch;
    std::function<void()> wizardClap;
    std::function<void(int level)> wizardLevel;
    std::function<void(int note, int cents, double frequency)> tunerPitch;
    // Runs before microphone answer input is first switched on while the microphone wizard has
    // not been completed (the wizard).
    std::function<void()> microphoneWizard;
    // The exercise menu's training mode is the customized exercise; leaving the menu for an
    // exercise in that mode runs the exercise setup command (the setup window) as well.
    std::function<bool()> customSetupChosen;
    std::function<void()> exerciseSetupCommand;
    tChordData& WorkingCatalog() { return catalog_; }
    tExSetupV5& CurrentSetup() { return setup_; }
    // Runs the player on the given moment (without a player thread); returns its next moment.
    int64_t ServicePlayer(int64_t nowNs) { return player_->Service(nowNs); }
    int MicTarget() const;
    bool MidiAnswerOn() const;

    // ---- ExerciseHost ----
    ExerciseWindow& Window() override { return window_; }
    ExercisePlayer& Player() override { return *exercisePlayer_; }
    RandomSource& Random() override { return random_; }
    TDateTime Now() override { return clock_.Now(); }
    const tChordData& Catalog() const override { return catalog_; }
    const tExSetupV5& Setup() const override { return setup_; }
    SettingsRecord& Settings() override { return settings_.record; }
    int ActiveExerciseNumber() const override { return activeExercise_; }
    bool TutorMode() const override { return tutorMode_; }
    int TimeLimitSeconds() const override { return timeLimitSeconds_; }
    int NoteIdentificationMode() const override { return noteIdMode_; }
    bool GuitarOnly() const override { return guitarOnly_; }
    int HeldMidiKeys() const override { return midiIn_->HeldCount(); }
    int64_t InputTimeNs() const override { return inputTimeNs_; }
    void ExpectClicksAtMicrophone(bool on, int64_t offsetNs) override {
        if (deps_.microphone) deps_.microphone->ExpectClicks(on, offsetNs);
    }
    void ClearHeldMidiKeys() override { midiIn_->ClearHeldKeys(); }
    void UpdateTimeInfo() override;
    void UpdateExerciseTime() override;
    void StartButtonFlash(int countdown) override;
    void StartTimeLimit() override;
    void StartInsertion() override;
    void ExecuteAction(ActionId id) override;
    void RefreshLessonInfo() override;
    bool CheckLessonEnd(int exercise) override;

    // ---- ExerciseWindowInput ----
    void ActionExecuted(ActionId id) override;
    void TimerFired(TimerId id) override;
    void SpinChanged(SpinId id, int value) override;
    void AnswerButtonClicked(int tag, bool listen) override;
    void ButtonABClicked(int which) override;
    void PointerInput(DisplayId display, int kind, const tToneDef& tone, bool rightButton) override;
    bool KeyPressed(int key, bool ctrl) override;
    void KeyReleased(int key) override;
    void AddIntervalClicked(int steps) override;
    void FocusEntered(bool answerButton, int index) override;
    // A tap of rhythm reading pressed or released at `timeNs` on the monotonic clock (0: now),
    // from a key or the mouse; nothing unless rhythm reading is active.
    void Tap(TapSource source, bool pressed, int64_t timeNs);
    // The measured latency of each tap input, taken off its taps.
    void SetTapLatencies(const TapLatencies& latencies);
    // How a tap sounds from its sound file when the MIDI output is delayed (a synchronisation
    // delay is set): `play` plays the file at once, false when there is none.
    void SetTapWave(std::function<bool()> play);
    const TapLatencies& TapLatencyValues() const { return tapLatencies_; }
    // While set, MIDI note-ons and -offs and microphone claps go here instead of the exercise
    // (the tap-latency measurement listens to every input).
    std::function<void(TapSource source, bool pressed, int64_t timeNs)> tapProbe;
    // Clicks for tapping along: `count` clicks 500 ms apart; returns the moment the first one
    // is heard (the sync delay included). EndClicks stops them and restores the tempo.
    int64_t PlayClicks(int count);
    void EndClicks();

    // The answer inputs of the four screen inputs (bit 0 buttons .. bit 3 staff).
    void ApplyAnswerInputs(int inputs);
    int FlashCountdown() const { return flashCountdown_; }

  private:
    // The microphone's results, decoded: a detected note (0 none) with its deviation in cents,
    // a clap at its moment in milliseconds, an input level.
    void HandleMicPitch(int note, int deviation, double frequency);
    void HandleMicClap(int64_t value);
    void HandleMicLevel(int level);
    void HandleSynthStatus(const UiEvent& event);
    void SetFamilyItems(int n);
    // The user's choices for exercise n as the record and the microphone switch hold them.
    UserOptionChoices UserChoices(int n) const;
    // Puts the options in force on the window's items and takes the kernel's share of them.
    void ShowExerciseOptions(const EffectiveOptions& e);
    void ControlAction(int tag);
    // A run of actions (first..last in the order of ActionId) and what executing one does; the
    // handler gets the action and its place in the run.
    struct ActionRange {
        ActionId first, last;
        void (*handle)(tKelKernel& k, ActionId id, int index);
    };
    static const ActionRange kActionRanges[];
    void ClefChosen(ActionId id, int choice);
    void AccidentalChosen(ActionId id, int tag);
    void TimeLimitChosen(ActionId id, int seconds);
    void ScreenInputChanged();
    void MidiInputToggled(int tag, bool fromUser);
    void MicrophoneToggled(bool fromUser);
    void ResetResults();
    void FlashTick();
    void TimeLimitTick();
    void AutoRepeatTick();
    void AutoInsertTick();
    bool RemoteCommand(uint32_t message, bool switchedOn);
    void StopExerciseTimers();
    SettingsRecord& S() { return settings_.record; }
    const SettingsRecord& S() const { return settings_.record; }

    ExerciseWindow& window_;
    Clock& clock_;
    RandomSource& random_;
    ProgramSettings& settings_;
    KernelDeps deps_;

    std::array<std::unique_ptr<TExerciseBaseClass>, kExerciseCount + 1> exercises_;  // 1..12
    int32_t activeExercise_ = -1;
    bool tutorMode_ = false;
    bool switching_ = false;
    bool restoreTutor_ = true;
    int32_t selectCount_ = 0;
    bool settingsDialogOpen_ = false;
    bool setupDataChanged_ = false;
    bool setupModified_ = false;
    bool setupLoaded_ = false;
    std::string setupFileName_;
    bool startupDone_ = false;
    bool mayEditSetups_ = false, mayOpenTutor_ = false, maySaveSetupData_ = false,
         mayChangeSettings_ = false, mayViewResults_ = false, isTeacher_ = false,
         tutorVisible_ = false, mayEditTutor_ = false, mayImportExport_ = false;
    uint8_t timeLimitSeconds_ = 0;
    bool lessonEnding_ = false;

    UiEventQueue events_;
    std::unique_ptr<MidiBufferPlayer> player_;
    std::unique_ptr<TMidiOut> midiOut_;
    std::unique_ptr<TMidiIn> midiIn_;
    std::unique_ptr<MidiExercisePlayer> exercisePlayer_;
    std::unique_ptr<RhythmOutput> rhythmOutput_;
    TapLatencies tapLatencies_;
    int64_t inputTimeNs_ = 0;  // the stamp of the MIDI input being handled

    tChordData catalog_;
    tExSetupV5 setup_;
    std::array<TResultInfo, kExerciseCount> pending_{};
    int composedTextsId_ = -1;

    int noteIdMode_ = 0;
    bool firstRunTipDue_ = false;  // tip 10 two minutes after the first menu of a first run
    int noteTool_ = 1;             // selected note tool: 0 rubber, 1 whole .. 6 thirty-second
    int noteAccidental_ = 0;       // accidental for the next note: -2..2, 10 natural, 0 none
    bool guitarOnly_ = false;
    bool micOn_ = false;  // the user's microphone switch
    int timeLimitCountdown_ = 0;
    int flashCountdown_ = 0;
    int insertTicks_ = 0;
};

}  // namespace vl
