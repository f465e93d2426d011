// The options an exercise runs with, from its option words and the user's choices.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/kernel/exercise_options.h"
#include "exercises/base/exercise_families.h"
#include "exercises/base/window_ids.h"

namespace vltest {
namespace {

using namespace vl;

// Runs a table of cases through EffectiveExerciseOptions, which settles an exercise's option words
// against the user's choices. The first word holds the bits the user may switch and the second
// those the exercise forces, while the third and fourth pack one small value per byte. Bytes
// builds such a word with b0 lowest, so Bytes(0, 0, 1, 0) is 0x00010000; its arguments must lie in
// 0 to 255, or they spill into the neighbouring bytes. Each case changes a fresh set of user
// choices, and its check looks only at the fields its rule concerns.
constexpr uint32_t Bytes(int b0, int b1, int b2, int b3) {
    return static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 |
           static_cast<uint32_t>(b2) << 16 | static_cast<uint32_t>(b3) << 24;
}

struct Case {
    const char* name;
    int exercise;
    ExerciseOptionWords words;
    // May be null, which leaves the user's choices at their defaults; check is called without a
    // test and must be set.
    std::function<void(UserOptionChoices&)> choose;
    std::function<void(const EffectiveOptions&)> check;
};
// A case shows as its name (the test's name says it already; its bytes say nothing).
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class EffectiveOptionsTable : public ::testing::TestWithParam<Case> {};

TEST_P(EffectiveOptionsTable, Rule) {
    const Case& c = GetParam();
    UserOptionChoices user;
    // Calling an empty std::function would throw.
    if (c.choose) c.choose(user);
    c.check(EffectiveExerciseOptions(c.exercise, c.words, user));
}

const Case kCases[] = {
    {"AnAllowedInputFollowsTheUser",
     1,
     {opt::kButtons | opt::kPiano, 0, 0, 0},
     [](UserOptionChoices& u) { u.answerInputs = 0x02; },
     [](const EffectiveOptions& e) {
         EXPECT_EQ(e.ScreenInputs(), 0x02);
         // Both allowed inputs stay switchable, although the user has only one of them on.
         EXPECT_EQ(e.userSwitchable & 0x0F, 0x03u);
     }},
    {"AForcedInputThatIsNotAllowedIsOnWhateverTheUserChose",
     5,
     {0, opt::kStaff, 0, 0},
     [](UserOptionChoices& u) { u.answerInputs = 0; },
     [](const EffectiveOptions& e) {
         // The staff's bit comes from the second word alone. Nothing is allowed in the first, so
         // the user can switch nothing.
         EXPECT_EQ(e.ScreenInputs(), 0x08);
         EXPECT_EQ(e.userSwitchable, 0u);
     }},
    {"AnAllowedBitFollowsTheUserEvenWhenForced",
     1,
     {opt::kStaff, opt::kStaff, 0, 0},
     [](UserOptionChoices& u) { u.answerInputs = 0; },
     [](const EffectiveOptions& e) { EXPECT_EQ(e.ScreenInputs(), 0); }},
    {"ABitNeitherAllowedNorForcedIsOffThoughTheUserChoseIt",
     1,
     {0, 0, 0, 0},
     [](UserOptionChoices& u) {
         u.answerInputs = 0x0F;
         u.midiIn = u.microphone = u.showFirstTone = true;
     },
     [](const EffectiveOptions& e) { EXPECT_EQ(e.on, 0u); }},
    {"MidiMicrophoneAndTheSwitchesFollowTheUserWhenAllowed",
     1,
     {opt::kMidiIn | opt::kMicrophone | opt::kShowFirstTone | opt::kPlayToneOnClick, 0, 0, 0},
     [](UserOptionChoices& u) {
         u.midiIn = true;
         u.showFirstTone = true;
     },
     [](const EffectiveOptions& e) {
         EXPECT_TRUE(e.On(opt::kMidiIn));
         // Allowed is not the same as on: the user did not choose the microphone or the tone on
         // click, so both stay off.
         EXPECT_FALSE(e.On(opt::kMicrophone));
         EXPECT_TRUE(e.On(opt::kShowFirstTone));
         EXPECT_FALSE(e.On(opt::kPlayToneOnClick));
     }},
    {"TheKeyNameIsSwitchableOnlyWithTheKeySignature",
     1,
     {opt::kShowKeyName, 0, 0, 0},
     nullptr,
     [](const EffectiveOptions& e) { EXPECT_FALSE(e.showKeyNameEnabled); }},
    {"TheKeyNameWithTheKeySignatureIsSwitchable",
     1,
     {opt::kShowKeyName | opt::kShowKeySignature, 0, 0, 0},
     nullptr,
     [](const EffectiveOptions& e) { EXPECT_TRUE(e.showKeyNameEnabled); }},
    {"AutoAnswerByTheUserIsClampedToTheLastItem",
     1,
     {opt::kAutoAnswer, 0, 0, Bytes(0, 0, 1, 0)},
     [](UserOptionChoices& u) { u.autoAnswer = 7; },
     [](const EffectiveOptions& e) {
         EXPECT_TRUE(e.autoAnswerByUser);
         // The user's 7 is cut to 2, the last item. The 1 in the third byte of the fourth word
         // does not count while the user may choose.
         EXPECT_EQ(e.autoAnswer, 2);
     }},
    {"AutoAnswerNotAllowedIsTheExercisesOwn",
     1,
     {0, 0, 0, Bytes(0, 0, 1, 0)},
     [](UserOptionChoices& u) { u.autoAnswer = 2; },
     [](const EffectiveOptions& e) {
         EXPECT_FALSE(e.autoAnswerByUser);
         // The same byte decides now that the bit is missing from the first word; the user's 2 is
         // ignored.
         EXPECT_EQ(e.autoAnswer, 1);
     }},
    {"AnExerciseThatNamesTonesItselfOverridesTheUser",
     1,
     {opt::kToneNaming, 0, Bytes(2, 0, 0, 0), 0},
     [](UserOptionChoices& u) { u.toneNaming = 1; },
     [](const EffectiveOptions& e) {
         EXPECT_EQ(e.toneNaming, 2);
         // Enabled follows the allowed bit, while toneNamingByUser tells whose value counts. Here
         // they differ, because the exercise brings its own 2 in the first byte of the third word.
         EXPECT_TRUE(e.toneNamingEnabled);
         EXPECT_FALSE(e.toneNamingByUser);
     }},
    {"ToneNaming3LeavesItToTheUser",
     1,
     {opt::kToneNaming, 0, Bytes(3, 0, 0, 0), 0},
     [](UserOptionChoices& u) { u.toneNaming = 1; },
     [](const EffectiveOptions& e) {
         // A 3 in that byte is no naming of its own but hands the decision back, so the user's 1
         // counts.
         EXPECT_EQ(e.toneNaming, 1);
         EXPECT_TRUE(e.toneNamingByUser);
     }},
    {"AToneNamingOutOfRangeIsStandard",
     1,
     {0, 0, 0, 0},
     [](UserOptionChoices& u) { u.toneNaming = 5; },
     [](const EffectiveOptions& e) {
         EXPECT_EQ(e.toneNaming, 0);
         EXPECT_FALSE(e.toneNamingEnabled);
     }},
    {"IntervalSingingTurnsARelativeChoiceIntoAnyOctave",
     exercise::kIntervalSinging,
     {0, 0, 0, 0},
     [](UserOptionChoices& u) { u.noteIdentification = 2; },
     [](const EffectiveOptions& e) {
         // The relative choice 2 becomes 1 for this exercise and cannot be picked. The next case
         // has the same words and choice, so only the exercise number makes the difference.
         EXPECT_EQ(e.noteIdentification, 1);
         EXPECT_FALSE(e.relativeNoteIdEnabled);
     }},
    {"OtherExercisesKeepTheRelativeChoice",
     1,
     {0, 0, 0, 0},
     [](UserOptionChoices& u) { u.noteIdentification = 2; },
     [](const EffectiveOptions& e) {
         EXPECT_EQ(e.noteIdentification, 2);
         EXPECT_TRUE(e.relativeNoteIdEnabled);
     }},
    {"TheExercisesNoteIdentificationOverridesTheUser",
     1,
     {opt::kNoteIdentification, 0, Bytes(0, 1, 0, 0), 0},
     [](UserOptionChoices& u) { u.noteIdentification = 2; },
     [](const EffectiveOptions& e) {
         // The second byte of the third word wins over the user's 2 even though the option is
         // allowed, and the relative choice is then disabled as well.
         EXPECT_EQ(e.noteIdentification, 1);
         EXPECT_FALSE(e.noteIdentificationByUser);
         EXPECT_FALSE(e.relativeNoteIdEnabled);
     }},
    {"APlayLimitOfTheExerciseOverridesTheUserAndIsAtMost3",
     1,
     {0, 0, Bytes(0, 0, 9, 0), 0},
     [](UserOptionChoices& u) { u.playLimit = 1; },
     [](const EffectiveOptions& e) {
         // The 9 in the third byte of the third word is cut to 3; the user's 1 plays no part.
         EXPECT_EQ(e.playLimit, 3);
         EXPECT_FALSE(e.playLimitByUser);
     }},
    {"WithoutAPlayLimitOfItsOwnTheUsersCounts",
     1,
     {0, 0, 0, 0},
     [](UserOptionChoices& u) { u.playLimit = 2; },
     [](const EffectiveOptions& e) {
         // A zero in that byte means the exercise sets no limit, so the user's 2 counts.
         EXPECT_EQ(e.playLimit, 2);
         EXPECT_TRUE(e.playLimitByUser);
     }},
    {"AutoNewAllowedFollowsTheUserWithTheDelayAtMost30",
     1,
     {opt::kAutoNew, 0, Bytes(0, 0, 0, 5), 0},
     [](UserOptionChoices& u) {
         u.autoNew = true;
         u.autoNewIfCorrect = true;
         u.autoNewDelay = 45;
     },
     [](const EffectiveOptions& e) {
         EXPECT_TRUE(e.autoNew && e.autoNewIfCorrect);
         // The user's 45 is cut to 30. The exercise's own 5, in the top byte of the third word, is
         // not used while the user may choose.
         EXPECT_EQ(e.autoNewDelay, 30);
         EXPECT_TRUE(e.autoNewByUser && e.autoNewDelayEnabled);
     }},
    {"AutoNewForcedRunsAlwaysWithTheExercisesDelay",
     1,
     {0, opt::kAutoNew, Bytes(0, 0, 0, 5), 0},
     [](UserOptionChoices& u) {
         u.autoNew = false;
         u.autoNewIfCorrect = true;
     },
     [](const EffectiveOptions& e) {
         EXPECT_TRUE(e.autoNew);
         // Forcing also drops the user's condition that the answer be correct: the next question
         // comes after either result.
         EXPECT_FALSE(e.autoNewIfCorrect);
         // Now the top byte of the third word supplies the delay.
         EXPECT_EQ(e.autoNewDelay, 5);
         EXPECT_FALSE(e.autoNewByUser);
     }},
    {"RhythmImitationHasNoAutoNewDelayToChange",
     exercise::kRhythmImitation,
     {opt::kAutoNew, 0, 0, 0},
     nullptr,
     [](const EffectiveOptions& e) {
         EXPECT_TRUE(e.autoNewByUser);
         // The user may still switch the new question on and off; only the delay is locked, and
         // that by the exercise number.
         EXPECT_FALSE(e.autoNewDelayEnabled);
     }},
    {"AutoReplayAllowedFollowsTheUserWithTheDelayAtLeast1",
     1,
     {opt::kAutoReplay, 0, 0, 0},
     [](UserOptionChoices& u) {
         u.autoReplay = true;
         u.autoReplayDelay = 0;
     },
     [](const EffectiveOptions& e) {
         EXPECT_TRUE(e.autoReplay);
         // A delay of 0 is raised to 1, the lower end of the range.
         EXPECT_EQ(e.autoReplayDelay, 1);
     }},
    {"AutoReplayForcedTakesTheExercisesDelayAtMost30",
     4,
     {0, opt::kAutoReplay, 0, Bytes(40, 0, 0, 0)},
     [](UserOptionChoices& u) { u.autoReplayDelay = 3; },
     [](const EffectiveOptions& e) {
         EXPECT_TRUE(e.autoReplay);
         // The first byte of the fourth word gives 40, cut to 30; the user's 3 is ignored.
         EXPECT_EQ(e.autoReplayDelay, 30);
         EXPECT_FALSE(e.autoReplayByUser);
     }},
    {"TheUsersTimeLimitChecksTheFirstItemLongEnough",
     1,
     {0, 0, 0, 0},
     [](UserOptionChoices& u) { u.answerTimeLimit = 12; },
     [](const EffectiveOptions& e) {
         EXPECT_EQ(e.timeLimitSeconds, 12);
         // The limit in force stays at the exact 12 seconds. Only the checked menu item is rounded
         // up, to the first entry that is long enough.
         EXPECT_EQ(kTimeLimitSeconds[e.timeLimitItem], 15);
         EXPECT_TRUE(e.timeLimitByUser);
     }},
    {"ATimeLimitBeyondTheItemsChecksTheLast",
     1,
     {0, 0, 0, Bytes(0, 90, 0, 0)},
     [](UserOptionChoices& u) { u.answerTimeLimit = 4; },
     [](const EffectiveOptions& e) {
         // The second byte of the fourth word overrides the user's 4, and the limit is not cut to
         // the longest item.
         EXPECT_EQ(e.timeLimitSeconds, 90);
         // No entry reaches 90, so the item stops at the last one and remains a valid index into
         // the table.
         EXPECT_EQ(kTimeLimitSeconds[e.timeLimitItem], 60);
         EXPECT_FALSE(e.timeLimitByUser);
     }},
    {"TempoChangeFollowsItsBit",
     1,
     {opt::kTempoChange, 0, 0, 0},
     nullptr,
     [](const EffectiveOptions& e) { EXPECT_TRUE(e.tempoChange); }},
    {"TheRhythmExercisesHaveTheMetronomeTheToneExercisesRefreshTheirAnswer",
     exercise::kRhythmReading,
     {0, 0, 0, 0},
     nullptr,
     [](const EffectiveOptions& e) {
         // All words are zero in this case and the two below, so these flags come from the
         // exercise number alone.
         EXPECT_TRUE(e.metronomeEnabled);
         EXPECT_FALSE(e.refreshAnswerState);
     }},
    {"ChordIdentificationRefreshesItsAnswerAndHasNoMetronome",
     exercise::kChordId,
     {0, 0, 0, 0},
     nullptr,
     [](const EffectiveOptions& e) {
         EXPECT_FALSE(e.metronomeEnabled);
         EXPECT_TRUE(e.refreshAnswerState);
     }},
    {"IntervalSingingDoesNotRefreshItsAnswer",
     exercise::kIntervalSinging,
     {0, 0, 0, 0},
     nullptr,
     [](const EffectiveOptions& e) { EXPECT_FALSE(e.refreshAnswerState); }},
};

INSTANTIATE_TEST_SUITE_P(Rules, EffectiveOptionsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             // The name becomes part of the test's name, so googletest needs it
                             // unique in the table and made of letters, digits and underscores
                             // only.
                             return std::string(i.param.name);
                         });

}  // namespace
}  // namespace vltest
