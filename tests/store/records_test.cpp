// The stored formats of users, ids and result blocks.
#include <gtest/gtest.h>

#include "base/crc32.h"
#include "store/names.h"
#include "store/records.h"
#include "store_fixture.h"

namespace vl {
namespace {

// A bit-by-bit CRC-32 register update (reflected 0xEDB88320), written apart from the
// table-driven one so the block checksum is checked against the definition itself.
uint32_t BitwiseUpdate(uint32_t reg, std::span<const uint8_t> bytes) {
    // Works on the raw register: the starting value and the final inversion are left to the
    // caller, so a sum can be carried on from any state.
    for (uint8_t byte : bytes) {
        reg ^= byte;
        // The mask 0 - (reg & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied just for bits that fall out as 1.
        for (int i = 0; i < 8; ++i)
            reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
    }
    return reg;
}

// Pins the byte offsets of the user record, because files already on disk depend on them.
TEST(UserRecord, DefaultsAndFieldPlaces) {
    TFileUserV5 r = DefaultUserRecord();
    EXPECT_EQ(r.b[0], 1);
    EXPECT_EQ(r.b[2], 1);
    for (size_t i = 483; i < 491; ++i)
        EXPECT_EQ(r.b[i], (i == 484 || i == 485 || i == 487) ? 1 : 0) << i;
    EXPECT_TRUE(r.MayAdvanceUnpassed());
    for (int c = 0; c < 3; ++c)
        for (int e = 1; e <= 20; ++e)
            EXPECT_EQ(LoadLE<int32_t>(r.b.data() + 496 + 80 * c + 4 * (e - 1)), 1);
    // Counting the non-zero bytes catches a default set at a place the checks above do not look
    // at. Each of the 3 * 20 pointers holds 1 and so adds one byte.
    size_t nonZero = 0;
    for (uint8_t x : r.b)
        nonZero += x != 0;
    EXPECT_EQ(nonZero, 2u + 3u + 60u);  // id, access, three options, the lesson pointers

    r.SetUserName("anna");
    r.SetFullName("Anna_Berg");
    r.SetLessonPointer(1, 5, 7);
    r.SetClassId(3);
    // Names are stored as a length byte followed by the text.
    EXPECT_EQ(r.b[4], 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r.b[5]), 4), "anna");
    EXPECT_EQ(r.b[68], 9);
    // Course 1 starts 80 bytes on, and exercise 5 is the fifth 4-byte pointer: 496 + 80 + 16 =
    // 592.
    EXPECT_EQ(LoadLE<int32_t>(r.b.data() + 496 + 80 + 16), 7);
    EXPECT_EQ(LoadLE<int16_t>(r.b.data() + 1248), 3);
    r.UpdateCrc();
    EXPECT_EQ(LoadLE<uint32_t>(r.b.data() + 1252), Crc32(std::span(r.b).first(1252)));
    EXPECT_TRUE(r.CrcOk());
    // Any byte before the checksum at 1252 will do; 700 falls among the lesson pointers.
    r.b[700] ^= 1;
    EXPECT_FALSE(r.CrcOk());
}

// The setter stores 40 as given; lowering it to the limit is left to CapLessonPointers, which must
// leave pointers without a limit alone.
TEST(UserRecord, LessonPointersAreCappedForOfferedExercisesOfBothCourses) {
    TFileUserV5 r = DefaultUserRecord();
    r.SetLessonPointer(0, 1, 40);  // limit 16
    r.SetLessonPointer(0, 4, 40);  // not offered: untouched
    r.SetLessonPointer(1, 2, 40);  // jazz has no exercise 2 limit
    r.SetLessonPointer(1, 5, 21);  // limit 20
    r.SetLessonPointer(2, 1, 40);  // other course files are not limited
    r.CapLessonPointers();
    EXPECT_EQ(r.LessonPointer(0, 1), 16);
    EXPECT_EQ(r.LessonPointer(0, 4), 40);
    EXPECT_EQ(r.LessonPointer(1, 2), 40);
    EXPECT_EQ(r.LessonPointer(1, 5), 20);
    EXPECT_EQ(r.LessonPointer(2, 1), 40);
}

TEST(CommonBlock, Defaults) {
    TFileCommonV5 c = DefaultCommonBlock();
    const uint8_t head[] = {1, 1, 0, 0, 1, 1, 0, 1};
    EXPECT_TRUE(std::equal(head, head + 8, c.b.begin()));
    EXPECT_EQ(c.NextClassId(), 1);
    // The first free user id is 2 because the default user record already has id 1.
    EXPECT_EQ(c.NextUserId(), 2);
    for (size_t i = 12; i < 272; ++i)
        EXPECT_EQ(c.b[i], i == 15 ? 1 : 0) << i;
}

