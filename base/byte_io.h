// Little-endian reading and writing of stored records, with bounds checks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace vl {

static_assert(std::endian::native == std::endian::little,
              "stored records are little-endian; a big-endian port needs byte swapping here");

// A stored file or record is shorter or otherwise malformed.
class FormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Typed access to a little-endian value at a byte position of a fixed-size block.
template <typename T>
T LoadLE(const uint8_t* p) {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    // Copying instead of casting the pointer lets p sit at an unaligned address. Nothing is
    // checked here: the caller must have sizeof(T) readable bytes at p, which ByteReader::get
    // ensures through take.
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
void StoreLE(uint8_t* p, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(p, &v, sizeof(T));
}

// Reads little-endian values from a byte range; reading past the end throws FormatError.
class ByteReader {
  public:
    // Keeps a view, not a copy: the bytes must outlive the reader and the spans that take returns.
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    size_t pos() const { return pos_; }
    size_t size() const { return data_.size(); }
    // Cannot wrap below zero, because seek and take keep pos_ at or below the size.
    size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ >= data_.size(); }

    void seek(size_t pos) {
        if (pos > data_.size()) throw FormatError("seek past the end of the data");
        pos_ = pos;
    }
    void skip(size_t n) { take(n); }

    std::span<const uint8_t> take(size_t n) {
        // Comparing with remaining() instead of adding n to pos_ stays right for a huge n, where
        // the sum could wrap. With 12 bytes and pos_ at 10, u32() throws and pos_ stays 10.
        if (n > remaining()) {
            throw FormatError("unexpected end of data at byte " + std::to_string(pos_) +
                              " (wanted " + std::to_string(n) + ", have " +
                              std::to_string(remaining()) + ")");
        }
        auto s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

    void bytes(std::span<uint8_t> out) {
        auto s = take(out.size());
        // An empty span may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!s.empty()) std::memcpy(out.data(), s.data(), s.size());
    }

    template <typename T>
    T get() {
        return LoadLE<T>(take(sizeof(T)).data());
    }
    uint8_t u8() { return get<uint8_t>(); }
    int8_t i8() { return get<int8_t>(); }
    uint16_t u16() { return get<uint16_t>(); }
    int16_t i16() { return get<int16_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    int32_t i32() { return get<int32_t>(); }
    int64_t i64() { return get<int64_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }

  private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Appends little-endian values to a growing buffer.
class ByteWriter {
  public:
    ByteWriter() = default;
    explicit ByteWriter(size_t reserve) { buf_.reserve(reserve); }

    const std::vector<uint8_t>& data() const { return buf_; }
    // Moves the bytes out and leaves the writer empty, so read size() or data() before this call.
    std::vector<uint8_t> release() { return std::move(buf_); }
    size_t size() const { return buf_.size(); }

    // The type of v fixes the number of bytes written, so a bare put(5) writes an int; the named
    // methods below pin the width.
    template <typename T>
    void put(T v) {
        uint8_t tmp[sizeof(T)];
        StoreLE<T>(tmp, v);
        buf_.insert(buf_.end(), tmp, tmp + sizeof(T));
    }
    void u8(uint8_t v) { put(v); }
    void i8(int8_t v) { put(v); }
    void u16(uint16_t v) { put(v); }
    void i16(int16_t v) { put(v); }
    void u32(uint32_t v) { put(v); }
    void i32(int32_t v) { put(v); }
    void i64(int64_t v) { put(v); }
    void f32(float v) { put(v); }
    void f64(double v) { put(v); }
    void bytes(std::span<const uint8_t> b) { buf_.insert(buf_.end(), b.begin(), b.end()); }
    void zeros(size_t n) { buf_.insert(buf_.end(), n, uint8_t{0}); }

  private:
    std::vector<uint8_t> buf_;
};

}  // namespace vl
