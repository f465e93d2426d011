// The shared question cycle: play limits, auto new question, auto replay, answer time-outs,
// scores and verdict icons, and interval comparison's question and answer sequence.
#include <gtest/gtest.h>

#include <set>

#include "tests/kernel/kernel_fixture.h"

namespace {

using namespace vl;

// Drives exercises through the simulated window, clock and MIDI player and checks the cycle of
// asking, playing, answering and scoring. Compare sets up interval comparison with a chosen set of
// intervals, Ask brings up a question, and ClickButtonAB answers it. Time moves only when a test
// advances it, so timer limits can be checked to the millisecond. LargerButton reads the tones of
// the current question and is therefore meaningful only after Ask. The last tests look at interval
// comparison itself: the order of A and B, the shapes and the range of the roots.
class Cycle : public vltest::KernelFixture {
  protected:
    // Interval comparison with the given intervals.
    void Compare(std::vector<int> items, bool commonRoot = false) {
        Select(3, 0);
        UseSetup([&](tExSetupV5& s) {
            tToneExSetup& t = s.ToneEx(3);
            // Clears the stored selection first, so that just the given intervals can be drawn.
            // The item number is the count of semitones plus one: 5 is a major third, 8 a fifth.
            for (int i = 1; i <= 120; ++i)
                t.SetItem(i, false);
            for (int i : items)
                t.SetItem(i, true);
            t.SetPlayStyles(true, false, false);
            t.SetCommonRoot(commonRoot);
        });
    }
    int LargerButton() {
        // Returns the button of the wider interval, 0 for A and 1 for B. Equal spans would give 1.
        // The wrong button is then 1 minus the result.
        const TIntervalSam& c = Comparison();
        return TIntervalSam::Span(c.TonesB) < TIntervalSam::Span(c.TonesA) ? 0 : 1;
    }
    bool Enabled(int control) { return W().ActionEnabled(ControlAction(control)); }
};

TEST_F(Cycle, PlayLimitOfTwoStopsReplaysUntilTheAnswer) {
    Compare({5, 8});
    W().Trigger(ActionId::Menub_PlayQuestion2times);
    TIntervalSam& c = Comparison();
    EXPECT_EQ(c.PlayLimit, 2);
    // The first playing counts towards the limit, so one repeat uses it up.
    Ask();
    EXPECT_TRUE(Enabled(1));
    W().Trigger(ActionId::Action_ExCtrl_RepeatQuestion);
    h->PlayToEnd();
    EXPECT_EQ(c.PlayCount, 2);
    EXPECT_FALSE(Enabled(1));
    EXPECT_FALSE(Enabled(2));
    EXPECT_FALSE(Enabled(3));
    // Called directly, past the disabled buttons: the limit has to hold inside the exercise as
    // well, or a timer could still replay the question.
    c.AutoReplayStep();
    c.Button3();
    EXPECT_EQ(c.PlayCount, 2);
    EXPECT_FALSE(K().MidiPlayer().Playing());
    // Either button will do. Once the question is answered, replays are free again.
    W().ClickButtonAB(0);
    EXPECT_TRUE(Enabled(1));
    EXPECT_TRUE(Enabled(2));
    EXPECT_TRUE(Enabled(3));
    EXPECT_EQ(W().Label(LabelId::Label_TimeInfo1), "Play limit: 2 times");
}

TEST_F(Cycle, AutoNewQuestionFollowsTheAnswerAfterItsDelay) {
    Compare({5, 8});
    W().Trigger(ActionId::Menub_AutoNew_IfCorrect);
    W().Spin(SpinId::AutoNewDelay, 3);
    TIntervalSam& c = Comparison();
    Ask();
    // In this mode a wrong answer must leave the timer off, so that the user can look at the
    // solution.
    W().ClickButtonAB(1 - LargerButton());  // wrong: no new question by itself
    EXPECT_FALSE(W().TimerRunning(TimerId::AutoNewQuestTimer));
    Ask();
    W().ClickButtonAB(LargerButton());
    ASSERT_TRUE(W().TimerRunning(TimerId::AutoNewQuestTimer));
    // The delay in milliseconds plus one: 3 * 1000 + 1. The two steps below check both sides of
    // that limit.
    EXPECT_EQ(W().TimerInterval(TimerId::AutoNewQuestTimer), 3001);
    W().AdvanceMs(3000);
    EXPECT_TRUE(c.Answered);
    W().AdvanceMs(1);
    EXPECT_FALSE(c.Answered);  // the next question is playing
    // The timer runs once for each answer and must not fire into the new question.
    EXPECT_FALSE(W().TimerRunning(TimerId::AutoNewQuestTimer));

    W().Trigger(ActionId::Menub_AutoNew_Always);
    // The mode was changed while the question was playing. It is played out before the answer, and
    // now a wrong one starts the timer too.
    h->PlayToEnd();
    W().ClickButtonAB(1 - LargerButton());
    EXPECT_TRUE(W().TimerRunning(TimerId::AutoNewQuestTimer));
}

TEST_F(Cycle, AutoReplayPlaysTheQuestionAgainWhileUnanswered) {
    Settings().SetOn(setting::kAutoReplay, true);
    Settings().Set(setting::kAutoReplayDelay, uint8_t{2});
    Compare({5, 8});
    TIntervalSam& c = Comparison();
    Ask();
    ASSERT_TRUE(W().TimerRunning(TimerId::AutoRepeatQuestionTimer));
    // Again the seconds in milliseconds plus one, here 2 * 1000 + 1.
    EXPECT_EQ(W().TimerInterval(TimerId::AutoRepeatQuestionTimer), 2001);
    W().AdvanceMs(2001);
    // The automatic replay counts as a playing, just like one by hand.
    EXPECT_EQ(c.PlayCount, 2);
    EXPECT_TRUE(K().MidiPlayer().Playing());
    h->PlayToEnd();
    // Stopped by the user, the question stays quiet.
    W().Trigger(ActionId::Action_ExCtrl_RepeatQuestion);
    // Stopping is taken as a wish for silence, so the timer that would start after a normal end
    // stays off.
    W().Trigger(ActionId::Action_ExCtrl_Stop);
    EXPECT_TRUE(c.StoppedByUser);
    EXPECT_FALSE(W().TimerRunning(TimerId::AutoRepeatQuestionTimer));
}

TEST_F(Cycle, AnswerTimeRunsOutAndCountsAsWrong) {
    Compare({5, 8});
    W().Trigger(ActionId::Menub_AnswerTimeLimit_20);
    TIntervalSam& c = Comparison();
    Ask();
    ASSERT_TRUE(W().TimerRunning(TimerId::QuestionTimeLimitTimer));
    // Drops the labels written so far, leaving only those of the countdown.
    W().ClearLog();
    // One second before the limit the question is still open.
    W().AdvanceMs(19000);
    EXPECT_FALSE(c.Answered);
    W().AdvanceMs(1000);
    EXPECT_TRUE(c.Answered);
    EXPECT_FALSE(c.LastCorrect);
    // A question that timed out enters the statistics like an answered one.
    EXPECT_EQ(c.QuestionCount, 1);
    // The remaining time shows at 15, 10 and each second from 9 down.
    std::vector<std::string> shown;
    // rfind with position 0 tests whether the line starts with this text. The prefix is 25
    // characters long, so substr leaves the label's text alone.
    for (const std::string& line : W().Log())
        if (line.rfind("SetLabel Label_TimeInfo1 ", 0) == 0) shown.push_back(line.substr(25));
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Time left: 15 s", "Time left: 10 s", "Time left: 9 s", "Time left: 8 s",
                         "Time left: 7 s", "Time left: 6 s", "Time left: 5 s", "Time left: 4 s",
                         "Time left: 3 s", "Time left: 2 s", "Time left: 1 s", "Time left: 0 s"}));
}

