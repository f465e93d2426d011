/*
 * Checks how tBasicRhythm beams the notes of a bar and how swing changes their sounding lengths
 * and accents. The two table-driven tests hand written notes to SetRhythm and compare the results
 * note by note, while the last test lets GenerateRhythm produce the bar. Where swing matters, the
 * options go through PrepareRhythm before the notes are set or generated. Lengths are in units
 * where a quarter is 672, so an eighth is 336 and a sixteenth 168.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rhythm/basic_rhythm.h"
#include "tests/rhythm/rhythm_test_support.h"

namespace vl {
namespace {

using vltest::Note;
using vltest::Notes;
using vltest::Rest;

// Appends the parts in order, so a case can put an irregular first beat in front of a run of equal
// notes that fills the bar.
std::vector<WrittenNote> Join(std::initializer_list<std::vector<WrittenNote>> parts) {
    std::vector<WrittenNote> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct BeamCase {
    const char* name;
    int signature;
    std::vector<WrittenNote> notes;
    // One entry per note: 0 for a note outside any beam, otherwise the number of its beam, counted
    // from 1 within the bar.
    std::vector<int> groups;
    std::vector<int> stubRight;  // 1 right, 0 left; checked for every note
};

TEST(RhythmBeams, GroupsAndStubs) {
    // In the 6/8 case the opening eighth has only a quarter after it and stays at 0, so the three
    // closing eighths form beam 1, not 2.
    const BeamCase cases[] = {
        {"eighth and two sixteenths in a beat",
         kFourFour,
         Join({{Note(4), Note(5), Note(5)}, Notes(3, 3)}),
         {1, 1, 1, 0, 0, 0},
         {1, 1, 0, 0, 1, 0}},
        {"dotted eighth and sixteenth",
         kFourFour,
         Join({{Note(4, kDottedNote), Note(5)}, Notes(3, 3)}),
         {1, 1, 0, 0, 0},
         {1, 0, 0, 1, 0}},
        {"sixteenth and dotted eighth",
         kFourFour,
         Join({{Note(5), Note(4, kDottedNote)}, Notes(3, 3)}),
         {1, 1, 0, 0, 0},
         {1, 0, 0, 1, 0}},
        {"a lone eighth is not beamed; a leading rest turns the next stub right",
         kFourFour,
         Join({{Rest(4), Note(4)}, Notes(3, 3)}),
         {0, 0, 0, 0, 0},
         {0, 1, 0, 0, 0}},
        {"triplet eighths form a group",
         kFourFour,
         Join({Notes(3, 4, kTripletNote), Notes(3, 3)}),
         {1, 1, 1, 0, 0, 0},
         {1, 0, 0, 0, 1, 0}},
        {"sixteenths in 2/2 beam by half notes",
         1,
         Notes(16, 5),
         {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2},
         {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {"a quarter ends a run in 6/8",
         6,
         Join({{Note(4), Note(3)}, Notes(3, 4)}),
         {0, 0, 1, 1, 1},
         {0, 0, 1, 1, 0}},
    };
    for (const BeamCase& c : cases) {
        SCOPED_TRACE(c.name);
        tBasicRhythm r;
        r.SetRhythm(c.signature, c.notes);
        // Stops the test on a wrong count, since the loop indexes the expected lists by note. Only
        // groups is measured here, so stubRight must be given the same length.
        ASSERT_EQ(r.NoteCount(), static_cast<int>(c.groups.size()));
        for (int i = 0; i < r.NoteCount(); ++i) {
            EXPECT_EQ(r.Note(i).BeamGroup, c.groups[i]) << "note " << i;
            EXPECT_EQ(r.Note(i).StubRight, c.stubRight[i] == 1) << "note " << i;
        }
    }
}

struct SwingCase {
    const char* name;
    uint8_t swing;
    std::vector<WrittenNote> notes;
    std::vector<int> playDurations;
};

TEST(RhythmSwing, PlayDurations) {
    // With swing 1 a beat splits 448 + 224. The sixteenth after a dotted eighth moves from 504
    // back to 448, while a dotted eighth after a sixteenth moves from 168 on to 224.
    const SwingCase cases[] = {
        {"swing eighths: off-beat eighths 112 later",
         1,
         Notes(8, 4),
         {448, 224, 448, 224, 448, 224, 448, 224}},
        {"dotted eighth and sixteenth lean to the triplet",
         1,
         Join({{Note(4, kDottedNote), Note(5)}, {Note(4, kDottedNote), Note(5)}, Notes(2, 3)}),
         {448, 224, 448, 224, 672, 672}},
        {"sixteenth and dotted eighth",
         1,
         Join({{Note(5), Note(4, kDottedNote)}, Notes(3, 3)}),
         {224, 448, 672, 672, 672}},
        {"eighths after a quarter",
         1,
         Join({{Note(3), Note(4), Note(4)}, Notes(2, 3)}),
         {672, 448, 224, 672, 672}},
        {"swing sixteenths: off-beat sixteenths 56 later",
         3,
         Notes(16, 5),
         {224, 112, 224, 112, 224, 112, 224, 112, 224, 112, 224, 112, 224, 112, 224, 112}},
        {"swing sixteenths move off-beat eighths by 168",
         3,
         Notes(8, 4),
         {504, 168, 504, 168, 504, 168, 504, 168}},
        {"triplets are not swung", 1, Notes(12, 4, kTripletNote), std::vector<int>(12, 224)},
        {"no swing", 0, Notes(8, 4), std::vector<int>(8, 336)},
    };
    for (const SwingCase& c : cases) {
        SCOPED_TRACE(c.name);
        tBasicRhythm r;
        RhythmOptions o = vltest::Options({kFourFour}, {4});
        o.swing = c.swing;
        // Swing has to be in the options before SetRhythm, whose notes are then read back with
        // their play durations.
        r.PrepareRhythm(o);
        r.SetRhythm(kFourFour, c.notes);
        ASSERT_EQ(r.NoteCount(), static_cast<int>(c.playDurations.size()));
        // In the first case both sums reach 2688: eight times 336 written, four times 448 + 224
        // played.
        int written = 0, played = 0;
        for (int i = 0; i < r.NoteCount(); ++i) {
            EXPECT_EQ(r.Note(i).PlayDuration, c.playDurations[i]) << "note " << i;
            written += r.Note(i).Duration;
            played += r.Note(i).PlayDuration;
        }
        EXPECT_EQ(played, written);  // swing moves notes, the bar keeps its length
    }
}

// With swing the accents fall on the off-beats.
TEST(RhythmSwing, WeightsWithSwing) {
    // A fixed seed keeps the generated bar the same from run to run.
    SeededRandom random(4);
    tBasicRhythm r(random);
    RhythmOptions o = vltest::Options({kFourFour}, {4}, 1);
    o.swing = 1;
    r.PrepareRhythm(o);
    r.GenerateRhythm();
    ASSERT_EQ(r.NoteCount(), 8);
    // Beats one and three expect 0, beats two and four 1, and the eighths between the beats 2.
    const int weights[] = {0, 2, 1, 2, 0, 2, 1, 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.Note(i).Weight, weights[i]) << i;
}

}  // namespace
}  // namespace vl
