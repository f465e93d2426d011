// Exercise numbers, the fixed families they belong to, and the option bits every setup carries
// with the per-exercise corrections applied to them.
//
// Exercises are numbered 1..12 everywhere (0 the exercise menu, -1 nothing selected yet). This
// program implements 1 chord identification, 2 interval identification, 3 interval comparison
// and 5 rhythm reading; the other numbers are reserved.
#pragma once

#include <cstdint>

namespace vl {

inline constexpr int kExerciseCount = 12;

// The exercises by number.
namespace exercise {
inline constexpr int kMenu = 0;
inline constexpr int kChordId = 1;
inline constexpr int kIntervalId = 2;
inline constexpr int kIntervalComparison = 3;
inline constexpr int kRhythmImitation = 4;
inline constexpr int kRhythmReading = 5;
inline constexpr int kRhythmCorrection = 6;
inline constexpr int kChordInversion = 7;
inline constexpr int kScales = 8;
inline constexpr int kMelodyDictation = 9;
inline constexpr int kChordProgression = 10;
inline constexpr int kRhythmNotation = 11;
inline constexpr int kIntervalSinging = 12;
}  // namespace exercise

namespace family {
// tone naming, key signature and key name items; clef actions
bool Pitch(int n);
// play tone on click, show first tone, note identification, auto answer, play tonic
bool ToneAnswer(int n);
// the score counts correct answers and shows as a per cent of the questions
bool Percentage(int n);
// the stored result carries per-answer-item counts
bool ItemStatistics(int n);
// play styles up and down
bool Harmonic(int n);
// play style harmonic
bool HarmonicStyle(int n);
// lead-in, play rhythm with metronome, own tempo
bool Rhythm(int n);
bool Clap(int n);
bool NoteLength(int n);
// play-question limit and replay items
bool Replay(int n);
bool NoteInput(int n);
bool PitchMeter(int n);
// exercises with a tempo of their own in their setup
bool OwnTempo(int n);
// metronome sound and visibility items
bool Metronome(int n);
// the add-interval items
bool AddInterval(int n);
// the staff's pointer shows the pitch note tools
bool PitchTools(int n);
// the question is replayed automatically and its play limit shows in the status bar
bool ReplayLimit(int n);
// a sung tone is the answer (the microphone's pitches go to the exercise)
bool SungAnswer(int n);
}  // namespace family

// Option bits of AllowedOptions and ForcedOptions.
namespace opt {
enum : uint32_t {
    kButtons = 1u << 0,
    kPiano = 1u << 1,
    kGuitar = 1u << 2,
    kStaff = 1u << 3,
    kMidiIn = 1u << 4,
    kMicrophone = 1u << 5,
    kPlayToneOnClick = 1u << 6,
    kShowFirstTone = 1u << 7,
    kShowKeySignature = 1u << 8,
    kTempoChange = 1u << 9,
    kAnswerAgain = 1u << 10,
    kEvaluateNoteLength = 1u << 11,
    kAutoReplay = 1u << 12,
    kAutoNew = 1u << 13,
    kToneNaming = 1u << 21,
    kNoteIdentification = 1u << 22,
    kAutoAnswer = 1u << 23,
    kShowKeyName = 1u << 24,
    kBit25 = 1u << 25,
};
}  // namespace opt

// The bits forced on and the bits withdrawn for exercise n whenever a setup is applied.
uint32_t ForcedOptionBits(int n);
uint32_t WithdrawnOptionBits(int n);

// The clef group of an exercise (1..3), 0 for none.
int ClefGroup(int n);

}  // namespace vl
