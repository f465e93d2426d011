// What each part of the program takes from the settings record, read and written as one view:
// the guitar (tuning, hand, dots, custom strings and its sound), the microphone, the staff and
// the MIDI sounds the windows step through. A read gives the values as the part uses them
// (ranges clamped where the part clamps them); a write stores only what differs from what a
// read of the record gives, so a view read and written back leaves every byte as it was.
// The parts above turn a view into their own type in one line.
#pragma once

#include <array>
#include <cstdint>

#include "settings/settings_record.h"

namespace vl {

// The tunings the record can name: 0..11 the built-in ones, 12 the custom strings.
inline constexpr int kStoredTuningCount = 13;
inline constexpr int kStoredCustomStringCount = 8;
inline constexpr int kStoredInstrumentKindCount = 6;

struct GuitarSettingsView {
    int tuning = 0;  // 0..12; a stored value above 12 reads as 12
    bool leftHanded = false;
    bool showDots = false;
    // The custom strings: how many (1..8), their open pitches from the highest string, and
    // whether the custom instrument sounds an octave lower than written.
    int stringCount = 6;
    std::array<uint8_t, kStoredCustomStringCount> stringPitches{};
    bool stringsOctaveLower = false;
    // The guitar sound: its program, the program each instrument kind keeps, and whether it
    // plays an octave lower.
    int instrument = 0;
    std::array<int, kStoredInstrumentKindCount> kindPrograms{};
    bool octaveLower = false;
    friend bool operator==(const GuitarSettingsView&, const GuitarSettingsView&) = default;
};
GuitarSettingsView ReadGuitarView(const SettingsRecord& r);
void WriteGuitarView(SettingsRecord& r, const GuitarSettingsView& v);

struct MicSettingsView {
    int clapSensitivity = 0;          // 0..9
    int pitchSensitivity = 0;         // 0..6
    bool largeWindow = false;         // two analysis buffers instead of one
    int harmonicChoice = 0;           // 0..2
    int referencePitchTenths = 4400;  // 4300..4500; other stored values read as 4400
    friend bool operator==(const MicSettingsView&, const MicSettingsView&) = default;
};
MicSettingsView ReadMicView(const SettingsRecord& r);
void WriteMicView(SettingsRecord& r, const MicSettingsView& v);

struct StaffSettingsView {
    bool mouseAccidentals = false;
    bool showKeySignature = false;
    bool showKeyName = false;
    friend bool operator==(const StaffSettingsView&, const StaffSettingsView&) = default;
};
StaffSettingsView ReadStaffView(const SettingsRecord& r);
void WriteStaffView(SettingsRecord& r, const StaffSettingsView& v);

// The MIDI sounds the windows show and change: the piano sound's program (0..127), stepped from
// the piano's caption.
struct MidiSettingsView {
    int pianoInstrument = 0;
    friend bool operator==(const MidiSettingsView&, const MidiSettingsView&) = default;
};
MidiSettingsView ReadMidiView(const SettingsRecord& r);
void WriteMidiView(SettingsRecord& r, const MidiSettingsView& v);

}  // namespace vl
