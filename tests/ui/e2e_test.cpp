// The real program under Xvfb with a home folder of its own: it picks chord identification in
// the exercise menu, answers questions right and wrong with the answer buttons, on the piano,
// on the staff and as MIDI input, then interval identification and interval comparison,
// and closes. The log of the scripted input gives the verdicts and score labels; the results
// file must hold the run afterwards. Screenshots of the menu and of each exercise go to
// $VL_SCREENSHOT_DIR when it is set (docs/screenshots holds a current set).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::RunCommand;
using vltest::RunScript;
using vltest::ShellQuote;

const char* kScript = R"(wait-menu
menu-mode 103
menu-exercise 1
menu-hover 1
screenshot {shots}/exercise-menu.png
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 1
action Menub_ShowFirstTone
action Action_AnswerInput_Buttons
log ex1-fresh
action Action_AnswerInput_Piano
new-question
wait-answerable
answer-button right
log ex1-button-right
new-question
wait-answerable
answer-button wrong
log ex1-button-wrong
new-question
wait-answerable
answer-piano right
log ex1-piano
wait 1000
screenshot {shots}/chord-identification.png
new-question
wait-answerable
answer-staff
log ex1-staff
new-question
wait-answerable
answer-midi right
wait-answered
log ex1-midi
key F5
wait-answerable
answer-keys right
wait-answered
log ex1-keys
action Action_Overview
wait-menu
menu-exercise 2
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 2
action Action_AnswerInput_Buttons
action Action_AnswerInput_Guitar
new-question
wait-answerable
answer-button right
log ex2-right
wait 1000
screenshot {shots}/interval-identification.png
new-question
wait-answerable
answer-button wrong
log ex2-wrong
message-answer no
action Action_ResetResults
log ex2-reset
action Action_Overview
wait-menu
menu-focus 3
key Return
wait-setup
setup-cancel
wait-no-modal
wait-exercise 3
new-question
wait-answerable
answer-ab right
log ex3-right
wait 1000
screenshot {shots}/interval-comparison.png
new-question
wait-answerable
key Alt+A
wait-answered
log ex3-alt-a
new-question
wait-answerable
key B
wait-answered
log ex3-key-b
new-question
wait-answerable
answer-ab wrong
log ex3-wrong
message-answer yes
close
)";

