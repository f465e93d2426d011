// Chord and interval identification: answers from buttons, MIDI and the displays, undo,
// evaluation and its verdict texts.
#include <gtest/gtest.h>

#include "tests/kernel/kernel_fixture.h"

namespace {

using namespace vl;

class TonesAnswer : public vltest::KernelFixture {
  protected:
    // Chord identification on C major (root 60) or C minor, buttons and MIDI as inputs.
    void SetUpChords(int noteIdMode = 0, int screenInputs = 0x01) {
        Settings().SetOn(setting::kShowFirstTone, false);
        Settings().SetOn(setting::kMidiAnswerInput, true);
        Settings().Set(setting::kNoteIdentification[0], static_cast<uint8_t>(noteIdMode));
        Select(1, screenInputs);
        UseSetup([](tExSetupV5& s) {
            tToneExSetup& t = s.ToneEx(1);
            for (int i = 1; i <= 120; ++i)
                t.SetItem(i, i == 1 || i == 2);
            t.SetPlayStyles(true, false, false);
            t.SetRootByte(0x10);
            t.Roots().ClearKeyFlags();
            t.Roots().SetKeyFlag(0, true);
            t.Roots().SetPosition(RootPosition::AnyTone);
            t.Roots().SetLimits(60, 60);
        });
    }
    // Asks until the question is the item wanted.
    void AskFor(int item) {
        for (int i = 0; i < 50; ++i) {
            Ask();
            if (Tones().Item == item) return;
            W().ClickAnswerButton(1);
        }
        FAIL() << "item " << item << " never asked";
    }
    std::string Info() { return W().Label(LabelId::Label_Info); }
};

TEST_F(TonesAnswer, ButtonsGiveTheVerdictAndCountTheItem) {
    SetUpChords();
    AskFor(1);
    const int before = Tones().QuestionCount;
    W().ClickAnswerButton(Tones().ItemRecs[1].Button);
    EXPECT_TRUE(Tones().LastCorrect);
    EXPECT_EQ(Info(), "Correct: C major");
    EXPECT_EQ(W().InfoIcon(), kIconCorrect);
    EXPECT_EQ(Tones().QuestionCount, before + 1);
    EXPECT_EQ(Tones().ItemRecs[1].Correct, Tones().ItemRecs[1].Asked);

    AskFor(1);
    W().ClickAnswerButton(Tones().ItemRecs[2].Button);
    EXPECT_FALSE(Tones().LastCorrect);
    EXPECT_EQ(Info(), "Wrong: that is minor. The answer was C major");
    EXPECT_EQ(W().InfoIcon(), kIconWrong);
    // The right and the wrong button are marked, and the right one flashes.
    EXPECT_EQ(W().ShapeTag(ShapeId::Shape_correct), Tones().ItemRecs[1].Button);
    EXPECT_EQ(W().ShapeTag(ShapeId::Shape_wrong), Tones().ItemRecs[2].Button);
    EXPECT_TRUE(W().TimerRunning(TimerId::Timer_ButtonFlash));
    EXPECT_EQ(K().FlashCountdown(), 4);
    for (int i = 0; i < 4; ++i)
        W().FireNext();
    EXPECT_FALSE(W().TimerRunning(TimerId::Timer_ButtonFlash));
    EXPECT_TRUE(W().ShapeVisible(ShapeId::Shape_correct));

    // After the answer the buttons only listen.
    const int count = Tones().QuestionCount;
    W().ClickAnswerButton(1);
    EXPECT_EQ(Tones().QuestionCount, count);
}

TEST_F(TonesAnswer, ANewMidiChordReplacesTheAnswerAndUndoRestoresItInOneStep) {
    SetUpChords();
    AskFor(1);
    Chord({60, 64, 67});
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60, 64, 67}));
    Chord({62, 65, 69});
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{62, 65, 69}));
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Undo));
    W().Trigger(ActionId::Action_ExCtrl_Undo);
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60, 64, 67}));
    // Delete undoes as well: the first chord goes.
    W().Key(keys::kDelete);
    EXPECT_TRUE(Tones().AnswerTones.empty());
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_ExCtrl_Undo));
}

TEST_F(TonesAnswer, MidiKeysBeyondTheKeyboardShownEnterNothing) {
    SetUpChords();
    // The instruments show 55..79 for this question.
    W().keysShown = {55, 79};
    AskFor(1);
    Chord({54, 60, 64, 67, 80});
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60, 64, 67}));
    // The edges are keys of the keyboard.
    Chord({55, 79});
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{55, 79}));
    // All keys shown still stop at the piano's 21..108.
    W().keysShown = {1, 127};
    Chord({20, 109});
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{55, 79}));
}

