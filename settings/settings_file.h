// Data/Setting.da5: the settings records of all users, and the record of the running program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "settings/folders.h"
#include "settings/registry.h"
#include "settings/settings_record.h"

namespace vl {

// The language of the system and its character set, for users who have not chosen one.
struct LanguageChoice {
    std::string name = "English";
    uint32_t charset = 1;
};

class ProgramSettings {
  public:
    TSettingsRecord record = DefaultSettingsBlock();
    // The stored language was picked by the user (else the system's language is followed and
    // saved as empty).
    bool languageChosen = false;

    // The user's record, else user 1's. Without either, the defaults (placements from the work
    // area, the system language) are appended as user 1's record. Returns whether a record
    // was read or created.
    bool Load(const std::filesystem::path& dataFolder, uint16_t userId,
              const LanguageChoice& system, const WorkArea& area);
    // Replaces the user's record, or appends one; the file is replaced whole.
    bool Save(const std::filesystem::path& dataFolder, uint16_t userId) const;
};

// The settings of the running program, read by every part.
ProgramSettings& CurrentSettings();

std::filesystem::path SettingsFileOf(const std::filesystem::path& dataFolder);

// The stored record of a user (else user 1's) without creating anything; nullopt when neither
// is there.
std::optional<TSettingsRecord> FindStoredSettings(const std::filesystem::path& dataFolder,
                                                  uint16_t userId);

// The data parts of applying a loaded record: windows kept on the work area, default folders
// that do not exist replaced by the personal and common folders, the MIDI values of this
// computer, and the language falling back to English when its file is missing.
MidiDeviceNames ApplySettingsData(ProgramSettings& s, const Folders& folders, const Registry& reg,
                                  const WorkArea& area);
// The data parts of collecting at shutdown or a user change: the record saved (for user 1 with
// `defaults`, else for the user, followed by the MIDI values of this computer).
bool CollectSettingsData(const ProgramSettings& s, const std::filesystem::path& dataFolder,
                         uint16_t userId, bool defaults, Registry& reg,
                         const MidiDeviceNames& names);

}  // namespace vl