TEST_F(Cycle, ToneQuestionTimesOutThroughEvaluate) {
    Settings().Set(setting::kAnswerTimeLimit, uint8_t{4});
    Select(1);
    Ask();
    // Nothing was entered, so the evaluation that the timer sets off finds no right answer.
    W().AdvanceMs(4000);
    EXPECT_TRUE(Tones().Answered);
    EXPECT_FALSE(Tones().LastCorrect);
}

TEST_F(Cycle, TimeLimitItemIsTheFirstNotBelowTheStoredSeconds) {
    // 12 lies between two items and takes the next higher one, 15. 70 is above 60 and still gets
    // that item.
    for (auto [seconds, item] : {std::pair{12, ActionId::Menub_AnswerTimeLimit_15},
                                 std::pair{70, ActionId::Menub_AnswerTimeLimit_60},
                                 std::pair{0, ActionId::Menub_AnswerTimeLimit_0}}) {
        Settings().Set(setting::kAnswerTimeLimit, static_cast<uint8_t>(seconds));
        Select(1);
        EXPECT_TRUE(W().ActionChecked(item)) << seconds;
        // Leaving the exercise makes the next Select open it afresh with the new setting.
        K().SelectExercise(0);
    }
}

TEST_F(Cycle, ScoreAndProgressCountCorrectAnswers) {
    Compare({5, 8});
    const bool answers[] = {true, false, true, false, false, true, false};
    for (bool right : answers) {
        Ask();
        W().ClickButtonAB(right ? LargerButton() : 1 - LargerButton());
    }
    // Half the divisor is added to round: 300 / 7 is 42.86 and shows as 43, where plain integer
    // division would give 42.
    EXPECT_EQ(Comparison().ProgressValue(), 43);  // (300 + 3) div 7
    EXPECT_EQ(W().Label(LabelId::Label_CorrectTotal), "3 of 7 correct");
    EXPECT_EQ(W().Label(LabelId::Label_Score), "Score: 43%");
    EXPECT_EQ(W().Progress(), 43);
}

