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
    SettingsRecord record = DefaultSettingsBlock();
    // The stored language was picked by the user (else the system's language is followed and
    // saved as empty).
    bool languageChosen = false;

    // The user's record, else user 1's. When the file holds neither, the defaults (placements
    // from the work area, the system language) are appended as user 1's record. When the file
    // cannot be read (reported to the user), the defaults are used without being written and
    // Save refuses to write until a later Load succeeds. Returns whether a record was read or
    // created.
    bool Load(const std::filesystem::path& dataFolder, uint16_t userId,
              const LanguageChoice& system, const WorkArea& area);
    // Replaces the user's record, or appends one; the file is replaced whole. False without
    // writing after a Load that could not read the file.
    bool Save(const std::filesystem::path& dataFolder, uint16_t userId) const;
    // The last Load could not read the file: the record in use is not the stored one.
    bool ReadFailed() const { return readFailed_; }

  private:
    bool readFailed_ = false;
};

std::filesystem::path SettingsFileOf(const std::filesystem::path& dataFolder);

// What the settings file holds for a user, looked up without creating anything.
struct StoredSettings {
    std::optional<SettingsRecord> record;  // the user's, else user 1's; none when neither
    bool readFailed = false;  // the file is there but could not be read (reported to the user)
};
StoredSettings FindStoredSettings(const std::filesystem::path& dataFolder, uint16_t userId);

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
