/*
 * Checks how a language file's bytes become numbered texts, from a single number up to a whole
 * file. ParseTextNumber decides what may stand before the "=", and ParseLanguageFile applies that
 * to each line, converts the text to UTF-8 and sorts lines into entries and ignored ones with a
 * reason. Line numbers count from 1 and include comments and empty lines, so a reported number
 * matches what an editor shows.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/language/language_file.h"

namespace vl {
namespace {

TEST(ParseTextNumber, AcceptsBlanksSignsAndHexPrefixes) {
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // An empty value means the text is refused. A leading zero does not mean octal: "012" is 12. A
    // sign goes before the hex prefix, so "-$10" is -16. Blanks may lead but not trail, and a tab
    // is refused even in front. Hex reaches the full 32 bits, which is why the result is a long
    // long: "$FFFFFFFF" is 4294967295, not -1.
    const Case cases[] = {
        {"12", 12},
        {"  12", 12},
        {"+12", 12},
        {"-12", -12},
        {"$12", 18},
        {"x12", 18},
        {"X1f", 31},
        {"0x12", 18},
        {"0X12", 18},
        {"012", 12},
        {"0", 0},
        {"-$10", -16},
        {"12 ", {}},
        {"a12", {}},
        {"1 2", {}},
        {"", {}},
        {"$", {}},
        {"0x", {}},
        {"+", {}},
        {"\t12", {}},
        {"12a", {}},
        {"99999999999", {}},
        {"2147483647", 2147483647},
        {"$FFFFFFFF", 4294967295LL},
        {"$1FFFFFFFF", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseTextNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseLanguageFile, AppliesTheLineRules) {
    const std::string file =
        "12=Save as\r\n"    // 1
        "13=Save as=\r\n"   // 2
        " 14=abc\n"         // 3: a leading blank is fine
        "15 =abc\n"         // 4: a blank before "=" is not
        "a16=abc\n"         // 5
        "$12=hex\n"         // 6: text 18
        "x13=hex too\n"     // 7: text 19
        "6099=last\n"       // 8
        "6100=beyond\n"     // 9
        ";20=comment\n"     // 10
        "=no number\n"      // 11
        "\n"                // 12
        "no equals sign\n"  // 13
        "21=\n"             // 14: an empty text
        "22= spaced  \r\n"  // 15: kept as it stands
        "-5=negative\n"     // 16
        "12=again";         // 17: the last one wins, no final line break
    auto c = ParseLanguageFile(file, "CP1252");
    EXPECT_EQ(c.TextOf(12), "again");
    // The line is split at its first "=", so a later one belongs to the text.
    EXPECT_EQ(c.TextOf(13), "Save as=");
    EXPECT_EQ(c.TextOf(14), "abc");
    EXPECT_EQ(c.TextOf(15), std::nullopt);
    // Hex 12 is 1 * 16 + 2 = 18, so this line does not touch text 12.
    EXPECT_EQ(c.TextOf(18), "hex");
    EXPECT_EQ(c.TextOf(19), "hex too");
    EXPECT_EQ(c.TextOf(6099), "last");
    EXPECT_EQ(c.TextOf(20), std::nullopt);
    EXPECT_EQ(c.TextOf(21), "");
    EXPECT_EQ(c.TextOf(22), " spaced  ");
    EXPECT_EQ(c.entries.size(), 9u);
    EXPECT_EQ(c.entries.front().line, 1);
    EXPECT_EQ(c.entries.back().line, 17);

    std::vector<int> ignoredLines;
    for (const auto& i : c.ignored)
        ignoredLines.push_back(i.line);
    EXPECT_EQ(ignoredLines, (std::vector<int>{4, 5, 9, 11, 13, 16}));
    EXPECT_EQ(c.ignored[0].reason, "\"15 \" is not a number");
    EXPECT_EQ(c.ignored[2].reason, "number 6100 is above 6099");
    EXPECT_EQ(c.ignored[3].reason, "no number before \"=\"");
    EXPECT_EQ(c.ignored[4].reason, "no \"=\"");
}

// The byte-order mark stands in a literal of its own because a hex escape takes in all hex digits
// that follow: "\xBF1" would swallow the 1 of the text number. The blank after \x80 ends that
// escape in the same way.
TEST(ParseLanguageFile, ReadsTheCodePageOrUtf8WithAByteOrderMark) {
    // Windows-1252: 0xBD is one half, 0x80 the euro sign.
    auto western = ParseLanguageFile("3581=\xBD\n1=\x80 5\n", "CP1252");
    EXPECT_EQ(western.TextOf(3581), "\u00BD");
    EXPECT_EQ(western.TextOf(1), "\u20AC 5");
    EXPECT_FALSE(western.utf8);
    // Windows-1251: "Да".
    auto russian = ParseLanguageFile("1=\xC4\xE0\n", "CP1251");
    EXPECT_EQ(russian.TextOf(1), "\u0414\u0430");
    // UTF-8 with a byte-order mark, whatever the language; broken sequences become U+FFFD.
    auto utf8 = ParseLanguageFile(
        "\xEF\xBB\xBF"
        "1=\u0414\u0430 \u00BD\n2=a\xC3(\n",
        "CP1251");
    EXPECT_TRUE(utf8.utf8);
    EXPECT_EQ(utf8.TextOf(1), "\u0414\u0430 \u00BD");
    // 0xC3 announces a second byte, but "(" cannot be one. Just the stray byte is replaced and the
    // bracket survives.
    EXPECT_EQ(utf8.TextOf(2), "a\uFFFD(");
    // Without the mark a UTF-8 file is read in the code page, byte by byte.
    auto noMark = ParseLanguageFile("1=\xC2\xBD\n", "CP1252");
    EXPECT_EQ(noMark.TextOf(1), "\u00C2\u00BD");
}

TEST(LanguageOfFile, IsTheNameUpToTheFirstDot) {
    // The folder is dropped first; a name without a dot is taken whole.
    EXPECT_EQ(LanguageOfFile("/x/Language/Russian.lan"), "Russian");
    EXPECT_EQ(LanguageOfFile("Portugues_Brazil.v2.lan"), "Portugues_Brazil");
    EXPECT_EQ(LanguageOfFile("English"), "English");
}

}  // namespace
}  // namespace vl
