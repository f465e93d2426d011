/*
 * Turns stored path text into a local path and builds the marked form. Marked text is split into
 * parts, checked and joined to the common folder; other text only has its backslashes turned into
 * slashes.
 */
#include "base/paths.h"

#include <vector>

namespace vl {

std::optional<std::filesystem::path> ResolveCommonPath(std::string_view stored,
                                                       const std::filesystem::path& commonFolder) {
    // The marker may stand anywhere; what comes before it is dropped.
    size_t at = stored.find(kCommonMarker);
    if (at == std::string_view::npos) {
        std::string s(stored);
        for (char& c : s)
            if (c == '\\') c = '/';
        return std::filesystem::path(s);
    }
    std::string_view rest = stored.substr(at + kCommonMarker.size());
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) rest.remove_prefix(1);
    // Walk the parts; refuse anything that is absolute or climbs above the folder.
    std::vector<std::string> parts;
    std::string part;
    // Ends a part at each separator and once after the loop. Empty and "." parts vanish, so a\.\b
    // gives a and b; ".." is refused even where it would stay inside.
    auto flush = [&]() -> bool {
        if (part.empty() || part == ".") {
            part.clear();
            return true;
        }
        if (part == ".." || part.find(':') != std::string::npos) return false;
        parts.push_back(part);
        part.clear();
        return true;
    };
    // One separator was already removed, so a second means an absolute path.
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == '/')) return std::nullopt;
    for (char c : rest) {
        if (c == '\\' || c == '/') {
            if (!flush()) return std::nullopt;
        } else if (c == '\0') {
            return std::nullopt;
        } else {
            part += c;
        }
    }
    // A marker with no name behind it gives nullopt too.
    if (!flush() || parts.empty()) return std::nullopt;
    std::filesystem::path p = commonFolder;
    for (auto& x : parts)
        p /= x;
    return p;
}

std::string MarkCommonPath(std::string_view relativeName) {
    return std::string(kCommonMarker) + "\\" + std::string(relativeName);
}

}  // namespace vl
