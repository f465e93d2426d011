#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/texts.h"
#include "rhythm/clap_rhythm.h"
#include "rhythm/rhythm_texts.h"
#include "tests/rhythm/rhythm_test_support.h"

namespace vl {
namespace {

using vltest::Note;
using vltest::Notes;
using vltest::Rest;
using vltest::Tied;

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kStart = 10'000 * kMs;  // the moment clapping starts
constexpr int kHeld = INT_MIN;            // a tap without a release

class ClapTest : public testing::Test {
  protected:
    void SetUp() override {
        SetInterfaceText(kTextVerdictPerfect, "T811");
        SetInterfaceText(kTextVerdictVeryGood, "T812");
        SetInterfaceText(kTextVerdictTiming, "T813");
        SetInterfaceText(kTextVerdictHitOf, "%d of %d");
        SetInterfaceText(kTextVerdictMissedAll, "T816");
        SetInterfaceText(kTextVerdictLengths, "%d lengths");
    }

    // Quarter notes in 4/4 at tempo 90: one every 672 ms.
    void Prepare(const std::vector<WrittenNote>& notes, int strictness = 1, int tempo = 90) {
        RhythmOptions o = vltest::Options({kFourFour}, {3});
        o.strictness = strictness;
        rhythm.PrepareRhythm(o);
        rhythm.SetRhythm(kFourFour, notes);
        rhythm.SetTempo(tempo);
    }
    void Start() {
        rhythm.ResetClaps();
        rhythm.RecordClap(true, kStart);
    }
    // A tap `ms` after the start, released at `releaseMs` unless kHeld.
    void Tap(int ms, int releaseMs = kHeld) {
        rhythm.RecordClap(false, kStart + ms * kMs);
        if (releaseMs != kHeld) rhythm.RecordRelease(kStart + releaseMs * kMs);
    }
    int Evaluate() {
        verdict = "previous verdict";
        return rhythm.Evaluate(70, verdict);
    }
    std::vector<int> Marks() const {
        std::vector<int> m;
        for (const tRhythmNote& n : rhythm.Notes())
            m.push_back(n.Mark);
        return m;
    }

