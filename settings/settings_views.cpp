/*
 * Translates between the raw settings record and the small view structs that parts of the program
 * work with. Reading takes each field from the record and brings numbers that have a limited range
 * into it. Writing stores a clamped number only if it differs from what a fresh read gives, and a
 * switch only if its on/off state changes. The functions keep no state of their own. Writes do not
 * clamp, so the caller's view has to hold values in range.
 */
#include "settings/settings_views.h"

#include <algorithm>

namespace vl {

namespace {

// Bits of the guitar byte.
constexpr uint8_t kLeftHandedBit = 1;
constexpr uint8_t kShowDotsBit = 2;

// The switch is stored only when it changes, so a stored 2 that means "on" stays 2.
void SetSwitch(SettingsRecord& r, Field<uint8_t> f, bool on) {
    if (r.On(f) != on) r.SetOn(f, on);
}

template <typename T>
void SetNumber(SettingsRecord& r, Field<T> f, int read, int value) {
    // `read` is the value after clamping, not the stored one. A stored tuning of 20 reads as 12:
    // writing 12 back matches and leaves 20 in place, while writing 5 replaces it. The cast to T
    // makes no range check.
    if (value != read) r.Set(f, T(value));
}

}  // namespace

GuitarSettingsView ReadGuitarView(const SettingsRecord& r) {
    GuitarSettingsView v;
    v.tuning = std::min<int>(r.Get(setting::kGuitarTuning), kStoredTuningCount - 1);
    const uint8_t bits = r.Get(setting::kGuitarBits);
    v.leftHanded = (bits & kLeftHandedBit) != 0;
    v.showDots = (bits & kShowDotsBit) != 0;
    // Slot 0 of the custom tuning holds the count, the slots after it the pitches. A stored 0
    // reads as 1 and a stored 12 as 8, so the count stays within the pitch array.
    v.stringCount = std::clamp<int>(r.Get(setting::kCustomTuning[0]), 1, kStoredCustomStringCount);
    for (size_t i = 0; i < v.stringPitches.size(); ++i)
        v.stringPitches[i] = r.Get(setting::kCustomTuning[1 + i]);
    v.stringsOctaveLower = r.On(setting::kCustomTuningOctaveDown);
    v.instrument = r.Get(setting::kGuitarSound[1]);
    for (size_t k = 0; k < v.kindPrograms.size(); ++k)
        v.kindPrograms[k] = r.Get(setting::kGuitarPrograms[k]);
    v.octaveLower = r.On(setting::kGuitarOctaveDown);
    return v;
}

void WriteGuitarView(SettingsRecord& r, const GuitarSettingsView& v) {
    const GuitarSettingsView now = ReadGuitarView(r);
    SetNumber(r, setting::kGuitarTuning, now.tuning, v.tuning);
    uint8_t bits = r.Get(setting::kGuitarBits);
    // Starting from the stored byte keeps its other bits. With 5 stored, left hand off and dots
    // on, the byte goes 5, 4, 6, so the bit worth 4 survives.
    bits = uint8_t(v.leftHanded ? bits | kLeftHandedBit : bits & ~kLeftHandedBit);
    bits = uint8_t(v.showDots ? bits | kShowDotsBit : bits & ~kShowDotsBit);
    r.Set(setting::kGuitarBits, bits);
    SetNumber(r, setting::kCustomTuning[0], now.stringCount, v.stringCount);
    // Pitches are read unclamped, so storing them without a comparison still gives back the same
    // bytes.
    for (size_t i = 0; i < v.stringPitches.size(); ++i)
        r.Set(setting::kCustomTuning[1 + i], v.stringPitches[i]);
    SetSwitch(r, setting::kCustomTuningOctaveDown, v.stringsOctaveLower);
    SetNumber(r, setting::kGuitarSound[1], now.instrument, v.instrument);
    for (size_t k = 0; k < v.kindPrograms.size(); ++k)
        SetNumber(r, setting::kGuitarPrograms[k], now.kindPrograms[k], v.kindPrograms[k]);
    SetSwitch(r, setting::kGuitarOctaveDown, v.octaveLower);
}

MicSettingsView ReadMicView(const SettingsRecord& r) {
    MicSettingsView v;
    v.clapSensitivity = std::clamp<int>(r.Get(setting::kClapSensitivity), 0, 9);
    v.pitchSensitivity = std::clamp<int>(r.Get(setting::kPitchSensitivity), 0, 6);
    v.largeWindow = r.On(setting::kLargeAnalysisWindow);
    v.harmonicChoice = std::clamp<int>(r.Get(setting::kHarmonics), 0, 2);
    const int ref = r.Get(setting::kReferencePitch);
    // A value out of range falls back to the default, not to the nearest limit: 4600 reads as
    // 4400, not 4500.
    v.referencePitchTenths = ref >= 4300 && ref <= 4500 ? ref : 4400;
    return v;
}

void WriteMicView(SettingsRecord& r, const MicSettingsView& v) {
    const MicSettingsView now = ReadMicView(r);
    SetNumber(r, setting::kClapSensitivity, now.clapSensitivity, v.clapSensitivity);
    SetNumber(r, setting::kPitchSensitivity, now.pitchSensitivity, v.pitchSensitivity);
    SetSwitch(r, setting::kLargeAnalysisWindow, v.largeWindow);
    SetNumber(r, setting::kHarmonics, now.harmonicChoice, v.harmonicChoice);
    SetNumber(r, setting::kReferencePitch, now.referencePitchTenths, v.referencePitchTenths);
}

StaffSettingsView ReadStaffView(const SettingsRecord& r) {
    StaffSettingsView v;
    v.mouseAccidentals = r.On(setting::kMouseAccidentals);
    v.showKeySignature = r.On(setting::kShowKeySignature);
    v.showKeyName = r.On(setting::kShowKeyName);
    return v;
}

void WriteStaffView(SettingsRecord& r, const StaffSettingsView& v) {
    SetSwitch(r, setting::kMouseAccidentals, v.mouseAccidentals);
    SetSwitch(r, setting::kShowKeySignature, v.showKeySignature);
    SetSwitch(r, setting::kShowKeyName, v.showKeyName);
}

MidiSettingsView ReadMidiView(const SettingsRecord& r) {
    MidiSettingsView v;
    v.pianoInstrument = std::clamp<int>(r.Get(setting::kPianoSound[1]), 0, 127);
    return v;
}

void WriteMidiView(SettingsRecord& r, const MidiSettingsView& v) {
    // A stored program above 127 reads as 127 and is kept until the view holds another number.
    SetNumber(r, setting::kPianoSound[1], ReadMidiView(r).pianoInstrument, v.pianoInstrument);
}

}  // namespace vl
