// The rhythm notation laid out as numbers: note places, bar lines, row breaks, beams and stubs,
// ties and triplet brackets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "rhythm/basic_rhythm.h"
#include "rhythm/rhythm_layout.h"
#include "tests/rhythm/rhythm_test_support.h"

namespace vl {
namespace {

using vltest::Note;
using vltest::Notes;
using vltest::Rest;
using vltest::Tied;

constexpr int kTwoTwo = 1;

RhythmLayout LayOut(int signature, const std::vector<WrittenNote>& notes, int width = 600,
                    int spacing = 0, tBasicRhythm* keep = nullptr) {
    tBasicRhythm own;
    tBasicRhythm& r = keep ? *keep : own;
    r.SetRhythm(signature, notes);
    return LayOutRhythm(r.Notes(), signature, width, spacing);
}

std::vector<RhythmBeam> Beams(const RhythmLayout& l, bool stubs, int level) {
    std::vector<RhythmBeam> out;
    for (const RhythmBeam& b : l.beams)
        if (b.stub == stubs && b.level == level) out.push_back(b);
    return out;
}

std::vector<RhythmLine> Lines(const RhythmLayout& l, RhythmLine::Kind kind) {
    std::vector<RhythmLine> out;
    for (const RhythmLine& line : l.lines)
        if (line.kind == kind) out.push_back(line);
    return out;
}

TEST(RhythmLayout, QuartersInFourFourAtSpacingZero) {
    const RhythmLayout l = LayOut(kFourFour, Notes(8, kQuarterNote), 800);
    ASSERT_EQ(l.notes.size(), 8u);
    const int xs[] = {41, 125, 209, 293, 386 + 4, 474, 558, 642};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(l.notes[i].X, xs[i]) << i;
        EXPECT_EQ(l.notes[i].Y, 42) << i;
        EXPECT_EQ(l.notes[i].Row, 0) << i;
    }
    const std::vector<RhythmLine> bars = Lines(l, RhythmLine::kBarLine);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].from, (LayoutPoint{377, 12}));
    EXPECT_EQ(bars[0].to, (LayoutPoint{377, 57}));
    ASSERT_EQ(l.bars.size(), 2u);
    EXPECT_EQ(l.bars[0].x, 378);
    EXPECT_EQ(l.bars[1].x, 727);
    // The rhythm closes with a second bar line 3 pixels on, where the rhythm line ends.
    const std::vector<RhythmLine> closing = Lines(l, RhythmLine::kClosingBarLine);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].from.x, 729);
    const std::vector<RhythmLine> staff = Lines(l, RhythmLine::kRhythmLine);
    ASSERT_EQ(staff.size(), 1u);
    EXPECT_EQ(staff[0].from, (LayoutPoint{30, 42}));
    EXPECT_EQ(staff[0].to, (LayoutPoint{729, 42}));
    EXPECT_TRUE(l.hasTimeSignature);
    EXPECT_EQ(l.numerator, 4);
    EXPECT_EQ(l.height, 74);
    // Quarters are drawn with their own glyph at the note's x minus 4.
    ASSERT_EQ(l.glyphs.size(), 8u);
    EXPECT_EQ(l.glyphs[1].at, (LayoutPoint{121, 17}));
    EXPECT_TRUE(l.beams.empty());
}

// The first bar's line lies at x' = 377; the second bar of four quarters is 336 wide, and it
// stays on the row while width - x' reaches 336 + 13.
TEST(RhythmLayout, ABarWrapsWhenItDoesNotFit) {
    struct Case {
        int width;
        int rows;
    };
    for (const Case c : {Case{377 + 349, 1}, Case{377 + 348, 2}, Case{377 + 200, 2}}) {
        const RhythmLayout l = LayOut(kFourFour, Notes(8, kQuarterNote), c.width);
        EXPECT_EQ(l.rows, c.rows) << c.width;
        EXPECT_EQ(l.height, 74 * c.rows) << c.width;
        if (c.rows == 2) {
            EXPECT_EQ(l.notes[4].X, 41);
            EXPECT_EQ(l.notes[4].Row, 1);
            EXPECT_EQ(l.notes[4].Y, 74 + 42);
            EXPECT_EQ(l.bars[1].row, 1);
            EXPECT_EQ(l.bars[1].x, 378);
            // The first row's line ends at its bar line; the time signature is drawn once.
            const std::vector<RhythmLine> staff = Lines(l, RhythmLine::kRhythmLine);
            ASSERT_EQ(staff.size(), 2u);
            EXPECT_EQ(staff[0].to, (LayoutPoint{377, 42}));
            EXPECT_EQ(staff[1].from, (LayoutPoint{30, 74 + 42}));
        } else {
            EXPECT_EQ(l.notes[4].X, 390);
        }
    }
}