    ManualClock clock;
    SeededRandom random{1};
    tClapRhythm rhythm{clock, random};
    std::string verdict;
};

struct ExampleCase {
    const char* name;
    int quarters;
    std::vector<int> taps;
    int score;
    std::string verdict;
    std::vector<int> marks;
    int extraClaps;
};

TEST_F(ClapTest, EvaluationExamples) {
    const ExampleCase cases[] = {
        {"all exact",
         8,
         {0, 672, 1344, 2016, 2688, 3360, 4032, 4704},
         100,
         "T811",
         {3, 3, 3, 3, 3, 3, 3, 3},
         0},
        {"one of eight 100 ms late",
         8,
         {0, 672, 1444, 2016, 2688, 3360, 4032, 4704},
         97,
         "T812",
         {3, 3, 0, 3, 3, 3, 3, 3},
         0},
        {"one of four missed", 4, {0, 672, 2016}, 75, "3 of 4", {3, 3, 2, 3}, 0},
        {"two claps near one note: the farther is extra",
         4,
         {0, 650, 672, 1344, 2016},
         87,
         "T813",
         {3, 3, 3, 3},
         1},
        {"a clap after the last note is extra",
         4,
         {0, 672, 1344, 2016, 2516},
         87,
         "T813",
         {3, 3, 3, 3},
         1},
        {"every clap beyond the tolerance", 4, {330, 1002, 1674, 2346}, 0, "T816", {2, 2, 2, 2}, 0},
        {"early claps", 4, {-60, 672, 1344, 2016}, 98, "T812", {1, 3, 3, 3}, 0},
    };
    for (const ExampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(Notes(c.quarters, kQuarterNote));
        Start();
        for (int t : c.taps)
            Tap(t);
        EXPECT_EQ(Evaluate(), c.score);
        EXPECT_EQ(verdict, c.verdict);
        EXPECT_EQ(Marks(), c.marks);
        EXPECT_EQ(rhythm.LastEvaluation().extraClaps, c.extraClaps);
        EXPECT_EQ(rhythm.LastEvaluation().passed, c.score >= 70);
    }
}

TEST_F(ClapTest, DeviationsAndMatchedClaps) {
    Prepare(Notes(4, kQuarterNote));
    Start();
    for (int t : {0, 650, 672, 1444, 2016})
        Tap(t);
    Evaluate();
    EXPECT_EQ(rhythm.Note(2).Deviation, 100);
    EXPECT_EQ(rhythm.Note(2).MatchedClap, 4);
    EXPECT_EQ(rhythm.Clap(2).MatchedNote, 0);  // the extra clap is drawn red
    EXPECT_EQ(rhythm.Clap(3).MatchedNote, 2);
    EXPECT_EQ(rhythm.Clap(5).MatchedNote, 4);
    // Penalty 54 of 280 on one note, and an extra clap: (5000 + 1928) / 4.
    EXPECT_EQ(rhythm.LastEvaluation().timingError, 1732);
}

struct ZoneCase {
    int strictness;
    int deviation;
    int mark;
};

TEST_F(ClapTest, ExactZoneOfEachStrictness) {
    const ZoneCase cases[] = {
        {0, 115, kMarkInTime}, {0, 116, kMarkLate},   {0, -116, kMarkEarly}, {1, 45, kMarkInTime},
        {1, 46, kMarkLate},    {1, -45, kMarkInTime}, {2, 19, kMarkInTime},  {2, 20, kMarkLate},
        {2, -20, kMarkEarly},  {2, 141, kMarkMissed},  // beyond 20 + 120
        {1, 327, kMarkMissed},                         // beyond 46 + 280
        {1, 326, kMarkLate},   {7, 45, kMarkInTime},   // any other value counts as normal
        {7, 46, kMarkLate},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "strictness " << c.strictness << " deviation " << c.deviation);
        Prepare(Notes(4, kQuarterNote), c.strictness);
        Start();
        Tap(c.deviation);
        for (int t : {672, 1344, 2016})
            Tap(t);
        Evaluate();
        EXPECT_EQ(rhythm.Note(0).Mark, c.mark);
    }
}

TEST_F(ClapTest, NoClapsGiveTheMissedVerdict) {
    Prepare({Rest(kQuarterNote), Note(kQuarterNote), Note(kQuarterNote), Note(kQuarterNote)});
    Start();
    EXPECT_EQ(Evaluate(), 0);
    EXPECT_EQ(verdict, "T816");  // not the verdict of the attempt before
    EXPECT_EQ(Marks(), (std::vector<int>{4, 2, 2, 2}));
    EXPECT_EQ(rhythm.LastEvaluation().counted, 3);
    EXPECT_EQ(rhythm.LastEvaluation().missed, 3);
}

TEST_F(ClapTest, TiedNotesFollowTheirFirstNote) {
    rhythm.EvaluateLength = true;
    Prepare({Note(kHalfNote), Tied(kQuarterNote), Note(kQuarterNote)});
    Start();
    Tap(0, 1900);  // released 116 ms before the next clapped note
    Tap(2016, 2688);
    EXPECT_EQ(Evaluate(), 100);
    EXPECT_EQ(Marks(), (std::vector<int>{3, 4, 3}));
    EXPECT_EQ(rhythm.Note(1).MatchedClap, 1);
    EXPECT_EQ(rhythm.Note(0).LengthMark, kLengthRight);
    EXPECT_EQ(rhythm.LastEvaluation().counted, 2);
}

struct LengthCase {
    int note;     // 0: the first note (another follows), 3: the last
    int release;  // release minus the end of the note's sound, ms
    int mark;
};

TEST_F(ClapTest, LengthScoringBounds) {
    // Normal strictness, quarters at tempo 90 (672 ms): before another note the range is
    // -(100 + 3 * 46 + 67) .. 46 + 20; at the end of the rhythm -(46 + 80) .. 46 + 80.
    const LengthCase cases[] = {
        {0, -50, kLengthRight},     {0, -305, kLengthRight},  {0, -306, kLengthTooEarly},
        {0, 66, kLengthRight},      {0, 67, kLengthTooLong},  {0, 70, kLengthTooLong},
        {3, 126, kLengthRight},     {3, 127, kLengthTooLong}, {3, -126, kLengthRight},
        {3, -127, kLengthTooEarly},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << c.note << " release " << c.release);
        rhythm.EvaluateLength = true;
        Prepare(Notes(4, kQuarterNote));
        Start();
        for (int i = 0; i < 4; ++i) {
            const int end = (i + 1) * 672;
            Tap(i * 672, i == c.note ? end + c.release : end - 50);
        }
        const int score = Evaluate();
        EXPECT_EQ(rhythm.Note(c.note).LengthMark, c.mark);
        if (c.mark == kLengthRight) {
            EXPECT_EQ(score, 100);
        } else {
            // One length error of four: L = 2500, F = 750.
            EXPECT_EQ(score, 92);
            EXPECT_EQ(verdict, "1 lengths");
        }
    }
}

