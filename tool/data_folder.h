// The data folder the store commands work on: DIR/Data with --data DIR (DIR is the shared
// folder), else the data folder of this computer and user.
#pragma once

#include <filesystem>

#include "settings/folders.h"
#include "settings/registry.h"
#include "tool/command.h"

namespace vltool {

inline std::filesystem::path DataFolderOf(const Args& a) {
    if (auto dir = a.get("--data")) return std::filesystem::path(*dir) / "Data";
    return vl::DiscoverFolders(vl::Registry::ForThisComputer()).data;
}

}  // namespace vltool