TEST(EndToEnd, ExercisesOneToThreeArePlayableAndTheRunIsStored) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e");
    const std::string bin = VL_BIN_DIR;
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);

    std::string script = kScript;
    for (size_t at; (at = script.find("{shots}")) != std::string::npos;)
        script.replace(at, 7, shots);
    const auto logFile = home / "log.jsonl";
    const vltest::ToolRun program = RunScript(home, script, 240);
    EXPECT_EQ(program.code, 0) << program.out << program.err;

    // The log: one JSON object a line.
    std::map<std::string, QJsonObject> logged;
    std::vector<QJsonObject> messages, shotsTaken;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_FALSE(o.contains("error")) << line;
        if (o.contains("name")) logged[o["name"].toString().toStdString()] = o;
        if (o.contains("message")) messages.push_back(o);
        if (o.contains("screenshot")) shotsTaken.push_back(o);
    }
    auto at = [&](const char* name) {
        EXPECT_TRUE(logged.count(name)) << name;
        return logged[name];
    };
    auto text = [](const QJsonObject& o, const char* key) {
        return o[key].toString().toStdString();
    };

    // After a fresh start the answer buttons carry the chord names of the catalogue.
    QJsonObject o = at("ex1-fresh");
    const QJsonArray captions = o["buttons"].toArray();
    EXPECT_GE(captions.size(), 2);
    for (const auto& c : captions) {
        const QString caption = c.toString();
        EXPECT_TRUE(caption.contains(QRegularExpression("[A-Za-z]"))) << caption.toStdString();
    }
    // The default window has room for everything: no "window too small" tip.
    EXPECT_EQ(text(o, "tips"), "");
    EXPECT_FALSE(o["tooSmall"].toBool());

    // Chord identification: a right and a wrong answer with the buttons.
    o = at("ex1-button-right");
    EXPECT_EQ(o["exercise"].toInt(), 1);
    EXPECT_EQ(o["icon"].toInt(), 1);
    EXPECT_EQ(text(o, "info").rfind("Correct", 0), 0u) << text(o, "info");
    EXPECT_EQ(text(o, "correctTotal"), "1 of 1 correct");
    EXPECT_EQ(text(o, "score"), "Score: 100%");
    o = at("ex1-button-wrong");
    EXPECT_EQ(o["icon"].toInt(), 4);
    EXPECT_EQ(text(o, "info").rfind("Wrong", 0), 0u) << text(o, "info");
    EXPECT_EQ(text(o, "correctTotal"), "1 of 2 correct");
    EXPECT_EQ(text(o, "score"), "Score: 50%");
    // On the piano the question's keys are right.
    o = at("ex1-piano");
    EXPECT_EQ(o["icon"].toInt(), 1) << text(o, "info");
    EXPECT_EQ(text(o, "correctTotal"), "2 of 3 correct");
    EXPECT_EQ(text(o, "score"), "Score: 67%");
    // On the staff the answer is judged (an accidental outside the key may make it wrong).
    o = at("ex1-staff");
    EXPECT_TRUE(o["answered"].toBool());
    EXPECT_EQ(o["questions"].toInt(), 4);
    const int staffRight = o["icon"].toInt() == 1 ? 1 : 0;
    // MIDI input: the question's tones on the keyboard are right.
    o = at("ex1-midi");
    EXPECT_EQ(o["icon"].toInt(), 1) << text(o, "info");
    const int right = 3 + staffRight;
    EXPECT_EQ(text(o, "correctTotal"), std::to_string(right) + " of 5 correct");
    EXPECT_EQ(text(o, "score"), "Score: " + std::to_string((right * 100 + 2) / 5) + "%");
    // The keyboard alone: F5, Tab into the answer buttons, arrows, Enter.
    o = at("ex1-keys");
    EXPECT_EQ(o["icon"].toInt(), 1) << text(o, "info");
    EXPECT_EQ(text(o, "correctTotal"), std::to_string(right + 1) + " of 6 correct");
    // Toggling the inputs at the default size never said the window was too small (tip 8).
    EXPECT_FALSE(o["tips"].toString().split(' ').contains("8")) << text(o, "tips");
    // The Stop button looks as its action is, whatever the state.
    for (const char* name : {"ex1-fresh", "ex1-button-right", "ex1-piano", "ex1-keys"})
        EXPECT_EQ(at(name)["stopEnabled"].toBool(), at(name)["stopActionEnabled"].toBool()) << name;

    // Interval identification and interval comparison.
    o = at("ex2-right");
    EXPECT_EQ(o["exercise"].toInt(), 2);
    EXPECT_EQ(o["icon"].toInt(), 1);
    EXPECT_EQ(text(o, "correctTotal"), "1 of 1 correct");
    EXPECT_EQ(at("ex2-wrong")["icon"].toInt(), 4);
    // Reset results takes the verdict of the last answer away.
    o = at("ex2-reset");
    EXPECT_EQ(o["icon"].toInt(), 0);
    EXPECT_EQ(o["questions"].toInt(), 0);
    // Enter on the exercise tile began interval comparison.
    o = at("ex3-right");
    EXPECT_EQ(o["exercise"].toInt(), 3);
    EXPECT_EQ(o["icon"].toInt(), 1);
    // Alt+A and B answer; the Answer input menu stays shut.
    int correct = 1;
    for (const char* name : {"ex3-alt-a", "ex3-key-b"}) {
        o = at(name);
        EXPECT_TRUE(o["answered"].toBool()) << name;
        EXPECT_FALSE(o["popup"].toBool()) << name;
        if (o["icon"].toInt() == 1) ++correct;
    }
    EXPECT_EQ(at("ex3-key-b")["questions"].toInt(), 3);
    o = at("ex3-wrong");
    EXPECT_EQ(o["icon"].toInt(), 4);
    EXPECT_EQ(text(o, "correctTotal"), std::to_string(correct) + " of 4 correct");

    // Reset results asked first (answered no), closing asked whether to store the run (yes).
    // Switching MIDI input on for the scripted keyboard may have said first that no MIDI input
    // device is connected.
    int storeQuestions = 0, noDevice = 0;
    for (const QJsonObject& m : messages) {
        const std::string said = text(m, "message");
        if (said == "Do you want to store the results of this exercise session?")
            ++storeQuestions;
        else if (said.rfind("No MIDI input device is connected", 0) == 0)
            ++noDevice;
        else
            ADD_FAILURE() << said;
    }
    EXPECT_EQ(storeQuestions, 2);
    EXPECT_LE(noDevice, 1);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(text(messages.back(), "message"),
              "Do you want to store the results of this exercise session?");
    for (const QJsonObject& s : shotsTaken)
        EXPECT_TRUE(s["saved"].toBool()) << text(s, "screenshot");
    EXPECT_EQ(shotsTaken.size(), 4u);

    // The results file holds the chord-identification run of five questions.
    const std::string shared = (home / "data" / "Virandole" / "Shared").string();
    const vltest::ToolRun list =
        vltest::RunTool("results list --json --data " + ShellQuote(shared));
    EXPECT_EQ(list.code, 0) << list.err;
    const std::string& json = list.out;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    ASSERT_TRUE(doc.isArray()) << json;
    ASSERT_EQ(doc.array().size(), 1) << json;
    const QJsonObject run = doc.array()[0].toObject();
    EXPECT_EQ(run["exercise"].toInt(), 1);
    EXPECT_EQ(run["questions"].toInt(), 6);
    EXPECT_EQ(run["score"].toInt(), right + 1);
    EXPECT_TRUE(run["checksum_ok"].toBool());
}

