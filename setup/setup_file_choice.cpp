/*
 * Turns what a setup file dialog takes and returns into strings and flags, without opening a
 * dialog or touching the disk. OlderFormatChosen compares whole labels, so it needs the same
 * filters that FilterList joined. The shown folder stays UTF-8 and is converted only to test
 * whether it fits.
 */
#include "setup/setup_file_choice.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/codepage.h"

namespace vl {

namespace {
// Counts Windows-1252 bytes: 200 letters "é" count as 200, not as their 400 UTF-8 bytes.
constexpr size_t kStoredFolderLength = 255;
}

std::vector<SetupFileFilter> SetupOpenFilters() {
    return {{"Virandole 5.0/4.0 (*.kel)", false}};
}

std::vector<SetupFileFilter> SetupSaveFilters() {
    return {{"Virandole 5.0 (*.kel)", false}, {"Virandole 4.0 (*.kel)", true}};
}

std::string FilterList(const std::vector<SetupFileFilter>& filters) {
    std::string list;
    for (const SetupFileFilter& f : filters) {
        if (!list.empty()) list += ";;";
        list += f.label;
    }
    return list;
}

bool OlderFormatChosen(const std::vector<SetupFileFilter>& filters, const std::string& label) {
    auto it = std::find_if(filters.begin(), filters.end(),
                           [&](const SetupFileFilter& f) { return f.label == label; });
    return it != filters.end() && it->older;
}

std::string WithSetupExtension(const std::string& name) {
    const std::string ext = kSetupExtension;
    if (name.size() >= ext.size()) {
        // "Take.KEL" has the tail ".KEL", lowered to ".kel", so the name comes back unchanged.
        std::string tail = name.substr(name.size() - ext.size());
        std::transform(tail.begin(), tail.end(), tail.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (tail == ext) return name;
    }
    return name + ext;
}

std::string SetupDialogStart(bool saving, bool autosave, const std::string& currentFile,
                             const std::string& storedFolder, const std::string& fallback) {
    // A name without a folder says nothing about where the user keeps setups.
    if (saving && !autosave && std::filesystem::path(currentFile).has_parent_path())
        return currentFile;
    // Spaces go only for this test: a field of blanks gives the fallback, while "My Setups" is
    // returned with its space.
    std::string trimmed = storedFolder;
    trimmed.erase(std::remove(trimmed.begin(), trimmed.end(), ' '), trimmed.end());
    return trimmed.empty() ? fallback : storedFolder;
}

std::optional<std::string> StorableSetupFolder(const std::string& shownFolder) {
    if (shownFolder.empty()) return std::nullopt;
    const std::string stored = Utf8ToCp1252(shownFolder);
    // The way back to UTF-8 exposes characters the conversion changed.
    if (stored.size() > kStoredFolderLength || Cp1252ToUtf8(stored) != shownFolder)
        return std::nullopt;
    return shownFolder;
}

}  // namespace vl