TEST_F(ClapTest, HeldLastTapIsReleasedByTheEvaluation) {
    rhythm.EvaluateLength = true;
    Prepare(Notes(2, kHalfNote));
    Start();
    Tap(0, 1300);
    Tap(1344);
    clock.SetMonotonicNs(kStart + 2700 * kMs);
    EXPECT_FALSE(rhythm.HasRelease(2));
    EXPECT_EQ(Evaluate(), 100);
    ASSERT_TRUE(rhythm.HasRelease(2));
    EXPECT_EQ(rhythm.Clap(2).Release, 2700);
    // Without length scoring a held tap is left alone.
    rhythm.EvaluateLength = false;
    Start();
    Tap(0);
    Evaluate();
    EXPECT_FALSE(rhythm.HasRelease(1));
}

TEST_F(ClapTest, LeadingBarRestMovesTheReferenceABarBack) {
    Prepare({Rest(kWholeNote), Note(kQuarterNote), Note(kQuarterNote), Note(kHalfNote)});
    ASSERT_TRUE(rhythm.StartsWithBarRest());
    Start();
    EXPECT_EQ(rhythm.StartReferenceNs(), kStart - 2688 * kMs);
    // The user claps the first note at the given start.
    Tap(0);
    Tap(672);
    Tap(1344);
    EXPECT_EQ(rhythm.Clap(1).Time, 2688);
    EXPECT_EQ(Evaluate(), 100);
    EXPECT_EQ(Marks(), (std::vector<int>{4, 3, 3, 3}));
}

TEST_F(ClapTest, TempoIsFrozenForTheAttempt) {
    Prepare(Notes(4, kQuarterNote));
    Start();
    EXPECT_EQ(rhythm.EvalTempo(), 90);
    rhythm.SetTempo(180);  // changed before the first clap: the attempt takes it
    Tap(0);
    EXPECT_EQ(rhythm.EvalTempo(), 180);
    rhythm.SetTempo(60);  // changed while clapping: the onsets stay
    Tap(336);
    Tap(672);
    Tap(1008);
    EXPECT_EQ(rhythm.EvalTempo(), 180);
    EXPECT_EQ(rhythm.Note(3).Onset, 1008);
    EXPECT_EQ(Evaluate(), 100);

    // The bar before a leading bar rest is measured at the frozen tempo too.
    Prepare({Rest(kWholeNote), Note(kWholeNote)});
    Start();
    rhythm.SetTempo(180);
    Tap(0);
    EXPECT_EQ(rhythm.StartReferenceNs(), kStart - 1344 * kMs);
    EXPECT_EQ(rhythm.Clap(1).Time, 1344);
    EXPECT_EQ(Evaluate(), 100);
}

TEST_F(ClapTest, TempoZeroDoesNotDivideByZero) {
    Prepare(Notes(4, kQuarterNote), 1, 0);
    Start();
    EXPECT_EQ(rhythm.EvalTempo(), 30);
    for (int t : {0, 2016, 4032, 6048})
        Tap(t);
    EXPECT_EQ(Evaluate(), 100);
    EXPECT_EQ(rhythm.RhythmEndMs(), 8064);
}

