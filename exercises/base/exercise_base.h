// TExerciseBaseClass: what every exercise shares (number, activation state, control buttons,
// information line, view flags, option words, run statistics, the auto-repeat, auto-new and
// time-limit switches, verdict feedback) and the contract of the operations the kernel and the
// exercise window call. tInstrumentExercise is the base of the exercises that play pitches and
// take answers on staff, piano or guitar; tClapExercise the base of the exercises answered by
// clapping.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/datetime.h"
#include "exercises/base/exercise_families.h"
#include "exercises/base/exercise_host.h"
#include "exercises/base/exercise_window.h"

namespace vl {

// Shared codes of the synchronisation marks an exercise queues.
enum PlaybackCode : int {
    kCodeMetronomeTick = 4,
    kCodePlaybackFinished = 5,
    kCodeAnswerable = 7,
};

// Activation states.
enum ActiveStates : uint8_t { kInactive = 0, kSuspended = 1, kRunning = 2 };

class TExerciseBaseClass {
  public:
    explicit TExerciseBaseClass(ExerciseHost& host);
    virtual ~TExerciseBaseClass() = default;
    TExerciseBaseClass(const TExerciseBaseClass&) = delete;
    TExerciseBaseClass& operator=(const TExerciseBaseClass&) = delete;

    // ---- fields ----
    uint8_t ExerciseNo = 0;
    uint8_t ActiveState = kInactive;
    int32_t LessonNo = -1;
    tExWinState WinState;
    bool UndoEnabled = false;
    TDateTime StartTime = 0;
    TDateTime TotalTime = 0;
    TDateTime TimingStart = 0;
    TDateTime AnswerTime = 0;
    TDateTime QuestionStart = 0;
    int32_t QuestionCount = 0;
    int32_t Score = 0;
    bool Answered = false;
    bool LastCorrect = false;
    int32_t LastScore = 0;
    int32_t PlayCount = 0;
    int32_t LessonValue = 0;
    uint32_t AllowedOptions = 0;
    uint32_t ForcedOptions = 0;
    uint32_t OptionValues1 = 0;
    uint32_t OptionValues2 = 10;  // auto-replay delay byte 10 at creation
    uint8_t NoteToolsAllowed = 0;
    uint8_t NoteToolsEnabled = 0;
    uint8_t Spare = 0;
    uint8_t PlayLimit = 0;
    bool AutoNew = false;
    bool AutoNewIfCorrect = false;
    bool AutoReplay = false;
    bool StoppedByUser = false;
    bool TimeLimitOn = false;
    std::string Description;

    // ---- virtual operations, in slot order ----
    // 0: the auto-new-question timer fired.
    virtual void AutoNewQuestion() = 0;
    // 1: the replay hook (the operation AutoReplay; the field of that name is the switch).
    virtual void AutoReplayStep();
    // 3: takes the exercise's part of the current setup; the base corrects the option words.
    virtual void ApplySetup();
    // 4
    virtual void Reset(bool clearStatistics);
    // 5: a packed MIDI message as answer input.
    virtual void MidiIn(uint32_t message) { (void)message; }
    // 6: a synchronisation mark of this exercise's playback came back.
    virtual void PlaybackEvent(int code) { (void)code; }
    // 7
    virtual void NewQuestion();
    // 8..12
    virtual void PlayQuestion() {}
    virtual void Button3() {}
    virtual void Button4() {}
    virtual void Stop(bool byUser, bool rearm) {
        (void)byUser;
        (void)rearm;
    }
    virtual void Undo() {}
    // 14..16
    virtual void ShowScore();
    virtual void Activate();
    virtual void Deactivate();

    // ---- input the kernel routes to the active exercise (nothing by default) ----
    virtual void AnswerButton(int tag, bool listen) {
        (void)tag;
        (void)listen;
    }
    virtual void ButtonAB(int which) { (void)which; }
    virtual void PointerInput(DisplayId display, int kind, const tToneDef& tone, bool rightButton) {
        (void)display;
        (void)kind;
        (void)tone;
        (void)rightButton;
    }
    virtual bool KeyDown(int key) {
        (void)key;
        return false;
    }
    // The answer time ran out.
    virtual void TimeOut() {}
    // A play-style action (its tag) was chosen.
    virtual void SetPlayStyle(int style) { (void)style; }
    // The kernel applied the option words: the exercise takes over what it reads of them.
    virtual void RefreshAnswerState() {}
    // The exercise has a pending answer insertion (tone exercises).
    virtual bool InsertionPending() const { return false; }
    // Escape while an insertion is pending: drop it.
    virtual void CancelInsertion() {}
    // The pending insertion's delay ran out (or a remote key asks for it): enter it.
    virtual void InsertPendingTone() {}
    // A tone heard in the microphone (pitch 0..127; 35 or below: silence).
    virtual void SungTone(int pitch) { (void)pitch; }
    // The interval items of the answer menu: add the interval of n diatonic steps.
    virtual void AddInterval(int steps) { (void)steps; }
    // Menu_PlayTonic.
    virtual void PlayTonicNow() {}
    // A switch of what the displays show changed (key signature, key name, clef, tone
    // naming): show the current question again with it.
    virtual void RefreshDisplays() {}
    // The captions of the control buttons, the prompt and the description from the interface
    // texts (at creation and after each language load).
    virtual void ApplyTexts();

