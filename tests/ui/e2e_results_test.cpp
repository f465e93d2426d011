// The real program under Xvfb: five questions of chord identification, the result window opened
// from the Results action shows the run not stored yet; the run is stored at closing, and after
// a new start the window lists it with its date. A screenshot of the window goes to
// $VL_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::RunScript;

const char* kFirstRun = R"(wait-menu
menu-mode 103
menu-exercise 1
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 1
action Action_AnswerInput_Buttons
new-question
wait-answerable
answer-button right
new-question
wait-answerable
answer-button right
new-question
wait-answerable
answer-button wrong
new-question
wait-answerable
answer-button right
new-question
wait-answerable
answer-button right
action Action_Results
wait-window TUserResult
log-grid TUserResult
message-answer yes
close
)";

const char* kSecondRun = R"(wait-menu
action Action_Results
wait-window TUserResult
wait 300
log-grid TUserResult
window-screenshot TUserResult {shots}/results-window-program.png
close
)";

std::vector<QJsonObject> Grids(const vltest::TempDir& home) {
    std::vector<QJsonObject> grids;
    std::ifstream log(home / "log.jsonl");
    for (std::string line; std::getline(log, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        EXPECT_FALSE(o.contains("error")) << line;
        if (o.contains("rows")) grids.push_back(o);
    }
    return grids;
}

TEST(EndToEndResults, TheWindowShowsTheRunBeforeAndAfterItIsStored) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_results");
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);

    vltest::ToolRun program = RunScript(home, kFirstRun, 180);
    ASSERT_EQ(program.code, 0) << program.out << program.err;
    std::vector<QJsonObject> grids = Grids(home);
    ASSERT_EQ(grids.size(), 1u);
    // The run of the active exercise is shown, marked as not stored.
    EXPECT_EQ(grids[0]["rows"].toInt(), 1);
    EXPECT_EQ(grids[0]["firstColumn"].toArray().at(0).toString(), "Not stored");
    const QJsonArray header = grids[0]["header"].toArray();
    EXPECT_EQ(header.at(0).toString(), "Date");
    EXPECT_TRUE(header.contains("Result"));

    std::string script = kSecondRun;
    script.replace(script.find("{shots}"), 7, shots);
    std::filesystem::remove(home / "log.jsonl");
    program = RunScript(home, script, 120);
    ASSERT_EQ(program.code, 0) << program.out << program.err;
    grids = Grids(home);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0]["rows"].toInt(), 1);
    const QString date = grids[0]["firstColumn"].toArray().at(0).toString();
    EXPECT_NE(date, "Not stored");
    EXPECT_FALSE(date.isEmpty());
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(shots) / "results-window-program.png"));
}

}  // namespace
