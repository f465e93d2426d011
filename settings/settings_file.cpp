#include "settings/settings_file.h"

#include <vector>

#include "base/files.h"
#include "base/messages.h"
#include "store/data_file.h"
#include "store/store_texts.h"

namespace vl {
namespace {

std::optional<SettingsRecord> Pick(const std::vector<SettingsRecord>& records, uint16_t id) {
    for (uint16_t want : {id, uint16_t{1}})
        for (const auto& r : records)
            if (r.UserId() == want) return r;
    return std::nullopt;
}

// Puts `record` in place of the record with its id, or appends it, and replaces the file.
bool Store(const std::filesystem::path& path, const SettingsRecord& record,
           const std::string& message) {
    return ReplaceOrAppendRecord(
        path, record.b,
        [&](std::span<const uint8_t> stored) {
            return LoadLE<uint16_t>(stored.data()) == record.UserId();
        },
        message);
}

const char* const kLoadFailed = "Error loading program settings";

}  // namespace

std::filesystem::path SettingsFileOf(const std::filesystem::path& dataFolder) {
    return dataFolder / "Setting.da5";
}

StoredSettings FindStoredSettings(const std::filesystem::path& dataFolder, uint16_t userId) {
    auto path = SettingsFileOf(dataFolder);
    std::error_code ec;
    const bool there = std::filesystem::exists(path, ec);
    if (ec) {
        ShowErrorBox("Cannot read " + path.string() + ": " + ec.message(), kLoadFailed);
        return {std::nullopt, true};
    }
    if (!there) return {};
    auto bytes = ReadWholeDataFile(path, kLoadFailed);
    if (!bytes) return {std::nullopt, true};
    return {Pick(LoadRecords<SettingsRecord>(*bytes), userId), false};
}

bool ProgramSettings::Load(const std::filesystem::path& dataFolder, uint16_t userId,
                           const LanguageChoice& system, const WorkArea& area) {
    auto path = SettingsFileOf(dataFolder);
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = ReadWholeDataFile(path, kLoadFailed);
    } catch (const std::exception& e) {
        ShowErrorBox(kLoadFailed, e.what());
    }
    readFailed_ = !bytes;
    std::optional<SettingsRecord> found;
    if (bytes) found = Pick(LoadRecords<SettingsRecord>(*bytes), userId);
    bool ok = !readFailed_;
    if (found) {
        record = *found;
    } else {
        record = DefaultSettingsBlock();
        ComputeDefaultPlacements(record, area);
        record.SetLanguage(system.name);
        record.set<uint32_t>(so::kFontCharset, system.charset);
        // Only a file that was read and holds no record gets the defaults: after a failed
        // read they would replace a record that is there.
        if (!readFailed_) ok = Store(path, record, "Need to write to settings file");
    }
    languageChosen = !record.Language().empty();
    if (!languageChosen) {
        record.SetLanguage(system.name);
        record.set<uint32_t>(so::kFontCharset, system.charset);
    }
    return ok;
}

bool ProgramSettings::Save(const std::filesystem::path& dataFolder, uint16_t userId) const {
    // The defaults in use after a failed read must not replace the record that is stored.
    if (readFailed_) return false;
    SettingsRecord out = record;
    out.SetUserId(userId);
    if (!languageChosen) out.SetLanguage("");
    return Store(SettingsFileOf(dataFolder), out, StoreText(kTextCannotSaveSettings));
}

}  // namespace vl
