// Stored paths that stand for a place in the common data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vl {

// The marker that begins a stored path inside the common folder, e.g.
// "$$COMMON$$\Standard.tut".
inline constexpr std::string_view kCommonMarker = "$$COMMON$$";

// A stored path as a path of this machine. A path that contains the marker names the file
// behind the marker (and the separator after it) inside `commonFolder`; both '\' and '/' are
// separators there. Returns nullopt when such a path would leave the common folder (an
// absolute part, a drive, or ".." climbing out). Other paths are returned unchanged, with
// backslashes as separators turned into slashes.
std::optional<std::filesystem::path> ResolveCommonPath(std::string_view stored,
                                                       const std::filesystem::path& commonFolder);

// The marked form of a file inside the common folder ("$$COMMON$$\name").
std::string MarkCommonPath(std::string_view relativeName);

}  // namespace vl
