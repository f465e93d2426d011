/*
 * Pins the catalog of chords, inversions, intervals, scales and progressions at two levels: the
 * exact bytes of its block and the music those bytes spell. The layout test writes through the
 * setters and reads the raw bytes back, and the tests of the built-in block go from a checksum
 * over spot bytes to whole tables of pitches and spellings. The naming tests then fill a copy of
 * the block from the interface texts. Those texts and the name tables are shared by the whole
 * program, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/byte_io.h"
#include "base/crc32.h"
#include "base/texts.h"
#include "music/catalog.h"
#include "music/chord_types.h"
#include "music/names.h"

namespace vl {
namespace {

using S = CatalogSection;

std::vector<int> Pitches(const tChordData& d, S section, int entry) {
    std::vector<int> r;
    for (const auto& t : d.Tones(section, entry))
        r.push_back(t.pitch);
    return r;
}

// Pitches relative to the first tone.
std::vector<int> Semitones(const tChordData& d, S section, int entry) {
    // Runs from the back so that p[0] is subtracted from itself last; going forward would make it
    // 0 first and leave the other pitches absolute. {60, 64, 67} becomes {0, 4, 7}, and an empty
    // list never enters the loop.
    auto p = Pitches(d, section, entry);
    for (size_t i = p.size(); i-- > 0;)
        p[i] -= p[0];
    return p;
}

std::string SpelledNames(const tChordData& d, S section, int entry) {
    std::string r;
    for (const auto& t : d.Tones(section, entry))
        r += (r.empty() ? "" : " ") + LetterName(t.pitch, t.spelling);
    return r;
}

class Catalog : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearInterfaceTexts();
        ResetMusicNames();
    }
    // The texts and names outlive the fixture, so they are also reset afterwards, or a translated
    // name could reach a later test in the same process.
    void TearDown() override { SetUp(); }
};

TEST_F(Catalog, BlockLayoutIsTheStoredFormat) {
    // A named section takes 12120 bytes: 120 entries of 48 bytes (5760), 120 count bytes and 120
    // names of 52 bytes (6240). Four of them make 48480, and the progressions add 5760 + 120
    // without names, which gives 54360.
    EXPECT_EQ(sizeof(tChordData), 54360u);
    EXPECT_EQ(tChordData::StructureOffset(S::Inversions, 1), 12120u);
    // An entry is twelve tones of four bytes each, so entry 2 starts 48 bytes into its section.
    EXPECT_EQ(tChordData::StructureOffset(S::Intervals, 2), 24240u + 48);
    EXPECT_EQ(tChordData::ToneCountOffset(S::Scales, 1), 36360u + 5760);
    EXPECT_EQ(tChordData::NameOffset(S::Chords, 120), 5880u + 119 * 52);
    EXPECT_EQ(tChordData::StructureOffset(S::Progressions, 1), 48480u);
    EXPECT_EQ(tChordData::ToneCountOffset(S::Progressions, 120), 54359u);
    // Progressions have no name area, so asking for an offset there is an error of its own kind,
    // apart from an entry number outside 1 to 120.
    EXPECT_THROW(tChordData::NameOffset(S::Progressions, 1), std::invalid_argument);
    EXPECT_THROW(tChordData::StructureOffset(S::Chords, 0), std::out_of_range);
    EXPECT_THROW(tChordData::StructureOffset(S::Chords, 121), std::out_of_range);

    tChordData d;
    d.SetTones(S::Scales, 5, std::vector<tToneDef>{{60, 0, 0, 1}, {63, 1, 0, 0}});
    d.SetName(S::Scales, 5, "Caf\u00E9");
    const auto& raw = d.Raw();
    // Entry 5 starts at 4 * 48 because entries count from 1. Its second tone is four bytes further
    // on, with the pitch first and the spelling next.
    EXPECT_EQ(raw[36360 + 4 * 48 + 4], 63);
    EXPECT_EQ(raw[36360 + 4 * 48 + 5], 1);
    EXPECT_EQ(raw[36360 + 5760 + 4], 2);
    const size_t name = 36360 + 5880 + 4 * 52;
    // A name is a length byte followed by up to 51 characters. The length is 4 although the UTF-8
    // text has five bytes, because the stored form uses one byte for the accented letter.
    EXPECT_EQ(raw[name], 4);
    EXPECT_EQ(raw[name + 4], 0xE9);  // Windows-1252
    EXPECT_EQ(d.Name(S::Scales, 5), "Caf\u00E9");
    d.SetName(S::Scales, 5, std::string(60, 'x'));  // cut to 51 characters
    // raw is a reference to the block inside d, so it shows the new name without being fetched
    // again.
    EXPECT_EQ(raw[name], 51);
    EXPECT_EQ(tChordData::FromBytes(raw), d);
    std::vector<uint8_t> shorter(raw.begin(), raw.end() - 1);
    EXPECT_THROW(tChordData::FromBytes(shorter), FormatError);
    // A damaged count byte never lets an entry read past its twelve tones.
    d.SetToneCount(S::Scales, 5, 200);
    EXPECT_EQ(d.Tones(S::Scales, 5).size(), 12u);
}

TEST_F(Catalog, BuiltInBlockIsByteExact) {
    const auto& raw = BuiltInCatalog().Raw();
    // The checksum covers the whole block, so any changed byte fails here. The checks below it
    // still run and can show which section moved.
    EXPECT_EQ(Crc32(raw), 0x175183CFu) << std::hex << Crc32(raw);
    // Spot checks at the section offsets.
    EXPECT_EQ(raw[0], 60);                    // chord 1: C
    EXPECT_EQ(raw[3], 5);                     // weight of its lowest tone
    EXPECT_EQ(raw[4], 64);                    // E
    EXPECT_EQ(raw[5760], 3);                  // three tones
    EXPECT_EQ(raw[5880], 5);                  // "major"
    EXPECT_EQ(raw[5760 + 26], 5);             // chord 27 has five tones
    EXPECT_EQ(raw[5760 + 27], 0);             // chord 28 is the user's
    EXPECT_EQ(raw[12120 + 12 * 48], 59);      // inversion 13 starts on B below C
    // In an inversion the info byte of the first tone has the chord type code, which is the
    // chord's entry number less one: code 8 is chord 9. The info byte of the second tone has the
    // number of the inversion.
    EXPECT_EQ(raw[12120 + 12 * 48 + 2], 8);   // chord type code of the major seventh
    EXPECT_EQ(raw[12120 + 12 * 48 + 6], 3);   // third inversion
    EXPECT_EQ(raw[24240 + 36 * 48 + 4], 96);  // interval 37: three octaves above C
    EXPECT_EQ(raw[24240 + 5760 + 36], 2);
    EXPECT_EQ(raw[24240 + 5760 + 37], 0);
    EXPECT_EQ(raw[36360 + 5 * 48], 57);     // scale 6 starts on A below C
    EXPECT_EQ(raw[36360 + 5760 + 10], 12);  // the chromatic scale has twelve tones
    EXPECT_EQ(raw[48480], 67);              // progression 1: V - I
    EXPECT_EQ(raw[48480 + 4], 60);
    // The second chord of the progression: pitch 61, spelled one letter step up as Db, with type
    // code 11, the 7(b5) chord.
    EXPECT_EQ(raw[48480 + 14 * 48 + 4], 61);  // progression 15: bII on Db
    EXPECT_EQ(raw[48480 + 14 * 48 + 5], 1);
    EXPECT_EQ(raw[48480 + 14 * 48 + 6], 11);
    EXPECT_EQ(raw[54240], 2);
    EXPECT_EQ(raw[54240 + 34], 5);
    EXPECT_EQ(raw[54240 + 35], 0);
}

TEST_F(Catalog, BuiltInChordsHaveTheirIntervalsSpellingsAndWeights) {
    struct Chord {
        std::vector<int> semitones;
        const char* spelled;
        int firstWeight;
    };
    // In entry order, so chords[e - 1] belongs to entry e. The weight is given for the lowest tone
    // only, since each next tone weighs one less: a major triad has 5, 4, 3 and a chord of six
    // tones runs from 6 down to 1.
    const Chord chords[27] = {
        {{0, 4, 7}, "C E G", 5},
        {{0, 3, 7}, "C Eb G", 5},
        {{0, 3, 6}, "C Eb Gb", 6},
        {{0, 4, 8}, "C E G#", 5},
        {{0, 2, 7}, "C D G", 5},
        {{0, 5, 7}, "C F G", 5},
        {{0, 4, 7, 10}, "C E G Bb", 5},
        {{0, 3, 7, 10}, "C Eb G Bb", 5},
        {{0, 4, 7, 11}, "C E G B", 5},
        {{0, 3, 7, 11}, "C Eb G B", 5},
        {{0, 3, 6, 9}, "C Eb Gb Bbb", 6},
        {{0, 4, 6, 10}, "C E Gb Bb", 5},
        {{0, 3, 6, 10}, "C Eb Gb Bb", 5},
        {{0, 4, 8, 10}, "C E G# Bb", 5},
        {{0, 5, 7, 10}, "C F G Bb", 5},
        {{0, 4, 7, 9}, "C E G A", 6},
        {{0, 3, 7, 9}, "C Eb G A", 6},
        {{0, 4, 7, 9, 11}, "C E G A B", 6},
        {{0, 4, 7, 11, 14}, "C E G B D", 6},
        {{0, 4, 7, 9, 11, 14}, "C E G A B D", 6},
        {{0, 3, 7, 9, 14}, "C Eb G A D", 6},
        {{0, 3, 7, 11, 14}, "C Eb G B D", 6},
        {{0, 3, 7, 9, 11, 14}, "C Eb G A B D", 6},
        {{0, 4, 7, 10, 13}, "C E G Bb Db", 6},
        {{0, 4, 7, 10, 14}, "C E G Bb D", 6},
        {{0, 4, 7, 10, 15}, "C E G Bb D#", 5},
        {{0, 3, 7, 10, 14}, "C Eb G Bb D", 6},
    };
    const auto& d = BuiltInCatalog();
    for (int e = 1; e <= 27; ++e) {
        const Chord& c = chords[e - 1];
        EXPECT_EQ(Semitones(d, S::Chords, e), c.semitones) << "chord " << e;
        // Semitones() drops the absolute pitch, so the root on middle C needs its own check.
        EXPECT_EQ(d.Tone(S::Chords, e, 0).pitch, 60) << "chord " << e;
        EXPECT_EQ(SpelledNames(d, S::Chords, e), c.spelled) << "chord " << e;
        auto tones = d.Tones(S::Chords, e);
        for (size_t i = 0; i < tones.size(); ++i) {
            EXPECT_EQ(tones[i].weight, c.firstWeight - static_cast<int>(i)) << e << "/" << i;
            EXPECT_EQ(tones[i].info, 0) << e;
        }
    }
}

TEST_F(Catalog, BuiltInInversionsIntervalsScalesAndProgressions) {
    const auto& d = BuiltInCatalog();
    struct Inversion {
        int entry, code, inversion;
        std::vector<int> pitches;
    };
    // The pitches can be derived from the code. Code 2 is chord 3 with semitones 0, 3, 6; its
    // second inversion lifts the two lowest tones by an octave, so 60, 63, 66 becomes 66, 72, 75.
    const Inversion inversions[] = {
        {1, 0, 0, {60, 64, 67}},      {2, 0, 1, {64, 67, 72}},       {3, 0, 2, {67, 72, 76}},
        {9, 2, 2, {66, 72, 75}},      {13, 8, 3, {59, 60, 64, 67}},  {17, 6, 3, {58, 60, 64, 67}},
        {21, 7, 3, {70, 72, 75, 79}}, {25, 12, 3, {70, 72, 75, 78}}, {26, 3, 0, {60, 64, 68}},
    };
    for (const auto& v : inversions) {
        EXPECT_EQ(Pitches(d, S::Inversions, v.entry), v.pitches) << "inversion " << v.entry;
        EXPECT_EQ(d.Tone(S::Inversions, v.entry, 0).info, v.code) << v.entry;
        EXPECT_EQ(d.Tone(S::Inversions, v.entry, 1).info, v.inversion) << v.entry;
    }
    EXPECT_EQ(d.ToneCount(S::Inversions, 27), 0);

    for (int i = 1; i <= 37; ++i) {
        // The loop reads both tones, so a wrong count ends the test here.
        ASSERT_EQ(d.ToneCount(S::Intervals, i), 2);
        tToneDef upper = d.Tone(S::Intervals, i, 1);
        EXPECT_EQ(d.Tone(S::Intervals, i, 0).pitch, 60);
        EXPECT_EQ(upper.pitch, 59 + i);
        // Upper tones are spelled with flats: interval 2 is pitch 61, pitch class 1, written as Db
        // with spelling 1. Unaltered tones have 0.
        EXPECT_EQ(upper.spelling, FlatSpelling[(59 + i) % 12].altered ? 1 : 0);
        EXPECT_EQ(upper.weight, 0);
    }
    EXPECT_EQ(d.Name(S::Intervals, 7), "5-");
    EXPECT_EQ(d.Name(S::Intervals, 20), "12");
    EXPECT_EQ(d.Name(S::Intervals, 21), "");

    struct Scale {
        int entry, first;
        std::vector<int> semitones;
        const char* spelled;
    };
    // first is the absolute starting pitch and the semitones count from it, so scale 6 with 57
    // begins on the A below middle C. The spelled names tell apart scales that share pitches but
    // are written with sharps or flats.
    const Scale scales[] = {
        {1, 60, {0, 2, 4, 5, 7, 9, 11, 12}, "C D E F G A B C"},
        {6, 57, {0, 2, 3, 5, 7, 8, 10, 12}, "A B C D E F G A"},
        {11, 60, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "C Db D Eb E F F# G Ab A Bb B"},
        {14, 60, {0, 3, 5, 6, 7, 10, 12}, "C Eb F Gb G Bb C"},
        {16, 67, {0, 2, 4, 5, 7, 9, 10, 11, 12}, "G A B C D E F F# G"},
        {21, 67, {0, 1, 4, 5, 7, 8, 10, 12}, "G Ab B C D Eb F G"},
        {23, 56, {0, 1, 3, 4, 6, 8, 9, 12}, "G# A B C D E F G#"},
        {29, 56, {0, 1, 3, 4, 6, 8, 10, 12}, "G# A B C D E F# G#"},
        {30, 60, {0, 2, 3, 5, 6, 8, 9, 11, 12}, "C D D# F F# G# A B C"},
        {31, 60, {0, 1, 3, 4, 6, 7, 9, 10, 12}, "C Db Eb E Gb G A Bb C"},
    };
    for (const auto& s : scales) {
        EXPECT_EQ(d.Tone(S::Scales, s.entry, 0).pitch, s.first) << "scale " << s.entry;
        EXPECT_EQ(Semitones(d, S::Scales, s.entry), s.semitones) << "scale " << s.entry;
        EXPECT_EQ(SpelledNames(d, S::Scales, s.entry), s.spelled) << "scale " << s.entry;
    }
    // Every built-in tone is spelled with at most a double accidental.
    for (S section : {S::Chords, S::Inversions, S::Intervals, S::Scales}) {
        for (int e = 1; e <= BuiltInEntries(section); ++e) {
            for (const auto& t : d.Tones(section, e)) {
                EXPECT_NE(LetterName(t.pitch, t.spelling), "???") << e;
                // The spelling is the distance from the sounding pitch to the written letter, so
                // their sum has to be a natural tone: Db is 61 + 1 = 62, D, and Bbb is 69 + 2 =
                // 71, B.
                EXPECT_FALSE(FlatSpelling[Mod(t.pitch + t.spelling, 12)].altered) << e;
            }
        }
    }

    struct Prog {
        int entry;
        const char* label;
        std::vector<int> roots;
    };
    const Prog progs[] = {
        {1, "V - I", {67, 60}},
        {6, "VII dim7 - I mi", {59, 60}},
        {13, "II mi7(b5) - V 7(b9) - I maj7", {62, 67, 60}},
        {16, "II mi7(b5) - bII 7(b5) - I mi7", {62, 61, 60}},
        {30, "bIII - I mi", {63, 60}},
        {33, "I - VI mi - IV - V - I", {60, 69, 65, 67, 60}},
        {34, "I mi - bVI - bVII - I mi", {60, 56, 58, 60}},
        {35, "I mi - bVI - IV mi - V - I mi", {60, 56, 53, 55, 60}},
    };
    for (const auto& p : progs) {
        auto chords = d.Tones(S::Progressions, p.entry);
        EXPECT_EQ(ProgressionLabel(chords), p.label) << "progression " << p.entry;
        // The label does not fix the octave: V is 67 in progression 33 and 55 in progression 35.
        // The roots are therefore compared as well.
        EXPECT_EQ(Pitches(d, S::Progressions, p.entry), p.roots) << "progression " << p.entry;
        for (const auto& c : chords)
            EXPECT_EQ(c.weight, 0);
    }
    // Reading the name of a progression gives an empty string, while NameOffset throws for the
    // same section.
    EXPECT_EQ(d.Name(S::Progressions, 1), "");
}

TEST_F(Catalog, BuiltInNamesAreWhatFillingFromNoTextsLeaves) {
    tChordData d = BuiltInCatalog();
    EXPECT_EQ(d.Name(S::Chords, 7), "7");
    EXPECT_EQ(d.Name(S::Inversions, 1), "major (root position)");
    EXPECT_EQ(d.Name(S::Inversions, 17), "7 (third inversion)");
    FillCatalogNames(d);
    // With no texts set, filling must reproduce the same names. Comparing whole blocks also shows
    // that it leaves tones and counts alone.
    EXPECT_EQ(d, BuiltInCatalog());
    // The built-in chord names and the built-in suffixes agree.
    for (int i = 2; i < kChordSuffixCount; ++i) {
        // Codes count from 0 and entries from 1, hence the + 1: code 6 is chord 7. The first two
        // suffixes are left out of the comparison.
        EXPECT_EQ(d.Name(S::Chords, CodeForSuffixIndex(i) + 1), kBuiltInChordSuffixes[i]) << i;
    }
}

TEST_F(Catalog, FillCatalogNamesTakesTheTextsAndComposesInversions) {
    tChordData d = BuiltInCatalog();
    // A user's inversion of a user chord, and one whose code points nowhere.
    d.SetTones(S::Chords, 28, std::vector<tToneDef>{{60, 0, 0, 0}, {62, 0, 0, 0}, {67, 0, 0, 0}});
    d.SetName(S::Chords, 28, "my chord");
    // Code 27 points to chord 28 and the 1 in the second tone asks for the first inversion, so the
    // name can be composed from "my chord".
    d.SetTones(S::Inversions, 27,
               std::vector<tToneDef>{{62, 0, 27, 0}, {67, 0, 1, 0}, {72, 0, 0, 0}});
    d.SetTones(S::Inversions, 28, std::vector<tToneDef>{{62, 0, 255, 0}, {67, 0, 1, 0}});
    d.SetName(S::Inversions, 28, "kept");
    // Here the chord code is valid but inversion 9 has no wording, so the stored name has to
    // survive.
    d.SetTones(S::Inversions, 29, std::vector<tToneDef>{{62, 0, 0, 0}, {67, 0, 9, 0}});
    d.SetName(S::Inversions, 29, "kept too");

    SetInterfaceText(3000, "Dur");
    SetInterfaceText(3010, "7 (dominant)");
    SetInterfaceText(1511, "Erste Umkehrung");
    SetInterfaceText(3100, std::string(70, 'p'));
    SetInterfaceText(3149, "16-");
    SetInterfaceText(3358, "Halbton-Ganzton");
    SetInterfaceText(322, "m");
    FillCatalogNames(d);
    EXPECT_EQ(d.Name(S::Chords, 1), "Dur");
    // Text 322 changes the suffix of the minor chord, not its catalog name, so "minor" stays.
    EXPECT_EQ(d.Name(S::Chords, 2), "minor");  // no text: unchanged
    EXPECT_EQ(d.Name(S::Chords, 28), "my chord");
    EXPECT_EQ(d.Name(S::Intervals, 1), std::string(51, 'p'));
    EXPECT_EQ(d.Name(S::Intervals, 26), "16-");
    EXPECT_EQ(d.Name(S::Scales, 31), "Halbton-Ganzton");
    EXPECT_EQ(d.Name(S::Inversions, 1), "Dur (root position)");
    // The inversion text is put in lower case inside the brackets, while the chord name keeps its
    // capitals.
    EXPECT_EQ(d.Name(S::Inversions, 2), "Dur (erste umkehrung)");
    // Inversion 15 has to use the chord name filled in by the same call, so chord names must be in
    // place before inversions are composed from them.
    EXPECT_EQ(d.Name(S::Inversions, 15), "7 (dominant) (erste umkehrung)");
    EXPECT_EQ(d.Name(S::Inversions, 27), "my chord (erste umkehrung)");
    EXPECT_EQ(d.Name(S::Inversions, 28), "kept");
    EXPECT_EQ(d.Name(S::Inversions, 29), "kept too");
    // Text 3010 serves both as the name of chord 7 and as the suffix of code 6.
    EXPECT_EQ(ChordSuffixForCode(6), "7 (dominant)");
    EXPECT_EQ(ChordSuffixForCode(1), "m");
    EXPECT_EQ(ChordSuffixForCode(0), "");
}

TEST_F(Catalog, IntervalItemNames) {
    const auto& d = BuiltInCatalog();
    EXPECT_EQ(IntervalItemName(d, 1), "1");
    EXPECT_EQ(IntervalItemName(d, 8), "5 up");
    // Item 32 is interval 8 downwards and item 26 below is interval 2 downwards: in both the
    // interval is the item number less 24.
    EXPECT_EQ(IntervalItemName(d, 32), "5 down");
    // The texts are patterns, and %s may stand before or after the direction word.
    SetInterfaceText(3190, "%s aufw\u00E4rts");
    SetInterfaceText(3192, "abw\u00E4rts %s");
    EXPECT_EQ(IntervalItemName(d, 3), "2 aufw\u00E4rts");
    EXPECT_EQ(IntervalItemName(d, 26), "abw\u00E4rts 2-");
    // Numbers outside the items give an empty string instead of an exception.
    EXPECT_EQ(IntervalItemName(d, 0), "");
    EXPECT_EQ(IntervalItemName(d, 145), "");
}

}  // namespace
}  // namespace vl
