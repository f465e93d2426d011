#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/messages.h"
#include "base/texts.h"
#include "rhythm/basic_rhythm.h"
#include "rhythm/rhythm_texts.h"
#include "tests/rhythm/rhythm_test_support.h"

namespace vl {
namespace {

using vltest::Note;
using vltest::Options;
using vltest::Rest;

struct MetricCase {
    int signature;
    int pos;
    int groupLength, restOfGroup;
    bool groupStart, pulse;
};

TEST(RhythmMetric, BeatGroupsOfTheSignatures) {
    const MetricCase cases[] = {
        {4, 0, 672, 672, true, true},  // 4/4: every quarter is a group
        {4, 336, 672, 336, false, false},
        {4, 2688 + 672, 672, 672, true, true},  // the next bar
        {1, 672, 1344, 672, false, true},       // 2/2: two pulses in a half-note group
        {1, 336, 1344, 1008, false, false},
        {1, 1344, 1344, 1344, true, true},
        {6, 336, 1008, 672, false, false},  // 6/8: dotted-quarter groups
        {6, 1008, 1008, 1008, true, true},
        {9, 1344, 1008, 1008, true, true},  // 7/8: 2 + 2 + 3 eighths
        {9, 1680, 1008, 672, false, false},
        {9, 2352, 672, 672, true, true},     // bar line of 7/8
        {14, 336, 1008, 672, false, false},  // 5/8: 3 + 2 eighths
        {14, 1008, 672, 672, true, true},
        {8, 2688 + 672, 1344, 672, false, true},  // 4/2: four half-note groups
    };
    for (const MetricCase& c : cases) {
        tBasicRhythm r;
        r.PrepareRhythm(Options({c.signature}, {4}));
        SCOPED_TRACE(testing::Message() << "signature " << c.signature << " pos " << c.pos);
        EXPECT_EQ(r.GroupLengthAt(c.pos), c.groupLength);
        EXPECT_EQ(r.RestOfGroup(c.pos), c.restOfGroup);
        EXPECT_EQ(r.IsGroupStart(c.pos), c.groupStart);
        EXPECT_EQ(r.IsPulse(c.pos), c.pulse);
    }
}

TEST(RhythmPrepare, PatternsAndNoteCombinations) {
    tBasicRhythm r;
    // 3/4 takes the dotted eighth as it is (24 thirty-seconds are four of them).
    r.PrepareRhythm(Options({3}, {3, 14}));
    ASSERT_EQ(r.PatternCount(), 2);
    EXPECT_EQ(r.PatternLength(0), 672);
    EXPECT_EQ(r.PatternLength(1), 504);
    EXPECT_EQ(r.NoteCombinations(), (std::vector<int>{504, 672, 1176}));
    EXPECT_TRUE(r.IsFillable(0));
    EXPECT_TRUE(r.IsFillable(2016));  // the bar
    EXPECT_TRUE(r.IsFillable(1008));
    EXPECT_TRUE(r.IsFillable(1344));
    EXPECT_FALSE(r.IsFillable(168));
    EXPECT_FALSE(r.IsFillable(1680));
    EXPECT_FALSE(r.IsFillable(-504));

    // A triplet group and the syncopation are patterns of three notes.
    r.PrepareRhythm(Options({4}, {9, 23}));
    ASSERT_EQ(r.PatternCount(), 2);
    EXPECT_EQ(r.PatternNotes(0).size(), 3u);
    EXPECT_EQ(r.PatternNotes(0)[0].modifier, kTripletNote);
    EXPECT_EQ(r.PatternLength(0), 672);
    EXPECT_EQ(r.PatternLength(1), 1344);
    EXPECT_EQ(r.NoteCombinations(), (std::vector<int>{672}));
}

// Options from a damaged file are brought into their ranges before anything is generated.
TEST(RhythmPrepare, OptionsOutOfRangeAreClamped) {
    SeededRandom random(3);
    tBasicRhythm r(random);
    RhythmOptions o = Options({}, {}, 99);
    o.speed = 0;
    o.corrections = 9;
    r.PrepareRhythm(o);
    EXPECT_EQ(r.TimeSignatures(), (std::vector<int>{kFourFour}));
    EXPECT_EQ(r.Bars(), 12);
    EXPECT_EQ(r.Speed(), 30);
    EXPECT_EQ(r.Corrections(), 5);
    ASSERT_EQ(r.PatternCount(), 1);  // no entry: the eighth
    EXPECT_EQ(r.PatternLength(0), 336);
    r.GenerateRhythm();
    EXPECT_EQ(r.NoteCount(), 96);

    o.bars = 0;
    r.PrepareRhythm(o);
    EXPECT_EQ(r.Bars(), 1);

    // Only the dotted quarter fills no bar of 4/4: the eighth completes it, and the rhythm is
    // full instead of empty.
    r.PrepareRhythm(Options({4}, {13}, 2));
    r.GenerateRhythm();
    int total = 0;
    for (const tRhythmNote& n : r.Notes())
        total += n.Duration;
    EXPECT_EQ(total, 2 * 2688);
    // The whole note does not fit a bar of 3/8.
    r.PrepareRhythm(Options({5}, {1}, 1));
    ASSERT_EQ(r.PatternCount(), 1);
    EXPECT_EQ(r.PatternLength(0), 336);
}

TEST(RhythmGenerate, QuarterNotesInFourFour) {
    SeededRandom random(1);
    tBasicRhythm r(random);
    r.PrepareRhythm(Options({4}, {3}, 2));
    r.GenerateRhythm();
    ASSERT_EQ(r.NoteCount(), 8);
    const int weights[] = {3, 2, 2, 2, 3, 2, 2, 2};
    const int barEnds[] = {0, 0, 0, 1, 0, 0, 0, 2};
    for (int i = 0; i < 8; ++i) {
        const tRhythmNote& n = r.Note(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(n.Weight, weights[i]);
        EXPECT_EQ(n.BarEnd, barEnds[i]);
        EXPECT_EQ(n.Bar, i / 4 + 1);
        EXPECT_EQ(n.BeamGroup, 0);
        EXPECT_TRUE(n.PulseEnd);
        EXPECT_EQ(n.PlayDuration, 672);
    }
    EXPECT_FALSE(r.StartsWithBarRest());
}

TEST(RhythmGenerate, EighthsInSixEightAndTwoTwo) {
    SeededRandom random(1);
    tBasicRhythm r(random);
    r.PrepareRhythm(Options({6}, {4}, 2));
    r.GenerateRhythm();
    ASSERT_EQ(r.NoteCount(), 12);
    const int groups68[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    const int weights68[] = {3, 1, 1, 2, 1, 1, 3, 1, 1, 2, 1, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(r.Note(i).BeamGroup, groups68[i]) << i;
        EXPECT_EQ(r.Note(i).Weight, weights68[i]) << i;
        EXPECT_EQ(r.Note(i).PulseEnd, i % 3 == 2) << i;
    }

    r.PrepareRhythm(Options({1}, {4}, 1));
    r.GenerateRhythm();
    ASSERT_EQ(r.NoteCount(), 8);
    const int groups22[] = {1, 1, 1, 1, 2, 2, 2, 2};
    const int weights22[] = {3, 0, 0, 0, 2, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.Note(i).BeamGroup, groups22[i]) << i;
        EXPECT_EQ(r.Note(i).Weight, weights22[i]) << i;
        EXPECT_EQ(r.Note(i).PulseEnd, i % 2 == 1) << i;  // the quarter pulses of a half group
    }
}

TEST(RhythmGenerate, LargestRhythmFitsAPart) {
    SeededRandom random(5);
    tBasicRhythm r(random);
    r.PrepareRhythm(Options({8}, {6}, 12));
    r.GenerateRhythm();
    EXPECT_EQ(r.NoteCount(), 768);
    EXPECT_LE(r.NoteCount(), kMaxRhythmNotes);
    EXPECT_EQ(r.Note(767).BarEnd, kRhythmEnd);
}

TEST(RhythmGenerate, SingleNoteIsNeverARest) {
    SeededRandom random(11);
    tBasicRhythm r(random);
    RhythmOptions o = Options({4}, {1}, 1);
    o.rests = true;
    r.PrepareRhythm(o);
    for (int i = 0; i < 200; ++i) {
        r.GenerateRhythm();
        ASSERT_EQ(r.NoteCount(), 1);
        EXPECT_FALSE(r.Note(0).IsRest);
    }
}

TEST(RhythmGenerate, EachQuestionPicksASignatureFromTheList) {
    SeededRandom random(2);
    tBasicRhythm r(random);
    r.PrepareRhythm(Options({3, 6}, {4}, 1));
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        r.GenerateRhythm();
        seen.insert(r.TimeSignatureNumber());
    }
    EXPECT_EQ(seen, (std::set<int>{3, 6}));
}

// In 9/8 with triplet eighths, a dotted quarter after a triplet group leaves a rest of the
// group that only a misplaced triplet could fill: the rhythm ends early with text 942.
TEST(RhythmGenerate, NoFittingPatternEndsTheRhythmWithText942) {
    RecordingMessageSink sink;
    SetMessageSink(&sink);
    SetInterfaceText(kTextNoPatternFits, "T942");
    // Choices: the signature, the triplet group at 0 (first of six), the dotted quarter at 672
    // (third of four alternatives).
    vltest::ScriptedRandom random({0.0, 0.0, 0.6});
    tBasicRhythm r(random);
    r.PrepareRhythm(Options({10}, {1, 9, 11, 13, 15}, 1));
    r.GenerateRhythm();
    SetMessageSink(nullptr);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "T942");
    ASSERT_EQ(r.NoteCount(), 4);
    EXPECT_EQ(r.Note(3).Modifier, kDottedNote);
    EXPECT_EQ(r.Note(3).BarEnd, kRhythmEnd);
    EXPECT_EQ(random.Used(), 3u);
}

TEST(RhythmSetRhythm, LeadingBarRest) {
    tBasicRhythm r;
    const std::vector<WrittenNote> barRest = {Rest(1), Note(3), Note(3), Note(2)};
    r.SetRhythm(kFourFour, barRest);
    EXPECT_TRUE(r.StartsWithBarRest());
    EXPECT_EQ(r.Bars(), 2);
    const std::vector<WrittenNote> quarterRest = {Rest(3), Note(3), Note(2)};
    r.SetRhythm(kFourFour, quarterRest);
    EXPECT_FALSE(r.StartsWithBarRest());
    // A dotted half rest fills a bar of 3/4.
    const std::vector<WrittenNote> dotted = {Rest(2, kDottedNote), Note(2, kDottedNote)};
    r.SetRhythm(3, dotted);
    EXPECT_TRUE(r.StartsWithBarRest());
}

}  // namespace
}  // namespace vl
