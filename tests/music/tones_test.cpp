#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "base/messages.h"
#include "music/tones.h"

namespace vl {
namespace {

TEST(Tables, FollowTheirFormulasOverTheDocumentedRanges) {
    EXPECT_EQ(KeyTonicPc(kMajor, 0), 0);
    EXPECT_EQ(KeyTonicPc(kMajor, 1), 7);
    EXPECT_EQ(KeyTonicPc(kMajor, -1), 5);
    EXPECT_EQ(KeyTonicPc(kMinor, 0), 9);
    EXPECT_EQ(KeyTonicPc(kMinor, 1), 4);
    EXPECT_EQ(KeyTonicPc(kMinor, -12), 9);
    const int tonicLetters[] = {4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6};
    for (int i = -6; i <= 12; ++i)
        EXPECT_EQ(TonicLetter(i), tonicLetters[i + 6]) << i;
    EXPECT_EQ(TonicLetterOfKey(0, kMinor), 5);  // A minor
    const int steps[] = {-24, -22, -20, -19, -17, -15, -13, -12, -10, -8, -7, -5, -3, -1, 0,
                         2,   4,   5,   7,   9,   11,  12,  14,  16,  17, 19, 21, 23, 24};
    for (int s = -14; s <= 14; ++s)
        EXPECT_EQ(StepSemitones(s), steps[s + 14]) << s;
    // Letters C D E F G A B are bits 0..6.
    const uint8_t signatures[] = {0b1110111, 0b1110110, 0b1100110, 0b1100100, 0b1000100,
                                  0b1000000, 0,         0b0001000, 0b0001001, 0b0011001,
                                  0b0011011, 0b0111011, 0b0111111};
    for (int k = -6; k <= 6; ++k)
        EXPECT_EQ(KeySignatureLetters(k), signatures[k + 6]) << k;
    for (int pc = 0; pc < 12; ++pc) {
        EXPECT_EQ(KeyTonicPc(kMajor, PreferredKey[pc]), pc) << pc;
        EXPECT_LE(PreferredKey[pc], 5);
        EXPECT_GE(PreferredKey[pc], -6);
    }
}

TEST(ToneDef, IsTheStoredWordLowestByteFirst) {
    tToneDef d{-2, 1, 200, 5};
    EXPECT_EQ(d.ToWord(), 0x05C801FEu);
    EXPECT_EQ(tToneDef::FromWord(0x05C801FEu), d);
    uint8_t raw[4];
    d.Store(raw);
    EXPECT_EQ(raw[0], 0xFE);
    EXPECT_EQ(raw[2], 200);
    EXPECT_EQ(tToneDef::Load(raw), d);
}

TEST(ToneRec, HasTheFieldsAtTheirStoredBytes) {
    EXPECT_EQ(offsetof(tToneRec, guitarString), 3u);
    EXPECT_EQ(offsetof(tToneRec, chordLetter), 4u);
    EXPECT_EQ(offsetof(tToneRec, degree), 5u);
    EXPECT_EQ(offsetof(tToneRec, noteValue), 6u);
    EXPECT_EQ(offsetof(tToneRec, occurrence), 7u);
    EXPECT_EQ(offsetof(tToneRec, displayState), 8u);
    EXPECT_EQ(offsetof(tToneRec, groupMarker), 9u);
    EXPECT_EQ(offsetof(tToneRec, staffData), 10u);
    EXPECT_EQ(offsetof(tToneRec, addedBass), 25u);
    EXPECT_EQ(offsetof(tToneRec, loudness), 26u);
    EXPECT_EQ(offsetof(tToneRec, staffData2), 27u);
    uint8_t raw[32];
    for (int i = 0; i < 32; ++i)
        raw[i] = static_cast<uint8_t>(i + 100);
    tToneRec r = tToneRec::Load(raw);
    EXPECT_EQ(r.pitch, 100);
    EXPECT_EQ(r.loudness, 126);
    EXPECT_EQ(r.staffData2[4], 131);
    EXPECT_EQ(r.Def(), (tToneDef{100, 101, 102, 103}));
    uint8_t back[32] = {};
    r.Store(back);
    EXPECT_EQ(0, std::memcmp(raw, back, 32));
}

TEST(SpellInKey, SpellsByDegreeAndSimplifiesWhiteKeys) {
    struct Case {
        int pitch, degree, k, mode;
        bool simplify;
        int spelling, newDegree;
    };
    const Case cases[] = {
        {66, 3, 0, kMajor, false, -1, 3},  // F# in C
        {66, 0, -6, kMajor, false, 1, 0},  // Gb as the tonic of Gb major
        {65, 2, 0, kMajor, true, 0, 3},    // E# becomes F
        {65, 2, 0, kMajor, false, -1, 2},  // unless asked to keep it
        {64, 3, 0, kMajor, true, 0, 2},    // Fb becomes E
        {60, 6, 0, kMajor, true, 0, 0},    // B# becomes C
        {59, 0, 0, kMajor, true, 0, 6},    // Cb becomes B
        {62, 0, 0, kMajor, true, 0, 1},    // C## becomes D
        {60, 4, 0, kMajor, true, 0, 0},    // a wide offset still ends on the pitch's letter
        {61, 0, 0, kMajor, true, -1, 0},   // a black key keeps its spelling
        {71, 3, -6, kMajor, true, 1, 3},   // Cb, the fourth of Gb major, stays Cb
        {71, 5, -6, kMinor, true, 1, 5},   // ... and the sixth of eb minor
        {65, 6, 6, kMajor, true, -1, 6},   // E#, the seventh of F# major, stays E#
        {64, 3, -7, kMajor, true, 1, 3},   // Fb in Cb major stays Fb
        {71, 6, -5, kMajor, true, 0, 5},   // in Db major a Cb is simplified to B
        {60, 0, -3, kMinor, false, 0, 0},  // C as the tonic of c minor
        {63, 2, -3, kMinor, false, 1, 2},  // Eb, the third of c minor
        {67, 6, 5, kMinor, false, -2, 6},  // F## as the seventh of g# minor
        {72, 0, 0, kMajor, false, 0, 0},
        {65, 0, 0, kMajor, false, -5, 0},  // the raw range reaches -5
        {66, 0, 0, kMajor, false, 6, 0},   // ... and +6
    };
    for (const auto& c : cases) {
        int degree = c.degree;
        EXPECT_EQ(SpellInKey(c.pitch, degree, c.k, c.mode, c.simplify), c.spelling)
            << c.pitch << " degree " << c.degree << " key " << c.k;
        EXPECT_EQ(degree, c.newDegree) << c.pitch << " degree " << c.degree;
    }
}

// Every key with a key signature, major and minor: the scale tones spelled by their scale
// letter use each letter once, with the key signature's accidental, and stay so when an
// entered tone is simplified.
TEST(SpellInKey, EveryScaleToneOfEveryKeyTakesItsOwnLetter) {
    constexpr int kMajorSteps[7] = {0, 2, 4, 5, 7, 9, 11};
    constexpr int kMinorSteps[7] = {0, 2, 3, 5, 7, 8, 10};
    for (int k = -7; k <= 7; ++k) {
        for (int mode : {int(kMajor), int(kMinor)}) {
            const int tonic = 60 + KeyTonicPc(mode, k);
            int lettersUsed = 0;
            for (int d = 0; d < 7; ++d) {
                const int pitch = tonic + (mode == kMinor ? kMinorSteps[d] : kMajorSteps[d]);
                const int letter = LetterInKey(pitch, k);
                EXPECT_EQ(Mod(letter - TonicLetterOfKey(k, mode), 7), d)
                    << "key " << k << "/" << mode << " degree " << d;
                lettersUsed |= 1 << letter;
                for (bool simplify : {false, true}) {
                    int degree = d;
                    const int s = SpellInKey(pitch, degree, k, mode, simplify);
                    EXPECT_EQ(degree, d) << "key " << k << "/" << mode << " degree " << d;
                    // The accidental is the key signature's for that letter.
                    EXPECT_EQ(-s, KeySignatureAlteration(letter, k))
                        << "key " << k << "/" << mode << " degree " << d;
                }
            }
            EXPECT_EQ(lettersUsed, 0x7F) << "key " << k << "/" << mode;
        }
    }
    // Outside the scale the key's direction decides.
    EXPECT_EQ(ScaleLetter(61, 0), -1);
    EXPECT_EQ(LetterInKey(61, -1), 1);  // Db
    EXPECT_EQ(LetterInKey(61, 2), 0);   // C# is a scale tone of D major
    EXPECT_EQ(LetterInKey(63, 2), 1);   // D#
    EXPECT_EQ(LetterInKey(59, -6), 0);  // Cb in Gb major
    EXPECT_EQ(LetterInKey(59, -5), 6);  // B in Db major
}

TEST(ToneLetterAndDegree, FollowTheSpelling) {
    RecordingMessageSink sink;
    SetMessageSink(&sink);
    EXPECT_EQ(ToneLetter({70, 1, 0, 0}), 6);   // Bb
    EXPECT_EQ(ToneLetter({70, -1, 0, 0}), 5);  // A#
    EXPECT_EQ(ToneLetter({60, -1, 0, 0}), 6);  // B#
    EXPECT_EQ(ToneLetter({-3, 0, 0, 0}), 5);   // negative pitches name as well
    EXPECT_TRUE(sink.entries.empty());
    // A spelling that lands on a black key is reported and still gives a letter.
    EXPECT_EQ(ToneLetter({60, 1, 0, 0}), 1);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, "Error in tone definition");
    SetMessageSink(nullptr);

    EXPECT_EQ(ScaleDegreeInKey({67, 0, 0, 0}, 0, kMajor), 4);
    EXPECT_EQ(ScaleDegreeInKey({67, 0, 0, 0}, 1, kMajor), 0);   // G in G major
    EXPECT_EQ(ScaleDegreeInKey({60, 0, 0, 0}, 0, kMinor), 2);   // C in a minor
    EXPECT_EQ(ScaleDegreeInKey({66, 1, 0, 0}, -6, kMajor), 0);  // Gb in Gb major
}

}  // namespace
}  // namespace vl
