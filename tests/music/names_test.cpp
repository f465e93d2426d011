#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/texts.h"
#include "music/chord_types.h"
#include "music/names.h"

namespace vl {
namespace {

// Every test starts from the built-in names and an empty text table.
class Names : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearInterfaceTexts();
        ResetMusicNames();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(Names, LetterNamesUseSlotTenForBFlat) {
    struct Case {
        int pitch, s;
        const char* name;
    };
    const Case cases[] = {
        {70, 1, "Bb"},  {70, -1, "A#"},  {69, 2, "Bbb"}, {71, 0, "B"},    {60, -1, "B#"},
        {59, 1, "Cb"},  {61, 1, "Db"},   {61, -1, "C#"}, {62, -2, "C##"}, {60, 2, "Dbb"},
        {60, 3, "???"}, {60, -3, "???"}, {-2, 1, "Bb"},  {127, 0, "G"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterName(c.pitch, c.s), c.name) << c.pitch << "/" << c.s;
}

TEST_F(Names, NamesWithOctaveCountMiddleCAsThree) {
    EXPECT_EQ(ToneNameWithOctave(60, false), "C3");
    EXPECT_EQ(ToneNameWithOctave(59, false), "B2");
    EXPECT_EQ(ToneNameWithOctave(61, false), "Db3");
    EXPECT_EQ(ToneNameWithOctave(61, true), "C#3");
    EXPECT_EQ(ToneNameWithOctave(0, false), "C-2");
    EXPECT_EQ(ToneNameWithOctave(127, true), "G8");
    // A spelled tone takes the octave of its written letter.
    EXPECT_EQ(SpelledNameWithOctave({60, -1, 0, 0}), "B#2");
    EXPECT_EQ(SpelledNameWithOctave({71, 1, 0, 0}), "Cb4");
    EXPECT_EQ(SpelledNameWithOctave({58, 1, 0, 0}), "Bb2");
}

TEST_F(Names, KeyNames) {
    struct Case {
        int k, mode;
        const char* name;
    };
    const Case cases[] = {
        {-3, kMinor, "c"},
        {-6, kMajor, "Gb"},
        {6, kMinor, "d#"},
        {-3, kMajor, "Eb"},
        {4, kMinor, "c#"},
        {0, kMajor, "C"},
        {0, kMinor, "a"},
        {-5, kMinor, "bb"},
        {-7, kMajor, "Cb"},
        {7, kMajor, "C#"},
        {6, kMajor, "F#"},
        {-7, kMinor, "ab"},
        {7, kMinor, "a#"},
        {-6, kMinor, "eb"},
        {5, kMajor, "B"},
        {-5, kMajor, "Db"},
        // beyond seven accidentals the key is named by its pitch class
        {-8, kMajor, "E"},
        {-12, kMajor, "C"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyName(c.k, c.mode), c.name) << c.k << "/" << c.mode;
}

TEST_F(Names, SolfegeAndTheNamingModes) {
    EXPECT_EQ(SolfegeName(67, 0, 1), "do");  // G in G major, movable do
    EXPECT_EQ(SolfegeName(70, 1, 0), "te");  // Bb in C
    EXPECT_EQ(SolfegeName(70, -1, 0), "li");
    EXPECT_EQ(SolfegeName(70, 3, 0), "???");
    EXPECT_EQ(SolfegeName(66, -1, -6), "do");  // F# as do of Gb major's pitch class

    EXPECT_EQ(ToneNameInMode(kLetterNames, 67, 0, 1, true), "G");
    EXPECT_EQ(ToneNameInMode(kFixedDo, 67, 0, 1, true), "sol");
    EXPECT_EQ(ToneNameInMode(kMovableDo, 67, 0, 1, true), "do");
    EXPECT_EQ(ToneNameInMode(kMovableDo, 67, 0, 1, false), "sol");  // key unknown: do = C
    EXPECT_EQ(ToneNameInMode(3, 67, 0, 1, true), "???");
    SetToneNamingMode(kMovableDo);
    EXPECT_EQ(ToneName(62, 0, 2, true), "do");
    SetToneNamingMode(7);
    EXPECT_EQ(ToneName(62, 0, 2, true), "???");
}

TEST_F(Names, ChordAndProgressionLabels) {
    EXPECT_EQ(ChordLabel({61, 1, 11, 0}), "bII 7(b5)");
    EXPECT_EQ(ChordLabel({61, 1, 255, 0}), "bII");
    EXPECT_EQ(ChordLabel({67, 0, 0, 0}), "V");  // major has an empty suffix
    EXPECT_EQ(ChordLabel({62, 0, 7, 0}), "II mi7");
    EXPECT_EQ(ChordLabel({67, 0, 23, 0}), "V 7(b9)");
    EXPECT_EQ(ChordLabel({67, 0, 25, 0}), "V 7(#9)");
    EXPECT_EQ(ChordLabel({67, 0, 24, 0}), "V");  // codes without a suffix
    EXPECT_EQ(ChordLabel({67, 0, 119, 0}), "V");
    EXPECT_EQ(ChordLabel({59, 0, 10, 0}), "VII dim7");
    EXPECT_EQ(ChordLabel({-100, 0, 0, 0}), "bVI");  // any pitch gives a numeral
    EXPECT_EQ(ChordLabelInKey({69, 0, 1, 0}, 67), "II mi");

    std::vector<tToneDef> p = {{62, 0, 7, 0}, {67, 0, 6, 0}, {60, 0, 8, 0}};
    EXPECT_EQ(ProgressionLabel(p), "II mi7 - V 7 - I maj7");
    EXPECT_EQ(ProgressionLabel({}), "");
}

TEST_F(Names, LanguageTextsReplaceTheNameTables) {
    // A language that calls B flat "B" and B natural "H".
    SetInterfaceText(3416, "B");
    SetInterfaceText(3406, "H");
    SetInterfaceText(3500, "Do");
    SetInterfaceText(3511, "Rahh");  // cut to 4 characters
    SetInterfaceText(3521, "Riiiii");
    SetInterfaceText(3581, "1/2");
    SetInterfaceText(322, "m");
    SetInterfaceText(3010, "dom7");  // the name of chord entry 7 becomes the suffix of code 6
    ApplyMusicTexts();
    EXPECT_EQ(LetterName(70, 1), "B");
    EXPECT_EQ(LetterName(71, 0), "H");
    EXPECT_EQ(LetterName(69, 2), "Bb");
    EXPECT_EQ(KeyName(2, kMinor), "h");
    EXPECT_EQ(LetterName(60, 0), "C");  // texts never set keep their names
    EXPECT_EQ(SolfegeName(60, 0, 0), "Do");
    EXPECT_EQ(SolfegeName(61, 1, 0), "Rahh");
    EXPECT_EQ(SolfegeName(63, -1, 0), "Riii");
    EXPECT_EQ(WholeToneSizes[0], "1/2");
    EXPECT_EQ(WholeToneSizes[2], "1\u00BD");
    EXPECT_EQ(ChordLabel({67, 0, 6, 0}), "V dom7");
    EXPECT_EQ(ChordLabel({67, 0, 1, 0}), "V m");
    EXPECT_EQ(ChordLabel({67, 0, 7, 0}), "V mi7");
    ResetMusicNames();
    EXPECT_EQ(LetterName(70, 1), "Bb");
    EXPECT_EQ(ChordLabel({67, 0, 6, 0}), "V 7");
}

// German names: H for B, one-word B for B flat, suffixes joined as words.
class GermanNames : public Names {
  protected:
    void SetUp() override {
        Names::SetUp();
        const std::pair<int, const char*> texts[] = {
            {3406, "H"},    {3416, "B"},    {3417, "is"}, {3418, "es"},
            {3419, "isis"}, {3420, "eses"}, {3421, "1"},
        };
        for (const auto& [n, text] : texts)
            SetInterfaceText(n, text);
        ApplyMusicTexts();
    }
};

TEST_F(GermanNames, AccidentalsAreJoinedAsWords) {
    struct Case {
        int pitch, s;
        const char* name;
    };
    const Case cases[] = {
        {61, -1, "Cis"},  {61, 1, "Des"},  {63, 1, "Es"},     {65, -1, "Eis"},   {64, 1, "Fes"},
        {66, 1, "Ges"},   {68, 1, "As"},   {70, -1, "Ais"},   {70, 1, "B"},      {71, 0, "H"},
        {72, -1, "His"},  {71, 1, "Ces"},  {62, -2, "Cisis"}, {69, -2, "Gisis"}, {60, 2, "Deses"},
        {69, 2, "Heses"}, {62, 2, "Eses"}, {67, 2, "Ases"},   {73, -2, "Hisis"}, {60, 3, "???"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterName(c.pitch, c.s), c.name) << c.pitch << "/" << c.s;
    EXPECT_EQ(SpelledNameWithOctave({68, 1, 0, 0}), "As3");
}

TEST_F(GermanNames, KeyNamesUseTheSameWords) {
    EXPECT_EQ(KeyName(-4, kMajor), "As");
    EXPECT_EQ(KeyName(-7, kMinor), "as");
    EXPECT_EQ(KeyName(-6, kMinor), "es");
    EXPECT_EQ(KeyName(4, kMinor), "cis");
    EXPECT_EQ(KeyName(-2, kMajor), "B");
    EXPECT_EQ(KeyName(5, kMajor), "H");
}

TEST_F(GermanNames, ResetGoesBackToTheEnglishSigns) {
    ResetMusicNames();
    EXPECT_EQ(LetterName(68, 1), "Ab");
    EXPECT_EQ(LetterName(69, 2), "Bbb");
    EXPECT_EQ(KeyName(4, kMinor), "c#");
}

// Suffix texts without the joining switch are appended as written: the English file gives
// "#" and "b" and "0", so its names stay as they are.
TEST_F(Names, SuffixTextsWithoutJoiningAreAppended) {
    SetInterfaceText(3417, "#");
    SetInterfaceText(3418, "b");
    SetInterfaceText(3420, "bb");
    SetInterfaceText(3421, "0");
    ApplyMusicTexts();
    EXPECT_EQ(LetterName(68, 1), "Ab");
    EXPECT_EQ(LetterName(69, 2), "Bbb");
    EXPECT_EQ(LetterName(70, -1), "A#");
    SetInterfaceText(3418, "-flat");
    ApplyMusicTexts();
    EXPECT_EQ(LetterName(63, 1), "E-flat");
    EXPECT_EQ(LetterName(70, 1), "Bb");  // slot 10 keeps its one word
}

TEST_F(Names, TextHelpers) {
    EXPECT_EQ(StripSpaces(" II mi7 - V 7 "), "IImi7-V7");
    EXPECT_EQ(LowerCaseUtf8("First Inversion \u00C9\u0394\u0416\u0150"),
              "first inversion \u00E9\u03B4\u0436\u0151");
    EXPECT_EQ(CutUtf8("\u00E9t\u00E9s", 3), "\u00E9t\u00E9");
    EXPECT_EQ(CutUtf8("ab", 4), "ab");
}

}  // namespace
}  // namespace vl
