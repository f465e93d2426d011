#include "base/crc32.h"

#include <zlib.h>

namespace vl {

uint32_t Crc32(std::span<const uint8_t> data) {
    if (data.empty()) return 0;
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

uint32_t Crc32Continue(uint32_t running, std::span<const uint8_t> data) {
    if (data.empty()) return running;  // zlib treats a null buffer as a request for the start value
    // zlib complements the register before and after; undo both to continue the raw update.
    return ~static_cast<uint32_t>(crc32(~running & 0xFFFFFFFFu,
                                        reinterpret_cast<const Bytef*>(data.data()),
                                        static_cast<uInt>(data.size())));
}

}  // namespace vl
