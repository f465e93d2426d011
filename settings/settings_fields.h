// Typed fields of the settings record. Each field knows its offset and its width, so a reader
// cannot take two bytes where one is stored: `record.Get(setting::kTempo)` is an int16_t,
// `record.Get(setting::kClefChoice[g])` a byte. Only settings/ knows the offsets themselves.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace vl {

// A little-endian number of type T at a fixed offset.
template <typename T>
struct Field {
    using Value = T;
    size_t offset;
};

// A String[L]: a length byte and L characters in Windows-1252.
template <size_t L>
struct StrField {
    static constexpr size_t kCapacity = L;
    size_t offset;
};

// N fields of one kind one after another, `Stride` bytes apart (the element's own width when 0).
template <typename F, size_t N, size_t Stride = 0>
struct FieldArray {
    static constexpr size_t kCount = N;
    size_t offset;
    constexpr F operator[](size_t i) const {
        assert(i < N);
        return F{offset + i * ElementSize()};
    }
    static constexpr size_t ElementSize() {
        if constexpr (Stride != 0)
            return Stride;
        else
            return sizeof(typename F::Value);
    }
};

}  // namespace vl
