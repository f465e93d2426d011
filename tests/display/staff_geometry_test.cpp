// The staff's numbers: note positions in every clef, ledger lines, key signatures and the mouse.
#include <gtest/gtest.h>

#include "display/staff_accidentals.h"
#include "display/staff_geometry.h"

namespace vl {
namespace {

SheetGeometry Sheet(int layout, int key = 0, bool showKey = false) {
    SheetGeometry s;
    s.ClefLayout = layout;
    s.Key = key;
    s.ShowKeySignature = showKey;
    return s;
}

TEST(StaffPositions, NotesInEveryClef) {
    // StaffTop 45 and line spacing 10: the upper staff's lines are at 45..85.
    struct Case {
        int layout, pitch, spelling, key;
        int y;
        const char* what;
    } cases[] = {
        {kGrandUpper, 60, 0, 0, 95, "middle C on the first ledger line below the upper staff"},
        {kGrandUpper, 59, 0, 0, 100, "B3 stays on the upper staff in layout 1"},
        {kGrandSplit, 60, 0, 0, 95, "middle C on the upper staff in layout 0"},
        {kGrandSplit, 59, 0, 0, 123, "B3 in the space above the lower staff (top line 128)"},
        {kGrandLower, 57, 0, 0, 128, "A3 on the lower staff's top line"},
        {kTrebleClef, 64, 0, 0, 85, "E4 on the bottom line"},
        {kTrebleClef, 77, 0, 0, 45, "F5 on the top line"},
        {kBassClef, 43, 0, 0, 85, "G2 on the bass staff's bottom line"},
        {kBassClef, 60, 0, 0, 35, "middle C above the bass staff"},
        {kAltoClef, 60, 0, 0, 65, "middle C on the alto staff's middle line"},
        {kTrebleClef, 60, -1, 0, 100, "B#3 is written as a B"},
        {kTrebleClef, 59, 1, 0, 95, "Cb4 is written as a C"},
        {kTrebleClef, 61, 0, 0, 90, "an unspelled black key is a flat in C"},
        {kTrebleClef, 61, 0, 2, 95, "and a sharp in sharp keys"},
        {kTrebleClef, 72, 0, 0, 60, "C5 an octave up"},
    };
    for (const Case& c : cases) {
        SheetGeometry s = Sheet(c.layout, c.key);
        EXPECT_EQ(s.NoteY(c.pitch, c.spelling), c.y) << c.what;
    }
    SheetGeometry marked = Sheet(kGrandUpper);
    EXPECT_EQ(marked.NoteY(60, 0, 0, true), 118) << "marked for the bass";
    SheetGeometry small = Sheet(kTrebleClef);
    small.LineSpacing = 8;
    EXPECT_EQ(small.NoteY(60, 0), 45 + 40);
    EXPECT_EQ(small.NoteY(64, 0), 45 + 32);
    SheetGeometry wrapped = Sheet(kTrebleClef);
    EXPECT_EQ(wrapped.NoteY(64, 0, 2), 85 + 2 * 166);
}

TEST(StaffPositions, LedgerLines) {
    struct Case {
        int layout, pitch, spelling;
        LedgerInfoResult info;
    } cases[] = {
        {kTrebleClef, 81, 0, {1, true, false}},   // A5
        {kTrebleClef, 79, 0, {0, false, false}},  // G5 hangs above the top line
        {kTrebleClef, 84, 0, {2, true, false}},   // C6
        {kTrebleClef, 62, 0, {0, false, false}},
        {kTrebleClef, 60, 0, {1, false, false}},
        {kTrebleClef, 61, -1, {1, false, false}},  // C#4 needs the C's line
        {kTrebleClef, 61, 1, {0, false, false}},   // Db4 does not
        {kTrebleClef, 57, 0, {2, false, false}},
        {kBassClef, 60, 0, {1, true, false}},
        {kBassClef, 59, 0, {0, false, false}},
        {kBassClef, 64, 0, {2, true, false}},
        {kBassClef, 41, 0, {0, false, false}},
        {kBassClef, 40, 0, {1, false, false}},
        {kBassClef, 36, 0, {2, false, false}},
        {kAltoClef, 69, 0, {0, false, false}},
        {kAltoClef, 71, 0, {1, true, false}},
        {kAltoClef, 70, 1, {1, true, false}},  // Bb4 on the B's line
        {kAltoClef, 53, 0, {0, false, false}},
        {kAltoClef, 52, 0, {0, false, false}},  // E3 hangs below the bottom line
        {kAltoClef, 50, 0, {1, false, false}},
        {kGrandSplit, 40, 0, {1, false, true}},
        {kGrandSplit, 60, 0, {1, false, false}},
        {kGrandLower, 62, 0, {1, true, true}},
    };
    for (const Case& c : cases) {
        SheetGeometry s = Sheet(c.layout);
        EXPECT_EQ(s.LedgerInfo(c.pitch, c.spelling), c.info)
            << "layout " << c.layout << " pitch " << c.pitch << " spelling " << c.spelling;
    }
    // The lines themselves pass through the notes that need them.
    SheetGeometry grand = Sheet(kGrandSplit);
    EXPECT_EQ(grand.LedgerLineY(45, grand.LedgerInfo(60, 0), 1), grand.NoteY(60, 0));
    EXPECT_EQ(grand.LedgerLineY(45, grand.LedgerInfo(40, 0), 1), grand.NoteY(40, 0));
    SheetGeometry lower = Sheet(kGrandLower);
    EXPECT_EQ(lower.LedgerLineY(45, lower.LedgerInfo(60, 0), 1), lower.NoteY(60, 0));
    SheetGeometry treble = Sheet(kTrebleClef);
    EXPECT_EQ(treble.LedgerLineY(45, treble.LedgerInfo(84, 0), 2), treble.NoteY(84, 0));
}

TEST(StaffPositions, KeySignatures) {
    SheetGeometry g = Sheet(kTrebleClef, 1, true);
    EXPECT_EQ(g.KeySignatureCount(), 1);
    EXPECT_EQ(g.KeySignatureY(0, 45, kTrebleClef), g.NoteY(77, 0));  // F5
    EXPECT_EQ(g.KeySignatureY(0, 45, kBassClef), 55);                // F3 a line lower
    EXPECT_EQ(g.FirstNoteX(), 51 + 8 + 10);
    SheetGeometry sharps = Sheet(kTrebleClef, 6, true);
    int expectSharps[] = {77, 72, 79, 74, 69, 76};  // F C G D A E
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sharps.KeySignatureY(i, 45, kTrebleClef), sharps.NoteY(expectSharps[i], 0)) << i;
    SheetGeometry flats = Sheet(kTrebleClef, -6, true);
    int expectFlats[] = {71, 76, 69, 74, 67, 72};  // B E A D G C
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(flats.KeySignatureY(i, 45, kTrebleClef), flats.NoteY(expectFlats[i], 0)) << i;
    EXPECT_EQ(flats.KeySignatureY(0, 45, kAltoClef), 45 + 25);  // B4 in the alto clef
    EXPECT_EQ(flats.KeySignatureX(3), 51 + 24);
    EXPECT_EQ(Sheet(kTrebleClef, -3, false).KeySignatureCount(), 0);
    EXPECT_EQ(Sheet(kTrebleClef, -3, false).FirstNoteX(), 61);
    EXPECT_EQ(Sheet(kTrebleClef, 12, true).KeySignatureCount(), 7);
}

TEST(StaffAccidentalsTest, OutsideTheBar) {
    struct Case {
        int pitch, spelling, key;
        bool shown;
        ShownAccidental sign;
    } cases[] = {
        {66, -1, 1, true, {}},                                // F# in G major
        {66, -1, 1, false, {AccidentalSign::kSharp, false}},  // key signature hidden
        {65, 0, 1, true, {AccidentalSign::kNatural, false}},
        {70, 1, 0, true, {AccidentalSign::kFlat, false}},
        {69, 2, 0, true, {AccidentalSign::kDoubleFlat, false}},  // Bbb: two flats
        {62, -2, 0, true, {AccidentalSign::kDoubleSharp, false}},
        {63, -3, 0, true, {AccidentalSign::kUnknown, false}},
        {70, 1, -2, true, {}},  // Bb in Bb major
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccidentalShown(c.pitch, c.spelling, c.key, c.shown), c.sign)
            << c.pitch << "/" << c.spelling << " in " << c.key;
}

TEST(StaffAccidentalsTest, EnteredNote) {
    using S = AccidentalSign;
    EXPECT_EQ(EnteredNoteAccidental(66, -1, 1, true), ShownAccidental{});
    EXPECT_EQ(EnteredNoteAccidental(65, 0, 1, true), (ShownAccidental{S::kNatural, false}));
    EXPECT_EQ(EnteredNoteAccidental(64, 1, 1, true), (ShownAccidental{S::kFlat, true}));  // Fb
    EXPECT_EQ(EnteredNoteAccidental(70, 1, 1, true), (ShownAccidental{S::kFlat, false}));
    EXPECT_EQ(EnteredNoteAccidental(72, -1, -1, true), (ShownAccidental{S::kSharp, true}));  // B#
    EXPECT_EQ(EnteredNoteAccidental(71, 0, -1, false), ShownAccidental{});
}

TEST(StaffMouse, NoteUnderThePointer) {
    SheetGeometry s = Sheet(kTrebleClef);
    EXPECT_EQ(s.NoteAtY(75), (tToneDef{67, 0, 0, 0}));  // the G line
    EXPECT_EQ(s.NoteAtY(70).pitch, 69);                 // the A space
    EXPECT_EQ(s.NoteAtY(300).pitch, 48);                // held at C3 and above
    s.LowestNote = 55;
    EXPECT_EQ(s.NoteAtY(300).pitch, 55);
    s.HighestNote = 84;
    EXPECT_EQ(s.NoteAtY(-100).pitch, 84);

    // Mouse 50 pixels right of the reference over the G line in C major: G#.
    SheetGeometry m = Sheet(kTrebleClef);
    m.MouseAccidentals = true;
    m.ResetMouse(100);
    EXPECT_TRUE(m.MouseMove(150, 75));
    EXPECT_EQ(m.MouseAccidental, 1);
    EXPECT_EQ(m.NoteAtY(75), (tToneDef{68, -1, 0, 0}));
    EXPECT_FALSE(m.MouseMove(160, 75));  // still G#
    EXPECT_TRUE(m.MouseMove(190, 75));   // 90 to the right: G##
    EXPECT_EQ(m.MouseAccidental, 2);
    m.MouseMove(350, 75);  // the reference follows 110 behind
    EXPECT_EQ(m.MouseRefX, 240);
    m.MouseMove(180, 75);  // 60 to the left of it: a flat
    EXPECT_EQ(m.MouseAccidental, -1);
    EXPECT_EQ(m.NoteAtY(75), (tToneDef{66, 1, 0, 0}));

    // The key signature's sign comes with the letter.
    SheetGeometry g = Sheet(kTrebleClef, 1, true);
    EXPECT_EQ(g.NoteAtY(45), (tToneDef{78, -1, 0, 0}));
}

TEST(StaffMouse, GrandStaffChoosesTheStaffByTheGap) {
    SheetGeometry s = Sheet(kGrandUpper);  // the gap's middle lies at 45 + 40 + 21 = 106
    EXPECT_EQ(s.NoteAtY(95).pitch, 60);
    EXPECT_EQ(s.ClefUsed, kUpperStaff);
    EXPECT_EQ(s.NoteAtY(128).pitch, 57);  // the lower staff's top line: A3
    EXPECT_EQ(s.ClefUsed, kLowerStaff);
    EXPECT_TRUE(s.ClefChosen);
    s.ClefFixed = true;
    s.ClefUsed = kLowerStaff;
    EXPECT_EQ(s.NoteAtY(95).pitch, 69);  // A4 read on the bass staff
    EXPECT_EQ(s.NoteAtY(60).pitch, 72);  // held at C5 there
    EXPECT_EQ(s.ClefUsed, kLowerStaff);
    EXPECT_TRUE(s.InStaff(100, 100, 200));
    EXPECT_FALSE(s.InStaff(100, 40, 200));
    EXPECT_FALSE(s.InStaff(230, 100, 200));
}

bool IsBlackKeyPitch(int p) {
    return FlatSpelling[size_t(p % 12)].altered;
}

TEST(StaffSize, ResizeChoosesTheLineSpacing) {
    SheetGeometry s = Sheet(kGrandUpper);
    int area = s.Resize(48, 79, 197);
    EXPECT_EQ(s.LineSpacing, 10);
    EXPECT_EQ(s.StaffGap, 43);
    EXPECT_EQ(area, 197);
    EXPECT_TRUE(s.FitsHeight(197));
    EXPECT_LE(s.HighestNote, 120);
    EXPECT_GE(s.LowestNote, 12);
    EXPECT_FALSE(IsBlackKeyPitch(s.HighestNote));
    EXPECT_FALSE(IsBlackKeyPitch(s.LowestNote));
    EXPECT_GE(s.HighestNote, 79);

    SheetGeometry tight = Sheet(kGrandUpper);
    int smallArea = tight.Resize(48, 79, 165);
    EXPECT_EQ(tight.LineSpacing, 8);
    EXPECT_EQ(tight.StaffGap, 35);
    EXPECT_EQ(smallArea, 165);

    SheetGeometry tall = Sheet(kGrandSplit);
    int grown = tall.Resize(24, 100, 120);  // fits neither way: the area grows and scrolls
    EXPECT_EQ(tall.LineSpacing, 8);
    EXPECT_GT(grown, 120);
    EXPECT_LE(grown, 1200);
    EXPECT_GE(tall.StaffTop, 36 + 8 * 3);  // room for three ledger lines above
}

}  // namespace
}  // namespace vl