// The setup window with the keyboard: Begin in the customized mode opens it for the chosen
// exercise; F3 opens it again, all chords but two are unchecked, OK. Ten questions ask only
// those two, and the setup saved as a file drills only those two outside the program.
TEST(EndToEnd, ChordsKeptInTheSetupWindowAreTheOnlyOnesAskedAndSaved) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_setup");
    const std::string setupFile = (home / "two-chords.kel").string();
    std::string script = R"(wait-menu
menu-mode 103
menu-exercise 1
begin
wait-setup
log-setup from-menu
modal-key Escape
wait-no-modal
wait-exercise 1
action Action_AnswerInput_Buttons
key F3
wait-setup
log-setup from-key
setup-keep-items 2 4
setup-ok
wait-no-modal
)";
    for (int q = 1; q <= 10; ++q)
        script +=
            "new-question\nwait-answerable\nanswer-button right\nlog q" + std::to_string(q) + "\n";
    script += "save-setup " + setupFile + "\nmessage-answer no\nmessage-answer no\nclose\n";
    const auto logFile = home / "log.jsonl";
    const vltest::ToolRun program = RunScript(home, script, 180);
    EXPECT_EQ(program.code, 0) << program.out << program.err;

    std::map<std::string, QJsonObject> logged, windows;
    QJsonArray checked;
    bool saved = false;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_FALSE(o.contains("error")) << line;
        if (o.contains("name")) logged[o["name"].toString().toStdString()] = o;
        if (o.contains("setupWindow")) windows[o["setupWindow"].toString().toStdString()] = o;
        if (o.contains("setupChecked")) checked = o["setupChecked"].toArray();
        if (o.contains("savedSetup")) saved = o["ok"].toBool();
    }
    // Both ways open the page of chord identification while it is the active exercise.
    for (const char* way : {"from-menu", "from-key"}) {
        ASSERT_TRUE(windows.count(way)) << way;
        EXPECT_EQ(windows[way]["exercise"].toInt(), 1) << way;
        EXPECT_EQ(windows[way]["activeExercise"].toInt(), 1) << way;
    }
    EXPECT_EQ(checked, (QJsonArray{2, 4}));
    std::set<int> asked;
    for (int q = 1; q <= 10; ++q) {
        const std::string name = "q" + std::to_string(q);
        ASSERT_TRUE(logged.count(name)) << name;
        const QJsonObject& o = logged[name];
        EXPECT_EQ(o["exercise"].toInt(), 1) << name;
        EXPECT_EQ(o["questions"].toInt(), q) << name;
        EXPECT_EQ(o["icon"].toInt(), 1) << name;
        const int item = o["item"].toInt();
        EXPECT_TRUE(item == 2 || item == 4) << name << " asked item " << item;
        asked.insert(item);
        // Only the two kept chords are offered as answers.
        EXPECT_EQ(o["buttons"].toArray().size(), 2) << name;
    }
    EXPECT_FALSE(asked.empty());

    // The saved file drills only those two.
    ASSERT_TRUE(saved);
    const vltest::ToolRun drill = vltest::RunTool("drill --setup " + ShellQuote(setupFile) +
                                                  " --exercise 1 --questions 10 --seed 7");
    ASSERT_EQ(drill.code, 0) << drill.err;
    int drilled = 0;
    std::istringstream lines(drill.out);
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (!o.contains("item")) continue;
        ++drilled;
        const int item = o["item"].toInt();
        EXPECT_TRUE(item == 2 || item == 4) << line;
    }
    EXPECT_EQ(drilled, 10) << drill.out;
}

// A first start on a machine without audio output: the status bar says so, no box appears,
// and the window title names the program once.
TEST(EndToEnd, WithoutAudioOutputTheStatusBarSaysSoAndNoBoxAppears) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_silent");
    const auto logFile = home / "log.jsonl";
    const vltest::ToolRun program = RunScript(
        home, "wait-menu\nwait-synth\nwait 300\nlog-window\nclose\n", 120, "VL_AUDIO_DRIVERS=");
    EXPECT_EQ(program.code, 0) << program.out << program.err;

    std::vector<QJsonObject> lines;
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);)
        lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    QJsonObject window;
    for (const QJsonObject& o : lines) {
        EXPECT_FALSE(o.contains("error")) << o["error"].toString().toStdString();
        EXPECT_FALSE(o.contains("message")) << o["message"].toString().toStdString();
        if (o.contains("window")) window = o;
    }
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(window["window"].toString(), "Virandole Lumen - Exercise menu");
    if (window.contains("shownTitle")) {
        EXPECT_EQ(window["shownTitle"].toString(),
                  "_NET_WM_NAME(UTF8_STRING) = \"Virandole Lumen - Exercise menu\"");
    }
    // With a soundfont the synthesizer reports that it has no audio output (1); without one
    // it is not in the device list and has nothing to report.
    EXPECT_NE(window["synth"].toInt(), 0) << "the synthesizer found audio output";
    if (window["synth"].toInt() == 1) {
        EXPECT_EQ(window["status"].toString(),
                  "No audio output was found. The built-in synthesizer stays silent.");
    }
}

}  // namespace
