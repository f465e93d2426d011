// Where the program finds its files.
//
//   program   the folder of the program file
//   language  <install root>/Language: .lan files, built-in courses, help
//   media     <install root>/Media: sound effects
//   shared    $XDG_DATA_HOME/Virandole/Shared; with Datapath_DefaultIsCommonApp = "TRUE" in the
//             system file: <CommonAppDataFolder>/Virandole/5.0 (shared by every login)
//   common    shared/Common: course copies, high-score files, shared setups
//   data      shared/Data: users, results, settings
//   personal  $XDG_DATA_HOME/Virandole: the user's own setups
//
// The install root is <program>/../share/virandole-lumen when installed, else the source tree
// (a build run from the build folder), else the program folder.
#pragma once

#include <filesystem>
#include <optional>

namespace vl {

class Registry;

struct Folders {
    std::filesystem::path program, language, media, shared, common, data, personal;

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
// All of the above for this computer and user.
Folders DiscoverFolders(const Registry& registry);

}  // namespace vl
