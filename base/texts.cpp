/*
 * Keeps the interface texts in one process-wide table and expands printf-like formats. The setter
 * fills a slot and raises its flag, the getters read them back, and clearing resets both. A number
 * outside the table is turned away before any slot is touched. FormatText reads no table, only the
 * format and arguments handed to it. Nothing here locks, so a call that changes the table must not
 * overlap with another that uses it.
 */
#include "base/texts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace vl {
namespace {

// The extra slot makes room for both 0 and kMaxTextNumber. The flag tells a text set to empty from
// one not set.
struct Table {
    std::array<std::string, kMaxTextNumber + 1> text;
    std::array<bool, kMaxTextNumber + 1> set{};
};

// Built on the first call, so use during static initialisation of other files finds it ready.
Table& TheTable() {
    static auto table = std::make_unique<Table>();
    return *table;
}

const std::string kEmpty;

}  // namespace

// The reference points into the table: setting or clearing the same number later changes what its
// holder sees, so copy a text that must last.
const std::string& InterfaceText(int n) {
    if (n < 0 || n > kMaxTextNumber) return kEmpty;
    return TheTable().text[static_cast<size_t>(n)];
}

// The flag decides, not the content: a text set to empty wins over the fallback.
std::string InterfaceTextOr(int n, std::string_view fallback) {
    return HasInterfaceText(n) ? InterfaceText(n) : std::string(fallback);
}

bool HasInterfaceText(int n) {
    return n >= 0 && n <= kMaxTextNumber && TheTable().set[static_cast<size_t>(n)];
}

bool SetInterfaceText(int n, std::string text) {
    if (n < 0 || n > kMaxTextNumber) return false;
    auto& t = TheTable();
    t.text[static_cast<size_t>(n)] = std::move(text);
    t.set[static_cast<size_t>(n)] = true;
    return true;
}

void ClearInterfaceTexts() {
    auto& t = TheTable();
    // InterfaceText does not look at the flags, so the strings must be emptied too.
    for (auto& s : t.text)
        s.clear();
    t.set.fill(false);
}

std::string FormatText(std::string_view f, const std::vector<FormatArg>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        char c = f[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[index:][-][width][.prec]type
        size_t j = i + 1;
        // Reads digits at j and returns whether there were any. The value stops growing once it
        // reaches 1000, so it is at most 9999, while further digits are still consumed.
        auto number = [&](int& value) {
            bool any = false;
            value = 0;
            while (j < f.size() && f[j] >= '0' && f[j] <= '9') {
                if (value < 1000) value = value * 10 + (f[j] - '0');
                ++j;
                any = true;
            }
            return any;
        };
        int index = -1, width = 0, prec = -1, tmp = 0;
        // Digits may be an index or a width, and only a following ':' tells. In "%5d" the 5 is
        // read, no ':' follows, and j goes back so that it is read again as the width.
        size_t save = j;
        if (number(tmp) && j < f.size() && f[j] == ':') {
            index = tmp;
            ++j;
        } else {
            j = save;
        }
        bool left = false;
        if (j < f.size() && f[j] == '-') {
            left = true;
            ++j;
        }
        number(width);
        if (j < f.size() && f[j] == '.') {
            ++j;
            number(prec);
        }
        // The format ended inside a specifier: its text is copied as it stands.
        if (j >= f.size()) {
            out.append(f.substr(i));
            break;
        }
        // Setting bit 0x20 turns a capital letter into its small one, so %D works as %d.
        char type = static_cast<char>(f[j] | 0x20);
        if (type != 's' && type != 'd' && type != 'u' && type != 'x' && type != 'f' &&
            type != 'g' && type != 'e' && type != 'n') {
            out.append(f.substr(i, j - i + 1));
            i = j;
            continue;
        }
        // Indexes count from 0, and an explicit one moves the sequence: "%1:s %s" takes args[1],
        // then args[2].
        size_t argIndex = index >= 0 ? static_cast<size_t>(index) : next;
        next = argIndex + 1;
        std::string piece;
        if (argIndex < args.size()) {
            const FormatArg& a = args[argIndex];
            char buf[128];
            if (type == 's') {
                if (auto* s = std::get_if<std::string>(&a)) {
                    piece = *s;
                } else if (auto* ll = std::get_if<long long>(&a)) {
                    piece = std::to_string(*ll);
                } else {
                    std::snprintf(buf, sizeof buf, "%g", std::get<double>(a));
                    piece = buf;
                }
                if (prec >= 0 && piece.size() > static_cast<size_t>(prec)) piece.resize(prec);
            } else if (type == 'd' || type == 'u' || type == 'x') {
                long long v = 0;
                if (auto* ll = std::get_if<long long>(&a))
                    v = *ll;
                else if (auto* d = std::get_if<double>(&a))
                    v = static_cast<long long>(*d);
                else
                    piece = std::get<std::string>(a);
                // Filled already only if the argument is a non-empty text, which then stands in
                // for the number.
                if (piece.empty()) {
                    std::snprintf(buf, sizeof buf, type == 'x' ? "%llX" : "%lld", v);
                    piece = buf;
                    if (prec > 0 && piece.size() < static_cast<size_t>(prec)) {
                        bool neg = piece[0] == '-';
                        piece.insert(neg ? 1 : 0,
                                     static_cast<size_t>(prec) - piece.size() + (neg ? 1 : 0), '0');
                    }
                }
            } else {
                double v = 0;
                if (auto* d = std::get_if<double>(&a))
                    v = *d;
                else if (auto* ll = std::get_if<long long>(&a))
                    v = static_cast<double>(*ll);
                else
                    piece = std::get<std::string>(a);
                if (piece.empty()) {
                    int p = prec < 0 ? 2 : std::min(prec, 20);
                    if (type == 'n' || type == 'f')
                        std::snprintf(buf, sizeof buf, "%.*f", p, v);
                    else if (type == 'e')
                        std::snprintf(buf, sizeof buf, "%.*e", p, v);
                    else
                        std::snprintf(buf, sizeof buf, "%g", v);
                    piece = buf;
                }
            }
        }
        // Runs without a matching argument too: "%5s" then gives five spaces.
        if (piece.size() < static_cast<size_t>(width)) {
            std::string pad(static_cast<size_t>(width) - piece.size(), ' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
        i = j;
    }
    return out;
}

}  // namespace vl
