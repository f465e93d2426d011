/*
 * Holds the tables of time signatures and note entries and the rule that makes chosen entries fill
 * the bars. Lookups take numbers from 1 and throw outside the range. FitNoteValues works in
 * thirty-seconds: it settles empty choices, removes entries longer than the shortest bar, measures
 * the shortest dotted and other lengths left, then tests each chosen signature against them.
 */
#include "setup/note_values.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vl {

namespace {

constexpr BeatGroup G(int units, int pulses) {
    return BeatGroup{static_cast<uint8_t>(units), static_cast<uint8_t>(pulses)};
}

// The position in the table is the signature number, so rows must keep their order. Groups must
// fill the bar once the last one repeats: 7/8 is 2+2+3 units, while 6/8 lays its one group of 3
// twice.
constexpr std::array<tTimeSignature, kTimeSignatureCount> kTimeSignatures = {{
    {2, 2, 1, {G(1, 2)}, true, true},                             // 1: 2/2
    {2, 4, 1, {G(1, 1)}, false, true},                            // 2: 2/4
    {3, 4, 1, {G(1, 1)}, false, true},                            // 3: 3/4
    {4, 4, 1, {G(1, 1)}, false, true},                            // 4: 4/4
    {3, 8, 1, {G(1, 1)}, false, true},                            // 5: 3/8
    {6, 8, 1, {G(3, 1)}, false, true},                            // 6: 6/8
    {3, 2, 1, {G(1, 2)}, true, true},                             // 7: 3/2
    {4, 2, 4, {G(1, 2), G(1, 2), G(1, 2), G(1, 2)}, true, true},  // 8: 4/2
    {7, 8, 3, {G(2, 1), G(2, 1), G(3, 1)}, false, false},         // 9: 7/8
    {9, 8, 1, {G(3, 1)}, false, false},                           // 10: 9/8
    {12, 8, 1, {G(3, 1)}, false, false},                          // 11: 12/8
    {5, 4, 1, {G(1, 1)}, false, false},                           // 12: 5/4
    {4, 8, 1, {G(2, 1)}, false, true},                            // 13: 4/8
    {5, 8, 2, {G(3, 1), G(2, 1)}, false, false},                  // 14: 5/8
}};

constexpr PatternNote N(int value, int modifier = kPlainNote) {
    return PatternNote{static_cast<uint8_t>(value), static_cast<uint8_t>(modifier)};
}

constexpr NoteValueEntry One(int value, int modifier, int len, bool dotted, bool button) {
    return NoteValueEntry{1, {N(value, modifier)}, static_cast<uint8_t>(len), dotted, button};
}

// `len` covers all three notes: triplet eighths last 3 * 224 = 672 ticks, or 8 thirty-seconds of
// 84.
constexpr NoteValueEntry Triplet(int value, int len) {
    return NoteValueEntry{3,
                          {N(value, kTripletNote), N(value, kTripletNote), N(value, kTripletNote)},
                          static_cast<uint8_t>(len),
                          false,
                          true};
}

// Rows 1 to 6 must stay the plain values in order, because a note value also serves as an entry
// number.
constexpr std::array<NoteValueEntry, kNoteEntryCount> kNoteEntries = {{
    One(1, kPlainNote, 32, false, true),             // 1 whole
    One(2, kPlainNote, 16, false, true),             // 2 half
    One(3, kPlainNote, 8, false, true),              // 3 quarter
    One(4, kPlainNote, 4, false, true),              // 4 eighth
    One(5, kPlainNote, 2, false, true),              // 5 sixteenth
    One(6, kPlainNote, 1, false, false),             // 6 thirty-second
    Triplet(2, 32),                                  // 7 triplet halves
    Triplet(3, 16),                                  // 8 triplet quarters
    Triplet(4, 8),                                   // 9 triplet eighths
    Triplet(5, 4),                                   // 10 triplet sixteenths
    One(1, kDottedNote, 48, true, true),             // 11 dotted whole
    One(2, kDottedNote, 24, true, true),             // 12 dotted half
    One(3, kDottedNote, 12, true, true),             // 13 dotted quarter
    One(4, kDottedNote, 6, true, true),              // 14 dotted eighth
    One(5, kDottedNote, 3, true, false),             // 15 dotted sixteenth
    {2, {N(4), N(4)}, 8, false, true},               // 16 two eighths
    {3, {N(4), N(4), N(4)}, 12, true, true},         // 17 three eighths
    {2, {N(5), N(5)}, 4, false, true},               // 18 two sixteenths
    {3, {N(5), N(5), N(5)}, 6, true, false},         // 19 three sixteenths
    {4, {N(5), N(5), N(5), N(5)}, 8, false, true},   // 20 four sixteenths
    {2, {N(6), N(6)}, 2, false, false},              // 21 two thirty-seconds
    {4, {N(6), N(6), N(6), N(6)}, 4, false, false},  // 22 four thirty-seconds
    {3, {N(4), N(3), N(4)}, 16, false, true},        // 23 syncopation
}};

// Plain note value (1..6) whose length in 32nds is `len`, or the thirty-second when none is.
int PlainValueOfLength(int len) {
    for (int v = 1; v <= 6; ++v)
        if (kNoteEntries[v - 1].length32nds == len) return v;
    return kThirtySecondNote;
}

}  // namespace

