// The events of the player's two tracks and the time units they are counted in.
#pragma once

#include <cstdint>

namespace vl {

// A quarter note lasts 672 ticks; at tempo T one tick lasts 900 / T tenths of a millisecond,
// so at the initial tempo 90 a tick is one millisecond.
constexpr int kTicksPerQuarter = 672;
constexpr int kInitialTempo = 90;

enum PlayerEventKind : uint8_t {
    pkMidi = 0,   // Value: a MIDI short message (status in bits 0-7, data in 8-15 and 16-23)
    pkDelay = 1,  // Value: a delay in ticks
    pkSync = 2,   // Value: the addressee of the synchronisation message, Param: its code
};

struct tPlayerEvent {
    int32_t Value = 0;
    uint16_t Param = 0;
    uint8_t Kind = pkMidi;
};

// Each track is a ring of 4096 events; writing starts at index 1, so a track holds at most 4095
// events between a stop and a start.
constexpr int kTrackRingSize = 4096;

// Duration of `ticks` at `tempo` in tenths of a millisecond, truncated like the stored timings.
inline int64_t TicksToTenthsMs(int64_t ticks, int tempo) {
    return tempo > 0 ? ticks * 900 / tempo : 0;
}

// Packs a MIDI short message the way the tracks and MIDI input carry it.
constexpr uint32_t PackMidi(int status, int data1, int data2) {
    return (static_cast<uint32_t>(status) & 0xFF) | ((static_cast<uint32_t>(data1) & 0xFF) << 8) |
           ((static_cast<uint32_t>(data2) & 0xFF) << 16);
}
constexpr int MidiStatus(uint32_t msg) {
    return static_cast<int>(msg & 0xFF);
}
constexpr int MidiData1(uint32_t msg) {
    return static_cast<int>((msg >> 8) & 0xFF);
}
constexpr int MidiData2(uint32_t msg) {
    return static_cast<int>((msg >> 16) & 0xFF);
}

}  // namespace vl
