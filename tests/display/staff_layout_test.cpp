// Whole staff pictures: spacing, systems, the bar memory, stacked chords, beams and captions.
#include <gtest/gtest.h>

#include <vector>

#include "display/staff_layout.h"
#include "display/staff_tone_data.h"
#include "music/names.h"

namespace vl {
namespace {

struct T {
    int pitch, spelling = 0, bar = 0;
};

std::vector<tToneRec> Tones(std::initializer_list<T> list) {
    std::vector<tToneRec> tones;
    for (const T& t : list) {
        tToneRec r;
        r.pitch = int8_t(t.pitch);
        r.spelling = int8_t(t.spelling);
        SetStaffBarLine(r, t.bar);
        tones.push_back(r);
    }
    return tones;
}

SheetGeometry Sheet(int key = 0, bool showKey = false, int width = 600) {
    SheetGeometry s;
    s.ClefLayout = kTrebleClef;
    s.Key = key;
    s.ShowKeySignature = showKey;
    s.AreaWidth = width;
    return s;
}

std::vector<AccidentalSign> Signs(const StaffPicture& p, bool withNatural = false) {
    std::vector<AccidentalSign> signs;
    for (const StaffNote& n : p.notes) {
        if (withNatural && n.sign.naturalFirst) signs.push_back(AccidentalSign::kNatural);
        signs.push_back(n.sign.sign);
    }
    return signs;
}

using S = AccidentalSign;

TEST(StaffBarMemory, SignsWithinABar) {
    struct Case {
        int key;
        bool shown;
        std::vector<tToneRec> tones;
        std::vector<AccidentalSign> signs;  // a natural before a sign is listed first
        const char* what;
    } cases[] = {
        {1,
         true,
         Tones({{66, -1}, {65}, {66, -1, 1}, {66, -1}}),
         {S::kNone, S::kNatural, S::kSharp, S::kNone},
         "G major: F#, F natural, F# again, after the bar line F# needs nothing"},
        {0, true, Tones({{68, -1}, {67}}), {S::kSharp, S::kNatural}, "G# then G"},
        {0, true, Tones({{68, -1}, {66, 1}}), {S::kSharp, S::kNatural, S::kFlat}, "G# then Gb"},
        {0, true, Tones({{68, -1}, {68, -1}}), {S::kSharp, S::kNone}, "G# twice"},
        {0,
         true,
         Tones({{68, -1}, {69}, {68, -1}}),
         {S::kSharp, S::kNone, S::kNone},
         "G# remembered across another note"},
        {1, false, Tones({{66, -1}}), {S::kSharp}, "key signature hidden"},
        {0, true, Tones({{69, 2}, {69, 2}}), {S::kDoubleFlat, S::kNone}, "Bbb repeated"},
        {-1,
         true,
         Tones({{71}, {70, 1}}),
         {S::kNatural, S::kFlat},
         "F major: B natural, then Bb is restored"},
    };
    for (Case& c : cases) {
        SheetGeometry s = Sheet(c.key, c.shown);
        StaffPicture p = LayoutStaff(s, c.tones);
        EXPECT_EQ(Signs(p, true), c.signs) << c.what;
    }
}

TEST(StaffSpacing, SlotsBarsAndCursor) {
    SheetGeometry s = Sheet();  // room = 600 - 18 - 61 = 521
    std::vector<tToneRec> tones = Tones({{60}, {62}, {64, 0, 1}, {65}});
    StaffPicture p = LayoutStaff(s, tones);
    int ns = 521 / (0 + 4 + 1 + 1);  // 86, kept at 46
    EXPECT_EQ(ns, 86);
    EXPECT_EQ(s.NoteSpacing, 46);
    ASSERT_EQ(p.notes.size(), 4u);
    EXPECT_EQ(p.notes[0].x, 61 + 8);
    EXPECT_EQ(p.notes[1].x, 61 + 46 + 8);
    EXPECT_EQ(p.notes[2].x, 61 + 92 + 8);
    ASSERT_EQ(p.bars.size(), 1u);
    EXPECT_EQ(p.bars[0].x, 61 + 138 + 3);
    EXPECT_EQ(p.notes[3].slot, 61 + 138 + 3 + 46 - 9 - 3);
    EXPECT_EQ(s.CursorX, p.notes[3].slot + 46);
    // Positions are written back into the tone records.
    EXPECT_EQ(StaffX(tones[2]), p.notes[2].x);
    EXPECT_EQ(StaffY(tones[2]), s.NoteY(64, 0));
    EXPECT_EQ(StaffColumn(tones[2]), kNoColumn);

    s.InsertIndex = 1;
    LayoutStaff(s, tones);
    EXPECT_EQ(s.CursorX, 61 + 46);
    // Room for one more chord takes three spacings.
    SheetGeometry r = Sheet(0, false, 300);  // room 221
    std::vector<tToneRec> few = Tones({{60}, {62}});
    LayoutStaff(r, few, {true, false});
    EXPECT_EQ(r.NoteSpacing, 221 / (3 + 2 + 0 + 1));
}

TEST(StaffSpacing, NarrowWindowsAndWrapping) {
    std::vector<tToneRec> melody;
    for (int i = 0; i < 20; ++i)
        melody.push_back(Tones({{60 + i % 8}})[0]);
    SheetGeometry narrow = Sheet(0, false, 300);
    LayoutStaff(narrow, melody);
    EXPECT_EQ(narrow.NoteSpacing, 25);

    // Double bar lines end systems when the music wraps; systems lie 166 pixels apart.
    SheetGeometry s = Sheet(0, false, 300);
    s.Wrap = true;
    std::vector<tToneRec> tones = Tones({{64}, {65, 0, 2}, {64}, {65, 0, 2}, {64}, {65, 0, 2}});
    StaffPicture p = LayoutStaff(s, tones);
    EXPECT_EQ(p.systems, 3);
    EXPECT_EQ(p.notes[2].system, 1);
    EXPECT_EQ(p.notes[2].x, p.notes[0].x);
    EXPECT_EQ(p.notes[2].y, p.notes[0].y + 166);
    EXPECT_EQ(p.notes[4].y, p.notes[0].y + 2 * 166);
    EXPECT_EQ(StaffSystem(tones[5]), 2);
    ASSERT_EQ(p.bars.size(), 3u);
    EXPECT_TRUE(p.bars[0].isDouble);
    // Per system: two tones and one bar, (300 - 18 - 61) div 4 = 55, kept at 46.
    EXPECT_EQ(s.NoteSpacing, 46);
    // A bar line with less than 50 pixels left goes to the right end.
    SheetGeometry tight = Sheet(0, false, 180);
    std::vector<tToneRec> two = Tones({{64}, {65}, {67, 0, 1}});
    StaffPicture q = LayoutStaff(tight, two);
    EXPECT_EQ(q.bars[0].x, tight.StaffRight());
}

TEST(StackedChords, SpacingWithoutBarLinesNeverDividesByZero) {
    SheetGeometry s = Sheet();
    s.StackedChords = true;
    std::vector<tToneRec> none;
    StaffPicture empty = LayoutStaff(s, none, {true, false});
    EXPECT_EQ(s.NoteSpacing, 46);
    EXPECT_TRUE(empty.notes.empty());
    EXPECT_EQ(s.CursorX, 61);
    std::vector<tToneRec> open = Tones({{60}, {64}, {67}});  // a chord still being entered
    StaffPicture p = LayoutStaff(s, open, {true, false});
    EXPECT_EQ(s.NoteSpacing, 46);
    for (const StaffNote& n : p.notes)
        EXPECT_EQ(n.x, 61 + 8);
    EXPECT_EQ(s.CursorX, 61);  // the next tone joins the chord

    // Two closed chords: (600 - 18 - 61) div 6 = 86, kept at 46; a bar after each.
    std::vector<tToneRec> chords = Tones({{60}, {64}, {67, 0, 1}, {62}, {65}, {69, 0, 1}});
    SheetGeometry w = Sheet(0, false, 300);  // (300 - 79) div 6 = 36
    w.StackedChords = true;
    StaffPicture c = LayoutStaff(w, chords);
    EXPECT_EQ(w.NoteSpacing, 36);
    EXPECT_EQ(c.bars[0].x, 61 + 72);
    EXPECT_EQ(c.notes[3].slot, 61 + 72 + 33);
    EXPECT_EQ(w.CursorX, c.notes[3].slot + 72 + 33);
}

TEST(StackedChords, SecondsMoveRightAndSignsTakeColumns) {
    SheetGeometry s = Sheet();
    s.StackedChords = true;
    // C D E: D is a second above C and moves right; E shares C's place again.
    std::vector<tToneRec> cluster = Tones({{60}, {62}, {64, 0, 1}});
    StaffPicture p = LayoutStaff(s, cluster);
    EXPECT_EQ(p.notes[0].x, 69);
    EXPECT_EQ(p.notes[1].x, 83);
    EXPECT_EQ(p.notes[2].x, 69);

    // F# A# C#: each sign a third above the last takes the next column.
    std::vector<tToneRec> sharps = Tones({{66, -1}, {70, -1}, {73, -1, 1}});
    StaffPicture q = LayoutStaff(s, sharps);
    EXPECT_EQ(q.notes[0].signOffset, 0);
    EXPECT_EQ(q.notes[1].signOffset, 9);
    EXPECT_EQ(q.notes[2].signOffset, 18);
    EXPECT_EQ(StaffColumn(sharps[1]), 1);
    // The bar memory is not used: a repeated sign is drawn again.
    std::vector<tToneRec> twice = Tones({{66, -1}, {78, -1, 1}});
    StaffPicture r = LayoutStaff(s, twice);
    EXPECT_EQ(r.notes[1].sign.sign, S::kSharp);
    // A double flat is two columns wide for the tones that follow.
    std::vector<tToneRec> wide = Tones({{60, 2}, {64, 0}, {68, 1, 1}});  // Dbb E Ab
    StaffPicture w = LayoutStaff(s, wide);
    EXPECT_EQ(StaffColumn(wide[0]), 1);
    EXPECT_EQ(StaffColumn(wide[1]), kNoColumn);
    EXPECT_EQ(w.notes[2].signOffset, 18);  // past the no-sign tone to the wide sign before it

    // Chord letters: a tone that is no chord third or fifth, a step below the next, moves.
    std::vector<tToneRec> added = Tones({{62}, {64}, {67, 0, 1}});
    added[0].chordLetter = 1;
    added[0].degree = 1;
    added[1].degree = 2;
    StaffPicture a = LayoutStaff(s, added);
    EXPECT_EQ(a.notes[0].x, 61 + 22);
}

TEST(StaffBeams, FlagsBeamsAndStubs) {
    SheetGeometry s = Sheet();
    std::vector<tToneRec> tones = Tones({{60}, {62}, {64}, {65}, {67}, {69}, {71}, {72}});
    // An eighth alone, a beamed pair of eighths, four beamed sixteenths, a lone sixteenth.
    int values[] = {4, 4, 4, 5, 5, 5, 5, 5};
    int groups[] = {0, 1, 1, 2, 2, 2, 2, 0};
    for (size_t i = 0; i < tones.size(); ++i) {
        tones[i].noteValue = uint8_t(values[i]);
        SetStaffBeam(tones[i], groups[i], false);
    }
    StaffPicture p = LayoutStaff(s, tones);
    EXPECT_EQ(p.notes[0].flag, 8);
    EXPECT_EQ(p.notes[7].flag, 9);
    EXPECT_EQ(p.notes[1].flag, 0);
    // The pair: one slanted beam joining the stem ends.
    const StaffNote& a = p.notes[1];
    const StaffNote& b = p.notes[2];
    EXPECT_EQ(p.beams[0],
              (StaffQuad{StaffPoint{a.x + 5, a.y - 33}, StaffPoint{a.x + 5, a.y - 28},
                         StaffPoint{b.x + 5, b.y - 28}, StaffPoint{b.x + 5, b.y - 33}}));
    // The four sixteenths: four stems to the highest note's beam, three beams on each level.
    EXPECT_EQ(p.stems.size(), 4u);
    EXPECT_EQ(p.beams.size(), 1u + 3u + 3u);
    int m = p.notes[6].y;  // B4, the highest of the run
    EXPECT_EQ(p.stems[0].from.y, m - 33);
    EXPECT_EQ(p.stems[0].to.y, p.notes[3].y - 10);
    EXPECT_EQ(p.beams[1][2].y, m - 29);
    EXPECT_EQ(p.beams[2][0].y, m - 25);
    EXPECT_TRUE(p.stubs.empty());  // every sixteenth is joined at level 2
    // An eighth and a sixteenth: the sixteenth's stub points back; a sixteenth before an
    // eighth gets its stub on the side its record asks for.
    std::vector<tToneRec> dotted = Tones({{60}, {62}, {64}, {65}});
    int dv[] = {4, 5, 5, 4};
    for (size_t i = 0; i < dotted.size(); ++i) {
        dotted[i].noteValue = uint8_t(dv[i]);
        SetStaffBeam(dotted[i], i < 2 ? 1 : 2, i == 2);
    }
    StaffPicture d = LayoutStaff(s, dotted);
    ASSERT_EQ(d.stubs.size(), 2u);
    int m1 = std::min(d.notes[0].y, d.notes[1].y);
    EXPECT_EQ(d.stubs[0], (PixelBox{d.notes[1].x - 2, m1 - 25, 8, 5}));
    int m2 = std::min(d.notes[2].y, d.notes[3].y);
    EXPECT_EQ(d.stubs[1], (PixelBox{d.notes[2].x + 5, m2 - 25, 8, 5}));
    // With stacked chords nothing is beamed.
    s.StackedChords = true;
    EXPECT_TRUE(LayoutStaff(s, tones).beams.empty());
}

TEST(StaffCaptions, IntervalSizesBetweenNeighbours) {
    ResetMusicNames();
    SheetGeometry s;
    s.ClefLayout = kGrandSplit;
    std::vector<tToneRec> tones = Tones({{60}, {62}, {63}, {70}, {59}, {57}});
    StaffPicture p = LayoutStaff(s, tones, {false, true});
    ASSERT_EQ(p.captions.size(), 3u);
    EXPECT_EQ(p.captions[0].text, "1");
    EXPECT_EQ(p.captions[0].x, (p.notes[0].x + p.notes[1].x) / 2);
    EXPECT_EQ(p.captions[0].y, 45 + 40 + 21);  // in the gap: both above middle C
    EXPECT_EQ(p.captions[1].text, "½");
    EXPECT_EQ(p.captions[2].text, "1");  // 59 to 57, both below middle C
    EXPECT_EQ(p.captions[2].y, 45 + 40 + 21);
    std::vector<tToneRec> across = Tones({{61}, {59}});
    StaffPicture q = LayoutStaff(s, across, {false, true});
    ASSERT_EQ(q.captions.size(), 1u);
    EXPECT_EQ(q.captions[0].y, s.SystemBottom(0) + 20);  // across middle C: below the staff
}

TEST(StaffEnteredNote, PlacementSignAndName) {
    SheetGeometry s;
    s.ClefLayout = kGrandUpper;
    s.Key = 1;
    s.ShowKeySignature = true;
    s.CursorX = 100;
    EnteredNotePlacement low = PlaceEnteredNote(s, tToneDef{55, 0, 0, 0}, 3, 0, 16, false);
    EXPECT_TRUE(low.lowerStaff);  // no staff chosen yet: below middle C goes down
    EXPECT_EQ(low.x, 108);
    EXPECT_EQ(low.nameY, 4);
    s.ClefChosen = true;
    s.ClefUsed = kUpperStaff;
    EnteredNotePlacement up = PlaceEnteredNote(s, tToneDef{55, 0, 0, 0}, 3, 0, 16, false);
    EXPECT_FALSE(up.lowerStaff);
    EXPECT_EQ(up.y, s.NoteYOnStaff(55, 0, 0, false));
    EXPECT_EQ(up.ledger.count, 2);
    EnteredNotePlacement fsharp = PlaceEnteredNote(s, tToneDef{78, -1, 0, 0}, 4, 0, 16, true);
    EXPECT_FALSE(fsharp.sign.Shown());
    EXPECT_EQ(fsharp.flag, 8);
    EXPECT_TRUE(fsharp.markerShown);
    EnteredNotePlacement high = PlaceEnteredNote(s, tToneDef{88, 0, 0, 0}, 1, 0, 16, false);
    EXPECT_LT(high.y, 35);
    EXPECT_EQ(high.nameY, 45 + 40 + (43 - 16) / 2);
    EnteredNotePlacement fnat = PlaceEnteredNote(s, tToneDef{77, 0, 0, 0}, 1, 0, 16, false);
    EXPECT_EQ(fnat.sign.sign, S::kNatural);
}

}  // namespace
}  // namespace vl
