/*
 * Turns a name into a plain ASCII file name, one Windows-1252 byte at a time. Permitted characters
 * are copied, and the rest go through Spelled, which gives replacement letters or drops them. The
 * result can be empty or dots alone, so a caller that needs a usable name must check for that, as
 * ArchiveNameFor does.
 */
#include "exchange/safe_file_name.h"

#include "base/codepage.h"

namespace vl {
namespace {

// The spelling of a Windows-1252 letter above 127; nullptr drops it.
const char* Spelled(unsigned char c) {
    // The ranges leave gaps for the switch: 197 comes right after 192 to 196 but gives "Aa".
    if (c >= 192 && c <= 196) return "A";
    if (c >= 200 && c <= 203) return "E";
    if (c >= 204 && c <= 207) return "I";
    if (c >= 210 && c <= 214) return "O";
    if (c >= 217 && c <= 220) return "U";
    if (c >= 224 && c <= 228) return "a";
    if (c >= 232 && c <= 235) return "e";
    if (c >= 236 && c <= 239) return "i";
    if (c >= 242 && c <= 246) return "o";
    if (c >= 249 && c <= 252) return "u";
    switch (c) {
        case 197:
            return "Aa";
        case 198:
            return "Ae";
        case 199:
            return "C";
        case 209:
            return "N";
        case 216:
            return "Oe";
        case 159:
        case 221:
        case 253:
        case 255:
            return "y";
        case 229:
            return "aa";
        case 230:
            return "ae";
        case 231:
            return "c";
        case 241:
            return "n";
        case 248:
            return "oe";
        default:
            return nullptr;
    }
}

}  // namespace

std::string SafeFileName(std::string_view utf8) {
    std::string out;
    for (char ch : Utf8ToCp1252(utf8)) {
        // Without the cast, letters above 127 would be negative where char is signed and match no
        // range.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out += static_cast<char>(c);
        else if (const char* s = Spelled(c))
            out += s;
    }
    return out;
}

}  // namespace vl
