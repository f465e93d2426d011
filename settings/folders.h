// Where the program finds its files.
//
//   program   the folder of the program file
//   language  <install root>/Language: .lan files, built-in courses, help
//   media     <install root>/Media: sound effects
//   help      <install root>/help: the help pages, one folder per language
//   shared    $XDG_DATA_HOME/Virandole/Shared; with Datapath_DefaultIsCommonApp = "TRUE" in the
//             system file: <CommonAppDataFolder>/Virandole/5.0 (shared by every login)
//   common    shared/Common: course copies, high-score files, shared setups
//   data      shared/Data: users, results, settings
//   personal  $XDG_DATA_HOME/Virandole: the user's own setups
//
// The install root is <program>/../share/virandole, installed (<prefix>/bin next to
// <prefix>/share/virandole) as in the build folder (build/bin next to build/share/virandole);
// else the source tree; else the program folder. It also holds the soundfont choice
// (`soundfonts`, see SoundfontChoiceFile).
#pragma once

#include <filesystem>
#include <optional>

namespace vl {

class Registry;

struct Folders {
    std::filesystem::path program, language, media, help, shared, common, data, personal;

    // Sets the shared folder and the common and data folders below it.
    void SetShared(const std::filesystem::path& folder);
};

// Program, language, media, shared and common folders; the personal folder is the common one
// until FindPersonalFolder runs.
Folders FindFolders(const std::filesystem::path& programFolder,
                    const std::filesystem::path& installRoot,
                    const std::filesystem::path& userDataHome);
// Moves the shared folder to the system-wide data folder when the system file asks for it.
void UseCommonAppDataFolder(Folders& f, bool registrySaysCommon,
                            const std::optional<std::filesystem::path>& commonAppData);
// The personal folder: userDataHome/Virandole (created), else userDataHome itself, else the
// program folder when there is no data home.
void FindPersonalFolder(Folders& f, const std::optional<std::filesystem::path>& userDataHome);

// The folder of the running program file.
std::filesystem::path ProgramFolder();
std::filesystem::path InstallRoot(const std::filesystem::path& programFolder);
// The list of General MIDI soundfonts the installation prefers, one path a line, beside the
// language folder.
std::filesystem::path SoundfontChoiceFile(const Folders& f);
// All of the above for this computer and user.
Folders DiscoverFolders(const Registry& registry);

}  // namespace vl
