// What the staff, piano and guitar show of the exercises: a clean display at each new question
// and exercise, whatever was shown or hidden before, and answer tones drawn where they were
// entered (the staff of a grand staff, the guitar string).
#include <gtest/gtest.h>

#include "tests/kernel/kernel_fixture.h"

namespace {

using namespace vl;

class Displays : public vltest::KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        Settings().SetOn(setting::kMidiAnswerInput, true);
        Settings().SetOn(setting::kShowFirstTone, false);
    }
    std::vector<int> Shown(DisplayId d) { return Pitches(W().Display(d).tones); }
    void ExpectAllClean(const char* where) {
        for (DisplayId d : {DisplayId::Staff, DisplayId::Piano, DisplayId::Guitar})
            EXPECT_TRUE(Shown(d).empty()) << where << ", display " << static_cast<int>(d);
    }
    // A chord question answered on the keyboard, the verdict given.
    void AnswerAChord() {
        Ask();
        Chord({60, 64, 67});
        W().Trigger(ActionId::Action_ExCtrl_Button4);
        ASSERT_GE(Shown(DisplayId::Piano).size(), 3u);
    }
    static constexpr int kButtons = 0x01, kPiano = 0x02, kGuitar = 0x04, kStaff = 0x08;
};

TEST_F(Displays, EachExerciseStartsWithCleanDisplays) {
    Select(1, kButtons | kPiano | kStaff);
    AnswerAChord();
    Select(2, kButtons | kPiano | kGuitar | kStaff);
    ExpectAllClean("interval identification");

    Select(1, kButtons | kPiano | kStaff);
    AnswerAChord();
    Select(3, kPiano | kStaff);
    ExpectAllClean("interval comparison before its first question");
}

TEST_F(Displays, EachQuestionStartsWithCleanDisplays) {
    Select(1, kButtons | kPiano | kGuitar | kStaff);
    AnswerAChord();
    Ask();
    ExpectAllClean("the next question");
}

// A display switched on shows the question of now, not the one it showed when it was hidden.
TEST_F(Displays, ADisplaySwitchedOnShowsTheCurrentQuestion) {
    Select(1, kButtons | kPiano | kStaff);
    AnswerAChord();
    W().Trigger(ActionId::Action_AnswerInput_Staff);  // off
    ASSERT_FALSE(W().ActionChecked(ActionId::Action_AnswerInput_Staff));
    Ask();
    Chord({62, 65, 69});
    W().Trigger(ActionId::Action_AnswerInput_Staff);  // on again
    ASSERT_TRUE(W().ActionChecked(ActionId::Action_AnswerInput_Staff));
    EXPECT_EQ(Shown(DisplayId::Staff), (std::vector<int>{62, 65, 69}));
    EXPECT_EQ(Shown(DisplayId::Staff), Shown(DisplayId::Piano));
}

// A tone entered on a string stays on that string: the B string at fret 15 is not the high E
// string at fret 10.
TEST_F(Displays, AToneEnteredOnAGuitarStringKeepsItsString) {
    Select(2, kButtons | kGuitar);
    Ask();
    const tToneDef onB{86, 0, 0, 2};  // B string (open 71), fret 15
    W().Pointer(DisplayId::Guitar, 0, onB);
    W().Pointer(DisplayId::Guitar, 2, onB);
    ASSERT_EQ(Tones().AnswerTones.size(), 1u);
    EXPECT_EQ(Tones().AnswerTones[0].guitarString, 2);
    const auto& shown = W().Display(DisplayId::Guitar).tones;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].guitarString, 2);
}

// A note entered on the staff carries the staff of the grand staff it was entered on, so that
// it is drawn there whatever the clef layout puts the question on.
TEST_F(Displays, ANoteEnteredOnTheStaffKeepsItsStaff) {
    Select(2, kButtons | kStaff);
    Ask();
    for (int mark : {int(kStaffMarkUpper), int(kStaffMarkLower)}) {
        const tToneDef g4{67, 0, static_cast<uint8_t>(mark), 0};
        W().Pointer(DisplayId::Staff, 0, g4);
        W().Pointer(DisplayId::Staff, 2, g4);
        ASSERT_EQ(Tones().AnswerTones.size(), 1u);
        const auto& shown = W().Display(DisplayId::Staff).tones;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(StaffMarkOf(shown[0]), mark);
        EXPECT_EQ(shown[0].guitarString, 0);  // the mark is no string
        W().Pointer(DisplayId::Staff, 0, g4);
        W().Pointer(DisplayId::Staff, 2, g4, true);  // removed again
        ASSERT_TRUE(Tones().AnswerTones.empty());
    }
}

}  // namespace