TEST_F(TonesAnswer, EvaluationNamesWhatWasEntered) {
    struct Case {
        int noteIdMode;
        std::vector<int> keys;
        bool correct;
        int answerItem;
        std::string info;
    };
    const Case cases[] = {
        {0, {60, 64, 67}, true, 1, "Correct: C major"},
        // An inversion is no root-position item.
        {0, {64, 67, 72}, false, 0, "Wrong. The answer was C major"},
        {0, {60, 63, 67}, false, 2, "Wrong: that is minor. The answer was C major"},
        // The right chord in another octave.
        {0, {48, 52, 55}, false, 1, "The right chord, but not the right tones"},
        {1, {72, 76, 79}, true, 1, "Correct: C major"},
        {2, {62, 66, 69}, true, 1, "Correct: C major"},
    };
    for (const Case& c : cases) {
        SetUpChords(c.noteIdMode);
        AskFor(1);
        Chord(c.keys);
        W().Trigger(ActionId::Action_ExCtrl_Button4);
        EXPECT_EQ(Tones().LastCorrect, c.correct) << c.info;
        EXPECT_EQ(Tones().LastAnswerItem, c.answerItem) << c.info;
        EXPECT_EQ(Info(), c.info);
        K().SelectExercise(0);
    }
}

TEST_F(TonesAnswer, TheStaffShowsAnswerAndQuestionAsTwoChords) {
    SetUpChords(0, 0x01 | 0x08);
    AskFor(1);
    Chord({60, 63, 67});
    const DisplayContent& staff = W().Display(DisplayId::Staff).content;
    EXPECT_TRUE(staff.stackedChords);
    EXPECT_EQ(Pitches(std::vector<tToneRec>(staff.tones.begin(), staff.tones.end())),
              (std::vector<int>{60, 63, 67}));
    W().Trigger(ActionId::Action_ExCtrl_Button4);
    const std::vector<tToneRec> shown(staff.tones.begin(), staff.tones.end());
    EXPECT_EQ(Pitches(shown), (std::vector<int>{60, 63, 67, 60, 64, 67}));
    // Only the answer's last tone closes a chord; the question is not changed for it.
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].groupMarker, i == 2 ? tToneRec::kChordEnd : tToneRec::kInGroup) << i;
    EXPECT_EQ(Tones().QuestionTones.back().groupMarker, tToneRec::kInGroup);
    EXPECT_EQ(shown[1].displayState, tToneRec::kWrong);
}

TEST_F(TonesAnswer, CorrectCountsFollowTheNoteIdentificationMode) {
    SetUpChords(1);
    AskFor(1);
    Chord({48, 52, 55});  // C4 E4 G4 below the question's C5 E5 G5 (60 64 67)
    EXPECT_EQ(Tones().CountCorrectTones(), 3);
    Chord({60});
    EXPECT_EQ(Tones().CountCorrectTones(), 1);  // one tone found in the question
}

TEST_F(TonesAnswer, StaffAnswerWithAnotherSpellingIsCorrectWithANote) {
    SetUpChords(0, 0x08);
    AskFor(1);
    // E written as F flat: pitch 64, spelling +1.
    for (tToneDef tone : {tToneDef{60, 0, 0, 0}, tToneDef{64, 1, 0, 0}, tToneDef{67, 0, 0, 0}}) {
        W().Pointer(DisplayId::Staff, 0, tone);
        W().Pointer(DisplayId::Staff, 2, tone);
    }
    W().Trigger(ActionId::Action_ExCtrl_Button4);
    EXPECT_TRUE(Tones().LastCorrect);
    EXPECT_EQ(Info(), "Correct: C major  (check the spelling)");
}

// The answer buttons name the intervals in words, in their short forms where the full name
// would widen a button; the verdict gives the full name.
TEST_F(TonesAnswer, IntervalButtonsAndVerdictsNameTheIntervals) {
    Select(2);
    UseSetup([](tExSetupV5& s) {
        for (int i = 1; i <= 120; ++i)
            s.ToneEx(2).SetItem(i, i <= 13);
    });
    ASSERT_EQ(Tones().ItemCount(), 13);
    for (int i = 1; i <= 13; ++i) {
        const std::string caption = W().AnswerCaption(Tones().ItemRecs[i].Button);
        EXPECT_LE(W().TextWidth(caption) + 10, kAnswerButtonWidth) << caption;
        EXPECT_NE(caption.find_first_not_of("0123456789-"), std::string::npos) << caption;
    }
    EXPECT_EQ(W().AnswerCaption(Tones().ItemRecs[4].Button), "min 3rd");
    EXPECT_EQ(W().AnswerCaption(Tones().ItemRecs[7].Button), "tritone");
    EXPECT_EQ(Tones().WinState.AnswerButtonWidth, kAnswerButtonWidth);
    Ask();
    const int item = Tones().Item;
    W().ClickAnswerButton(Tones().ItemRecs[static_cast<size_t>(item)].Button);
    EXPECT_NE(Info().find(Tones().ItemRecs[static_cast<size_t>(item)].Name), std::string::npos)
        << Info();
    EXPECT_NE(Tones().ItemRecs[4].Name, "3-");
    EXPECT_EQ(Tones().ItemRecs[4].Name, "minor third");
}

