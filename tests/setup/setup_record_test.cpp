/*
 * Pins the byte layout of the 1579-byte version 5 setup record. The helpers build the default
 * setup a second time from plain offsets, and that image is compared byte by byte with what
 * DefaultSetup returns, so a shift in either shows up. The other tests write through the typed
 * records and look at the raw bytes, or store values out of range and look at what the getters
 * make of them: the bytes stay as stored and the limits apply on reading.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>

#include "setup/setup_record.h"

namespace vl {
namespace {

using Block = std::array<uint8_t, tExSetupV5::kSize>;

// The default option words at the end of the record that ends before `end`.
void PutDefaultOptions(Block& e, size_t end) {
    // Four little-endian words fill the last 16 bytes: two of all ones, then 3, 3, 0, 4 as
    // 0x04000303, then 10. For exercise 1 the record ends at 182, so they start at 166.
    const size_t o = end - 16;
    for (size_t i = 0; i < 8; ++i)
        e[o + i] = 0xFF;
    e[o + 8] = 3;
    e[o + 9] = 3;
    e[o + 10] = 0;
    e[o + 11] = 4;
    e[o + 12] = 10;
}

// Lays out a tone record of 166 bytes: 120 item flags, play bytes at 120, roots at 124, two single
// bytes at 142 and 143, options from 150. Bytes it does not set stay as they were, so the image
// has to start as zeros.
void PutTone(Block& e, size_t base, std::initializer_list<int> items, std::array<uint8_t, 3> play,
             std::initializer_list<int> fifths, uint8_t reserved, uint8_t position, uint8_t tonic,
             uint8_t commonRoot) {
    for (int i : items)
        e[base + i - 1] = 1;
    for (size_t i = 0; i < 3; ++i)
        e[base + 120 + i] = play[i];
    const size_t roots = base + 124;
    // Fifths run from -6 to 5 and are moved up by 6 to index twelve flags; -1, 0 and 1 set bytes
    // 5, 6 and 7 of the roots.
    for (int f : fifths)
        e[roots + f + 6] = 1;
    e[roots + 12] = reserved;
    e[roots + 15] = position;
    e[roots + 16] = 72;
    e[roots + 17] = 53;
    e[base + 142] = commonRoot;
    e[base + 143] = tonic;
    PutDefaultOptions(e, base + 166);
}

// Lays out a rhythm record of 83 bytes. The speed takes two bytes from 65, low byte first; 90 fits
// in the first, so byte 66 stays 0.
void PutRhythm(Block& e, size_t base, uint8_t corrections) {
    e[base + 3] = 1;
    e[base + 21] = e[base + 22] = 1;
    e[base + 54] = 1;
    e[base + 58] = corrections;
    e[base + 59] = 1;
    e[base + 65] = 90;
    PutDefaultOptions(e, base + 83);
}

// The default setup written out from its description, byte by byte.
Block ExpectedDefault() {
    Block e{};
    e[0] = 13;
    std::memcpy(&e[1], "Virandole 5.0", 13);
    const std::array<uint8_t, 3> upDown = {0, 1, 1};
    const auto fcg = {-1, 0, 1};
    const auto all = {-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5};
    // The calls follow the order in the file, not the exercise numbers. Each base is the one
    // before plus that record's size: 16 + 166 = 182, and 846 + 83 = 929.
    PutTone(e, 16, {1, 2}, upDown, fcg, 0, 1, 16, 1);               // 1
    PutTone(e, 182, {1, 2, 3, 4, 5, 6}, upDown, fcg, 0, 4, 16, 0);  // 7
    PutTone(e, 348, {1, 5, 8, 13}, upDown, fcg, 0, 3, 16, 0);       // 2
    PutTone(e, 514, {1, 5, 8, 13}, upDown, all, 1, 0, 16, 0);       // 3
    PutTone(e, 680, {1, 6}, upDown, fcg, 0, 4, 16, 0);              // 8
    PutRhythm(e, 846, 0);                                           // 4
    PutRhythm(e, 929, 0);                                           // 5
    PutRhythm(e, 1012, 2);                                          // 6
    // The melody record has 69 bytes with its roots at 5, so the three fifths land on bytes 10 to
    // 12 and the options end at 1164, where exercise 10 begins.
    const size_t m = 1095;                                          // 9
    e[m] = 5;
    e[m + 1] = 2;
    e[m + 2] = 3;
    for (int f : fcg)
        e[m + 5 + f + 6] = 1;
    e[m + 5 + 15] = 4;
    e[m + 5 + 16] = 72;
    e[m + 5 + 17] = 53;
    e[m + 24] = e[m + 25] = e[m + 26] = 1;
    e[m + 45] = 17;
    e[m + 47] = 2;
    PutDefaultOptions(e, m + 69);
    PutTone(e, 1164, {1, 2}, {1, 0, 0}, fcg, 0, 4, 0, 0);       // 10
    PutRhythm(e, 1330, 0);                                      // 11
    PutTone(e, 1413, {1, 5, 8, 13}, upDown, fcg, 0, 3, 16, 0);  // 12
    return e;
}

TEST(SetupRecord, DefaultSetupIsByteExact) {
    const Block expected = ExpectedDefault();
    const auto actual = DefaultSetup().Bytes();
    // A fatal check for each byte stops at the first wrong offset and names it, instead of listing
    // all that a shift drags along.
    for (size_t i = 0; i < tExSetupV5::kSize; ++i)
        ASSERT_EQ(actual[i], expected[i]) << "byte " << i;
    EXPECT_TRUE(DefaultSetup().HasCurrentHeader());
    // Exercise 5's speed 90 lies in bytes 65 and 66 of its record.
    EXPECT_EQ(DefaultSetup().ExercisePart(5)[65], 90);
    EXPECT_EQ(DefaultSetup().ExercisePart(5)[66], 0);
}

TEST(SetupRecord, ExercisesSitWhereTheFileHasThem) {
    const struct {
        int exercise;
        size_t offset;
        ExerciseRecordKind kind;
    } places[] = {{1, 16, ExerciseRecordKind::Tone},      {7, 182, ExerciseRecordKind::Tone},
                  {2, 348, ExerciseRecordKind::Tone},     {3, 514, ExerciseRecordKind::Tone},
                  {8, 680, ExerciseRecordKind::Tone},     {4, 846, ExerciseRecordKind::Rhythm},
                  {5, 929, ExerciseRecordKind::Rhythm},   {6, 1012, ExerciseRecordKind::Rhythm},
                  {9, 1095, ExerciseRecordKind::Melody},  {10, 1164, ExerciseRecordKind::Tone},
                  {11, 1330, ExerciseRecordKind::Rhythm}, {12, 1413, ExerciseRecordKind::Tone}};
    tExSetupV5 s;
    for (const auto& p : places) {
        EXPECT_EQ(ExerciseOffset(p.exercise), p.offset);
        EXPECT_EQ(RecordKindOf(p.exercise), p.kind);
        // Writing through the typed record lands in the right bytes.
        s.SetOptions(p.exercise, {0x11111111u * static_cast<uint32_t>(p.exercise), 0, 0, 0});
        // The options are the last 16 bytes of a record, whatever its kind. For exercise 4 they
        // start at 846 + 83 - 16 = 913, and the mark read there is 0x44444444; each exercise gets
        // a different one.
        const size_t end = p.offset + ExerciseRecordSize(p.exercise);
        EXPECT_EQ(LoadLE<uint32_t>(&s.Bytes()[end - 16]), 0x11111111u * p.exercise);
    }
    s.ToneEx(12).SetItem(120, true);
    EXPECT_EQ(s.Bytes()[1413 + 119], 1);
    s.RhythmEx(11).SetNoteEntry(23, true);
    EXPECT_EQ(s.Bytes()[1330 + 45], 1);
    // Entries 7 and 23 are 16 apart but their bytes, 27 and 45, are 18 apart, so one fixed offset
    // cannot serve for both.
    s.RhythmEx(4).SetNoteEntry(7, true);
    EXPECT_EQ(s.Bytes()[846 + 27], 1);
    // Asking for a record of the wrong kind, or for a number past 12, must throw rather than hand
    // out other bytes. Input one byte short of 1579 is refused as well.
    EXPECT_THROW(s.ToneEx(4), std::out_of_range);
    EXPECT_THROW(s.RhythmEx(1), std::out_of_range);
    EXPECT_THROW(s.ExercisePart(13), std::out_of_range);
    EXPECT_THROW(tExSetupV5::FromBytes(std::vector<uint8_t>(1578)), FormatError);
}

TEST(SetupRecord, StoredValuesReadWithinTheirRanges) {
    tExSetupV5 s = DefaultSetup();
    auto& t = s.ToneEx(1);
    t.SetRootByte(0x0F);  // tone range 15 does not exist
    EXPECT_EQ(t.ToneRange(), 2);
    // One byte holds two settings: 0xF1 has to give tonic kind 3 and a played tonic together.
    t.SetTonicByte(0xF1);
    EXPECT_EQ(t.TonicKind(), 3);
    EXPECT_TRUE(t.PlayTonic());
    t.SetVoicing(200);
    EXPECT_EQ(t.Voicing(), 2);
    // Bytes gives a view into the record, not a copy; the checks below go through t and still see
    // these writes.
    auto roots = t.Roots().Bytes();
    roots[13] = 9;
    roots[15] = 200;
    roots[16] = 255;
    EXPECT_EQ(t.Roots().Order(), RootOrder::Previous);
    EXPECT_EQ(t.Roots().Position(), RootPosition::RootOfKey);
    EXPECT_EQ(t.Roots().UpperLimit(), 127);

    auto& r = s.RhythmEx(5);
    struct {
        uint8_t bars;
        uint16_t speed;
        int wantBars, wantSpeed;
    } cases[] = {{0, 0, 1, 30}, {200, 65535, 12, 300}, {12, 90, 12, 90}, {1, 29, 1, 30}};
    // The setters keep a value as given and the getters limit it, bars to 1..12 and speed to
    // 30..300. So 65535 reads as 300 and 29 as 30, while StoredSpeed returns the original.
    for (const auto& c : cases) {
        r.SetBars(c.bars);
        r.SetSpeed(c.speed);
        EXPECT_EQ(r.Bars(), c.wantBars);
        EXPECT_EQ(r.Speed(), c.wantSpeed);
        EXPECT_EQ(r.StoredSpeed(), c.speed);  // the stored bytes stay as they were
    }
    // 0 is also what the default stores here for exercise 5; it reads as 1.
    r.SetCorrections(0);
    EXPECT_EQ(r.Corrections(), 1);
    r.SetCorrections(99);
    EXPECT_EQ(r.Corrections(), 5);
    r.SetStrictness(7);
    EXPECT_EQ(r.Strictness(), 2);
    r.SetSwing(0xFF);
    EXPECT_EQ(r.Swing(), 3);

    // A header length byte beyond 15 reads as 15 characters.
    s.Bytes()[0] = 200;
    EXPECT_EQ(s.HeaderText().size(), 15u);
}

TEST(SetupRecord, RandomRootsOrStoredRootsByTheRootByte) {
    tExSetupV5 s = DefaultSetup();
    auto& t = s.ToneEx(2);
    // These limits differ from those of random mode, so the result shows which source was used.
    t.Roots().SetLimits(90, 30);
    // The high half of the root byte chooses the source, the low half the tone range. With 0x02
    // the stored roots are passed over for the random ones of range 2, from 48 to 83; 0x12 and
    // 0x10 bring the stored ones back.
    t.SetRootByte(0x02);
    tRootsSetup r = t.EffectiveRoots();
    EXPECT_EQ(r.UpperLimit(), 83);
    EXPECT_EQ(r.LowerLimit(), 48);
    EXPECT_EQ(r.SelectedKeyCount(), 12);
    EXPECT_EQ(r.Reserved(), 1);
    EXPECT_EQ(r.Position(), RootPosition::DiatonicInterval);
    for (uint8_t rootByte : {uint8_t{0x12}, uint8_t{0x10}}) {
        t.SetRootByte(rootByte);
        r = t.EffectiveRoots();
        EXPECT_EQ(r.UpperLimit(), 90);
        EXPECT_EQ(r.LowerLimit(), 30);
        EXPECT_EQ(r.SelectedFifths(), (std::vector<int>{-1, 0, 1}));
    }
    EXPECT_EQ(RandomModeRoots(0).UpperLimit(), 66);
    EXPECT_EQ(RandomModeRoots(1).LowerLimit(), 50);
}

}  // namespace
}  // namespace vl
