// Reading language files: "number=text" lines in the Windows code page of the language (or
// UTF-8 with a byte-order mark), turned into numbered texts in UTF-8.
//
// Rules: lines end with CR LF or LF; empty lines and lines starting with ";" are skipped; an
// entry is split at the first "=", the text after it is kept unchanged (no trimming, further
// "=" belong to it, it may be empty); the number may have leading blanks and a sign and is
// decimal, or hexadecimal after "$", "x", "X", "0x" or "0X"; anything else before the "="
// (a blank included) makes the line ignored, as do numbers above 6099 and negative numbers.
// A later entry for the same number wins.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct LanguageEntry {
    int line;  // 1-based line number in the file
    int number;
    std::string text;  // UTF-8
};

struct IgnoredLanguageLine {
    int line;
    std::string reason;
};

struct LanguageFileContents {
    std::vector<LanguageEntry> entries;  // in file order, duplicates included
    // Lines that carry something but set no text (empty lines and comments are not listed).
    std::vector<IgnoredLanguageLine> ignored;
    bool utf8 = false;  // the file began with a UTF-8 byte-order mark

    // The text the file gives number n (the last entry wins), or nothing.
    std::optional<std::string> TextOf(int n) const;
};

// The number before the "=": nothing when it is not a number as the rules above say, or does
// not fit in 32 bits.
std::optional<long long> ParseTextNumber(std::string_view text);

// Splits and checks the lines of a whole file. `codepage` (an iconv name such as "CP1252")
// decodes files without a UTF-8 byte-order mark.
LanguageFileContents ParseLanguageFile(std::string_view bytes, const char* codepage);

// The language a file is named after: its name up to the first "." ("English.lan" is English).
std::string LanguageOfFile(const std::filesystem::path& file);

// Reads and parses a file in the code page of the language it is named after. Throws
// FileError when it cannot be read.
LanguageFileContents ReadLanguageFile(const std::filesystem::path& file);

}  // namespace vl
