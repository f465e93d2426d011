// What an exercise asks of the kernel that owns it: the window, the player, the random source
// and clock, the catalogue, setup and settings, and the few kernel operations an exercise calls
// back (time information, the flash and time-limit timers, the tutor's end-of-lesson check).
// The kernel implements it; exercise tests use a small host of their own.
#pragma once

#include "base/clock.h"
#include "base/random.h"
#include "exercises/base/exercise_player.h"
#include "exercises/base/exercise_window.h"
#include "music/chord_data.h"
#include "settings/settings_record.h"
#include "setup/setup_record.h"

namespace vl {

class ExerciseHost {
  public:
    virtual ~ExerciseHost() = default;

    virtual ExerciseWindow& Window() = 0;
    virtual ExercisePlayer& Player() = 0;
    virtual RandomSource& Random() = 0;
    virtual TDateTime Now() = 0;
    // The working catalogue and the current exercise setup.
    virtual const tChordData& Catalog() const = 0;
    virtual const tExSetupV5& Setup() const = 0;
    // The current user's settings record.
    virtual SettingsRecord& Settings() = 0;

    // The number of the active exercise (0 menu, -1 none yet).
    virtual int ActiveExerciseNumber() const = 0;
    virtual bool TutorMode() const = 0;
    virtual int TimeLimitSeconds() const = 0;
    // The effective note identification mode of the active exercise (0 exact pitch, 1 pitch
    // class, 2 intervals only).
    virtual int NoteIdentificationMode() const = 0;
    // The guitar is an answer input and the piano is not.
    virtual bool GuitarOnly() const = 0;
    // Keys held on the MIDI keyboard.
    virtual int HeldMidiKeys() const = 0;
    virtual void ClearHeldMidiKeys() = 0;

    // The moment on the monotonic clock at which the source stamped the input being handled
    // (a MIDI message's arrival); 0: not known, now.
    virtual int64_t InputTimeNs() const { return 0; }
    // While on, the microphone's clap detector is told of every metronome click the player
    // plays, as heard offsetNs after the click's moment on the player (the output's delay and
    // the microphone's latency), so that the clicks it hears are not taken for claps.
    virtual void ExpectClicksAtMicrophone(bool on, int64_t offsetNs) {
        (void)on;
        (void)offsetNs;
    }

    // The two time-information labels (play limit, time limit).
    virtual void UpdateTimeInfo() = 0;
    // The exercise-time label.
    virtual void UpdateExerciseTime() = 0;
    // Flashes the right answer: the flash timer with this countdown.
    virtual void StartButtonFlash(int countdown) = 0;
    // Starts the answer-time countdown at TimeLimitSeconds.
    virtual void StartTimeLimit() = 0;
    // Starts the delay after which a pending tone (sung, or previewed on MIDI) is entered.
    virtual void StartInsertion() = 0;
    // Runs a control or menu action as if the user chose it.
    virtual void ExecuteAction(ActionId id) = 0;
    // Tutor: refreshes the lesson information, and checks after an answer whether the lesson
    // is complete (true: the end-of-lesson sequence took over).
    virtual void RefreshLessonInfo() = 0;
    virtual bool CheckLessonEnd(int exercise) = 0;
    // The note-input tools follow the exercise's allowed tools.
    virtual void UpdateNoteTools() = 0;
    // The selected note tool (0 rubber, 1 whole .. 6 thirty-second) and choosing another.
    virtual int SelectedNoteTool() const { return 1; }
    virtual void SelectNoteTool(int tool) { (void)tool; }
    // The accidental chosen for the next note entered on the staff (-2..2, 10 natural, 0 none);
    // taking it clears the choice.
    virtual int TakeNoteAccidental() { return 0; }
};

}  // namespace vl
