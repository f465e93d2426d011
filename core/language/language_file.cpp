/*
 * Turns the raw bytes of a language file into numbered UTF-8 texts plus a list of the lines that
 * set nothing. ReadLanguageFile takes the code page from the file's name and hands the bytes to
 * ParseLanguageFile, which decodes the whole file first and splits it into lines afterwards. Each
 * number goes through ParseTextNumber, and a bad line is noted with its reason while parsing goes
 * on. Duplicate numbers stay in the entries, and TextOf settles them when asked.
 */
#include "core/language/language_file.h"

#include <limits>

#include "base/codepage.h"
#include "base/files.h"
#include "base/texts.h"
#include "core/language/languages.h"

namespace vl {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps well-formed UTF-8 and replaces every malformed byte by U+FFFD, so that no broken
// sequence reaches the windows.
std::string SanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        // The first byte gives the sequence length. 0x80..0xC1 (continuation bytes and overlong
        // two-byte forms) and 0xF5..0xFF cannot start a valid sequence, so they get 0.
        size_t n = b < 0x80                  ? 1
                   : (b >= 0xC2 && b < 0xE0) ? 2
                   : (b >= 0xE0 && b < 0xF0) ? 3
                   : (b >= 0xF0 && b < 0xF5) ? 4
                                             : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (size_t j = 1; ok && j < n; ++j) {
            ok = (static_cast<unsigned char>(s[i + j]) & 0xC0) == 0x80;
        }
        if (ok && n == 3) {  // no overlong forms, no surrogates
            auto c1 = static_cast<unsigned char>(s[i + 1]);
            ok = !(b == 0xE0 && c1 < 0xA0) && !(b == 0xED && c1 >= 0xA0);
        }
        if (ok && n == 4) {
            auto c1 = static_cast<unsigned char>(s[i + 1]);
            // F0 followed by less than 90 is an overlong form; F4 followed by 90 or more lies
            // beyond U+10FFFF, the end of Unicode.
            ok = !(b == 0xF0 && c1 < 0x90) && !(b == 0xF4 && c1 >= 0x90);
        }
        if (ok) {
            out.append(s.substr(i, n));
            i += n;
        } else {
            // Stepping over one byte instead of the expected length keeps a good character behind
            // a broken one: C3 41 becomes U+FFFD and then "A".
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

std::optional<std::string> LanguageFileContents::TextOf(int n) const {
    std::optional<std::string> text;
    // No early exit: a later entry overwrites an earlier one, which is how the last one wins.
    for (const auto& e : entries)
        if (e.number == n) text = e.text;
    return text;
}

std::optional<long long> ParseTextNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int base = 10;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // An empty text, a lone sign or a bare prefix such as "$" or "0x" has no digits.
    if (i >= s.size()) return std::nullopt;
    long long value = 0;
    for (; i < s.size(); ++i) {
        int d = HexDigit(s[i]);
        if (d < 0 || d >= base) return std::nullopt;
        value = value * base + d;
        // Checking after each digit keeps value within 32 bits before the next multiplication, so
        // long long cannot overflow however many digits follow.
        if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    }
    // Decimal numbers must fit a signed 32-bit integer, so -2147483648 passes and 2147483648 does
    // not; hexadecimal ones may go up to $FFFFFFFF.
    if (base == 10 && value > std::numeric_limits<int32_t>::max() + (negative ? 1LL : 0LL)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

LanguageFileContents ParseLanguageFile(std::string_view bytes, const char* codepage) {
    LanguageFileContents r;
    std::string text;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        r.utf8 = true;
        text = SanitizeUtf8(bytes.substr(3));
    } else {
        text = CodepageToUtf8(bytes, codepage);
    }
    // The views rest and line point into text, so text must stay unchanged during the loop; the
    // entries copy what they keep.
    std::string_view rest(text);
    int lineNo = 0;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Counted before any line is skipped, so the reported numbers match the lines of the file.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            r.ignored.push_back({lineNo, "no \"=\""});
            continue;
        }
        std::string_view number = line.substr(0, eq);
        if (number.empty()) {
            r.ignored.push_back({lineNo, "no number before \"=\""});
            continue;
        }
        auto n = ParseTextNumber(number);
        if (!n) {
            r.ignored.push_back({lineNo, Quoted(number) + " is not a number"});
        } else if (*n > kMaxTextNumber) {
            r.ignored.push_back({lineNo, "number " + std::to_string(*n) + " is above " +
                                             std::to_string(kMaxTextNumber)});
        } else if (*n < 0) {
            r.ignored.push_back({lineNo, "negative number " + std::to_string(*n)});
        } else {
            // The range checks above make the cast to int lossless. "12=a=b" gives number 12 with
            // the text "a=b".
            r.entries.push_back({lineNo, static_cast<int>(*n), std::string(line.substr(eq + 1))});
        }
    }
    return r;
}

std::string LanguageOfFile(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    return name.substr(0, name.find('.'));
}

LanguageFileContents ReadLanguageFile(const std::filesystem::path& file) {
    std::vector<uint8_t> bytes = ReadWholeFile(file);
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return ParseLanguageFile(view, CodepageForLanguage(LanguageOfFile(file)));
}

}  // namespace vl
