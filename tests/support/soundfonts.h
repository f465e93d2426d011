// The General MIDI soundfonts a sound test runs with: every one the program's soundfont search
// may pick on this machine (VL_SOUNDFONT_SEARCH narrows the search to the files it names, as on
// a machine where only those are installed). What must sound right with one must with the others.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "devices/synth_engine.h"
#include "tests/support/tool_run.h"

namespace vltest {

inline std::vector<std::string> GmSoundfonts() {
    std::vector<std::string> found;
    std::set<std::filesystem::path> seen;
    for (const std::string& p : vl::GmSoundfontCandidates()) {
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(p, ec);
        // FindGmSoundfont gives back a preferred file only when it is a soundfont.
        if (!ec && vl::FindGmSoundfont(p) == p && seen.insert(real).second) found.push_back(p);
    }
    return found;
}

// virandole-tool, each argument one word, on a machine whose only soundfont is `soundfont`.
inline ToolRun RunToolWithSoundfont(const std::string& soundfont,
                                    const std::vector<std::string>& args) {
    std::string line = "VL_SOUNDFONT_SEARCH=" + ShellQuote(soundfont) + " " +
                       ShellQuote(std::string(VL_BIN_DIR) + "/virandole-tool");
    for (const std::string& a : args)
        line += " " + ShellQuote(a);
    return RunCommand(line);
}

}  // namespace vltest
