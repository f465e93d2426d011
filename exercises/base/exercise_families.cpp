/*
 * Answers, from the exercise number alone, which features apply to an exercise, which option bits
 * are forced or withdrawn, and which clef group it has. The functions keep no state and may be
 * called in any order. A number outside 1..12, such as 0 for the menu or -1 for nothing selected,
 * gets false or 0.
 */
#include "exercises/base/exercise_families.h"

#include <initializer_list>

namespace vl {

namespace {
bool In(int n, std::initializer_list<int> set) {
    for (int m : set)
        if (m == n) return true;
    return false;
}
}  // namespace

namespace family {
bool Pitch(int n) {
    return In(n, {1, 2, 3, 7, 8, 9, 10, 12});
}
bool ToneAnswer(int n) {
    return In(n, {1, 2, 7, 8, 9, 10, 12});
}
bool Percentage(int n) {
    return In(n, {1, 2, 3, 7, 8, 12});
}
bool ItemStatistics(int n) {
    return In(n, {1, 2, 7, 8, 10, 12});
}
bool Harmonic(int n) {
    return In(n, {1, 2, 3, 7, 8, 10, 12});
}
bool HarmonicStyle(int n) {
    return In(n, {1, 2, 3, 7, 10});
}
bool Rhythm(int n) {
    return In(n, {4, 5, 6, 9, 11});
}
bool Clap(int n) {
    return In(n, {4, 5});
}
bool NoteLength(int n) {
    return In(n, {4, 5, 11});
}
// A range test instead of a list, so both bounds are needed: without n >= 1 the menu (0) and -1
// would count as replayable.
bool Replay(int n) {
    return n >= 1 && n <= 12 && n != 5;
}
bool NoteInput(int n) {
    return In(n, {1, 2, 7, 8, 9, 10, 11, 12});
}
bool PitchMeter(int n) {
    return In(n, {1, 2, 7, 8, 9, 12});
}
bool OwnTempo(int n) {
    return In(n, {4, 5, 6, 11});
}
bool Metronome(int n) {
    return In(n, {4, 5, 6, 11});
}
bool AddInterval(int n) {
    return In(n, {1, 2, 7, 8, 9});
}
// Same numbers as ToneAnswer, but a separate question: a change to one list does not reach the
// other.
bool PitchTools(int n) {
    return In(n, {1, 2, 7, 8, 9, 10, 12});
}
// Replay's numbers without 4.
bool ReplayLimit(int n) {
    return In(n, {1, 2, 3, 6, 7, 8, 9, 10, 11, 12});
}
bool SungAnswer(int n) {
    return In(n, {1, 2});
}
}  // namespace family

// For 5 and 6 kStaff is also in WithdrawnOptionBits, so if both masks are applied to one word, the
// later step decides that bit.
uint32_t ForcedOptionBits(int n) {
    switch (n) {
        case 4:
            return opt::kAutoReplay;
        case 5:
        case 6:
        case 9:
        case 10:
        case 11:
            return opt::kStaff;
        default:
            return 0;
    }
}

// The result is a mask of bits to clear, not of bits to keep: 7 gives bits 8 and 24, 0x01000100,
// while 1 and 2 give 0 and lose nothing.
uint32_t WithdrawnOptionBits(int n) {
    using namespace opt;
    switch (n) {
        case 3:
            return kButtons | kMidiIn | kMicrophone | kPlayToneOnClick | kShowFirstTone |
                   kShowKeySignature | kAnswerAgain | kEvaluateNoteLength | kNoteIdentification |
                   kAutoAnswer | kShowKeyName;
        case 4:
            return kButtons | kPiano | kGuitar | kStaff | kAutoAnswer;
        case 5:
            return kButtons | kPiano | kGuitar | kStaff | kAutoReplay | kAutoAnswer | kBit25;
        case 6:
            return kButtons | kPiano | kGuitar | kStaff | kMidiIn | kMicrophone | kAnswerAgain |
                   kEvaluateNoteLength | kAutoAnswer;
        case 7:
            return kShowKeySignature | kShowKeyName;
        case 8:
            return kShowKeyName;
        case 9:
        case 12:
            return kButtons;
        case 10:
            return kMicrophone | kShowFirstTone | kNoteIdentification;
        case 11:
            return kButtons | kPiano | kGuitar | kMidiIn | kMicrophone | kAnswerAgain | kAutoAnswer;
        default:
            return 0;
    }
}

// Nonzero for exactly the numbers family::Pitch accepts, so a change to either list needs the
// other checked.
int ClefGroup(int n) {
    if (In(n, {1, 2, 3, 7, 8, 12})) return 1;
    if (n == 9) return 2;
    if (n == 10) return 3;
    return 0;
}

}  // namespace vl