TEST_F(TonesAnswer, ChordsTakeEachPitchOnceIntervalsTwice) {
    SetUpChords();
    AskFor(1);
    Midi(0x90, 60, 90);
    Midi(0x90, 60, 90);
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60}));
}

TEST_F(TonesAnswer, AutoAnswerEvaluatesWhenTheTonesAreIn) {
    SetUpChords();
    W().Trigger(ActionId::Menub_AutoAnswer_ToneCount);
    AskFor(1);
    Midi(0x90, 60, 90);
    Midi(0x90, 64, 90);
    EXPECT_FALSE(Tones().Answered);
    Midi(0x90, 68, 90);  // the third tone, wrong
    EXPECT_TRUE(Tones().Answered);
    EXPECT_FALSE(Tones().LastCorrect);
}

TEST_F(TonesAnswer, FirstToneIsGivenAndStandsUntilTheUserEntersTones) {
    SetUpChords(1, 0x03);
    Settings().SetOn(setting::kShowFirstTone, true);
    K().ApplyExerciseOptions();
    AskFor(1);
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60}));
    EXPECT_EQ(Tones().FirstToneState, 2);
    EXPECT_EQ(Info(), "Which chord is this? - the lowest tone is given");
    // Entering a tone replaces the standing first tone.
    W().Pointer(DisplayId::Piano, 0, tToneDef{64, 0, 0, 0});
    W().Pointer(DisplayId::Piano, 2, tToneDef{64, 0, 0, 0});
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{64}));
    // Removing it (right button) brings the first tone back.
    W().Pointer(DisplayId::Piano, 0, tToneDef{64, 0, 0, 0});
    W().Pointer(DisplayId::Piano, 2, tToneDef{64, 0, 0, 0}, true);
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60}));
    EXPECT_EQ(Tones().FirstToneState, 2);
}

// The microphone's buffers reach the exercise through the kernel's event queue, as they do in
// the program.
TEST_F(TonesAnswer, SungToneIsEnteredAfterTheInsertionDelay) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    SetUpChords();
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    ASSERT_EQ(mic.user, 1);
    AskFor(1);
    h->Deliver(mic.Sing(64));
    EXPECT_TRUE(Tones().InsertionPending());
    EXPECT_EQ(W().Label(LabelId::Label_PitchInfo), "Listening...");
    W().AdvanceMs(1500);
    EXPECT_TRUE(Tones().AnswerTones.empty());
    W().AdvanceMs(125);  // 1600 ms of the settings reached
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{64}));
    // Escape drops a pending insertion and leaves the exercise.
    h->Deliver(mic.Sing(67));
    W().Key(keys::kEscape);
    EXPECT_FALSE(Tones().InsertionPending());
    EXPECT_EQ(K().ActiveExercise(), 1);
    W().Key(keys::kEscape);
    EXPECT_EQ(K().ActiveExercise(), 0);
}

TEST_F(TonesAnswer, AddIntervalAddsTheDiatonicStepAboveTheRoot) {
    SetUpChords();
    AskFor(1);
    K().AddIntervalClicked(2);  // a third above C
    K().AddIntervalClicked(4);  // a fifth
    K().AddIntervalClicked(0);  // the root itself
    EXPECT_EQ(Pitches(Tones().AnswerTones), (std::vector<int>{60, 64, 67}));
}

}  // namespace

namespace {

using namespace vl;

class TonesFirstToneMidi : public vltest::KernelFixture {};

// The first tone is given; playing the whole question on the keyboard still answers it right,
// for chords and intervals, in either note identification mode.
TEST_F(TonesFirstToneMidi, PlayingTheQuestionOnTheKeyboardIsCorrect) {
    for (int exercise : {1, 2}) {
        for (int mode : {0, 1}) {
            Settings().SetOn(setting::kShowFirstTone, true);
            Settings().SetOn(setting::kMidiAnswerInput, true);
            Settings().Set(setting::kNoteIdentification[static_cast<size_t>(exercise) - 1],
                           static_cast<uint8_t>(mode));
            Select(exercise);
            for (int q = 0; q < 20; ++q) {
                Ask();
                tExTonesID& t = Tones();
                ASSERT_EQ(t.AnswerCount(), 1);  // the given tone
                Chord(Pitches(t.QuestionTones));
                if (!t.Answered) W().Trigger(ActionId::Action_ExCtrl_Button4);
                EXPECT_TRUE(t.LastCorrect)
                    << "exercise " << exercise << " mode " << mode << " item " << int(t.Item);
            }
            K().SelectExercise(0);
        }
    }
}

}  // namespace