TEST_F(Cycle, VerdictIconFollowsTheScoreAndTheGoodScoreThreshold) {
    Select(1);
    Settings().Set(setting::kPassPercentage, uint8_t{80});
    TExerciseBaseClass& ex = *K().Active();
    // The scores lie on the borders: 80 just reaches the threshold set above, and 20 and 21
    // separate wrong from partly right.
    for (auto [score, icon] : {std::pair{100, kIconCorrect}, std::pair{80, kIconGood},
                               std::pair{21, kIconPartly}, std::pair{20, kIconWrong}}) {
        ex.LastScore = score;
        // Only the full score is passed as correct. The icon for 80 must come from the score, not
        // from this flag.
        ex.ShowVerdict(score == 100);
        EXPECT_EQ(W().InfoIcon(), icon) << score;
    }
    EXPECT_EQ(W().Waves().front(), "Correct.wav");
    EXPECT_EQ(W().Waves().back(), "Wrong.wav");
}

TEST_F(Cycle, ControlButtonsAreSpacedByTheMainWindowsWidth) {
    // Two neighbouring widths, so the change of the gap is pinned to the step from 840 to 841.
    for (auto [width, gap] : {std::pair{840, 6}, std::pair{841, 14}}) {
        W().mainClientWidth = width;
        // Cleared before the selection, or the layout entry of an earlier round could satisfy the
        // search.
        W().ClearLog();
        Select(1);
        const auto& log = W().Log();
        EXPECT_NE(std::find(log.begin(), log.end(), "LayoutControlButtons " + std::to_string(gap)),
                  log.end());
        K().SelectExercise(0);
    }
}

TEST_F(Cycle, FocusOnADisabledButtonFallsBackToNewQuestion) {
    Select(1);
    TExerciseBaseClass& ex = *K().Active();
    // The result tells the caller whether the button could take the focus.
    EXPECT_FALSE(ex.FocusButton(3));  // evaluate, disabled without a question
    EXPECT_TRUE(ex.FocusButton(0));
    EXPECT_EQ(W().FocusedControl(), 0);
}

