/*
 * Checks the tables of note values and time signatures against tick arithmetic, then the fitting
 * of chosen note values to the chosen bars. The first two tests walk the tables by number,
 * starting at 1, and compare summed ticks or group units with the stored lengths. The last test
 * runs FitNoteValues over a list of cases, with sets built from those same numbers.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "setup/note_values.h"

namespace vl {
namespace {

NoteEntrySet Entries(std::initializer_list<int> numbers) {
    NoteEntrySet s;
    for (int n : numbers)
        s.set(n);
    return s;
}

TimeSignatureSet Signatures(std::initializer_list<int> numbers) {
    TimeSignatureSet s;
    for (int n : numbers)
        s.set(n);
    return s;
}

TEST(NoteValues, PatternLengthsAgreeWithTheDurationTable) {
    for (int e = 1; e <= kNoteEntryCount; ++e) {
        const NoteValueEntry& n = NoteEntryNo(e);
        int ticks = 0;
        for (int i = 0; i < n.noteCount; ++i)
            ticks += NoteDurationTicks(n.notes[i].value, n.notes[i].modifier);
        EXPECT_EQ(ticks, n.length32nds * kTicksPer32nd) << "entry " << e;
    }
    EXPECT_EQ(NoteDurationTicks(kQuarterNote, kPlainNote), kTicksPerQuarter);
    // Three triplet eighths must fill a quarter exactly, with nothing lost to integer division.
    EXPECT_EQ(NoteDurationTicks(kEighthNote, kTripletNote) * 3, kTicksPerQuarter);
    // An unknown note value gives 0 ticks, whereas an entry number past the table throws.
    EXPECT_EQ(NoteDurationTicks(7, kPlainNote), 0);
    EXPECT_THROW(NoteEntryNo(24), std::out_of_range);
}

TEST(NoteValues, BeatGroupsTileTheBar) {
    for (int s = 1; s <= kTimeSignatureCount; ++s) {
        const tTimeSignature& t = TimeSignatureNo(s);
        EXPECT_EQ(t.BarTicks(), t.Bar32nds() * kTicksPer32nd) << "signature " << s;
        int units = 0;
        for (int g = 0; g < t.groupCount; ++g)
            units += t.groups[g].units;
        // The last group repeats until the bar ends.
        const int last = t.groups[t.groupCount - 1].units;
        // With a numerator of 4 and a single group of 2, units is 2 and the remaining 2 divides by
        // 2, so the group tiles the bar. The last group must not be 0 when units are left over, as
        // it is the divisor.
        EXPECT_TRUE(units == t.numerator ||
                    (units < t.numerator && (t.numerator - units) % last == 0))
            << "signature " << s;
    }
    // Seven eighths of four 32nds each.
    EXPECT_EQ(TimeSignatureNo(9).Bar32nds(), 28);
    EXPECT_EQ(TimeSignatureNo(8).BarTicks(), 2 * 2688);
}

struct FitCase {
    const char* what;
    NoteEntrySet entries;
    TimeSignatureSet signatures;
    FitMode mode;
    NoteEntrySet expected;
};

TEST(FitNoteValues, KeepsEveryChosenBarFillable) {
    // In 32nds, a 2/4 bar is 16 and a dotted quarter 12, which leaves 4, just one eighth. AddPlain
    // therefore adds entry 4, while DropDotted removes entry 13 and, with nothing left, falls back
    // to the eighth.
    const FitCase cases[] = {
        {"dotted quarter in 2/4 gets its eighth", Entries({13}), Signatures({2}), FitMode::AddPlain,
         Entries({13, 4})},
        {"dotted quarter in 2/4 is dropped", Entries({13}), Signatures({2}), FitMode::DropDotted,
         Entries({4})},
        {"half longer than the 3/8 bar", Entries({2}), Signatures({5}), FitMode::DropDotted,
         Entries({4})},
        {"nothing chosen", Entries({}), Signatures({4}), FitMode::DropDotted, Entries({4})},
        {"no signature counts as 4/4", Entries({1}), Signatures({}), FitMode::DropDotted,
         Entries({1})},
        {"whole longer than 3/4", Entries({1}), Signatures({3}), FitMode::DropDotted, Entries({4})},
        {"dotted half fills 3/4", Entries({12}), Signatures({3}), FitMode::DropDotted,
         Entries({12})},
        {"dotted quarter shorter than three quarters goes in 4/4", Entries({2, 3, 12, 13}),
         Signatures({4}), FitMode::DropDotted, Entries({2, 3, 12})},
        {"dotted values that divide 3/4 stay", Entries({2, 3, 12, 13}), Signatures({3}),
         FitMode::DropDotted, Entries({2, 3, 12, 13})},
        {"dotted eighth completed by the sixteenth", Entries({14}), Signatures({4}),
         FitMode::AddPlain, Entries({14, 5})},
        {"triplet halves longer than 2/4", Entries({7, 3}), Signatures({2}), FitMode::DropDotted,
         Entries({3})},
        {"three eighths fit 6/8 but not 2/4", Entries({17, 3}), Signatures({6, 2}),
         FitMode::DropDotted, Entries({3})},
        {"syncopation fits 4/4", Entries({23, 16}), Signatures({4}), FitMode::DropDotted,
         Entries({23, 16})},
    };
    for (const auto& c : cases) {
        // FitNoteValues changes the set in place, so it works on a copy of the const case.
        NoteEntrySet e = c.entries;
        FitNoteValues(e, c.signatures, c.mode);
        EXPECT_EQ(e, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace vl