int NoteDurationTicks(int value, int modifier) {
    // Keeps the index within 0..17. A dotted quarter gives 1 * 6 + 3 - 1 = 8, which holds 1008
    // ticks.
    if (value < 1 || value > 6 || modifier < 0 || modifier > 2) return 0;
    return kNoteDurations[modifier * 6 + value - 1];
}

const tTimeSignature& TimeSignatureNo(int n) {
    if (n < 1 || n > kTimeSignatureCount)
        throw std::out_of_range("time signature " + std::to_string(n) + " does not exist");
    return kTimeSignatures[n - 1];
}

const NoteValueEntry& NoteEntryNo(int n) {
    if (n < 1 || n > kNoteEntryCount)
        throw std::out_of_range("note entry " + std::to_string(n) + " does not exist");
    return kNoteEntries[n - 1];
}

void FitNoteValues(NoteEntrySet& entries, const TimeSignatureSet& signatures, FitMode mode) {
    entries.reset(0);
    bool anyEntry = false;
    for (int e = 1; e <= kNoteEntryCount; ++e)
        anyEntry = anyEntry || entries.test(e);
    if (!anyEntry) entries.set(kEighthEntry);

    TimeSignatureSet chosen = signatures;
    // none() looks at every bit, so a stray bit 0 would pass for a choice and keep 4/4 from being
    // set.
    chosen.reset(0);
    if (chosen.none()) chosen.set(kFourFour);

    int shortestBar = 255;
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        if (chosen.test(s)) shortestBar = std::min(shortestBar, TimeSignatureNo(s).Bar32nds());
    // Must run before c and d are measured, or a removed entry could count as filling a bar. It
    // may empty the set: a lone whole note (32) goes in 2/4 (16), and the signature loop then adds
    // the eighth.
    for (int e = 1; e <= kNoteEntryCount; ++e)
        if (NoteEntryNo(e).length32nds > shortestBar) entries.reset(e);

    // c: the shortest chosen dotted-group entry (0 = none); d: the shortest other (255 = none).
    int c = 0, d = 255;
    for (int e = 1; e <= kNoteEntryCount; ++e) {
        if (!entries.test(e)) continue;
        const NoteValueEntry& n = NoteEntryNo(e);
        if (n.dottedGroup)
            c = c == 0 ? n.length32nds : std::min<int>(c, n.length32nds);
        else
            d = std::min<int>(d, n.length32nds);
    }
    // Every dotted-group length is three times a plain one, so the third matches exactly: 12 gives
    // 4, the eighth.
    const int completingPlain = c ? PlainValueOfLength(c / 3) : kThirtySecondNote;

    for (int s = 1; s <= kTimeSignatureCount; ++s) {
        if (!chosen.test(s)) continue;
        const int bar = TimeSignatureNo(s).Bar32nds();
        // Acts only when c does not divide the bar and no other entry is as short as its third. In
        // 4/4 with c = 12, 32 % 12 leaves 8; d = 8 acts since 12 < 24, but d = 4 does not.
        if (c != 0 && bar % c != 0 && c < 3 * d) {
            if (mode == FitMode::DropDotted) {
                for (int e = 1; e <= kNoteEntryCount; ++e) {
                    const NoteValueEntry& n = NoteEntryNo(e);
                    // Longer dotted entries can survive: d = 8 drops the dotted quarter (12) and
                    // keeps the dotted half (24).
                    if (n.dottedGroup && n.length32nds < 3 * d) entries.reset(e);
                }
            } else {
                entries.set(completingPlain);
                // With d at a third of c, later signatures no longer enter this branch.
                d = NoteEntryNo(completingPlain).length32nds;
            }
        }
        // Every bar in the table is a multiple of 4 thirty-seconds, so the eighth can fill each of
        // them.
        if ((d == 255 || bar % d != 0) && (c == 0 || bar % c != 0)) entries.set(kEighthEntry);
    }
}

}  // namespace vl
