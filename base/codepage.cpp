/*
 * Converts text between UTF-8 and a code page through iconv. Pure ASCII returns early; other text
 * goes to Convert, which opens a descriptor for the call and lets iconv run until it finishes or
 * stops at a sequence it rejects. Convert then handles that piece by hand and resumes after it.
 * Both directions share this loop, so a rejected byte that decoding passes through as a C1
 * character can be turned back into the same byte.
 */
#include "base/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace vl {
namespace {

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            // Throwing here skips the destructor, so iconv_close never sees the failed descriptor.
            throw std::invalid_argument(std::string("unknown code page conversion ") + from +
                                        " -> " + to);
        }
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the UTF-8 sequence starting with lead byte c (1 for an invalid lead byte).
size_t Utf8SequenceLength(unsigned char c) {
    if (c < 0xC0) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    return 4;
}

// Decodes the UTF-8 sequence at p (len bytes available); returns the code point or -1.
long DecodeUtf8(const unsigned char* p, size_t len, size_t& used) {
    size_t n = Utf8SequenceLength(p[0]);
    // used stays 1 on failure, so the caller steps over one byte and tries again at the next.
    used = 1;
    if (n == 1) return p[0] < 0x80 ? static_cast<long>(p[0]) : -1;
    if (n > len) return -1;
    // Keeps the payload bits of the lead byte: for n = 2 the mask is 0x1F, so C3 A9 gives 3, then
    // (3 << 6) | 0x29 = 0xE9.
    long cp = p[0] & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    used = n;
    return cp;
}

std::string Convert(std::string_view in, const char* to, const char* from, bool decoding) {
    Iconv cv(to, from);
    std::string out;
    out.reserve(in.size() * (decoding ? 2 : 1) + 8);
    char buf[1024];
    auto* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cv.get(), &src, &srcLeft, &dst, &dstLeft);
        // Append before looking at r: iconv may have converted a good stretch before it stopped.
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1)) break;
        // The buffer is full but src has already moved on, so the next round carries on from
        // there.
        if (errno == E2BIG) continue;
        // An undefined or incomplete sequence: handle one unit by hand and go on.
        auto* u = reinterpret_cast<unsigned char*>(src);
        if (decoding) {
            // A rejected byte 0x81 becomes U+0081, written as C2 81.
            AppendUtf8(out, u[0]);
            ++src;
            --srcLeft;
        } else {
            size_t used = 1;
            long cp = DecodeUtf8(u, srcLeft, used);
            // C1 controls stand for the undefined bytes of single-byte code pages.
            out += (cp >= 0x80 && cp <= 0x9F) ? static_cast<char>(cp) : '?';
            src += used;
            srcLeft -= used;
        }
        iconv(cv.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string CodepageToUtf8(std::string_view bytes, const char* codepage) {
    bool ascii = true;
    for (unsigned char c : bytes)
        ascii &= c < 0x80;
    // Returns before iconv is opened, so the code page name is not checked for such text.
    if (ascii) return std::string(bytes);
    return Convert(bytes, "UTF-8", codepage, true);
}

std::string Utf8ToCodepage(std::string_view utf8, const char* codepage) {
    bool ascii = true;
    for (unsigned char c : utf8)
        ascii &= c < 0x80;
    if (ascii) return std::string(utf8);
    return Convert(utf8, codepage, "UTF-8", false);
}

const char* CodepageForCharset(int charset) {
    switch (charset) {
        case 128:
            return "CP932";  // Japanese
        case 129:
            return "CP949";  // Korean
        case 134:
            return "CP936";  // simplified Chinese
        case 136:
            return "CP950";  // traditional Chinese
        case 161:
            return "CP1253";  // Greek
        case 162:
            return "CP1254";  // Turkish
        case 177:
            return "CP1255";  // Hebrew
        case 204:
            return "CP1251";  // Cyrillic
        case 238:
            return "CP1250";  // Central European
        default:
            // Unlisted numbers land here, 0 and 1 among them.
            return "CP1252";
    }
}

}  // namespace vl