TEST_F(ClapTest, RecordHoldsSevenHundredSeventyClaps) {
    Prepare(Notes(4, kQuarterNote));
    Start();
    for (int k = 1; k <= 770; ++k)
        EXPECT_TRUE(rhythm.RecordClap(false, kStart + k * kMs));
    EXPECT_FALSE(rhythm.RecordClap(false, kStart + 771 * kMs));
    EXPECT_EQ(rhythm.ClapCount(), 770);
    EXPECT_EQ(rhythm.Clap(770).Time, 770);
    EXPECT_THROW(rhythm.Clap(771), std::out_of_range);
    rhythm.RecordRelease(kStart + 800 * kMs);  // releases the last recorded clap
    EXPECT_EQ(rhythm.Clap(770).Release, 800);
    EXPECT_EQ(Evaluate(), 0);
    // Three claps find a note (the first, the one on the second note, and the last, which is
    // nearer the third note than the sentinel); the rest are extra.
    EXPECT_EQ(rhythm.LastEvaluation().extraClaps, 767);
}

// Taps that come while the lead-in sounds keep their moments and move onto the reference set
// when the rhythm starts.
TEST_F(ClapTest, NewReferenceMovesRecordedTaps) {
    Prepare(Notes(4, kQuarterNote));
    Start();
    Tap(2600, 2700);
    EXPECT_EQ(rhythm.Clap(1).Time, 2600);
    rhythm.RecordClap(true, kStart + 2688 * kMs);
    EXPECT_EQ(rhythm.Clap(1).Time, -88);
    EXPECT_EQ(rhythm.Clap(1).Release, 12);
    Tap(2688 + 672);
    Tap(2688 + 1344);
    Tap(2688 + 2016);
    // The first clap 88 ms early: (88 - 46) * 10000 / 280 / 4 = 375.
    EXPECT_EQ(Evaluate(), 96);
    EXPECT_EQ(rhythm.Note(0).Mark, kMarkEarly);
}

struct PositionCase {
    int ms;
    int note;
    int x;
};

TEST_F(ClapTest, DrawingPositions) {
    // Spacing 1: a quarter is 672 / 21 + 13 = 45 pixels, 58 with the bar line's gap.
    Prepare(Notes(8, kQuarterNote));
    rhythm.SetNotationSpacing(1);
    Start();
    const PositionCase cases[] = {
        {0, 1, 0},     {336, 1, 22},  {671, 1, 44},  {672, 2, 0},
        {2016, 4, 0},  {2500, 4, 41}, {2600, 5, -8},  // close to the bar line: the next bar
        {-100, 1, -6},                                // before the start
        {5376, 8, 45}, {6000, 8, 86},                 // after the last note: the last note
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.ms);
        const tClapRhythm::DrawPosition p = rhythm.PositionAt(c.ms);
        EXPECT_EQ(p.note, c.note);
        EXPECT_EQ(p.x, c.x);
    }
    EXPECT_EQ(rhythm.NoteWidth(672), 45);
    rhythm.SetNotationSpacing(0);
    EXPECT_EQ(rhythm.NoteWidth(672), 84);
    rhythm.SetNotationSpacing(2);
    EXPECT_EQ(rhythm.NoteWidth(672), 29);
    rhythm.SetNotationSpacing(5);
    EXPECT_EQ(rhythm.NoteWidth(672), 17);

    // A tap and its release get the positions of their moments.
    rhythm.SetNotationSpacing(1);
    Tap(336, 1000);
    EXPECT_EQ(rhythm.Clap(1).Note, 1);
    EXPECT_EQ(rhythm.Clap(1).X, 22);
    EXPECT_EQ(rhythm.Clap(1).ReleaseNote, 2);
    EXPECT_EQ(rhythm.Clap(1).ReleaseX, 21);
}

}  // namespace
}  // namespace vl
