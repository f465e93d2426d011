// The fretboard's numbers: fret positions, fret counts, the hit test, tunings and strings.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "base/texts.h"
#include "core/language/language_loader.h"
#include "display/guitar_geometry.h"

namespace vl {
namespace {

FretboardTuning Tuning(int index, bool leftHanded = false, const CustomStrings& custom = {}) {
    FretboardTuning t;
    ApplyTuning(t, index, custom);
    t.LeftHanded = leftHanded;
    return t;
}

GuitarGeometry LaidOut(const FretboardTuning& t, int boardWidth, int availHeight = 172) {
    GuitarGeometry g(&t);
    g.AvailWidth = boardWidth + 9;
    g.AvailHeight = availHeight;
    g.Layout();
    return g;
}

TEST(GuitarLayout, FretPositionsOfA700PixelBoard) {
    FretboardTuning t = Tuning(0);
    GuitarGeometry g = LaidOut(t, 700);
    ASSERT_EQ(g.BoardWidth, 700);
    EXPECT_EQ(g.FretCount, 16);
    std::vector<int> expected = {35,  95,  153, 207, 259, 307, 353, 396, 436,
                                 475, 511, 545, 577, 608, 637, 664, 689};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(g.FretX[i], expected[i]) << "fret " << i;
    EXPECT_EQ(g.FirstNote, 52);
    EXPECT_EQ(g.LastNote, 76 + 16);
}

TEST(GuitarLayout, FretCountFollowsTheBoardWidth) {
    FretboardTuning t = Tuning(0);
    struct Case {
        int width, frets;
    } cases[] = {{654, 12}, {655, 16}, {864, 16}, {865, 20}, {1094, 20}, {1095, 24}, {300, 12}};
    for (const Case& c : cases) {
        GuitarGeometry g = LaidOut(t, c.width);
        EXPECT_EQ(g.FretCount, c.frets) << c.width;
        // The last fret lies 10 to 11 pixels from the right edge, whatever the count.
        EXPECT_GE(c.width - g.FretX[size_t(g.FretCount)], 10) << c.width;
        EXPECT_LE(c.width - g.FretX[size_t(g.FretCount)], 11) << c.width;
    }
    GuitarGeometry fixed(&t);
    fixed.FixedFretCount = 20;
    fixed.AvailWidth = 700;
    fixed.AvailHeight = 172;
    fixed.Layout();
    EXPECT_EQ(fixed.FretCount, 20);
}

TEST(GuitarLayout, BoxesAndStringsFromTheAvailableSpace) {
    FretboardTuning t = Tuning(0);
    GuitarGeometry g(&t);
    g.Top = 5;
    g.AvailWidth = 709;
    g.AvailHeight = 172;  // (172 - 13) div 12 * 12 = 156
    g.Layout();
    EXPECT_EQ(g.BoardHeight, 159);
    EXPECT_EQ(g.TotalHeight, 169);
    EXPECT_EQ(g.BoardBox, (PixelBox{3, 5, 700, 159}));
    EXPECT_EQ(g.RightEdgeBox, (PixelBox{703, 5, 10, 159}));
    EXPECT_EQ(g.BottomEdgeBox, (PixelBox{0, 164, 713, 10}));
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(g.StringY[size_t(s)], 13 * (2 * s - 1) + 3);
}

TEST(GuitarHitTest, FretsStringsAndLimits) {
    FretboardTuning t = Tuning(0);
    GuitarGeometry g = LaidOut(t, 700);  // rows of 159 div 6 = 26 pixels from y = 3
    struct Case {
        int x, y;
        bool hit;
        int pitch, string;
    } cases[] = {
        {10, 10, true, 76, 1},  // left of the nut: the open string
        {34, 10, true, 76, 1},  // just left of the nut line
        {35, 10, true, 77, 1},  // the first fret's space starts at the nut
        {94, 10, true, 77, 1},  // fret 1 ends one pixel before its line
        {95, 10, true, 78, 1},  // fret 2
        {100, 3 + 26 * 5, true, 54, 6},
        {100, 500, true, 54, 6},  // below the board: clamped to the lowest string
        {100, -20, true, 78, 1},  // above: the highest string
        {688, 10, true, 92, 1},   // fret 16
        {690, 10, false, 0, 0},   // beyond the last fret
    };
    for (const Case& c : cases) {
        tToneDef tone;
        ASSERT_EQ(g.NoteAt(c.x, c.y, tone), c.hit) << c.x << "," << c.y;
        if (!c.hit) continue;
        EXPECT_EQ(tone.pitch, c.pitch) << c.x << "," << c.y;
        EXPECT_EQ(tone.weight, c.string) << c.x << "," << c.y;
        EXPECT_EQ(tone.spelling, 0);
    }
}

TEST(GuitarHitTest, LeftHandedBoardIsMirrored) {
    FretboardTuning right = Tuning(0);
    FretboardTuning left = Tuning(0, true);
    GuitarGeometry r = LaidOut(right, 700);
    GuitarGeometry l = LaidOut(left, 700);
    for (int f = 0; f <= 24; ++f)
        EXPECT_EQ(l.FretX[size_t(f)], 700 - r.FretX[size_t(f)]);
    tToneDef tone;
    ASSERT_TRUE(l.NoteAt(698, 10, tone));  // near the right edge: the open string
    EXPECT_EQ(tone.pitch, 76);
    ASSERT_TRUE(l.NoteAt(700 - 60, 10, tone));  // mirrored fret 1
    EXPECT_EQ(tone.pitch, 77);
    EXPECT_FALSE(l.NoteAt(5, 10, tone));  // beyond the last fret on the left
    // Icon offsets change sign.
    EXPECT_EQ(r.ToneBoxX(3, 1), r.FretX[3] - 24 - 10);
    EXPECT_EQ(l.ToneBoxX(3, 1), l.FretX[3] + 24 - 10);
}

TEST(Tunings, TableEntriesAndFretLines) {
    FretboardTuning violin = Tuning(8);
    EXPECT_EQ(violin.StringCount, 4);
    EXPECT_EQ(violin.OpenPitch[1], 76);
    EXPECT_EQ(violin.OpenPitch[4], 55);
    EXPECT_TRUE(violin.Fretless);
    for (int f = 1; f <= 24; ++f)
        EXPECT_EQ(violin.HasFretLine(f), f == 2 || f == 4 || f == 5 || f == 7) << f;
    for (int f = 1; f <= 24; ++f)
        EXPECT_FALSE(violin.HasDot(f));
    // Away from the nut a violin's tones sit on the line, not behind it.
    GuitarGeometry g = LaidOut(violin, 700);
    EXPECT_EQ(g.ToneBoxX(3, 0), g.FretX[3] - 10);
    EXPECT_EQ(g.ToneBoxX(0, 0), g.FretX[0] - 12 - 10);

    FretboardTuning guitar = Tuning(0);
    EXPECT_FALSE(guitar.Fretless);
    for (int f = 1; f <= 24; ++f)
        EXPECT_TRUE(guitar.HasFretLine(f));
    std::vector<int> dots;
    for (int f = 1; f <= 24; ++f)
        if (guitar.HasDot(f)) dots.push_back(f);
    EXPECT_EQ(dots, (std::vector<int>{3, 5, 7, 9, 12, 15, 17, 19, 21, 24}));
    FretboardTuning banjo = Tuning(10);
    EXPECT_TRUE(banjo.HasDot(10));
    EXPECT_FALSE(banjo.HasDot(9));

    FretboardTuning unchanged = Tuning(4);
    ApplyTuning(unchanged, 13);
    ApplyTuning(unchanged, -1);
    EXPECT_EQ(unchanged.index, 4);
    EXPECT_EQ(unchanged.StringCount, 4);
}

TEST(Tunings, CustomStringsAreHeldWithinTheBoard) {
    CustomStrings custom;
    custom.count = 3;
    custom.pitches = {60, 55, 50, 0, 0, 0, 0, 0};
    FretboardTuning t = Tuning(12, false, custom);
    EXPECT_EQ(t.StringCount, 3);
    EXPECT_EQ(t.OpenPitch[3], 50);
    custom.count = 200;  // a damaged record
    EXPECT_EQ(Tuning(12, false, custom).StringCount, 8);
    custom.count = 0;
    EXPECT_EQ(Tuning(12, false, custom).StringCount, 1);
    // Pitches out of order or beyond the MIDI range are brought into order and range.
    custom.count = 4;
    custom.pitches = {200, 64, 70, 0, 0, 0, 0, 0};
    const FretboardTuning d = Tuning(12, false, custom);
    EXPECT_EQ(d.OpenPitch[1], 127);
    EXPECT_EQ(d.OpenPitch[2], 64);
    EXPECT_EQ(d.OpenPitch[3], 64);
    EXPECT_EQ(d.OpenPitch[4], 12);
}

TEST(Tunings, Captions) {
    ClearInterfaceTexts();
    EXPECT_EQ(TuningCaption(0), "Guitar 6 string (Standard - EBGDAE)");
    EXPECT_EQ(TuningCaption(1), "Guitar 6 string (Drop D - EBGDAD)");
    EXPECT_EQ(TuningCaption(4), "Bass 4 string (Standard - GDAE)");
    EXPECT_EQ(TuningCaption(8), "Violin (Standard - EADG)");
    EXPECT_EQ(TuningCaption(10), "Banjo (Tenor - ADGC)");
    EXPECT_EQ(TuningCaption(12), "Custom...");
    tStringTuning drop = StringTuningEntry(1);
    EXPECT_EQ(drop.openPitch[6], 50);
    // The shipped English texts give the same captions as the built-in ones.
    ASSERT_TRUE(
        LoadLanguageFile(std::filesystem::path(VL_SOURCE_DIR) / "Language" / "English.lan"));
    for (int i = 0; i < kTuningCount; ++i) {
        std::string loaded = TuningCaption(i);
        ClearInterfaceTexts();
        EXPECT_EQ(loaded, TuningCaption(i)) << i;
        LoadLanguageFile(std::filesystem::path(VL_SOURCE_DIR) / "Language" / "English.lan");
    }
    EXPECT_EQ(TuningCaption(0), "Guitar 6 string (Standard - EBGDAE)");
    ClearInterfaceTexts();
    SetInterfaceText(3704, "Gitarre");
    SetInterfaceText(3700, "%d-saitig");
    SetInterfaceText(3730, "Normal");
    EXPECT_EQ(TuningCaption(0), "Gitarre 6-saitig (Normal - EBGDAE)");
    ClearInterfaceTexts();
}

TEST(Tunings, SelectingMovesTheProgramBetweenKinds) {
    GuitarSoundState state;               // guitar, program 24
    state.instrument = 26;                // the user chose another guitar sound
    EXPECT_TRUE(SelectTuning(state, 4));  // to the bass
    EXPECT_EQ(state.kindPrograms[kGuitarKind], 26);
    EXPECT_EQ(state.instrument, 33);
    EXPECT_TRUE(state.octaveLower);
    EXPECT_TRUE(SelectTuning(state, 8));  // violin sounds as written
    EXPECT_EQ(state.kindPrograms[kBassKind], 33);
    EXPECT_EQ(state.instrument, 40);
    EXPECT_FALSE(state.octaveLower);
    EXPECT_TRUE(SelectTuning(state, 1));
    EXPECT_EQ(state.instrument, 26);
    EXPECT_FALSE(SelectTuning(state, 0));  // same kind, same program
    CustomStrings custom;
    custom.octaveLower = false;
    SelectTuning(state, 12, custom);
    EXPECT_FALSE(state.octaveLower);
    EXPECT_FALSE(SelectTuning(state, 13));
    EXPECT_EQ(state.tuningIndex, 12);
}

// ---- Strings ---------------------------------------------------------------------------------

std::vector<tToneRec> Tones(std::initializer_list<int> pitches) {
    std::vector<tToneRec> tones;
    for (int p : pitches) {
        tToneRec r;
        r.pitch = int8_t(p);
        tones.push_back(r);
    }
    return tones;
}

std::vector<int> Strings(const std::vector<tToneRec>& tones) {
    std::vector<int> s;
    for (const tToneRec& t : tones)
        s.push_back(t.guitarString);
    return s;
}

TEST(GuitarStrings, AssignAndSpread) {
    FretboardTuning t = Tuning(0);
    GuitarGeometry g = LaidOut(t, 700);  // 16 frets
    struct Case {
        std::vector<int> pitches;
        std::vector<int> assigned, spread;
    } cases[] = {
        {{76, 77, 78}, {1, 1, 1}, {3, 2, 1}},  // all on string 1: spread to 3, 2, 1
        {{60, 62, 64}, {5, 4, 4}, {6, 5, 4}},
        {{52, 53}, {6, 6}, {6, 6}},  // nothing below the lowest string
        {{40, 76}, {0, 1}, {0, 1}},  // a tone below the guitar keeps no string
        {{55, 59, 62, 67}, {6, 5, 4, 3}, {6, 5, 4, 3}},
    };
    for (const Case& c : cases) {
        std::vector<tToneRec> tones;
        for (int p : c.pitches) {
            tToneRec r;
            r.pitch = int8_t(p);
            AssignString(r, 0, t);
            tones.push_back(r);
        }
        EXPECT_EQ(Strings(tones), c.assigned);
        SpreadOverStrings(tones, g);
        EXPECT_EQ(Strings(tones), c.spread);
    }
    // More tones than strings stay as they are.
    std::vector<tToneRec> seven = Tones({76, 77, 78, 79, 80, 81, 82});
    for (tToneRec& r : seven)
        r.guitarString = 1;
    SpreadOverStrings(seven, g);
    for (const tToneRec& r : seven)
        EXPECT_EQ(r.guitarString, 1);
}

TEST(GuitarStrings, SpreadNeverLeavesTheBoard) {
    // Tone 1 already lies on the lowest string and tone 0, lower still, has no string: the
    // rule would move tone 0 to a ninth string that an eight-string board does not have.
    CustomStrings custom;
    custom.count = 8;
    custom.pitches = {76, 71, 67, 62, 57, 52, 47, 42};
    FretboardTuning t = Tuning(12, false, custom);
    GuitarGeometry g = LaidOut(t, 700);
    std::vector<tToneRec> tones = Tones({10, 45});
    tones[0].guitarString = 0;
    tones[1].guitarString = 8;
    SpreadOverStrings(tones, g);
    EXPECT_EQ(tones[0].guitarString, 0);
    FretboardTuning six = Tuning(0);
    GuitarGeometry sixBoard = LaidOut(six, 700);
    tones = Tones({10, 52});
    AssignString(tones[0], 0, six);
    AssignString(tones[1], 0, six);
    ASSERT_EQ(Strings(tones), (std::vector<int>{0, 6}));
    SpreadOverStrings(tones, sixBoard);
    EXPECT_EQ(Strings(tones), (std::vector<int>{0, 6}));

    // Random chords on every tuning: every string stays on the board and every moved tone can
    // be fretted where it went.
    std::mt19937 rng(7);
    for (int index = 0; index < kTuningCount; ++index) {
        FretboardTuning tuning = Tuning(index);
        GuitarGeometry board = LaidOut(tuning, 700);
        for (int trial = 0; trial < 300; ++trial) {
            int n = 2 + int(rng() % unsigned(tuning.StringCount - 1));
            std::vector<int> pitches;
            for (int k = 0; k < n; ++k)
                pitches.push_back(20 + int(rng() % 80));
            std::sort(pitches.begin(), pitches.end());
            std::vector<tToneRec> chord;
            for (int p : pitches) {
                tToneRec r;
                r.pitch = int8_t(p);
                AssignString(r, 0, tuning);
                chord.push_back(r);
            }
            std::vector<int> before = Strings(chord);
            SpreadOverStrings(chord, board);
            for (size_t k = 0; k < chord.size(); ++k) {
                ASSERT_LE(chord[k].guitarString, tuning.StringCount);
                if (chord[k].guitarString != before[k]) {
                    EXPECT_GE(board.FretOf(chord[k].pitch, chord[k].guitarString), 0);
                }
            }
            // The miniature variant has no limit on the count and must hold as well.
            std::vector<tToneDef> defs;
            for (int p : pitches)
                defs.push_back(tToneDef{int8_t(p), 0, 0, 0});
            for (int extra = 0; extra < 4; ++extra)
                defs.insert(defs.begin(), tToneDef{5, 0, 0, 0});
            SpreadOverStrings(defs, board);
            for (const tToneDef& d : defs)
                ASSERT_LE(d.weight, tuning.StringCount);
        }
    }
}

TEST(GuitarStrings, DegreeLabelsLieOnTheTwoLowestStrings) {
    FretboardTuning t = Tuning(0);
    EXPECT_EQ(DegreeString(52, t), 6);  // E: the open low string
    EXPECT_EQ(DegreeString(64, t), 6);  // any octave folds onto the lowest string
    EXPECT_EQ(DegreeString(57, t), 5);  // A reaches string 5
    EXPECT_EQ(DegreeString(62, t), 5);  // D is moved down to string 5
    EXPECT_EQ(DegreeString(51, t), 5);
}

TEST(MicroGuitar, LayoutAndAutomaticOctave) {
    FretboardTuning t = Tuning(0);
    MicroGuitarGeometry m(&t);
    m.LayoutMini(0, 120, 5);
    EXPECT_EQ(m.BoardHeight, 36);
    EXPECT_EQ(m.FretX[0], 8);
    EXPECT_EQ(m.FretCount, 5);
    EXPECT_EQ(m.LastNote, 81);
    EXPECT_EQ(m.OctaveShift, 0);  // the guitar's own range is shown as written
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(m.StringY[size_t(s)], 3 * (2 * s - 1) - 1);

    FretboardTuning bass = Tuning(4);  // 40..45 with five frets: shown an octave higher
    MicroGuitarGeometry b(&bass);
    b.LayoutMini(40, 100, 5);
    EXPECT_EQ(b.BoardHeight, 40);
    EXPECT_EQ(b.OctaveShift, 12);

    CustomStrings high;
    high.count = 4;
    high.pitches = {84, 76, 69, 62, 0, 0, 0, 0};
    FretboardTuning h = Tuning(12, false, high);
    MicroGuitarGeometry hm(&h);
    hm.LayoutMini(0, 100, 5);  // 62..89
    EXPECT_EQ(hm.OctaveShift, -12);
}

}  // namespace
}  // namespace vl
