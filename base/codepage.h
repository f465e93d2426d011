// Conversion between UTF-8 (used inside the program) and the 8-bit Windows code pages
// of stored strings and language files.
#pragma once

#include <string>
#include <string_view>

namespace vl {

// Converts bytes in the given code page (an iconv name such as "CP1252", "CP1251", "CP932")
// to UTF-8. Bytes the code page leaves undefined become the Unicode character with the same
// number (so they survive a round trip); an unknown code page throws std::invalid_argument.
std::string CodepageToUtf8(std::string_view bytes, const char* codepage);

// Converts UTF-8 to the code page; characters it cannot represent become '?'.
// Malformed UTF-8 sequences become '?' as well.
std::string Utf8ToCodepage(std::string_view utf8, const char* codepage);

inline std::string Cp1252ToUtf8(std::string_view bytes) {
    return CodepageToUtf8(bytes, "CP1252");
}
inline std::string Utf8ToCp1252(std::string_view utf8) {
    return Utf8ToCodepage(utf8, "CP1252");
}

// Windows code page of a Windows character-set number (1 = system default, 204 = Cyrillic ...).
const char* CodepageForCharset(int charset);

}  // namespace vl
