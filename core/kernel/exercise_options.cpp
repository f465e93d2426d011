/*
 * Works out, in a single pass, which options are in force and which of them the user may change.
 * Most settings first settle who decides, through a bit of the allowed word or a marker value in a
 * byte of the value words, then take the value from that side and bring it into range. Nothing is
 * kept between calls, so equal arguments give equal results.
 */
#include "core/kernel/exercise_options.h"

#include <algorithm>

#include "exercises/base/exercise_families.h"
#include "exercises/base/window_ids.h"

namespace vl {

namespace {

// Byte 0 is the lowest: ByteOf(0x00030201, 1) is 2. i must stay within 0..3, since shifting a
// 32-bit word by 32 or more is undefined.
uint8_t ByteOf(uint32_t word, int i) {
    return static_cast<uint8_t>(word >> (8 * i));
}

// The option bits the user's choices switch on.
uint32_t UserBits(const UserOptionChoices& u) {
    // The four answer inputs sit at the same positions in the option word, so they are copied
    // unshifted; the mask keeps higher bits from switching on unrelated options.
    uint32_t bits = u.answerInputs & 0x0Fu;
    const std::pair<bool, uint32_t> switches[] = {{u.midiIn, opt::kMidiIn},
                                                  {u.microphone, opt::kMicrophone},
                                                  {u.playToneOnClick, opt::kPlayToneOnClick},
                                                  {u.showFirstTone, opt::kShowFirstTone},
                                                  {u.showKeySignature, opt::kShowKeySignature},
                                                  {u.evaluateNoteLength, opt::kEvaluateNoteLength},
                                                  {u.showKeyName, opt::kShowKeyName}};
    for (const auto& [chosen, bit] : switches)
        if (chosen) bits |= bit;
    return bits;
}

}  // namespace

EffectiveOptions EffectiveExerciseOptions(int n, const ExerciseOptionWords& words,
                                          const UserOptionChoices& user) {
    const uint32_t A = words.allowed, F = words.forced, V1 = words.values1, V2 = words.values2;
    EffectiveOptions e;
    // The answer inputs and the menu switches.
    e.on = (F & ~A) | (A & UserBits(user));
    e.userSwitchable = A;
    e.showKeyNameEnabled = (A & opt::kShowKeySignature) && (A & opt::kShowKeyName);
    // Auto answer.
    e.autoAnswerByUser = (A & opt::kAutoAnswer) != 0;
    // Only the upper end is cut, so an exercise byte of 7 gives 2.
    e.autoAnswer = std::min(2, e.autoAnswerByUser ? user.autoAnswer : ByteOf(V2, 2));
    // Tone naming: the exercise's own choice unless it leaves it to the user (3).
    e.toneNamingEnabled = (A & opt::kToneNaming) != 0;
    // The exercise's byte counts only while the bit is allowed: byte 1 gives 1 with the bit set,
    // but the user's choice without it, even though the menu is then disabled.
    e.toneNamingByUser = !(A & opt::kToneNaming) || ByteOf(V1, 0) == 3;
    e.toneNaming = e.toneNamingByUser ? user.toneNaming : ByteOf(V1, 0);
    if (e.toneNaming < 0 || e.toneNaming > 2) e.toneNaming = 0;
    // Note identification; interval singing has no relative mode.
    e.noteIdentificationByUser = !(A & opt::kNoteIdentification) || ByteOf(V1, 1) == 3;
    e.noteIdentification = e.noteIdentificationByUser ? user.noteIdentification : ByteOf(V1, 1);
    e.relativeNoteIdEnabled = e.noteIdentificationByUser && n != exercise::kIntervalSinging;
    // Only a relative choice that came from the user drops to any octave here; a 2 from the
    // exercise's own byte stays.
    if (e.noteIdentification == 2 && !e.relativeNoteIdEnabled && e.noteIdentificationByUser)
        e.noteIdentification = 1;
    if (e.noteIdentification < 0 || e.noteIdentification > 2) e.noteIdentification = 0;
    // Play-question limit.
    const int limitByte = ByteOf(V1, 2);
    e.playLimitByUser = limitByte == 0;
    // Byte 0 hands the limit to the user, so an exercise cannot ask for "no limit" through it; a
    // byte of 5 is cut to 3.
    e.playLimit = std::min(3, limitByte ? limitByte : user.playLimit);
    // Auto new question.
    e.autoNewByUser = (A & opt::kAutoNew) != 0;
    if (e.autoNewByUser) {
        e.autoNew = user.autoNew;
        e.autoNewIfCorrect = user.autoNewIfCorrect;
        e.autoNewDelay = user.autoNewDelay;
    } else {
        e.autoNew = (F & opt::kAutoNew) != 0;
        e.autoNewIfCorrect = false;
        e.autoNewDelay = ByteOf(V1, 3);
    }
    e.autoNewDelay = std::min(e.autoNewDelay, 30);
    e.autoNewDelayEnabled = e.autoNewByUser && n != exercise::kRhythmImitation;
    // Auto replay.
    e.autoReplayByUser = (A & opt::kAutoReplay) != 0;
    if (e.autoReplayByUser) {
        e.autoReplay = user.autoReplay;
        e.autoReplayDelay = user.autoReplayDelay;
    } else {
        e.autoReplay = (F & opt::kAutoReplay) != 0;
        e.autoReplayDelay = ByteOf(V2, 0);
    }
    // Unlike the auto-new delay, which may be 0, this one is at least a second: an exercise byte
    // of 0 gives 1.
    e.autoReplayDelay = std::clamp(e.autoReplayDelay, 1, 30);
    // Answer time limit.
    const int timeByte = ByteOf(V2, 1);
    e.timeLimitByUser = timeByte == 0;
    e.timeLimitSeconds = static_cast<uint8_t>(timeByte ? timeByte : user.answerTimeLimit);
    // Stands when no entry reaches the limit, so a limit longer than the whole list checks the
    // last item.
    e.timeLimitItem = kTimeLimitItems - 1;
    for (int i = 0; i < kTimeLimitItems; ++i)
        if (kTimeLimitSeconds[i] >= e.timeLimitSeconds) {
            e.timeLimitItem = i;
            break;
        }
    e.tempoChange = (A & opt::kTempoChange) != 0;
    e.metronomeEnabled = family::Metronome(n);
    e.refreshAnswerState = family::ToneAnswer(n) && n != exercise::kIntervalSinging;
    return e;
}

}  // namespace vl
