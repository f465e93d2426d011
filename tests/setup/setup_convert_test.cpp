/*
 * Checks the conversions of exercise setups from version 2 to 4 and between versions 4 and 5. Most
 * tests take a default setup, change a few bytes or fields, convert it and compare the result;
 * some convert it back to show what survives the round trip. Block(n) gives access to the bytes of
 * exercise n inside the version 4 record, so writes through it are seen by the next conversion,
 * while version 5 values are mostly read through accessors.
 */
#include <gtest/gtest.h>

#include "setup/setup_convert.h"

namespace vl {
namespace {

using ToneV4 = tToneExSetupV4;
using RhythmV4 = tRhythmExSetupV4;

TEST(SetupConvert, DefaultVersion4BecomesVersion5) {
    const tExSetupV5 s = ConvertSetupV4ToV5(DefaultSetupV4());
    EXPECT_TRUE(s.HasCurrentHeader());
    const auto& t = s.ToneEx(1);
    EXPECT_EQ(t.SelectedItems(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(t.PlayHarmonic());
    EXPECT_TRUE(t.PlayArpeggioUp() && t.PlayArpeggioDown());
    EXPECT_EQ(t.RootByte(), 0x10);
    EXPECT_EQ(t.Roots().SelectedKeyCount(), 12);  // root code 0
    EXPECT_EQ(t.Roots().Reserved(), 1);
    EXPECT_EQ(t.Roots().Position(), RootPosition::RootOfKey);
    EXPECT_EQ(t.Roots().UpperLimit(), 72);
    EXPECT_EQ(t.Roots().LowerLimit(), 53);
    EXPECT_FALSE(t.CommonRoot());
    // Restriction byte 2 (not restricted), option 6 forced, flag A set.
    EXPECT_EQ(t.Options(), (tExOptionWords{0x07E03E3Fu, 0x17Fu, 0x04000303u, 0x0000000Au}));
    // Exercise 3 reads byte 63 as its common root, not as option 8.
    EXPECT_TRUE(s.ToneEx(3).CommonRoot());
    // The word lacks 0x100, the bit of option 8, which exercise 1 has set in its 0x17F.
    EXPECT_EQ(s.ToneEx(3).Options().ForcedOptions, 0x7Fu);

    const auto& r = s.RhythmEx(5);
    EXPECT_EQ(r.TimeSignatures(), TimeSignatureSet().set(4));
    EXPECT_EQ(r.NoteEntries(), NoteEntrySet().set(2).set(3));
    EXPECT_EQ(r.StoredSpeed(), 90);
    EXPECT_EQ(r.Bars(), 1);
    EXPECT_EQ(r.Corrections(), 2);
    EXPECT_EQ(r.Strictness(), 1);

    // Version 4 has no exercises 11 and 12.
    for (int ex : {11, 12}) {
        const auto part = s.ExercisePart(ex);
        const auto def = DefaultSetup().ExercisePart(ex);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), def.begin())) << "exercise " << ex;
    }
}

// A version 4 record whose exercise 1 carries the given root code.
tExSetupV5 WithRootCode(uint8_t code, int exercise = 1) {
    tExSetupV4 v4 = DefaultSetupV4();
    v4.Block(exercise)[ToneV4::kRootCode] = code;
    return ConvertSetupV4ToV5(v4);
}

TEST(SetupConvert, RootCodesBecomeRootsParts) {
    struct Case {
        uint8_t code;
        std::vector<int> fifths;
        RootOrder order;
        uint8_t reserved;
        bool rootTones;
    };
    // Keys are numbered by fifths from C, flats negative. The pitch class is 7 times the number,
    // modulo 12: -3 gives -21, which is 3, E flat.
    const std::vector<int> all = {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5};
    // Codes 5 and 6 take every third fifth, which makes minor-third steps, and 7 and 8 every
    // second, which makes whole tones. The single keys use two numberings: with root tones the
    // code is 11 plus the pitch class (14 is 3, E flat), without them the cases fit 31 plus the
    // fifths (27 is -4, 36 is 5).
    const Case cases[] = {
        {2, all, RootOrder::Random, 1, false},
        {3, all, RootOrder::Next, 1, false},
        {4, all, RootOrder::Previous, 1, false},
        {5, {-6, -3, 0, 3}, RootOrder::Previous, 0, false},
        {6, {-6, -3, 0, 3}, RootOrder::Next, 0, false},
        {7, {-6, -4, -2, 0, 2, 4}, RootOrder::Next, 0, false},
        {8, {-6, -4, -2, 0, 2, 4}, RootOrder::Previous, 0, false},
        {14, {-3}, RootOrder::Random, 0, true},  // pitch class 3: E flat major
        {11, {0}, RootOrder::Random, 0, true},
        {17, {-6}, RootOrder::Random, 0, true},   // pitch class 6: G flat major
        {27, {-4}, RootOrder::Random, 0, false},  // A flat major
        {36, {5}, RootOrder::Random, 0, false},
        {9, {-1, 0, 1}, RootOrder::Random, 0, false},  // no meaning: the default stays
        {200, {-1, 0, 1}, RootOrder::Random, 0, false},
    };
    for (const auto& c : cases) {
        const tExSetupV5 s = WithRootCode(c.code);
        const auto& t = s.ToneEx(1);
        EXPECT_EQ(t.Roots().SelectedFifths(), c.fifths) << "code " << int(c.code);
        EXPECT_EQ(t.Roots().Order(), c.order) << "code " << int(c.code);
        EXPECT_EQ(t.Roots().Reserved(), c.reserved) << "code " << int(c.code);
        EXPECT_EQ(t.Roots().ChoosesRootTones(), c.rootTones) << "code " << int(c.code);
        EXPECT_EQ(t.Roots().Position(), RootPosition::RootOfKey);
        EXPECT_EQ(t.RootByte(), 16);
    }
    // Exercise 2 with byte 72 set keeps the position "diatonic interval".
    tExSetupV4 v4 = DefaultSetupV4();
    v4.Block(2)[ToneV4::kExtra] = 1;
    EXPECT_EQ(ConvertSetupV4ToV5(v4).ToneEx(2).Roots().Position(), RootPosition::DiatonicInterval);
}

TEST(SetupConvert, Version5RootsAndTonicsGoBackToVersion4) {
    tExSetupV5 s = DefaultSetup();
    s.ToneEx(1).SetRootByte(0x02);   // random roots over three octaves
    s.ToneEx(1).SetItem(70, true);   // a user chord that version 4 cannot hold
    s.ToneEx(1).SetTonicByte(0x31);  // root chord, played
    s.ToneEx(7).SetRootByte(0x10);
    // Only with the old flags cleared does -3 stand alone, as the single-key code 14 requires.
    s.ToneEx(7).Roots().ClearKeyFlags();
    s.ToneEx(7).Roots().SetKeyFlag(-3, true);
    s.ToneEx(7).Roots().SetChoosesRootTones(true);
    s.ToneEx(7).Roots().SetLimits(80, 40);
    s.ToneEx(8).SetRootByte(0x10);
    s.ToneEx(8).Roots().ClearKeyFlags();
    s.ToneEx(8).Roots().SetKeyFlag(-4, true);
    s.ToneEx(10).SetInversionsChoice(2);
    s.ToneEx(10).SetAddRootBass(true);
    s.ToneEx(2).SetRootByte(0x10);  // position 3 is stored in exercise 2's default
    const tExSetupV4 v4 = ConvertSetupV5ToV4(s, {1, 0});

    auto b1 = v4.Block(1);
    // Three octaves are 36 semitones, here 48 to 83 inclusive.
    EXPECT_EQ(b1[ToneV4::kUpper], 83);
    EXPECT_EQ(b1[ToneV4::kLower], 48);
    EXPECT_EQ(b1[ToneV4::kRootCode], 0);  // the stored part has three keys
    // Version 4 writes the same choice as 0x11 instead of 0x31, so the byte has to be translated,
    // not copied.
    EXPECT_EQ(b1[ToneV4::kTonic], 0x11);
    EXPECT_EQ(b1[0], 1);
    EXPECT_EQ(b1[1], 1);
    // Exercise 1 starts behind 16 header bytes, and its first 60 bytes are item flags, so this is
    // the first byte after them.
    EXPECT_EQ(v4.Bytes()[16 + 60], 0) << "entry 70 must not spill into the play bytes";
    EXPECT_EQ(v4.Block(7)[ToneV4::kRootCode], 14);
    EXPECT_EQ(v4.Block(7)[ToneV4::kUpper], 80);
    EXPECT_EQ(v4.Block(8)[ToneV4::kRootCode], 27);
    // The low digit holds the inversions choice, 2, and 0x10 the added root bass.
    EXPECT_EQ(v4.Block(10)[ToneV4::kExtra], 0x12);
    // In exercise 2 the same byte carries the root position: 1 stands for the diatonic interval,
    // even though the root byte was replaced.
    EXPECT_EQ(v4.Block(2)[ToneV4::kExtra], 1);
    EXPECT_EQ(v4.Block(1)[ToneV4::kExtra], 0);
    // Rhythm bytes from the settings, and the unread byte 35 kept from the built-in record.
    EXPECT_EQ(v4.Block(4)[RhythmV4::kAutoShowRhythm], 1);
    EXPECT_EQ(v4.Block(4)[RhythmV4::kPlayWithMetronome], 0);
    EXPECT_EQ(v4.Block(4)[35], 208);
    EXPECT_EQ(v4.Block(6)[35], 0);

    // Back in version 5 the user chord is gone and the single keys come back.
    const tExSetupV5 back = ConvertSetupV4ToV5(v4);
    EXPECT_FALSE(back.ToneEx(1).Item(70));
    EXPECT_EQ(back.ToneEx(7).Roots().SelectedFifths(), std::vector<int>{-3});
    EXPECT_TRUE(back.ToneEx(7).Roots().ChoosesRootTones());
    EXPECT_EQ(back.ToneEx(8).Roots().SelectedFifths(), std::vector<int>{-4});
    EXPECT_EQ(back.ToneEx(10).InversionsChoice(), 2);
    EXPECT_TRUE(back.ToneEx(10).AddRootBass());
}

// Exercise 1 uses a key code without root tones and exercise 7 one with them, so both numberings
// make the trip.
TEST(SetupConvert, Version4ReadAndWrittenBackKeepsWhatVersion4Has) {
    tExSetupV4 v4 = DefaultSetupV4();
    auto b = v4.Block(1);
    b[0] = 0;
    b[16] = 1;
    b[59] = 1;  // entry 60
    b[60] = 1;
    b[61] = 0;
    b[62] = 1;
    b[ToneV4::kTonic] = 0x21;  // cadence, played
    b[ToneV4::kRootCode] = 27;
    b[ToneV4::kUpper] = 70;
    b[ToneV4::kLower] = 50;
    v4.Block(7)[ToneV4::kRootCode] = 14;
    v4.Block(7)[ToneV4::kTonic] = 0x10;
    const tExSetupV4 again = ConvertSetupV5ToV4(ConvertSetupV4ToV5(v4));
    for (int ex : {1, 7}) {
        auto x = v4.Block(ex);
        auto y = again.Block(ex);
        // Bytes 0 to 62 are the 60 item flags and the three play bytes; of the later ones only the
        // four named below are compared.
        for (size_t i = 0; i < 63; ++i)
            EXPECT_EQ(x[i], y[i]) << "exercise " << ex << " byte " << i;
        for (size_t i : {ToneV4::kTonic, ToneV4::kRootCode, ToneV4::kUpper, ToneV4::kLower})
            EXPECT_EQ(x[i], y[i]) << "exercise " << ex << " byte " << i;
    }
}

// The first conversion may lose values, such as speed 300 cut to 250, so the test compares the two
// version 4 results and not the version 5 setups. What version 4 can hold must then come back
// unchanged.
TEST(SetupConvert, Version5ToVersion4IsStableAfterOneRound) {
    tExSetupV5 s = DefaultSetup();
    s.ToneEx(3).SetCommonRoot(false);
    s.RhythmEx(5).SetSpeed(300);  // version 4 holds at most 250
    const tExSetupV4 first = ConvertSetupV5ToV4(s);
    EXPECT_EQ(first.Block(5)[RhythmV4::kSpeed], 250);
    EXPECT_EQ(first.HeaderText().bytes(), kSetupHeaderV4);
    const tExSetupV4 second = ConvertSetupV5ToV4(ConvertSetupV4ToV5(first));
    EXPECT_EQ(first, second);
}

TEST(SetupConvert, OptionBytesAndWordsCarryEachOther) {
    // The top bytes 0xAB and 0xCD reappear in the expected words: the conversion keeps these bits
    // of the target and sets only lower ones.
    const tExOptionWords target{0, 0, 0xAB000000u, 0xCD000000u};
    struct Case {
        V4OptionBytes bytes;
        tExOptionWords words;
    } cases[] = {
        {{0, 0, 0, 0, 0}, {0x07E03E3Fu, 0x3Fu, 0xAB000303u, 0xCD00000Au}},
        {{0x85, 1, 1, 1, 1}, {0x07603E30u, 0x1F5u, 0xAB000303u, 0xCD02000Au}},
        {{0x80, 0, 1, 0, 0}, {0x07E03E30u, 0xB0u, 0xAB000303u, 0xCD00000Au}},
    };
    // In 0x85 the bit 0x80 marks restricted options and the low digit 5 goes into the second word.
    // With 0x30, present in each case, and the bits 0x40, 0x80 and 0x100 for the next three bytes,
    // this makes 0x1F5. With only the middle one of those bytes set, 0x30 plus 0x80 gives 0xB0.
    for (const auto& c : cases) {
        const tExOptionWords w = OptionWordsFromV4(c.bytes, target);
        EXPECT_EQ(w, c.words);
        V4OptionBytes back = V4OptionBytesFrom(w);
        // Restriction bits 0..3 come back only when the options are restricted.
        EXPECT_EQ(back, c.bytes);
    }
    // Allowed options that the user may change are written as "forced on" flags.
    const V4OptionBytes all = V4OptionBytesFrom({0xFFFFFFFFu, 0, 0, 0});
    EXPECT_EQ(all, (V4OptionBytes{0, 1, 1, 1, 0}));
}

TEST(SetupConvert, RhythmBlocksGainDottedAndTripletEntries) {
    tExSetupV4 v4 = DefaultSetupV4();
    auto b = v4.Block(5);
    b[3] = 0;
    b[2] = 1;  // 3/4
    b[RhythmV4::kDotted] = 1;
    // Bit n stands for entry 6 + n: 0x1E has bits 1 to 4 set. Once entry 7 is dropped, bit 1 goes
    // and 0x1C is written back.
    b[RhythmV4::kTriplets] = 0x1E;  // entries 7..10
    b[RhythmV4::kSpeed] = 120;
    tExSetupV5 s = ConvertSetupV4ToV5(v4);
    const auto& r = s.RhythmEx(5);
    // Half and quarter bring dotted half and dotted quarter; both fill 3/4. The triplet
    // halves (32 thirty-seconds) are longer than the 3/4 bar and go.
    EXPECT_EQ(r.NoteEntries(), NoteEntrySet().set(2).set(3).set(8).set(9).set(10).set(12).set(13));
    EXPECT_EQ(r.Speed(), 120);

    const tExSetupV4 back = ConvertSetupV5ToV4(s);
    EXPECT_EQ(back.Block(5)[RhythmV4::kTriplets], 0x1C);
    EXPECT_EQ(back.Block(5)[RhythmV4::kDotted], 1);

    // In 4/4 without shorter values the dotted quarter does not divide the bar and is dropped.
    b[2] = 0;
    // b still refers to the bytes of v4, so this moves the same record to 4/4 while the dotted
    // flag set above remains.
    b[3] = 1;
    b[RhythmV4::kTriplets] = 0;
    s = ConvertSetupV4ToV5(v4);
    // The dotted half, 24 of 32 thirty-seconds, stays because the chosen quarter fills the
    // remaining 8.
    EXPECT_EQ(s.RhythmEx(5).NoteEntries(), NoteEntrySet().set(2).set(3).set(12));
}

TEST(SetupConvert, MelodyBlockMovesItsFields) {
    tExSetupV4 v4 = DefaultSetupV4();
    auto b = v4.Block(9);
    b[0] = 9;                          // tones
    b[tMelodyExSetupV4::kScale] = 12;  // a progression-based choice
    const tExSetupV5 s = ConvertSetupV4ToV5(v4);
    // Reading raw bytes pins the place of each field in the version 5 block as well as its value.
    auto m = s.MelodyEx().Bytes();
    EXPECT_EQ(m[0], 9);
    EXPECT_EQ(m[3], 51);
    EXPECT_EQ(m[47], 3);  // bars: tones div 4 + 1
    EXPECT_EQ(m[4], 16);
    EXPECT_EQ(s.MelodyEx().Roots().SelectedFifths(), std::vector<int>{0});
    EXPECT_EQ(s.MelodyEx().Roots().UpperLimit(), 72);
    EXPECT_EQ(s.MelodyEx().Roots().LowerLimit(), 60);
    EXPECT_EQ(s.MelodyEx().TonicByte(), 17);
    const tExSetupV4 back = ConvertSetupV5ToV4(s);
    EXPECT_EQ(back.Block(9)[tMelodyExSetupV4::kScale], 12);
    EXPECT_EQ(back.Block(9)[tMelodyExSetupV4::kRestriction], 130);
}

// Item bytes are indexed by number minus 1, so t1[6] is chord 7 and, renumbered to 16, comes out
// in b1[15]. Copying the bytes straight across would select other chords, inversions and scales;
// interval 20 keeps its number.
TEST(SetupConvert, Version2ItemsAreRenumbered) {
    tExSetupV2 v2;
    v2.SetHeaderText(kSetupHeaderV2);
    auto t1 = v2.Block(1);
    t1[6] = 1;      // chord 7 → 16
    t1[14] = 1;     // chord 15 → 28
    t1[34] = 0x82;  // restriction code 2: none
    t1[48] = 70;
    t1[49] = 40;
    v2.Block(7)[6] = 1;   // inversion 7 → 14
    v2.Block(8)[11] = 1;  // scale 12 → 32
    v2.Block(2)[19] = 1;  // interval 20 → 20
    v2.Block(3)[34] = 0x85;
    auto r4 = v2.Block(4);
    r4[1] = 1;            // 2/4
    r4[8] = 1;            // quarter
    r4[12] = 100;         // speed
    r4[13] = 2;           // bars
    r4[18] = 1;           // ties
    // Version 2 has one flag for all triplets while version 4 has a bit for each, so the 1 has to
    // come out as 255.
    r4[19] = 1;           // all triplets
    r4[20] = 1;           // dotted
    v2.Block(9)[18] = 1;  // tonic played, no kind

    const tExSetupV4 v4 = ConvertSetupV2ToV4(v2);
    EXPECT_EQ(v4.HeaderText().bytes(), kSetupHeaderV4);
    auto b1 = v4.Block(1);
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(b1[i - 1], (i == 16 || i == 28) ? 1 : 0) << "chord " << i;
    // The 0x82 of version 2 means no restriction, so the 0x80 mark must vanish along with the
    // code.
    EXPECT_EQ(b1[ToneV4::kRestriction], 0);
    EXPECT_EQ(b1[ToneV4::kTonic], 16);
    EXPECT_EQ(b1[ToneV4::kUpper], 70);
    EXPECT_EQ(b1[ToneV4::kLower], 40);
    EXPECT_EQ(v4.Block(7)[13], 1);
    EXPECT_EQ(v4.Block(8)[31], 1);
    EXPECT_EQ(v4.Block(2)[19], 1);
    // Here 0x85 keeps its 0x80 bit, so the options stay restricted, but loses the low digit.
    EXPECT_EQ(v4.Block(3)[ToneV4::kRestriction], 0x80);
    auto b4 = v4.Block(4);
    EXPECT_EQ(b4[1], 1);
    EXPECT_EQ(b4[22], 1);
    EXPECT_EQ(b4[RhythmV4::kSpeed], 100);
    EXPECT_EQ(b4[RhythmV4::kBars], 2);
    EXPECT_EQ(b4[RhythmV4::kTies], 1);
    EXPECT_EQ(b4[RhythmV4::kTriplets], 255);
    EXPECT_EQ(b4[RhythmV4::kDotted], 1);
    EXPECT_EQ(v4.Block(9)[tMelodyExSetupV4::kTonic], 17);
    // Exercise 10 did not exist in version 2.
    EXPECT_TRUE(
        std::equal(v4.Block(10).begin(), v4.Block(10).end(), DefaultSetupV4().Block(10).begin()));
}

TEST(SetupConvert, SingleExercisesReplaceOnlyTheirPart) {
    tExSetupV4 v4 = DefaultSetupV4();
    v4.Block(2)[3] = 1;
    tExSetupV5 target = DefaultSetup();
    // Item 50 is a marker: it must survive in exercise 1, which is not converted, and vanish from
    // exercise 12, which is reset to its default.
    target.ToneEx(1).SetItem(50, true);
    target.ToneEx(12).SetItem(50, true);
    ConvertExerciseV4ToV5(2, v4, target);
    EXPECT_TRUE(target.ToneEx(2).Item(4));
    EXPECT_TRUE(target.ToneEx(1).Item(50));
    ConvertExerciseV4ToV5(12, v4, target);  // not in version 4: the default part
    EXPECT_FALSE(target.ToneEx(12).Item(50));
    EXPECT_THROW(ConvertExerciseV4ToV5(13, v4, target), std::out_of_range);
}

}  // namespace
}  // namespace vl
