#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "setup/rhythm_options_rules.h"

namespace vl {
namespace {

std::vector<int> Chosen(const NoteEntrySet& s) {
    std::vector<int> v;
    for (int n = 1; n <= kNoteEntryCount; ++n)
        if (s.test(n)) v.push_back(n);
    return v;
}

std::vector<int> ChosenSignatures(const TimeSignatureSet& s) {
    std::vector<int> v;
    for (int n = 1; n <= kTimeSignatureCount; ++n)
        if (s.test(n)) v.push_back(n);
    return v;
}

tRhythmExSetup Record(std::initializer_list<int> signatures, std::initializer_list<int> entries) {
    tRhythmExSetup r = DefaultSetup().RhythmEx(5);
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        r.SetTimeSignature(s, false);
    for (int e = 1; e <= kNoteEntryCount; ++e)
        r.SetNoteEntry(e, false);
    for (int s : signatures)
        r.SetTimeSignature(s, true);
    for (int e : entries)
        r.SetNoteEntry(e, true);
    return r;
}

// A click on the page: a time signature or a note entry chosen or cleared.
struct Click {
    enum Kind { Signature, Entry, Swing } kind;
    int number;
    bool on;
};

struct RuleCase {
    const char* name;
    std::vector<int> signatures, entries;  // loaded
    std::vector<Click> clicks;
    std::vector<int> wantSignatures, wantEntries;
};
// A case shows as its name.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class RhythmRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RhythmRules, ClicksLeaveAChoiceThatFillsEveryBar) {
    const RuleCase& c = GetParam();
    tRhythmExSetup r = Record({}, {});
    for (int s : c.signatures)
        r.SetTimeSignature(s, true);
    for (int e : c.entries)
        r.SetNoteEntry(e, true);
    RhythmOptionsRules rules;
    rules.Load(r, 5);
    for (const Click& k : c.clicks) {
        if (k.kind == Click::Signature)
            rules.SetTimeSignature(k.number, k.on);
        else if (k.kind == Click::Entry)
            rules.SetNoteEntry(k.number, k.on);
        else
            rules.SetSwingEighths(k.on);
    }
    EXPECT_EQ(ChosenSignatures(rules.TimeSignatures()), c.wantSignatures);
    EXPECT_EQ(Chosen(rules.NoteEntries()), c.wantEntries);
}

using C = Click;
INSTANTIATE_TEST_SUITE_P(
    Table, RhythmRules,
    ::testing::Values(
        // The last entry cleared: the eighth comes back, or the quarter for the eighth itself.
        RuleCase{"ClearingTheEighthForcesTheQuarter", {4}, {4}, {{C::Entry, 4, false}}, {4}, {3}},
        RuleCase{
            "ClearingTheLastOtherEntryGivesTheEighth", {4}, {2}, {{C::Entry, 2, false}}, {4}, {4}},
        // A 3/8 bar cannot hold a half: it goes and the eighth fills the bar.
        RuleCase{"ThreeEightClearsTheHalf",
                 {4},
                 {2},
                 {{C::Signature, 5, true}, {C::Signature, 4, false}},
                 {5},
                 {4}},
        // The dotted quarter alone cannot fill 2/4: choosing it adds the eighth that completes
        // it; clearing it leaves the eighth.
        RuleCase{"ADottedQuarterIn24GetsItsEighth",
                 {2},
                 {3},
                 {{C::Entry, 13, true}, {C::Entry, 3, false}},
                 {2},
                 {4, 13}},
        // A plain click beside a dotted value that cannot fill the bar with it drops the dotted
        // one: a dotted half and halves never make 4/4; with eighths they do.
        RuleCase{"APlainClickDropsTheDottedHalfIn44", {4}, {12}, {{C::Entry, 2, true}}, {4}, {2}},
        RuleCase{
            "EighthsKeepTheDottedHalfIn44", {4}, {12, 4}, {{C::Entry, 2, true}}, {4}, {2, 4, 12}},
        // 6/8 holds the dotted quarter whole: it stays alone.
        RuleCase{"SixEightKeepsTheDottedQuarterAlone",
                 {6},
                 {3},
                 {{C::Entry, 13, true}, {C::Entry, 3, false}},
                 {6},
                 {13}},
        // Swing eighths: only 3/4, 4/4 and 5/4 stay; nothing left means 4/4.
        RuleCase{
            "SwingKeepsThreeFourAndFourFour", {3, 4, 6}, {4}, {{C::Swing, 0, true}}, {3, 4}, {4}},
        RuleCase{"SwingInSixEightOnlyGivesFourFour", {6}, {13}, {{C::Swing, 0, true}}, {4}, {4}},
        // The syncopation (16 32nds) does not fit a 3/8 bar; quarters need the eighth there.
        RuleCase{"SyncopationLeavesWithThreeEight",
                 {4},
                 {23, 3},
                 {{C::Signature, 5, true}},
                 {4, 5},
                 {3, 4}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RhythmRulesState, ButtonsFollowTheShortestBarAndTheSwing) {
    RhythmOptionsRules rules;
    rules.Load(Record({5}, {4}), 5);              // 3/8: 12 32nds
    EXPECT_FALSE(rules.NoteEntryEnabled(2));      // half, 16
    EXPECT_FALSE(rules.NoteEntryEnabled(23));     // syncopation, 16
    EXPECT_TRUE(rules.NoteEntryEnabled(13));      // dotted quarter, 12
    EXPECT_FALSE(rules.NoteEntryEnabled(6));      // no button
    EXPECT_FALSE(rules.TimeSignatureEnabled(9));  // 7/8 has no button
    EXPECT_TRUE(rules.TimeSignatureEnabled(6));

    rules.SetSwingEighths(true);
    // 3/8 went, 4/4 stands in; the half is back, the other metres are locked.
    EXPECT_TRUE(rules.TimeSignatureChosen(4));
    EXPECT_TRUE(rules.NoteEntryEnabled(2));
    for (int s : {1, 2, 5, 6, 7, 8, 13})
        EXPECT_FALSE(rules.TimeSignatureEnabled(s)) << s;
    EXPECT_TRUE(rules.TimeSignatureEnabled(3));
    rules.SetTimeSignature(6, true);  // locked: ignored
    EXPECT_FALSE(rules.TimeSignatureChosen(6));
    rules.SetSwingEighths(false);
    EXPECT_TRUE(rules.TimeSignatureEnabled(6));
}

TEST(RhythmRulesState, AChoiceFromAFileStaysUntilItIsCleared) {
    RhythmOptionsRules rules;
    tRhythmExSetup r = Record({5, 6}, {2, 4});  // the half does not fit 3/8
    r.SetSwing(1);                              // and swing does not allow either metre
    rules.Load(r, 5);
    EXPECT_TRUE(rules.NoteEntryChosen(2));
    EXPECT_TRUE(rules.NoteEntryEnabled(2));
    EXPECT_TRUE(rules.TimeSignatureEnabled(6));
    rules.SetTimeSignature(6, false);
    EXPECT_FALSE(rules.TimeSignatureEnabled(6));
    EXPECT_FALSE(rules.NoteEntryChosen(2));  // the rules ran on the click
}

struct LayoutCase {
    int exercise, maxBars;
    bool ties, corrections;
};

TEST(RhythmRulesState, ControlsPerExerciseType) {
    for (const LayoutCase& c : {LayoutCase{4, 6, true, false}, LayoutCase{11, 6, true, false},
                                LayoutCase{5, 12, true, false}, LayoutCase{6, 12, false, true}}) {
        const RhythmPageLayout l = RhythmPageLayoutFor(c.exercise);
        EXPECT_EQ(l.maxBars, c.maxBars) << c.exercise;
        EXPECT_EQ(l.ties, c.ties) << c.exercise;
        EXPECT_EQ(l.corrections, c.corrections) << c.exercise;
    }
    RhythmOptionsRules rules;
    rules.Load(DefaultSetup().RhythmEx(4), 4);
    rules.SetBars(12);
    EXPECT_EQ(rules.Bars(), 6);
}

TEST(RhythmRulesSave, LoadAndSaveKeepEveryByteAndChangesWriteOnlyTheirs) {
    tRhythmExSetup r = Record({3, 4}, {3, 5, 13});
    // Values a file may hold that the page shows otherwise: flags of 2, bars 0, an odd
    // tempo beyond the range, swing sixteenths, reserved bytes.
    r.Bytes()[3] = 2;
    r.SetBars(0);
    r.SetSpeed(301);
    r.SetSwing(0x02 | 0x80);
    r.Bytes()[14] = 7;
    r.SetStrictness(2);
    const tRhythmExSetup before = r;
    RhythmOptionsRules rules;
    rules.Load(r, 5);
    rules.Save(r);
    EXPECT_TRUE(std::equal(r.Bytes().begin(), r.Bytes().end(), before.Bytes().begin()));

    rules.SetRests(true);
    rules.SetBars(4);
    rules.SetNoteEntry(5, false);  // swing sixteenths goes with the sixteenth
    rules.Save(r);
    EXPECT_TRUE(r.Rests());
    EXPECT_EQ(r.Bars(), 4);
    EXPECT_FALSE(r.NoteEntry(5));
    EXPECT_EQ(r.Bytes()[64], 0x80);
    EXPECT_EQ(r.StoredSpeed(), 301);  // the tempo was left alone
    EXPECT_EQ(r.Bytes()[3], 2);
    EXPECT_EQ(r.Bytes()[14], 7);
    EXPECT_EQ(r.Strictness(), 2);
}

TEST(RhythmRulesSave, CorrectionsAndTiesOnlyWhereTheExerciseShowsThem) {
    tRhythmExSetup r = DefaultSetup().RhythmEx(6);
    r.SetTies(true);  // ties are not for error correction; the page leaves the byte
    RhythmOptionsRules rules;
    rules.Load(r, 6);
    rules.SetTies(false);
    rules.SetCorrections(9);
    rules.Save(r);
    EXPECT_TRUE(r.Ties());
    EXPECT_EQ(r.Corrections(), 5);

    tRhythmExSetup five = DefaultSetup().RhythmEx(5);
    rules.Load(five, 5);
    rules.SetCorrections(4);
    rules.Save(five);
    EXPECT_EQ(five.Bytes()[58], DefaultSetup().RhythmEx(5).Bytes()[58]);
}

}  // namespace
}  // namespace vl