// A bar wider than the area still gets a row of its own, and nothing is cut: the height counts
// every row.
TEST(RhythmLayout, TwelveBarsOnANarrowAreaKeepEveryRow) {
    const RhythmLayout l = LayOut(kFourFour, Notes(48, kQuarterNote), 200);
    EXPECT_EQ(l.rows, 12);
    EXPECT_EQ(l.height, 12 * 74);
    EXPECT_EQ(l.notes[47].Row, 11);
    ASSERT_EQ(l.bars.size(), 12u);
    EXPECT_EQ(l.bars[11].row, 11);
}

// Bars and tempo from a setup file are brought into range before a rhythm is drawn: a file
// asking for 200 bars gets 12, and all of them are laid out, a row each at most (888 pixels):
// the layout's height is never cut.
TEST(RhythmLayout, BarsFromAFileAreClampedAndAllDrawn) {
    SeededRandom random(3);
    tBasicRhythm r(random);
    RhythmOptions o = vltest::Options({kFourFour}, {kQuarterEntry, 20}, 200);
    o.speed = 5000;
    r.PrepareRhythm(o);
    r.GenerateRhythm();
    EXPECT_EQ(r.Bars(), 12);
    EXPECT_LE(r.Speed(), 300);
    const RhythmLayout l = LayOutRhythm(r.Notes(), r.TimeSignatureNumber(), 160, 1);
    ASSERT_EQ(l.bars.size(), 12u);
    EXPECT_EQ(l.rows, 12);
    for (const NotePlace& n : l.notes)
        EXPECT_LT(n.Y, l.height);
    EXPECT_EQ(l.height, 12 * 74);
}

struct BeamCase {
    std::string name;
    int signature;
    std::vector<WrittenNote> notes;
    int level1, level2, level3;  // beams (runs of joined rectangles)
    // Stubs as (level, note index, points right).
    std::vector<std::tuple<int, int, bool>> stubs;
};

TEST(RhythmLayout, BeamsAndStubs) {
    const std::vector<BeamCase> cases = {
        {"four sixteenths",
         kFourFour,
         {Note(5), Note(5), Note(5), Note(5), Note(3), Note(2)},
         1,
         1,
         0,
         {{2, 0, true}}},
        {"eighth and two sixteenths",
         kFourFour,
         {Note(4), Note(5), Note(5), Note(3), Note(2)},
         1,
         1,
         0,
         {}},
        {"dotted eighth and sixteenth",
         kFourFour,
         {Note(4, kDottedNote), Note(5), Note(3), Note(2)},
         1,
         0,
         0,
         {{2, 1, false}}},
        {"sixteenth and dotted eighth",
         kFourFour,
         {Note(5), Note(4, kDottedNote), Note(3), Note(2)},
         1,
         0,
         0,
         {{2, 0, true}}},
        {"eight thirty-seconds",
         kFourFour,
         {Note(6), Note(6), Note(6), Note(6), Note(6), Note(6), Note(6), Note(6), Note(3), Note(2)},
         1,
         1,
         1,
         {{2, 0, true}, {3, 0, true}}},
    };
    for (const BeamCase& c : cases) {
        SCOPED_TRACE(c.name);
        tBasicRhythm r;
        const RhythmLayout l = LayOut(c.signature, c.notes, 600, 0, &r);
        EXPECT_EQ(Beams(l, false, 1).size(), static_cast<size_t>(c.level1));
        EXPECT_EQ(Beams(l, false, 2).size(), static_cast<size_t>(c.level2));
        EXPECT_EQ(Beams(l, false, 3).size(), static_cast<size_t>(c.level3));
        std::vector<RhythmBeam> stubs;
        for (const RhythmBeam& b : l.beams)
            if (b.stub) stubs.push_back(b);
        ASSERT_EQ(stubs.size(), c.stubs.size());
        for (size_t s = 0; s < stubs.size(); ++s) {
            const auto [level, note, right] = c.stubs[s];
            const int stem = l.notes[note].X + 4;
            EXPECT_EQ(stubs[s].level, level);
            EXPECT_EQ(stubs[s].rect.top, level == 2 ? 23 : 28);
            if (right) {
                EXPECT_EQ(stubs[s].rect.left, stem) << "a right stub starts at the stem";
                EXPECT_GT(stubs[s].rect.right, stem + 1);
            } else {
                EXPECT_EQ(stubs[s].rect.right, stem + 1) << "a left stub ends at the stem";
                EXPECT_LT(stubs[s].rect.left, stem);
            }
        }
        // Every beam runs from the first stem of its group to the last.
        for (const RhythmBeam& b : l.beams) {
            if (b.stub || b.level != 1) continue;
            int first = -1, last = -1;
            for (int i = 0; i < r.NoteCount(); ++i)
                if (r.Note(i).BeamGroup == b.group) {
                    if (first < 0) first = i;
                    last = i;
                }
            EXPECT_EQ(b.rect.left, l.notes[first].X + 4);
            EXPECT_EQ(b.rect.right, l.notes[last].X + 5);
            EXPECT_EQ(b.rect.top, 18);
            EXPECT_EQ(b.rect.bottom, 21);
        }
        // Beamed notes are drawn as quarters with the beams as their flags.
        for (const RhythmGlyph& g : l.glyphs)
            if (g.beamed) {
                EXPECT_EQ(g.value, kQuarterNote);
            }
    }
}

