// The parts of loading and saving the settings that reach this computer's folders and its
// registry file (QSettings): kept apart from the record and its file, so that whoever only
// reads and writes records needs no Qt.
#include <filesystem>

#include "settings/settings_file.h"

namespace vl {

MidiDeviceNames ApplySettingsData(ProgramSettings& s, const Folders& folders, const Registry& reg,
                                  const WorkArea& area) {
    SettingsRecord& r = s.record;
    ClampPlacements(r, area);
    std::error_code ec;
    if (r.PersonalDefaultFolder().empty() ||
        !std::filesystem::is_directory(r.PersonalDefaultFolder(), ec))
        r.setStr<255>(so::kPersonalDefaultFolder, folders.personal.string());
    if (r.CommonDefaultFolder().empty() ||
        !std::filesystem::is_directory(r.CommonDefaultFolder(), ec))
        r.setStr<255>(so::kCommonDefaultFolder, folders.common.string());
    MidiDeviceNames names = LoadMidiDeviceNames(reg, r);
    if (!std::filesystem::exists(folders.language / (r.Language() + ".lan"), ec))
        r.SetLanguage("English");
    return names;
}

bool CollectSettingsData(const ProgramSettings& s, const std::filesystem::path& dataFolder,
                         uint16_t userId, bool defaults, Registry& reg,
                         const MidiDeviceNames& names) {
    if (defaults) return s.Save(dataFolder, 1);
    bool ok = s.Save(dataFolder, userId);
    SaveMidiDeviceNames(reg, s.record, names);
    return ok;
}

}  // namespace vl
