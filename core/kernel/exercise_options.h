// The options an exercise runs with: what its option words allow and force, combined with what
// the user has chosen in the menus. EffectiveExerciseOptions is the rule, with no window and no
// settings record in it; the kernel reads the user's choices, computes the options and shows
// them (tKelKernel::ApplyExerciseOptions).
#pragma once

#include <cstdint>

namespace vl {

// An exercise's option words: the option bits the user may switch, the bits forced on, and the
// two value words (bytes: tone naming, note identification, play limit, auto-new delay; auto
// replay delay, answer time limit, auto answer).
struct ExerciseOptionWords {
    uint32_t allowed = 0;
    uint32_t forced = 0;
    uint32_t values1 = 0;
    uint32_t values2 = 0;
};

// What the user has chosen for the exercise (the settings record and the microphone switch).
struct UserOptionChoices {
    uint8_t answerInputs = 0;  // bit 0 buttons, 1 piano, 2 guitar, 3 staff
    bool midiIn = false;
    bool microphone = false;
    bool playToneOnClick = false;
    bool showFirstTone = false;
    bool showKeySignature = false;
    bool evaluateNoteLength = false;
    bool showKeyName = false;
    int autoAnswer = 0;          // 0 off, 1 by tone count, 2 by correct count
    int toneNaming = 0;          // 0 standard, 1 fixed do, 2 movable do
    int noteIdentification = 0;  // 0 absolute, 1 any octave, 2 relative
    int playLimit = 0;           // 0 no limit, 1..3 times
    bool autoNew = false;
    bool autoNewIfCorrect = false;
    int autoNewDelay = 0;  // seconds
    bool autoReplay = false;
    int autoReplayDelay = 0;  // seconds
    int answerTimeLimit = 0;  // seconds
};

// The options the exercise runs with, and which of their menu items the user may change.
struct EffectiveOptions {
    // Option bits in force (the answer inputs, MIDI input, microphone and the menu switches).
    uint32_t on = 0;
    // Option bits the user may switch (their items are enabled).
    uint32_t userSwitchable = 0;
    bool showKeyNameEnabled = false;  // needs the key signature to be switchable too

    int autoAnswer = 0;
    bool autoAnswerByUser = false;

    int toneNaming = 0;
    bool toneNamingEnabled = false;  // the tone-naming menu
    bool toneNamingByUser = false;   // its three items

    int noteIdentification = 0;
    bool noteIdentificationByUser = false;
    bool relativeNoteIdEnabled = false;

    int playLimit = 0;
    bool playLimitByUser = false;

    bool autoNew = false;
    bool autoNewIfCorrect = false;
    int autoNewDelay = 0;
    bool autoNewByUser = false;
    bool autoNewDelayEnabled = false;

    bool autoReplay = false;
    int autoReplayDelay = 1;
    bool autoReplayByUser = false;

    int timeLimitSeconds = 0;
    bool timeLimitByUser = false;
    int timeLimitItem = 0;  // the time-limit item checked (the first that is long enough)

    bool tempoChange = false;
    bool metronomeEnabled = false;
    // The tone exercises take their answer state from the items once they are set.
    bool refreshAnswerState = false;

    // The screen inputs in force: bit 0 buttons, 1 piano, 2 guitar, 3 staff.
    int ScreenInputs() const { return static_cast<int>(on & 0x0F); }
    bool On(uint32_t bit) const { return (on & bit) != 0; }
};

// The options of exercise n (0 the menu) from its option words and the user's choices. A bit
// the exercise allows follows the user; a bit it forces without allowing it is on; any other is
// off. A value byte of the exercise overrides the user's choice where the exercise has one.
EffectiveOptions EffectiveExerciseOptions(int n, const ExerciseOptionWords& words,
                                          const UserOptionChoices& user);

}  // namespace vl