TEST_F(Cycle, ResetWithClearRestartsTheTimingAtOnce) {
    Select(1);
    TExerciseBaseClass& ex = *K().Active();
    h->Clock().AdvanceMs(90'000);
    // Stopping and starting again puts the 90 seconds into TotalTime, which gives the reset
    // something to clear.
    ex.StopTiming();
    ex.StartTiming();
    EXPECT_GT(ex.TotalTime, 0);
    ex.Reset(true);
    EXPECT_EQ(ex.TotalTime, 0);
    // Clearing the total must not leave the clock stopped, or the time of the next questions would
    // be lost.
    EXPECT_TRUE(ex.TimingRuns());
    EXPECT_EQ(W().Label(LabelId::Label_ExerciseTime), "0 s");
}

// ---- interval comparison ----

TEST_F(Cycle, ComparisonPlaysAThenBAndMarksTheShapes) {
    Compare({5, 8});  // a major third and a fifth
    TIntervalSam& c = Comparison();
    // The action switches back and forth, so it is triggered only when staff input is off.
    if (!W().ActionChecked(ActionId::Action_AnswerInput_Staff))
        W().Trigger(ActionId::Action_AnswerInput_Staff);
    // Each call returns the notes since the one before. This one discards what was played earlier.
    NoteOns();
    // Triggered without playing to the end, so that the state during interval A can be seen.
    W().Trigger(ActionId::Action_ExCtrl_NewQuestion);
    EXPECT_EQ(W().ShapeTag(ShapeId::ShapeA), kShapeSounding);
    EXPECT_FALSE(W().ShapeVisible(ShapeId::ShapeB));
    EXPECT_EQ(W().Label(LabelId::Label_Info), "Which interval is larger, A or B?");
    h->PlayToEnd();
    const auto first = NoteOns();
    ASSERT_EQ(first.size(), 4u);
    // A at once, a pause of 400 ticks after its half note, then B.
    EXPECT_EQ(first[2].second - first[0].second, (1344 + 400) * 3 / 4);
    EXPECT_FALSE(W().ShapeVisible(ShapeId::ShapeA));
    EXPECT_FALSE(W().ShapeVisible(ShapeId::ShapeB));  // hidden again at the end

    W().Trigger(ActionId::Action_ExCtrl_RepeatQuestion);
    h->PlayToEnd();
    const auto replay = NoteOns();
    ASSERT_EQ(replay.size(), 4u);
    // On a replay the pause is twice as long: (1344 + 800) * 3 / 4 = 1608.
    EXPECT_EQ(replay[2].second - replay[0].second, (1344 + 800) * 3 / 4);

    // Kept in a variable, since the checks below need it after the answer.
    const int larger = LargerButton();
    W().ClickButtonAB(1 - larger);
    EXPECT_FALSE(c.LastCorrect);
    EXPECT_EQ(W().Label(LabelId::Label_Info), "Wrong");
    const ShapeId big = larger == 0 ? ShapeId::ShapeA : ShapeId::ShapeB;
    const ShapeId small = larger == 0 ? ShapeId::ShapeB : ShapeId::ShapeA;
    EXPECT_EQ(W().ShapeTag(big), kShapeLarger);
    EXPECT_EQ(W().ShapeTag(small), kShapeSmaller);
    // The colours show the size of the interval and not the verdict: the larger one is green
    // although the answer was wrong.
    EXPECT_EQ(W().Shape(big).colour, kShapeGreen);
    EXPECT_EQ(W().Shape(small).colour, kShapeRed);
    // The staff shows A and B as two chords, each named above in its shape's colour.
    const DisplayContent& staff = W().Display(DisplayId::Staff).content;
    EXPECT_TRUE(staff.stackedChords);
    ASSERT_EQ(staff.tones.size(), 4u);
    // The second tone closes chord A. Without this mark the four tones could not be told apart as
    // two chords.
    EXPECT_EQ(staff.tones[1].groupMarker, tToneRec::kChordEnd);
    ASSERT_EQ(staff.chordLabels.size(), 2u);
    // ItemA and ItemB count from 1, the vector from 0.
    EXPECT_EQ(staff.chordLabels[0].text, c.Items[c.ItemA - 1u].Name);
    EXPECT_EQ(staff.chordLabels[1].text, c.Items[c.ItemB - 1u].Name);
    // Label 0 belongs to A and label 1 to B, the same numbering as the buttons.
    EXPECT_EQ(staff.chordLabels[size_t(larger)].colour, kShapeGreen);
    EXPECT_EQ(staff.chordLabels[size_t(1 - larger)].colour, kShapeRed);
    // The buttons carry the names and replay their interval.
    EXPECT_EQ(W().ButtonABCaption(0), c.Items[c.ItemA - 1u].Name);
    EXPECT_EQ(W().ButtonABFontSize(1), 14);
    // After the answer a click replays just that interval, two notes, and does not count as
    // another answer.
    W().ClickButtonAB(0);
    h->PlayToEnd();
    EXPECT_EQ(NoteOns().size(), 2u);
    EXPECT_EQ(c.QuestionCount, 1);

    // A right answer hides the smaller interval's shape.
    Ask();
    W().ClickButtonAB(LargerButton());
    EXPECT_TRUE(c.LastCorrect);
    EXPECT_EQ(W().Label(LabelId::Label_Info), "Correct");
    // When A is the larger one, the shape of B is the hidden one, and the other way round.
    EXPECT_FALSE(W().ShapeVisible(LargerButton() == 0 ? ShapeId::ShapeB : ShapeId::ShapeA));
}

TEST_F(Cycle, ComparisonWithTwoIntervalsAsksBothAndCommonRootSharesTheLowerTone) {
    Compare({4, 5}, true);
    TIntervalSam& c = Comparison();
    std::set<std::pair<int, int>> orders;
    // Thirty questions make it very unlikely that one of the two orders does not turn up by
    // chance.
    for (int q = 0; q < 30; ++q) {
        Ask();
        const int a = c.Items[c.ItemA - 1u].Entry, b = c.Items[c.ItemB - 1u].Entry;
        EXPECT_NE(a, b);
        orders.insert({a, b});
        EXPECT_EQ(c.TonesA.front().pitch, c.TonesB.front().pitch);
        // A minor against a major third: the major one is larger.
        W().ClickButtonAB(b == 5 ? 1 : 0);
        EXPECT_TRUE(c.LastCorrect);
    }
    EXPECT_EQ(orders, (std::set<std::pair<int, int>>{{4, 5}, {5, 4}}));
}

TEST_F(Cycle, ComparisonWithFewerThanTwoIntervalsAsksNothing) {
    Compare({5});
    // A comparison needs two different intervals. With one there is nothing to draw, and the
    // command is switched off rather than failing again and again.
    W().Trigger(ActionId::Action_ExCtrl_NewQuestion);
    EXPECT_TRUE(Comparison().TonesA.empty());
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_ExCtrl_NewQuestion));
}

