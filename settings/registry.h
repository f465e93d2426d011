// The few values kept per computer rather than per user, in INI files in place of the registry
// keys of the older Windows versions: a system file that the program only reads (set up by the
// administrator, in the XDG config folders) and the user's own file. The values keep their
// names and their text form ("TRUE", "FALSE", decimal numbers).
//
//   [5.0]       Datapath_DefaultIsCommonApp, CommonAppDataFolder, Firsttime, ExportPath
//   [5.0/MIDI]  InputDevice, OutputDevice, Syncrodelay
//   [5.0/Rhythm] TapLatencyKeyboard, TapLatencyMouse, TapLatencyMIDI, TapLatencyMicrophone
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace vl {

struct SettingsRecord;

class Registry {
  public:
    Registry(std::filesystem::path systemFile, std::filesystem::path userFile);
    // /etc/xdg/Halvaro/Virandole Lumen.ini (or the first XDG config folder holding it) and
    // $XDG_CONFIG_HOME/Halvaro/Virandole Lumen.ini.
    static Registry ForThisComputer();

    const std::filesystem::path& SystemFile() const { return system_; }
    const std::filesystem::path& UserFile() const { return user_; }

    // key: "5.0/Firsttime", "5.0/MIDI/Syncrodelay" ...
    std::optional<std::string> SystemValue(const std::string& key) const;
    std::optional<std::string> UserValue(const std::string& key) const;
    // Throws std::runtime_error when the file cannot be written.
    void SetUserValue(const std::string& key, const std::string& value);

    // The shared folder lies in the system-wide data folder.
    bool DataPathDefaultIsCommonApp() const;
    // That system-wide folder: CommonAppDataFolder of the system file, else /var/lib.
    std::filesystem::path CommonAppDataFolder() const;

    // Whether this is the first start on this computer for this user; the mark is cleared the
    // first time it is read. A system file saying "TRUE" counts until the user's file records
    // the first start; read errors show "Error reading from registry" and count as first.
    bool IsFirstStart();

    std::string ExportPath() const;
    void SetExportPath(const std::string& folder);

  private:
    std::filesystem::path system_, user_;
};

struct MidiDeviceNames {
    std::string input, output;
};

// The MIDI device names and the sound card delay of this computer: from the user's file when
// it names an output device (choices made in the program), else from the system file. A delay found
// there replaces the one in the record (a value that is not a number gives 0).
MidiDeviceNames LoadMidiDeviceNames(const Registry& reg, SettingsRecord& record);
// Writes the names and the record's delay to the user's file, unless the system file holds the
// same three values already.
void SaveMidiDeviceNames(Registry& reg, const SettingsRecord& record, const MidiDeviceNames& names);

// The measured tap latency of each input of this computer in milliseconds, in the order
// keyboard, mouse, MIDI, microphone: the user's file, else the system file; a value that is
// missing or not a number gives 0, one beyond +-limitMs is held at the limit.
inline constexpr int kTapLatencyInputs = 4;
std::array<int, kTapLatencyInputs> LoadTapLatencies(const Registry& reg, int limitMs);
// Writes them to the user's file; a failure shows "Error writing to registry".
void SaveTapLatencies(Registry& reg, const std::array<int, kTapLatencyInputs>& latenciesMs);

}  // namespace vl
