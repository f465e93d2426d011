#include "settings/settings_file.h"

#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "store/data_file.h"
#include "store/store_texts.h"

namespace vl {
namespace {

std::optional<TSettingsRecord> Pick(const std::vector<TSettingsRecord>& records, uint16_t id) {
    for (uint16_t want : {id, uint16_t{1}})
        for (const auto& r : records)
            if (r.UserId() == want) return r;
    return std::nullopt;
}

// Puts `record` in place of the record with its id, or appends it, and replaces the file.
bool Store(const std::filesystem::path& path, const TSettingsRecord& record,
           const std::string& message) {
    return ReplaceOrAppendRecord(
        path, record.b,
        [&](std::span<const uint8_t> stored) {
            return LoadLE<uint16_t>(stored.data()) == record.UserId();
        },
        message);
}

}  // namespace

std::filesystem::path SettingsFileOf(const std::filesystem::path& dataFolder) {
    return dataFolder / "Setting.da5";
}

ProgramSettings& CurrentSettings() {
    static ProgramSettings settings;
    return settings;
}

std::optional<TSettingsRecord> FindStoredSettings(const std::filesystem::path& dataFolder,
                                                  uint16_t userId) {
    auto path = SettingsFileOf(dataFolder);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto file = OpenDataFileForRead(path);
    if (!file) return std::nullopt;
    return Pick(LoadRecords<TSettingsRecord>(file->ReadAll()), userId);
}

bool ProgramSettings::Load(const std::filesystem::path& dataFolder, uint16_t userId,
                           const LanguageChoice& system, const WorkArea& area) {
    auto path = SettingsFileOf(dataFolder);
    std::optional<TSettingsRecord> found;
    try {
        if (auto file = OpenDataFileForRead(path))
            found = Pick(LoadRecords<TSettingsRecord>(file->ReadAll()), userId);
    } catch (const std::exception& e) {
        ShowErrorBox("Error loading program settings", e.what());
    }
    bool ok = true;
    if (found) {
        record = *found;
    } else {
        record = DefaultSettingsBlock();
        ComputeDefaultPlacements(record, area);
        record.SetLanguage(system.name);
        record.set<uint32_t>(so::kFontCharset, system.charset);
        ok = Store(path, record, "Need to write to settings file");
    }
    languageChosen = !record.Language().empty();
    if (!languageChosen) {
        record.SetLanguage(system.name);
        record.set<uint32_t>(so::kFontCharset, system.charset);
    }
    return ok;
}

bool ProgramSettings::Save(const std::filesystem::path& dataFolder, uint16_t userId) const {
    TSettingsRecord out = record;
    out.SetUserId(userId);
    if (!languageChosen) out.SetLanguage("");
    return Store(SettingsFileOf(dataFolder), out, StoreText(kTextCannotSaveSettings));
}

MidiDeviceNames ApplySettingsData(ProgramSettings& s, const Folders& folders, const Registry& reg,
                                  const WorkArea& area) {
    TSettingsRecord& r = s.record;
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
