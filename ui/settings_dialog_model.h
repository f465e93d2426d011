// What the program settings dialog shows, as plain values, and how they come from and go back
// into the settings record. The dialog's pages only show these values; loading, taking back and
// deciding what an OK changed work without a window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings/settings_record.h"

namespace vl {

// One sound of the instruments page, as the dialog shows it: channel 1..16 (stored 0-based),
// instrument 0..127 (128 the drum kit on channel 10), velocity 0..127, tone (note number).
struct DialogSound {
    int channel = 1;
    int instrument = 0;
    int velocity = 95;
    int tone = 60;
    friend bool operator==(const DialogSound&, const DialogSound&) = default;
};
inline constexpr int kDrumKitEntry = 128;
inline constexpr int kDrumChannel = 10;

// The seven commands MIDI remote control runs: New question, Repeat question, Third button,
// Fourth button, Stop, Undo, Insert tone.
inline constexpr int kRemoteCommandCount = 7;

struct SettingsDialogValues {
    // ---- environment ----
    std::string language;  // the .lan file name without extension
    std::string fontName;  // empty: the system's message font
    int fontSize = 9;
    int fontStyle = 0;
    uint32_t fontCharset = 1;
    int rhythmSpacing = 0;        // 0..3
    int passPercentage = 90;      // 1..100
    int transpositionIndex = 12;  // 0..38: 12 - the instrument transposition
    bool resetTips = false;
    // ---- effects and microphone ----
    bool introMusic = true;
    bool soundEffects = true;
    std::string correctSound, wrongSound;  // empty: none
    int waveVolume = 0;                    // slider 0..255 (mixer level / 256)
    int autoInsertTime = 1600;             // 600..4000 in steps of 200
    int clapSensitivity = 2;               // 0..9
    int pitchSensitivity = 3;              // 0..6
    bool largeWindow = false;
    int micTransposition = 0;  // -36..36
    // ---- devices ----
    std::string midiIn, midiOut;
    int midiInTransposition = 0;  // -36..36
    bool oneByOne = false;
    int outputVolume = 240;  // slider 0..255
    int syncDelay = 0;       // 0..600 ms in steps of 5
    // ---- instruments ----
    DialogSound piano, guitar, metronomeFirst, metronomeOther, rhythm;
    int rhythmSet = 0;     // the current rhythm sound set, 0 clap or 1 tap
    std::string clapWave;  // the clap wave of that set
    bool sendProgramChanges = true;
    // ---- remote control ----
    bool remoteOn = false;
    std::array<MidiRemoteEntry, kRemoteCommandCount> remote{};
};

// The dialog's values from the record; `midiVolume` and `waveLevel` are the levels in force now
// (0..65535), `midiIn`/`midiOut` the devices chosen.
SettingsDialogValues LoadDialogValues(const SettingsRecord& r, int rhythmSet, uint16_t midiVolume,
                                      uint16_t waveLevel, const std::string& midiIn,
                                      const std::string& midiOut);
// The values back into the record, clamped to their ranges: a channel above 16 is 16 (stored
// 15), a remote channel above 16 is 16, and so on. The devices are not in the record.
void TakeDialogValues(const SettingsDialogValues& v, SettingsRecord& r);

// What OK changed that must be applied beyond the record.
struct SettingsChanges {
    bool language = false;
    bool font = false;
    bool microphone = false;  // clap or pitch sensitivity, large window
    bool tips = false;
    bool devices = false;
    bool syncDelay = false;
    bool outputVolume = false;
    bool waveVolume = false;
};
SettingsChanges CompareDialogValues(const SettingsDialogValues& before,
                                    const SettingsDialogValues& after);

// A dialog channel 1..16 as stored (0..15), and back.
inline int StoredChannel(int dialogChannel) {
    return (dialogChannel < 1 ? 1 : dialogChannel > 16 ? 16 : dialogChannel) - 1;
}

}  // namespace vl
