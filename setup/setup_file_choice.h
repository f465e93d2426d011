// What the open and save dialogs of setup files offer and what their answers mean: the format
// filters (every version is read; the current or the older version is written), the extension,
// the folder a dialog starts in and the folder it leaves behind for the next time.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vl {

inline constexpr const char* kSetupExtension = ".kel";

// One choice of a file dialog's format list.
struct SetupFileFilter {
    std::string label;   // "Virandole 5.0 (*.kel)"
    bool older = false;  // writes the 670-byte version 4 record
};

// Opening reads every version the reader knows, so one choice covers them.
std::vector<SetupFileFilter> SetupOpenFilters();
// Saving offers the current version first and the older one second.
std::vector<SetupFileFilter> SetupSaveFilters();
// The labels joined as a file dialog takes them (";;" between choices).
std::string FilterList(const std::vector<SetupFileFilter>& filters);
// Whether the chosen label asks for the older format; an unknown label gives the current one.
bool OlderFormatChosen(const std::vector<SetupFileFilter>& filters, const std::string& label);

// The name with ".kel" appended unless it already ends in it (in any case).
std::string WithSetupExtension(const std::string& name);

// Where a setup dialog starts. Opening starts in the stored setup folder, and so does saving
// the customized setup; saving a named setup starts at that file (its folder, its name
// proposed). A missing stored folder gives `fallback` (the personal folder).
std::string SetupDialogStart(bool saving, bool autosave, const std::string& currentFile,
                             const std::string& storedFolder, const std::string& fallback);

// The folder to remember after a dialog showed `shownFolder` (UTF-8), or nullopt when it cannot
// be stored as it is: empty, longer than the 255 bytes of the stored field, or with characters
// the Windows-1252 field cannot hold. A cut or changed path would name another folder.
std::optional<std::string> StorableSetupFolder(const std::string& shownFolder);

}  // namespace vl
