// CRC-32 of ZIP and Ethernet (reflected polynomial 0xEDB88320, start 0xFFFFFFFF,
// final complement), as guarding user records, result blocks and high-score files.
#pragma once

#include <cstdint>
#include <span>

namespace vl {

// The complete CRC-32 of the bytes.
uint32_t Crc32(std::span<const uint8_t> data);

// Continues the table-driven update over more bytes with `running` as the register value:
// no new start value and no final complement. Result blocks and high-score entries extend
// the CRC of their header over the following records this way.
uint32_t Crc32Continue(uint32_t running, std::span<const uint8_t> data);

}  // namespace vl