TEST_F(Cycle, ComparisonRootRangeIsClampedToUsableLimits) {
    struct Case {
        int lower, upper;
    };
    // A range of a single key, limits in reverse order, a range at the top where 120 + 36 would
    // pass 127, and one at the very bottom.
    for (const Case& c : {Case{70, 70}, Case{72, 60}, Case{120, 127}, Case{0, 0}}) {
        Select(3, 0);
        UseSetup([&](tExSetupV5& s) {
            tToneExSetup& t = s.ToneEx(3);
            t.SetRootByte(0x10);
            t.Roots().SetLimits(c.upper, c.lower);
            t.SetItem(37, true);  // up to three octaves above the root
        });
        TIntervalSam& cmp = Comparison();
        // At least one key must be left to draw a root from, even when both limits are equal.
        EXPECT_GE(cmp.KeySpan, 1);
        for (int q = 0; q < 30; ++q) {
            Ask();
            for (const auto* v : {&cmp.TonesA, &cmp.TonesB})
                for (const tToneRec& t : *v) {
                    EXPECT_GE(t.pitch, 0);
                    EXPECT_LE(static_cast<int>(static_cast<uint8_t>(t.pitch)), 127);
                }
            ASSERT_EQ(cmp.TonesA.size(), 2u);
            // Whether the answer is right does not matter here. It closes the question so that the
            // next one can be asked.
            W().ClickButtonAB(0);
        }
        // Holds for the second case only: limits 72 and 60 are used as a range from 60 with a span
        // of 12.
        if (c.upper < c.lower) {
            EXPECT_EQ(cmp.LowKey, c.upper);
            EXPECT_EQ(cmp.KeySpan, c.lower - c.upper);
        }
        K().SelectExercise(0);
    }
}

}  // namespace
