// The real program under Xvfb: F1 opens the help page of the window in front (the exercise
// menu, the setup window while it is open, each exercise, the user properties and the file
// chooser), and the Help menu's web items are hidden while no address is configured and shown
// when one is. Screenshots of the help window go to $VL_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "settings/registry.h"
#include "tests/support/program_run.h"

namespace {

const char* kScript = R"(wait-menu
key F1
log-help menu
screenshot-help {shots}/help-window.png
close-help
log-help closed
menu-mode 103
menu-exercise 1
begin
wait-setup
modal-key F1
log-help setup
close-help
setup-cancel
wait-no-modal
wait-exercise 1
key F1
log-help ex1
close-help
action Action_Overview
wait-menu
menu-exercise 3
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 3
key F1
log-help ex3
close-help
action Menub_HelpKbShortcuts
log-help shortcuts
screenshot-help {shots}/help-shortcuts.png
close-help
action Menub_HelpTheoryChords
log-help chords
close-help
action Action_LoginUserInfo
wait-modal TUserProperties
modal-key F1
log-help users
close-help
modal-key Escape
wait-no-modal
action Action_LoadExSetup
wait-modal TVLfileChooser
modal-key F1
log-help chooser
close-help
modal-key Escape
wait-no-modal
close
)";

std::map<std::string, QJsonObject> Logged(const std::filesystem::path& file) {
    std::map<std::string, QJsonObject> logged;
    std::ifstream log(file);
    for (std::string line; std::getline(log, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        EXPECT_FALSE(o.contains("error")) << line;
        if (o.contains("name")) logged[o["name"].toString().toStdString()] = o;
    }
    return logged;
}

TEST(EndToEndHelp, F1OpensThePageOfTheWindowInFront) {
    if (!vltest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_help");
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);
    std::string script = kScript;
    for (size_t at; (at = script.find("{shots}")) != std::string::npos;)
        script.replace(at, 7, shots);

    const vltest::ToolRun program = vltest::RunScript(home, script, 180);
    EXPECT_EQ(program.code, 0) << program.out << program.err;
    auto logged = Logged(home / "log.jsonl");
    auto page = [&](const char* name) { return logged[name]["help"].toString().toStdString(); };
    auto owner = [&](const char* name) {
        return logged[name]["helpOwner"].toString().toStdString();
    };
    EXPECT_EQ(page("menu"), "exercise-menu.html");
    EXPECT_EQ(owner("menu"), "TVirandoleMain");
    EXPECT_EQ(page("closed"), "");
    // The setup window is modal: the help window belongs to it, so that it can be used.
    EXPECT_EQ(page("setup"), "exercise-setup.html");
    EXPECT_EQ(owner("setup"), "TExSetupParentForm");
    EXPECT_EQ(page("ex1"), "identification.html");
    EXPECT_EQ(page("ex3"), "interval-comparison.html");
    EXPECT_EQ(page("shortcuts"), "shortcuts.html");
    EXPECT_EQ(page("chords"), "theory-chords.html");
    // The dialogs without a help action of their own: F1 in the focused control.
    EXPECT_EQ(page("users"), "users.html");
    EXPECT_EQ(owner("users"), "TUserProperties");
    EXPECT_EQ(page("chooser"), "files.html");
    EXPECT_EQ(owner("chooser"), "TVLfileChooser");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(shots) / "help-window.png"));
}

// The web items of the Help menu: shown only for a web address in the computer's INI file.
TEST(EndToEndHelp, WebItemsShowOnlyWithAConfiguredWebAddress) {
    if (!vltest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const char* items[] = {"Menub_VirandoleProductSuite", "Menub_CheckUpdates", "Menub_Support",
                           "Menub_Suggest"};
    std::string script = "wait-menu\n";
    for (const char* item : items)
        script += std::string("log-action ") + item + "\n";
    script += "close\n";

    vltest::TempDir bare("vl_e2e_web");
    EXPECT_EQ(vltest::RunScript(bare, script, 120).code, 0);
    auto none = Logged(bare / "log.jsonl");
    for (const char* item : items)
        EXPECT_FALSE(none[item]["visible"].toBool(true)) << item;

    vltest::TempDir home("vl_e2e_web");
    vl::Registry reg(home / "no-system.ini", home / ".config" / "Halvaro" / "Virandole Lumen.ini");
    reg.SetUserValue("5.0/Web/Support", "https://support.example.org/virandole");
    // Not web addresses: never handed to the desktop.
    reg.SetUserValue("5.0/Web/ProductPage", "file:///etc/passwd");
    reg.SetUserValue("5.0/Web/CheckUpdates", "/usr/bin/xterm");
    EXPECT_EQ(vltest::RunScript(home, script, 120).code, 0);
    auto some = Logged(home / "log.jsonl");
    EXPECT_TRUE(some["Menub_Support"]["visible"].toBool(false));
    EXPECT_FALSE(some["Menub_VirandoleProductSuite"]["visible"].toBool(true));
    EXPECT_FALSE(some["Menub_CheckUpdates"]["visible"].toBool(true));
    EXPECT_FALSE(some["Menub_Suggest"]["visible"].toBool(true));
}

}  // namespace
