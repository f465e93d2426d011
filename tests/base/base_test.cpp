/*
 * Checks the base helpers against exact bytes, numbers and texts: binary reading and writing,
 * length-prefixed strings, code pages, date-times, checksums, random numbers, interface texts,
 * message boxes and files. Much of it concerns damaged or odd input, which must be clamped,
 * refused or shown as invalid. The tests do not build on each other. Those that touch shared state
 * set it up themselves: the text table is cleared first, the message sink is taken out again, and
 * the file test empties its own temporary folder before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "base/byte_io.h"
#include "base/codepage.h"
#include "base/crc32.h"
#include "base/datetime.h"
#include "base/files.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/short_string.h"
#include "base/texts.h"

namespace vl {
namespace {

TEST(ByteIo, RoundTripsLittleEndianAndRefusesToReadPastTheEnd) {
    ByteWriter w;
    w.u8(0xAB);
    w.i16(-2);
    w.u32(0x01020304);
    w.f64(1.5);
    const auto& d = w.data();
    // The fields follow each other without padding: 1 + 2 + 4 + 8 bytes. The check is an ASSERT
    // because the lines below index into the data.
    ASSERT_EQ(d.size(), 15u);
    // -2 is 0xFFFE in 16 bits, so 0xFE is stored before 0xFF.
    EXPECT_EQ(d[1], 0xFE);
    EXPECT_EQ(d[2], 0xFF);
    EXPECT_EQ(d[3], 0x04);  // lowest byte first
    ByteReader r(d);
    EXPECT_EQ(r.u8(), 0xAB);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.u32(), 0x01020304u);
    EXPECT_EQ(r.f64(), 1.5);
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.u8(), FormatError);
    ByteReader r2(d);
    // One of the 15 bytes is left, too few for a u16. The position must stay at 14 rather than
    // move halfway into the value.
    r2.skip(14);
    EXPECT_THROW(r2.u16(), FormatError);
    EXPECT_EQ(r2.pos(), 14u);  // a failed read consumes nothing
}

TEST(ShortString, ClampsTheLengthOnLoadAndZeroesTheTailOnStore) {
    // The first byte is the length. 200 is more than the 5 bytes of room, so it is cut to 5
    // instead of reaching beyond the array.
    uint8_t raw[6] = {200, 'a', 'b', 'c', 'd', 'e'};
    auto s = ShortString<5>::Load(raw);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_EQ(s.bytes(), "abcde");

    uint8_t junk[6] = {2, 'x', 'y', 'Q', 'Q', 'Q'};
    auto t = ShortString<5>::Load(junk);
    uint8_t out[6];
    // The filler makes sure the zeros expected at the end were really written by Store and were
    // not there by chance.
    std::memset(out, 0x55, sizeof out);
    t.Store(out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{2, 'x', 'y', 0, 0, 0}));
}

TEST(ShortString, ConvertsWindows1252ToAndFromUtf8) {
    // The accented letter shrinks from two UTF-8 bytes to one and the euro sign from three to one,
    // so 11 bytes become 8.
    auto s = ShortString<20>::FromUtf8("Caf\xC3\xA9 \xE2\x82\xAC 5");  // "Café € 5"
    EXPECT_EQ(s.bytes(), std::string("Caf\xE9 \x80 5"));
    EXPECT_EQ(s.ToUtf8(), "Caf\xC3\xA9 \xE2\x82\xAC 5");
    // Characters outside the code page become '?'; the text is cut at N bytes.
    EXPECT_EQ(ShortString<3>::FromUtf8("\xE6\x97\xA5xyz").bytes(), "?xy");
    // Undefined bytes of the code page survive a round trip.
    std::string odd("\x81\x8D", 2);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(odd)), odd);
}

TEST(Codepage, ConvertsTheCodePagesOfLanguageFiles) {
    // Charset 204 is the Windows number for Russian. Each of the three Cyrillic letters takes one
    // byte in the code page and two in UTF-8.
    EXPECT_EQ(CodepageToUtf8("\xCF\xF0\xE8", CodepageForCharset(204)), "\xD0\x9F\xD1\x80\xD0\xB8");
    EXPECT_STREQ(CodepageForCharset(1), "CP1252");
    EXPECT_THROW(CodepageToUtf8("\xFF", "NO-SUCH-CODEPAGE"), std::invalid_argument);
}

TEST(DateTime, CountsDaysFrom30December1899) {
    struct Case {
        DateTimeParts parts;
        double value;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},      {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{2000, 1, 1, 12, 0, 0, 0}, 36526.5},   {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {{2024, 2, 29, 18, 0, 0, 0}, 45351.75},
    };
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1 at a quarter
    // of the day, 29 December 06:00, and not 18:00 on the 28th.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.parts), c.value) << c.value;
        EXPECT_EQ(DecodeDateTime(c.value), c.parts) << c.value;
    }
    EXPECT_EQ(ToIso8601(36526.5), "2000-01-01T12:00:00");
    // Milliseconds are rounded, not cut off: 9.999 seconds are shown as 10.
    EXPECT_EQ(ToIso8601(EncodeDateTime({2020, 5, 6, 7, 8, 9, 999})), "2020-05-06T07:08:10");
    ASSERT_TRUE(FromIso8601("2000-01-01T12:00:00").has_value());
    EXPECT_DOUBLE_EQ(*FromIso8601("2000-01-01T12:00:00"), 36526.5);
    EXPECT_DOUBLE_EQ(*FromIso8601("2000-01-02"), 36527.0);
    // A day the month does not have is refused, not carried over into March.
    EXPECT_FALSE(FromIso8601("2000-02-30").has_value());
    EXPECT_FALSE(FromIso8601("yesterday").has_value());
}

// Stored date-times come from files that may be damaged: values outside the years 1..9999
// (a result block once held 8.9e276) are shown as invalid and never converted to a day count.
TEST(DateTime, ValuesOutsideTheYears1To9999AreInvalidAndNeverConverted) {
    // 2958466 is the day after 31 December 9999 and -693594 the day before 1 January of year 1, so
    // both limits are tested one day outside. 1e19 no longer fits a 64-bit integer, and a NaN
    // makes every ordered comparison false.
    const double kInvalid[] = {8.9e276,
                               -8.9e276,
                               2958466.0,
                               -693594.0,
                               1e19,
                               -1e19,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    for (double t : kInvalid) {
        EXPECT_FALSE(IsValidDateTime(t)) << t;
        EXPECT_EQ(ToIso8601(t), "invalid") << t;
        EXPECT_EQ(DecodeDateTime(t), DateTimeParts{}) << t;
        EXPECT_EQ(ToUnixTime(t), -1) << t;
    }
    // The first and last valid moments.
    EXPECT_EQ(ToIso8601(EncodeDateTime({1, 1, 1, 0, 0, 0, 0})), "0001-01-01T00:00:00");
    // The last second must not be rounded up into the year 10000.
    EXPECT_EQ(ToIso8601(EncodeDateTime({9999, 12, 31, 23, 59, 59, 0})), "9999-12-31T23:59:59");
    // Noon of the first day is -693593.5, so this also covers a negative value with a fraction at
    // the very edge of the range.
    EXPECT_EQ(DecodeDateTime(EncodeDateTime({1, 1, 1, 12, 0, 0, 0})),
              (DateTimeParts{1, 1, 1, 12, 0, 0, 0}));
}

TEST(Crc32, IsTheZipCrcAndContinuesWithoutRestarting) {
    const std::string check = "123456789";
    std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(check.data()), check.size());
    // This is the well-known check value of the CRC-32 used by zip for the digits 1 to 9.
    EXPECT_EQ(Crc32(all), 0xCBF43926u);
    // The continuation is the raw table update: its result equals running the register
    // over all bytes from the complete CRC of the first part, without a final complement.
    uint32_t c = Crc32(all.first(4));
    uint32_t reg = c;
    for (uint8_t b : all.subspan(4)) {
        reg ^= b;
        // One step per bit: the subtraction gives a mask of all ones when the lowest bit is set
        // and zero otherwise, so the polynomial is applied only for a set bit.
        for (int k = 0; k < 8; ++k)
            reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1)));
    }
    EXPECT_EQ(Crc32Continue(c, all.subspan(4)), reg);
    EXPECT_EQ(Crc32Continue(c, {}), c);
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    SeededRandom a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.Random(7);
        EXPECT_EQ(x, b.Random(7));
        // Single draws of two seeds may well coincide, so one difference in 1000 rounds is enough.
        // The generator c is advanced in every round, keeping the sequences in step.
        differs |= x != c.Random(7);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 7);
    }
    EXPECT_TRUE(differs);
    // An empty range gives 0, and a reversed one gives its first bound.
    EXPECT_EQ(a.Random(0), 0);
    EXPECT_EQ(a.RandomRange(5, 3), 5);
}

TEST(Texts, KeepNumbers0To6099AndFormatSafely) {
    ClearInterfaceTexts();
    EXPECT_TRUE(SetInterfaceText(6099, "last"));
    EXPECT_FALSE(SetInterfaceText(6100, "beyond"));
    EXPECT_FALSE(SetInterfaceText(-1, "negative"));
    EXPECT_EQ(InterfaceText(6099), "last");
    EXPECT_EQ(InterfaceText(6100), "");
    EXPECT_FALSE(HasInterfaceText(12));
    // An empty text counts as set, which is different from a number that was never set.
    EXPECT_TRUE(SetInterfaceText(12, ""));
    EXPECT_TRUE(HasInterfaceText(12));
    EXPECT_EQ(InterfaceTextOr(13, "fallback"), "fallback");
    ClearInterfaceTexts();

    EXPECT_EQ(FormatText("%d of %d (%s) 100%%", {3LL, 4LL, std::string("ok")}), "3 of 4 (ok) 100%");
    // The number before the colon picks the argument, counted from 0, so the order in the text can
    // differ from the order of the arguments.
    EXPECT_EQ(FormatText("%1:s-%0:s", {std::string("a"), std::string("b")}), "b-a");
    // 2.25 is exact in binary and lies halfway, and it comes out as 2.2. The width pads on the
    // left, or on the right with a minus sign.
    EXPECT_EQ(FormatText("%.1f s, %3d|%-3d|", {2.25, 7LL, 8LL}), "2.2 s,   7|8  |");
    // A format from a file with more specifiers than arguments never reads past them.
    EXPECT_EQ(FormatText("%s %s %n %p", {std::string("x")}), "x   %p");
    EXPECT_EQ(FormatText("100%", {}), "100%");
}

TEST(Messages, JoinTextAndDetailAndUseTheTitleAsDefaultCaption) {
    RecordingMessageSink sink;
    // Only one answer is prepared, and the first box takes it. The Yes/No box finds none left and
    // returns No.
    sink.answers = {MsgResult::Retry};
    SetMessageSink(&sink);
    EXPECT_EQ(ShowMessageBox("", "File busy", "Users.da5", MsgButtons::RetryCancel),
              MsgResult::Retry);
    ShowErrorBox("Broken");
    EXPECT_EQ(ShowMessageBox("Q", "Sure?", "", MsgButtons::YesNo), MsgResult::No);
    // The sink is a local object, so it is unregistered before the first ASSERT, which could leave
    // the test early.
    SetMessageSink(nullptr);
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_EQ(sink.entries[0].caption, "Virandole Lumen");
    EXPECT_EQ(sink.entries[0].text, "File busy\r\n\r\nUsers.da5");
    EXPECT_EQ(sink.entries[1].icon, MsgIcon::Error);
    EXPECT_EQ(sink.entries[1].text, "Broken");
}

TEST(ResolveCommonPath, StaysInsideTheCommonFolder) {
    const std::filesystem::path common = "/data/common";
    struct Case {
        const char* stored;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"$$COMMON$$\\Standard.tut", "/data/common/Standard.tut"},
        {"$$COMMON$$/sub\\Jazz.tut", "/data/common/sub/Jazz.tut"},
        {"$$COMMON$$\\..\\..\\etc\\passwd", nullptr},
        {"$$COMMON$$\\sub\\..\\..\\x", nullptr},
        {"$$COMMON$$\\\\server\\x", nullptr},
        {"$$COMMON$$\\C:\\x.tut", nullptr},
        {"$$COMMON$$\\", nullptr},
        {"/home/u/own.tut", "/home/u/own.tut"},
    };
    // Both kinds of slash are accepted after the marker. Paths that climb out of the folder, name
    // a server or drive, or have nothing after the marker are refused, while a path without the
    // marker comes back unchanged.
    for (const auto& c : cases) {
        auto r = ResolveCommonPath(c.stored, common);
        if (c.expected) {
            ASSERT_TRUE(r.has_value()) << c.stored;
            EXPECT_EQ(r->string(), c.expected) << c.stored;
        } else {
            EXPECT_FALSE(r.has_value()) << c.stored;
        }
    }
    // The result has the same form as the first case above, so marking and resolving fit together.
    EXPECT_EQ(MarkCommonPath("Standard.tut"), "$$COMMON$$\\Standard.tut");
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
    auto dir = std::filesystem::temp_directory_path() / "vl_base_files_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto f = dir / "x.bin";
    // The second content is shorter on purpose: if the file were overwritten in place, 990 old
    // bytes would remain behind the new ones.
    std::vector<uint8_t> a(1000, 1), b(10, 2);
    WriteFileAtomic(f, a);
    WriteFileAtomic(f, b);
    EXPECT_EQ(ReadWholeFile(f), b);
    // The only entry left in the folder must be x.bin itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    // Writing into a folder that does not exist fails and reports the file.
    EXPECT_THROW(WriteFileAtomic(dir / "missing" / "y.bin", b), FileError);
    EXPECT_THROW(ReadWholeFile(dir / "nothing"), FileError);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vl
