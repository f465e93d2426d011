// Runs the real program under Xvfb with a home folder of its own on a script of scripted input
// (commands in ui/test_driver.h); the log of the script goes to home/log.jsonl. Each end-to-end
// test file starts the program through this one helper.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace vltest {

inline bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// The first-start wizard is switched off in the home's settings of this computer (a test that
// wants the wizard writes "ConfigWizard=TRUE" there first); other values the test wrote stay.
inline void SwitchOffConfigWizard(const TempDir& home) {
    const auto folder = home / ".config" / "Halvaro";
    std::filesystem::create_directories(folder);
    const auto ini = folder / "Virandole Lumen.ini";
    std::string text;
    if (std::ifstream in(ini); in) text.assign(std::istreambuf_iterator<char>(in), {});
    if (text.find("ConfigWizard=") != std::string::npos) return;
    std::ofstream(ini, std::ios::app) << "\n[5.0]\nConfigWizard=FALSE\n";
}

// extraEnv: more VAR=value settings for the program.
inline ToolRun RunScript(const TempDir& home, const std::string& script, int timeoutSeconds,
                         const std::string& extraEnv = "") {
    SwitchOffConfigWizard(home);
    const auto scriptFile = home / "script.txt";
    std::ofstream(scriptFile) << script;
    const std::string env = "HOME=" + ShellQuote(home.path().string()) +
                            " XDG_CONFIG_HOME=" + ShellQuote((home / ".config").string()) +
                            " XDG_DATA_HOME=" + ShellQuote((home / "data").string()) +
                            " XDG_RUNTIME_DIR=" + ShellQuote(home.path().string()) +
                            " QT_QPA_PLATFORM=xcb " + extraEnv;
    return RunCommand(env + " timeout " + std::to_string(timeoutSeconds) +
                      " xvfb-run -a -s '-screen 0 1280x900x24' " +
                      ShellQuote(std::string(VL_BIN_DIR) + "/virandole") + " --test-script " +
                      ShellQuote(scriptFile.string()) + " --test-log " +
                      ShellQuote((home / "log.jsonl").string()));
}

}  // namespace vltest
