/*
 * Upper-cases login names byte by byte and splits full names for display and sorting. The two
 * halves use different encodings: AnsiUpperCase expects Windows-1252, while Separator looks for
 * "§" as UTF-8.
 */
#include "store/names.h"

namespace vl {

std::string AnsiUpperCase(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<unsigned char>(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c = static_cast<unsigned char>(c - 16);
        else if (c == 0xFF)
            c = 0x9F;
        ch = static_cast<char>(c);
    }
    return out;
}

namespace {
// Where the given part ends and how long the separator is; npos when there is none.
std::pair<size_t, size_t> Separator(std::string_view full) {
    // An underscore wins even behind a "§": "a§b_c" splits into "a§b" and "c".
    size_t at = full.find('_');
    if (at != std::string_view::npos) return {at, 1};
    at = full.find("\xC2\xA7");  // "§" in UTF-8
    if (at != std::string_view::npos) return {at, 2};
    return {std::string_view::npos, 0};
}
}  // namespace

std::string GivenNamePart(std::string_view full) {
    auto [at, len] = Separator(full);
    return std::string(at == std::string_view::npos ? full : full.substr(0, at));
}

std::string FamilyNamePart(std::string_view full) {
    auto [at, len] = Separator(full);
    return at == std::string_view::npos ? std::string() : std::string(full.substr(at + len));
}

std::string DisplayName(std::string_view full) {
    return GivenNamePart(full) + " " + FamilyNamePart(full);
}

// "Jane_Doe" becomes "Doe, Jane"; "Jane_" has an empty family part and gives "Jane".
std::string SortName(std::string_view full) {
    std::string family = FamilyNamePart(full);
    return family.empty() ? GivenNamePart(full) : family + ", " + GivenNamePart(full);
}

}  // namespace vl
