// Generated rhythms from many random option sets keep the metric rules.
#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "base/texts.h"
#include "rhythm/basic_rhythm.h"
#include "rhythm/rhythm_texts.h"

namespace vl {
namespace {

// Feeds random option sets to the rhythm generator and checks each result against the metric
// rules. Options pass through PrepareRhythm and GenerateRhythm, then CheckRhythm walks the notes
// once and returns their length, which the tests compare with TotalLength. The first test demands
// full bars and no message; the second admits a short rhythm if exactly one message reports it.
// Seeds are fixed, so a failing rhythm number can be reproduced.
RhythmOptions RandomOptions(RandomSource& r, bool hiddenSignatures) {
    RhythmOptions o;
    // The draw comes before the test for offered signatures, so both modes use one draw per
    // signature. The set may stay empty; PrepareRhythm then falls back to 4/4.
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        if (r.Random(4) == 0 && (hiddenSignatures || TimeSignatureNo(s).offered))
            o.signatures.set(s);
    for (int e = 1; e <= kNoteEntryCount; ++e)
        if (r.Random(3) == 0) o.entries.set(e);
    o.bars = r.RandomRange(1, 12);
    o.rests = r.Random(2) == 1;
    o.ties = r.Random(2) == 1;
    o.swing = static_cast<uint8_t>(r.Random(4));
    return o;
}

// Checks one rhythm; returns its length in ticks.
int CheckRhythm(const tBasicRhythm& rhythm, const RhythmOptions& o) {
    const int count = rhythm.NoteCount();
    EXPECT_GT(count, 0);
    EXPECT_LE(count, kMaxRhythmNotes);
    // Inside the loop pos is the start of the note until its duration is added, and its end
    // afterwards.
    int pos = 0, played = 0;
    for (int i = 0; i < count; ++i) {
        const tRhythmNote& n = rhythm.Note(i);
        SCOPED_TRACE(testing::Message() << "note " << i << " at " << pos);
        EXPECT_EQ(n.Duration, NoteDurationTicks(n.NoteValue, n.Modifier));
        if (n.IsRest && i > 0) {
            EXPECT_FALSE(rhythm.Note(i - 1).IsRest) << "two rests in a row";
        }
        if (n.Tied) {
            EXPECT_TRUE(o.ties);
            EXPECT_GT(i, 0);
            EXPECT_FALSE(n.IsRest);
            if (i > 0) {
                EXPECT_FALSE(rhythm.Note(i - 1).IsRest);
            }
            EXPECT_TRUE(rhythm.IsGroupStart(pos)) << "a tie onto a note inside a beat group";
        }
        if (n.IsRest) {
            EXPECT_TRUE(o.rests);
        }
        // Bars count from 1: in 4/4, a note starting at 2688 gives 2688 / 2688 + 1 = 2.
        EXPECT_EQ(n.Bar, pos / rhythm.BarLength() + 1);
        pos += n.Duration;
        // The last note carries kRhythmEnd even where it also completes a bar, so a rhythm that
        // stops inside a bar passes too.
        const int barEnd =
            i == count - 1 ? int{kRhythmEnd} : (pos % rhythm.BarLength() == 0 ? int{kBarEnd} : 0);
        EXPECT_EQ(n.BarEnd, barEnd);
        EXPECT_GT(n.PlayDuration, 0);
        EXPECT_LE(n.Weight, 3);
        played += n.PlayDuration;
    }
    // Played time may be shared out differently from written time, but the sums must agree.
    EXPECT_EQ(played, pos);
    if (count == 1) {
        EXPECT_FALSE(rhythm.Note(0).IsRest);
    }
    EXPECT_EQ(rhythm.StartsWithBarRest(),
              rhythm.Note(0).IsRest && rhythm.Note(0).Duration == rhythm.BarLength());
    return pos;
}

// Setups the options dialog can make: every rhythm fills its bars exactly.
TEST(RhythmProperty, TenThousandRhythmsFillTheirBars) {
    RecordingMessageSink sink;
    SetMessageSink(&sink);
    // Separate sources keep the option sets the same however many draws the generator takes.
    SeededRandom options(20251209), choices(7);
    tBasicRhythm rhythm(choices);
    for (int k = 0; k < 10000; ++k) {
        const RhythmOptions o = RandomOptions(options, false);
        rhythm.PrepareRhythm(o);
        rhythm.GenerateRhythm();
        SCOPED_TRACE(testing::Message()
                     << "rhythm " << k << " in signature " << rhythm.TimeSignatureNumber());
        EXPECT_EQ(CheckRhythm(rhythm, o), rhythm.TotalLength());
        if (testing::Test::HasFailure()) break;
    }
    SetMessageSink(nullptr);
    // The streamed text is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(sink.entries.empty()) << sink.entries.front().text;
}

// Setup files may also hold the signatures the dialog hides (7/8, 9/8, 12/8, 5/4, 5/8). A few
// of their combinations with triplets can leave a rest of a group that no pattern may fill;
// such a rhythm ends early, says so (text 942), and still keeps every rule.
TEST(RhythmProperty, HiddenSignaturesKeepTheRules) {
    RecordingMessageSink sink;
    SetMessageSink(&sink);
    SetInterfaceText(kTextNoPatternFits, "T942");
    SeededRandom options(99), choices(8);
    tBasicRhythm rhythm(choices);
    int shortRhythms = 0;
    for (int k = 0; k < 10000; ++k) {
        const RhythmOptions o = RandomOptions(options, true);
        rhythm.PrepareRhythm(o);
        // Cleared after PrepareRhythm, so only messages from generating this rhythm are counted.
        sink.entries.clear();
        rhythm.GenerateRhythm();
        SCOPED_TRACE(testing::Message() << "rhythm " << k);
        const int length = CheckRhythm(rhythm, o);
        EXPECT_LE(length, rhythm.TotalLength());
        if (length < rhythm.TotalLength()) {
            ++shortRhythms;
            ASSERT_EQ(sink.entries.size(), 1u);
            EXPECT_EQ(sink.entries[0].text, "T942");
        } else {
            EXPECT_TRUE(sink.entries.empty());
        }
        if (testing::Test::HasFailure()) break;
    }
    SetMessageSink(nullptr);
    // Keeps early endings rare: at most 9 in 10000.
    EXPECT_LT(shortRhythms, 10);
}

}  // namespace
}  // namespace vl