    // ---- non-virtual operations ----
    void StartTiming();
    void StopTiming();
    bool TimingRuns() const { return TimingStart != 0; }
    void ShowVerdict(bool correct);
    void SetInfoIcon(int icon, bool keep = false);
    void SetInfoText(const std::string& text, bool showOnly = false);
    void ShowInfo();
    void SetButtonEnabled(int index, bool enabled);
    bool FocusButton(int index);
    void ScrollStaff(int position);
    // Steps the selected note tool to the next enabled one of tools 1..6 (0 after the last).
    void NextNoteTool();

    // Codes 4, 5 and 7 as every exercise gives them; returns whether the code was one of them.
    bool SharedPlaybackEvent(int code);
    // What code 7 does: the time limit and the auto-replay timer start when due.
    void ArmAnswerTimers();
    // How every Stop begins: the playing ends; while the question is open the answer timers
    // count from now.
    void StopPlaying(bool byUser, bool questionOpen);
    // The question may be played (again): always once answered, else within the play limit.
    bool ReplayAllowed() const { return Answered || PlayLimit == 0 || PlayCount < PlayLimit; }
    // Starts the auto-new-question timer when the answer is in and the switches say so.
    void StartAutoNewIfDue();

    // The progress value of ShowScore (0..100).
    int ProgressValue() const;

    ExerciseHost& Host() { return host_; }
    ExerciseWindow& Win() { return host_.Window(); }
    bool IsActive() const { return ActiveState != kInactive; }

  protected:
    ExerciseHost& host_;
};

// Exercises that play pitches and take answers on the staff, piano or guitar.
// The play-style action that stands for a play style.
ActionId PlayStyleAction(int style);

class tInstrumentExercise : public TExerciseBaseClass {
  public:
    explicit tInstrumentExercise(ExerciseHost& host) : TExerciseBaseClass(host) {}

    uint8_t LowKey = 0;
    uint8_t KeySpan = 0;
    uint8_t Spare2 = 0;
    bool BuiltInRange = false;
    int32_t HighNote = 60;
    int32_t LowNote = 60;
    uint8_t AnswerInputs = 0;
    bool StaffOption1 = false;
    int16_t StaffOption2 = 0;  // mode of the question's key
    int32_t StaffOption3 = 0;  // fifths of the question's key

    // The staff's clef layout for HighNote/LowNote and the stored clef choice.
    int ChooseClef() const;
    // The layout a clef action chose for the question on the staff; -1: none, the stored
    // choice decides (a new question or a reset chooses again).
    int ChosenClefLayout = -1;
    // The layout the staff shows: the chosen one, else ChooseClef's.
    int ClefLayout() const { return ChosenClefLayout >= 0 ? ChosenClefLayout : ChooseClef(); }
    // A clef action (choice 1..6, stored already) changes the shown layout at once: double
    // keeps the notes on the lower staff after the bass clef, single keeps the bass clef after
    // a grand staff that had them below; G, F and C give their clef; text only chooses anew.
    void ClefChoiceChanged(int choice);
    // Semitones a question must move to fit on the instruments (notes relative to its root,
    // transposition t).
    int DisplayShift(std::span<const int> notes, int t) const;

    // Sends the piano and guitar programs when the settings ask for program changes.
    void Activate() override;
    // The play-style actions are the user's outside the tutor.
    void EnablePlayStyleActions();
};

// The clap rhythm a clap exercise records into (its own class comes with rhythm reading).
class ClapRecorder {
  public:
    virtual ~ClapRecorder() = default;
    virtual void RecordClap(int64_t value) = 0;
    virtual void RecordClapEnd(int64_t value) = 0;
};

// Exercises answered by clapping or tapping a rhythm.
class tClapExercise : public TExerciseBaseClass {
  public:
    explicit tClapExercise(ExerciseHost& host, ClapRecorder* rhythm = nullptr)
        : TExerciseBaseClass(host), Rhythm(rhythm) {}

    bool Clapping = false;
    bool RecordClaps = false;
    int32_t ClapPosition = -1;
    ClapRecorder* Rhythm;

    // 17: a clap (from the microphone or the keyboard, mouse or MIDI).
    virtual void Clap(bool fromMicrophone, int64_t value, int spare) = 0;
    void EndClap(bool fromTimer, int64_t value);
    // Silences the clap sound (a wave, or the note-off of the clap key).
    virtual void StopClapSound() {}
    // The clap-lamp timer ran out.
    void ClapLampTimer();
};

}  // namespace vl
