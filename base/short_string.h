// String[N] of stored records: one length byte and N bytes of Windows-1252 text.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/byte_io.h"
#include "base/codepage.h"

namespace vl {

template <size_t N>
class ShortString {
    static_assert(N >= 1 && N <= 255);

  public:
    static constexpr size_t kCapacity = N;
    static constexpr size_t kStoredSize = N + 1;

    ShortString() = default;

    // From raw Windows-1252 bytes; longer input is cut to N bytes.
    static ShortString FromBytes(std::string_view cp1252) {
        ShortString s;
        s.len_ = static_cast<uint8_t>(std::min(cp1252.size(), N));
        std::memcpy(s.chars_.data(), cp1252.data(), s.len_);
        return s;
    }
    // From UTF-8; characters without a Windows-1252 form become '?', longer text is cut.
    static ShortString FromUtf8(std::string_view utf8) { return FromBytes(Utf8ToCp1252(utf8)); }

    // From the N + 1 stored bytes at p; a length byte above N is clamped to N.
    static ShortString Load(const uint8_t* p) {
        ShortString s;
        s.len_ = static_cast<uint8_t>(std::min<size_t>(p[0], N));
        std::memcpy(s.chars_.data(), p + 1, s.len_);
        return s;
    }
    // Stores N + 1 bytes at p; the bytes behind the length are written as zero.
    void Store(uint8_t* p) const {
        p[0] = len_;
        std::memcpy(p + 1, chars_.data(), len_);
        std::memset(p + 1 + len_, 0, N - len_);
    }

    static ShortString Read(ByteReader& r) { return Load(r.take(kStoredSize).data()); }
    void Write(ByteWriter& w) const {
        uint8_t tmp[kStoredSize];
        Store(tmp);
        w.bytes(tmp);
    }

    size_t size() const { return len_; }
    bool empty() const { return len_ == 0; }
    std::string_view bytes() const {
        return std::string_view(reinterpret_cast<const char*>(chars_.data()), len_);
    }
    std::string ToUtf8() const { return Cp1252ToUtf8(bytes()); }

    friend bool operator==(const ShortString& a, const ShortString& b) {
        return a.bytes() == b.bytes();
    }

  private:
    uint8_t len_ = 0;
    std::array<uint8_t, N> chars_{};
};

// Typed String[N] access inside a raw fixed-size block.
template <size_t N>
std::string LoadShortStringUtf8(const uint8_t* p) {
    return ShortString<N>::Load(p).ToUtf8();
}
template <size_t N>
void StoreShortStringUtf8(uint8_t* p, std::string_view utf8) {
    ShortString<N>::FromUtf8(utf8).Store(p);
}

}  // namespace vl
