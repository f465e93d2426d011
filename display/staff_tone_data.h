// What the staff reads from and writes into the staff bytes (10..24) of a tone record.
//
//   byte 10     beam group (0 = not beamed), read
//   byte 11     stub direction of a partial beam (1 = to the right), read
//   bytes 12-13 x of the note (signed 16 bit, little-endian), written
//   bytes 14-15 y of the note's head centre (signed 16 bit), written
//   byte 16     system (row) number, written
//   byte 17     bar line after the note: 0 none, 1 single, 2 double, read
//   byte 18     hollow head, read
//   byte 19     the staff of a grand staff it is written on (StaffMark: 1 lower, 2 upper), read
//   byte 24     accidental column of a stacked chord (255 = no sign), written
#pragma once

#include <cstdint>

#include "music/tones.h"

namespace vl {

enum BarLineCode : uint8_t { kNoBarLine = 0, kSingleBarLine = 1, kDoubleBarLine = 2 };
inline constexpr uint8_t kNoColumn = 255;

namespace staff_bytes {
inline constexpr int kBeamGroup = 0;
inline constexpr int kStubRight = 1;
inline constexpr int kX = 2;
inline constexpr int kY = 4;
inline constexpr int kSystem = 6;
inline constexpr int kBarLine = 7;
inline constexpr int kHollow = 8;
inline constexpr int kBassMark = 9;
inline constexpr int kColumn = 14;
static_assert(kBassMark == int(kStaffMarkByte));
}  // namespace staff_bytes

inline int StaffBeamGroup(const tToneRec& t) {
    return t.staffData[staff_bytes::kBeamGroup];
}
inline bool StaffStubRight(const tToneRec& t) {
    return t.staffData[staff_bytes::kStubRight] != 0;
}
inline int StaffBarLine(const tToneRec& t) {
    return t.staffData[staff_bytes::kBarLine];
}
inline bool StaffHollow(const tToneRec& t) {
    return t.staffData[staff_bytes::kHollow] != 0;
}
inline bool StaffBassMark(const tToneRec& t) {
    return StaffMarkOf(t) == kStaffMarkLower;
}
inline int StaffSystem(const tToneRec& t) {
    return t.staffData[staff_bytes::kSystem];
}
inline int StaffColumn(const tToneRec& t) {
    return t.staffData[staff_bytes::kColumn];
}

inline int16_t LoadStaffInt16(const tToneRec& t, int at) {
    return int16_t(uint16_t(t.staffData[size_t(at)]) | uint16_t(t.staffData[size_t(at + 1)]) << 8);
}
inline void StoreStaffInt16(tToneRec& t, int at, int v) {
    auto u = uint16_t(int16_t(v));
    t.staffData[size_t(at)] = uint8_t(u);
    t.staffData[size_t(at + 1)] = uint8_t(u >> 8);
}
inline int StaffX(const tToneRec& t) {
    return LoadStaffInt16(t, staff_bytes::kX);
}
inline int StaffY(const tToneRec& t) {
    return LoadStaffInt16(t, staff_bytes::kY);
}

inline void SetStaffBeam(tToneRec& t, int group, bool stubRight) {
    t.staffData[staff_bytes::kBeamGroup] = uint8_t(group);
    t.staffData[staff_bytes::kStubRight] = stubRight ? 1 : 0;
}
inline void SetStaffBarLine(tToneRec& t, int code) {
    t.staffData[staff_bytes::kBarLine] = uint8_t(code);
}
inline void SetStaffHollow(tToneRec& t, bool hollow) {
    t.staffData[staff_bytes::kHollow] = hollow ? 1 : 0;
}
inline void SetStaffBassMark(tToneRec& t, bool bass) {
    t.staffData[staff_bytes::kBassMark] = bass ? 1 : 0;
}
inline void SetStaffPosition(tToneRec& t, int x, int y, int system, int column) {
    StoreStaffInt16(t, staff_bytes::kX, x);
    StoreStaffInt16(t, staff_bytes::kY, y);
    t.staffData[staff_bytes::kSystem] = uint8_t(system);
    t.staffData[staff_bytes::kColumn] = uint8_t(column);
}

}  // namespace vl