// The finished, inverted header CRC goes in as the raw register for the details and is not
// inverted again. The result therefore differs from a plain CRC-32 over header and details
// together.
TEST(ResultBlock, ChecksumCarriesTheHeaderCrcOnOverTheDetails) {
    TFileResultHeaderV5 h;
    h.SetUserId(7);
    h.SetExercise(1);
    h.SetStart(45000.25);
    h.SetLessonTitle("Triads");
    h.SetItem(1, 3, 4);
    std::vector<TFileResultExtV5> d = {TFileResultExtV5::Make(1, 2, "My chord"),
                                       TFileResultExtV5::Make(0, 1, "Other")};
    // Sealing fills in the count at byte 288 as well as the checksum. The count lies inside the
    // 290 covered bytes, so it has to be in place before the sum is taken.
    SealResultBlock(h, d);
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(LoadLE<uint16_t>(h.b.data() + 288), 2);

    uint32_t headerCrc = ~BitwiseUpdate(0xFFFFFFFFu, std::span(h.b).first(290));
    uint32_t expected = BitwiseUpdate(BitwiseUpdate(headerCrc, d[0].b), d[1].b);
    EXPECT_EQ(h.Checksum(), expected);
    EXPECT_EQ(LoadLE<uint32_t>(h.b.data() + 290), expected);

    // Without details the checksum is the plain CRC-32 of the header.
    TFileResultHeaderV5 bare = h;
    SealResultBlock(bare, {});
    EXPECT_EQ(bare.Checksum(), Crc32(std::span(bare.b).first(290)));
}

TEST(ResultBlock, FieldPlacesAndKey) {
    TFileResultHeaderV5 h;
    h.SetExercise(2);
    h.SetScore(17);
    h.SetQuestions(20);
    // Items are 4 bytes each from byte 140. Item 37 starts at 140 + 4 * 36 = 284 and ends at 288,
    // right where the count begins.
    h.SetItem(37, 5, 6);
    h.SetLessonNumber(3);
    h.SetLessonQuestions(20);
    EXPECT_EQ(LoadLE<uint16_t>(h.b.data() + 136), 17);
    EXPECT_EQ(LoadLE<uint16_t>(h.b.data() + 138), 20);
    EXPECT_EQ(LoadLE<uint16_t>(h.b.data() + 140 + 4 * 36), 5);
    EXPECT_EQ(LoadLE<uint16_t>(h.b.data() + 142 + 4 * 36), 6);
    EXPECT_EQ(LoadLE<uint16_t>(h.b.data() + 132), 3);
    // The key is the whole day, five decimals of the day's fraction and the exercise: 45000,
    // 12345, 2. The decimals are cut, not rounded, or 0.123456789 would give 12346.
    EXPECT_EQ(ResultKey(2, 45000.123456789), "45000123452");
    EXPECT_EQ(ResultKey(12, 1.0), "10000012");
}

TEST(ResultsFileName, PadsTheIdToThreeDigitsAndMakesTheFolder) {
    UserStore store("/tmp/vl-store-name-test/Data");
    EXPECT_EQ(store.ResultsFileName(7).filename(), "Res007.da5");
    EXPECT_EQ(store.ResultsFileName(42).filename(), "Res042.da5");
    // Three digits are the least width; a longer id is not shortened.
    EXPECT_EQ(store.ResultsFileName(1234).filename(), "Res1234.da5");
    EXPECT_TRUE(std::filesystem::is_directory("/tmp/vl-store-name-test/Data/Results"));
    std::filesystem::remove_all("/tmp/vl-store-name-test");
}

// The first underscore or section sign (UTF-8 C2 A7) splits given from family name, and later ones
// stay in the family name. Without a family name the display form keeps its trailing space while
// the sort form drops the comma.
TEST(Names, GivenFamilyDisplayAndSortParts) {
    struct Case {
        const char *full, *display, *sort;
    } cases[] = {
        {"Jane_Doe", "Jane Doe", "Doe, Jane"},
        {"Jane", "Jane ", "Jane"},
        {"Jane\xC2\xA7van Dijk", "Jane van Dijk", "van Dijk, Jane"},
        {"A_B_C", "A B_C", "B_C, A"},
        {"", " ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayName(c.full), c.display) << c.full;
        EXPECT_EQ(SortName(c.full), c.sort) << c.full;
    }
    // These are Windows-1252 bytes. FF to 9F and 9A to 8A show that subtracting 0x20 is not enough
    // outside ASCII.
    EXPECT_EQ(AnsiUpperCase("anna \xE9\xFF\x9A"), "ANNA \xC9\x9F\x8A");
}

}  // namespace
}  // namespace vl
