// The real program under Xvfb on its first start with the configuration wizard switched on:
// the wizard's sound and instrument pages (Piano), then the user properties, a setup saved and
// loaded through the file chooser, and the ranking window. Afterwards the stored settings hold
// the answer inputs of the piano, the user record the new name with a valid checksum and the
// loaded setup as the user's last setup.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <map>

#include "settings/settings_file.h"
#include "store/records.h"
#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::RunScript;

TEST(EndToEndDialogs, FirstStartWizardUserPropertiesAndTheFileChooser) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_dialogs");
    // This home wants the wizard, which the test homes otherwise switch off.
    std::filesystem::create_directories(home / ".config" / "Halvaro");
    std::ofstream(home / ".config" / "Halvaro" / "Virandole Lumen.ini")
        << "[5.0]\nConfigWizard=TRUE\n";
    const auto personal = home / "data" / "Virandole";
    const auto data = personal / "Shared" / "Data";
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);

    const std::string script =
        "wait-modal TConfigWizard\n"
        "log-modal wizard-sound\n"
        "modal-screenshot " +
        shots +
        "/first-start-wizard.png\n"
        "modal-click next\n"
        "modal-click piano\n"
        "modal-click next\n"
        "wait-no-modal\n"
        "wait-menu\n"
        "action Action_LoginUserInfo\n"
        "wait-modal TUserProperties\n"
        "modal-text fullName Anna_Berg\n"
        "modal-text email anna@example.org\n"
        "modal-key Return\n"
        "wait-no-modal\n"
        "action Action_SaveAsExSetup\n"
        "wait-modal TVLfileChooser\n"
        "modal-text fileName Drill\n"
        "modal-key Return\n"
        "wait-no-modal\n"
        "action Action_LoadExSetup\n"
        "wait-modal TVLfileChooser\n"
        "log-modal chooser\n"
        "modal-text fileName drill\n"
        "modal-key Return\n"
        "wait-no-modal\n"
        "action Action_Highscore\n"
        "wait-modal THighscore\n"
        "log-modal ranking\n"
        "modal-key Escape\n"
        "wait-no-modal\n"
        "close\n";
    const vltest::ToolRun program = RunScript(home, script, 120);
    std::string logged;
    if (std::ifstream all(home / "log.jsonl"); all)
        logged.assign(std::istreambuf_iterator<char>(all), {});
    EXPECT_EQ(program.code, 0) << program.out << program.err << logged;

    std::map<std::string, QJsonObject> modal;
    std::ifstream log(home / "log.jsonl");
    for (std::string line; std::getline(log, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        EXPECT_FALSE(o.contains("error")) << line;
        if (o.contains("modal")) modal[o["modal"].toString().toStdString()] = o;
    }
    ASSERT_TRUE(modal.count("wizard-sound"));
    const QJsonArray outputs = modal["wizard-sound"]["outputDevices"].toArray();
    ASSERT_FALSE(outputs.isEmpty());
    EXPECT_EQ(outputs[0].toString(), "Built-in synthesizer");
    ASSERT_TRUE(modal.count("chooser"));
    // The setup saved under a typed name got its extension.
    bool listed = false;
    for (const auto& row : modal["chooser"]["fileList"].toArray())
        listed = listed || row.toString() == "Drill.kel";
    EXPECT_TRUE(listed) << QJsonDocument(modal["chooser"]).toJson().toStdString();
    EXPECT_TRUE(std::filesystem::exists(personal / "Drill.kel"));
    EXPECT_TRUE(modal.count("ranking"));

    // The user record: the new name, a valid checksum, the loaded setup.
    std::ifstream users(data / "Users.da5", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(users)), {});
    const auto records = vl::LoadRecords<vl::TFileUserV5>(bytes);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].CrcOk());
    EXPECT_EQ(records[0].FullName(), "Anna_Berg");
    EXPECT_EQ(records[0].Email(), "anna@example.org");
    EXPECT_EQ(records[0].LastSetupPath(), (personal / "Drill.kel").string());

    // The piano on a 900-pixel screen: piano, buttons and staff in every exercise.
    const vl::StoredSettings stored = vl::FindStoredSettings(data, records[0].Id());
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(stored.record->Get(vl::setting::kInputInstrument), 1);
    for (size_t e = 0; e < 12; ++e)
        EXPECT_EQ(stored.record->Get(vl::setting::kAnswerInput[e]), 1 | 2 | 8) << e;
}

}  // namespace
