/*
 * Works out the program's folders in stages. The program file's place leads to the install root,
 * which gives the read-only folders; the user's data home gives the shared ones, which the system
 * file may then move elsewhere. The personal folder is settled last, and it is the only one
 * created here.
 */
#include "settings/folders.h"

#include <QStandardPaths>

#include "settings/registry.h"

#ifndef VL_SOURCE_TREE
#define VL_SOURCE_TREE ""
#endif

namespace vl {

void Folders::SetShared(const std::filesystem::path& folder) {
    shared = folder;
    common = folder / "Common";
    data = folder / "Data";
}

Folders FindFolders(const std::filesystem::path& programFolder,
                    const std::filesystem::path& installRoot,
                    const std::filesystem::path& userDataHome) {
    Folders f;
    f.program = programFolder;
    f.language = installRoot / "Language";
    f.media = installRoot / "Media";
    f.help = installRoot / "help";
    f.SetShared(userDataHome / "Virandole" / "Shared");
    f.personal = f.common;
    return f;
}

void UseCommonAppDataFolder(Folders& f, bool registrySaysCommon,
                            const std::optional<std::filesystem::path>& commonAppData) {
    // Only shared, common and data move; the personal folder keeps its earlier value.
    if (registrySaysCommon && commonAppData && !commonAppData->empty())
        f.SetShared(*commonAppData / "Virandole" / "5.0");
}

void FindPersonalFolder(Folders& f, const std::optional<std::filesystem::path>& userDataHome) {
    if (!userDataHome || userDataHome->empty()) {
        f.personal = f.program;
        return;
    }
    std::filesystem::path mine = *userDataHome / "Virandole";
    std::error_code ec;
    std::filesystem::create_directories(mine, ec);
    // The outcome is tested rather than the error code, so a folder that already existed and one
    // just created count alike, and a failed creation falls back to the data home.
    f.personal = std::filesystem::is_directory(mine, ec) ? mine : *userDataHome;
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the working directory stands in for the program folder.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

// A candidate counts only if it holds a Language folder. A program in /usr/bin is looked up in
// /usr/share/virandole first.
std::filesystem::path InstallRoot(const std::filesystem::path& programFolder) {
    std::error_code ec;
    std::filesystem::path installed = programFolder.parent_path() / "share" / "virandole";
    if (std::filesystem::is_directory(installed / "Language", ec)) return installed;
    std::filesystem::path source = VL_SOURCE_TREE;
    if (!source.empty() && std::filesystem::is_directory(source / "Language", ec)) return source;
    return programFolder;
}

std::filesystem::path SoundfontChoiceFile(const Folders& f) {
    // The language folder lies directly below the install root, so its parent is that root.
    return f.language.parent_path() / "soundfonts";
}

Folders DiscoverFolders(const Registry& registry) {
    std::filesystem::path program = ProgramFolder();
    std::filesystem::path home =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    Folders f = FindFolders(program, InstallRoot(program), home);
    // Has to follow FindFolders, which would overwrite the shared folders again.
    UseCommonAppDataFolder(f, registry.DataPathDefaultIsCommonApp(),
                           registry.CommonAppDataFolder());
    FindPersonalFolder(f, home.empty() ? std::nullopt : std::optional(home));
    return f;
}

}  // namespace vl