TEST(RhythmLayout, EightEighthsInTwoTwoMakeTwoBeamedGroups) {
    tBasicRhythm r;
    const RhythmLayout l = LayOut(kTwoTwo, Notes(8, kEighthNote), 600, 1, &r);
    ASSERT_EQ(r.NoteCount(), 8);
    EXPECT_NE(r.Note(0).BeamGroup, 0);
    EXPECT_NE(r.Note(0).BeamGroup, r.Note(4).BeamGroup);
    const std::vector<RhythmBeam> beams = Beams(l, false, 1);
    ASSERT_EQ(beams.size(), 2u);
    for (int g = 0; g < 2; ++g) {
        EXPECT_EQ(beams[g].group, r.Note(4 * g).BeamGroup);
        EXPECT_EQ(beams[g].rect.left, l.notes[4 * g].X + 4);
        EXPECT_EQ(beams[g].rect.right, l.notes[4 * g + 3].X + 5);
    }
    EXPECT_TRUE(Beams(l, true, 2).empty());
}

TEST(RhythmLayout, TiesOnARowAndOverARowBreak) {
    // Two bars of a half and a half, the second bar's first half tied over the bar line.
    const std::vector<WrittenNote> notes = {Note(2), Note(2), Tied(2), Note(2)};
    const RhythmLayout one = LayOut(kFourFour, notes, 800);
    ASSERT_EQ(one.ties.size(), 1u);
    const int px = one.notes[1].X, x = one.notes[2].X - 4;
    EXPECT_EQ(one.ties[0].box, (LayoutRect{px + 1, 38, x + 4, 49}));
    EXPECT_EQ(one.ties[0].from, (LayoutPoint{px + 4, 46}));
    EXPECT_EQ(one.ties[0].to, (LayoutPoint{x + 2, 46}));

    const RhythmLayout two = LayOut(kFourFour, notes, 400);
    ASSERT_EQ(two.rows, 2);
    ASSERT_EQ(two.ties.size(), 2u);
    const int last = two.notes[1].X, bar = two.bars[0].x - 1;
    EXPECT_EQ(two.ties[0].row, 0);
    EXPECT_EQ(two.ties[0].box, (LayoutRect{last + 2, 38, bar + 10, 49}));
    EXPECT_EQ(two.ties[0].to, (LayoutPoint{bar + 5, 46}));
    EXPECT_EQ(two.ties[1].row, 1);
    EXPECT_EQ(two.ties[1].box, (LayoutRect{37 - 15, 74 + 38, 37 + 3, 74 + 49}));
    EXPECT_EQ(two.ties[1].from, (LayoutPoint{37 - 13, 74 + 46}));
    EXPECT_EQ(two.ties[1].to, (LayoutPoint{37 + 1, 74 + 46}));
}

TEST(RhythmLayout, TripletBracketRestAndDot) {
    const std::vector<WrittenNote> notes = {Note(4, kTripletNote), Note(4, kTripletNote),
                                            Note(4, kTripletNote), Rest(3),
                                            Note(3, kDottedNote),  Note(4)};
    const RhythmLayout l = LayOut(kFourFour, notes, 600, 2);
    ASSERT_EQ(l.triplets.size(), 1u);
    const TripletBracket& t = l.triplets[0];
    EXPECT_EQ(t.points[0], (LayoutPoint{l.notes[0].X + 2, 15}));
    EXPECT_EQ(t.points[1], (LayoutPoint{l.notes[0].X + 3, 10}));
    EXPECT_EQ(t.points[2], (LayoutPoint{l.notes[2].X + 5, 10}));
    EXPECT_EQ(t.points[3], (LayoutPoint{l.notes[2].X + 6, 15}));
    EXPECT_EQ(t.figure, (LayoutPoint{l.notes[1].X + 2, 2}));
    // The rest sits 5 pixels higher than a note's reference line; its glyph is 3 left, 10 up.
    EXPECT_EQ(l.notes[3].Y, 37);
    const auto rest =
        std::find_if(l.glyphs.begin(), l.glyphs.end(), [](const RhythmGlyph& g) { return g.rest; });
    ASSERT_NE(rest, l.glyphs.end());
    EXPECT_EQ(rest->at, (LayoutPoint{l.notes[3].X - 3, 27}));
    // The dotted quarter gets its dot, and at spacing 2 the note after it moves 3 more.
    ASSERT_EQ(l.dots.size(), 1u);
    EXPECT_EQ(l.dots[0], (LayoutRect{l.notes[4].X + 6, 38, l.notes[4].X + 10, 42}));
    EXPECT_EQ(l.notes[5].X - l.notes[4].X, NoteWidth(2, 1008) + 3);
}

}  // namespace
}  // namespace vl
