// Rhythm reading in the real program under Xvfb: the script chooses two bars of quarter notes
// at tempo 120, starts clapping and taps Ctrl at the onsets of the rhythm shown, each key event
// stamped with the moment it stands for. Exactly in time scores 100; one of the eight notes
// 100 ms late scores 97; with the UI thread held for 80 ms from just before one tap, that tap
// is handled late but keeps its own time and the attempt still scores 100. The run of five
// attempts is stored.
// Screenshots of a question and of a judged attempt go to $VL_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::RunScript;
using vltest::ShellQuote;

const char* kScript = R"(wait-menu
menu-mode 103
menu-exercise 5
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 5
action Menub_ClapRhythmWithMetronome
rhythm-setup 2 120
log fresh
control-button 1
rhythm-taps
wait-answered
log exact
control-button 0
rhythm-taps late 4 100
wait-answered
log late
control-button 0
rhythm-taps busy 3 80
wait-answered
log busy
rhythm-setup 3 90 3 4 5 13 14 16 20 9
resize 960 520
wait 300
screenshot {shots}/rhythm-reading-question.png
control-button 1
rhythm-taps late 3 60 late 9 -60
wait-answered
wait 300
log mixed
screenshot {shots}/rhythm-reading-judged.png
control-button 0
rhythm-taps
wait-answered
log fifth
message-answer yes
close
)";

TEST(EndToEndRhythm, TapsAtTheRenderedOnsetsAreScoredByTheirOwnTime) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_rhythm");
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);
    std::string script = kScript;
    for (size_t at; (at = script.find("{shots}")) != std::string::npos;)
        script.replace(at, 7, shots);

    const vltest::ToolRun program = RunScript(home, script, 180);
    EXPECT_EQ(program.code, 0) << program.out << program.err;

    std::map<std::string, QJsonObject> logged;
    int shotsSaved = 0;
    std::vector<std::string> messages;
    std::ifstream log(home / "log.jsonl");
    for (std::string line; std::getline(log, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_FALSE(o.contains("error")) << line;
        if (o.contains("name")) logged[o["name"].toString().toStdString()] = o;
        if (o.contains("screenshot") && o["saved"].toBool()) ++shotsSaved;
        if (o.contains("message")) messages.push_back(o["message"].toString().toStdString());
    }
    auto at = [&](const char* name) {
        EXPECT_TRUE(logged.count(name)) << name;
        return logged[name];
    };
    auto text = [](const QJsonObject& o, const char* key) {
        return o[key].toString().toStdString();
    };

    // The question: eight quarter notes on one row, waiting to be clapped.
    QJsonObject o = at("fresh");
    EXPECT_EQ(o["exercise"].toInt(), 5);
    EXPECT_EQ(o["rhythmNotes"].toInt(), 8);
    EXPECT_EQ(o["rhythmRows"].toInt(), 1);
    EXPECT_EQ(text(o, "info").rfind("Read the rhythm", 0), 0u) << text(o, "info");

    // Exactly on every onset.
    o = at("exact");
    EXPECT_TRUE(o["answered"].toBool());
    EXPECT_EQ(o["claps"].toInt(), 8);
    EXPECT_EQ(o["lastScore"].toInt(), 100);
    EXPECT_EQ(o["verdictText"].toInt(), 811);
    EXPECT_EQ(text(o, "info"), "Perfect! Every note right on time.");
    EXPECT_EQ(text(o, "marks"), "3 3 3 3 3 3 3 3");
    EXPECT_EQ(o["icon"].toInt(), 1);

    // The fourth note 100 ms late: (100 - 46) x 10000 / 280 / 8 = 241, score 97, marked late.
    o = at("late");
    EXPECT_EQ(o["lastScore"].toInt(), 97);
    EXPECT_EQ(o["verdictText"].toInt(), 812);
    EXPECT_EQ(text(o, "info"), "Very good! Almost perfectly in time.");
    EXPECT_EQ(text(o, "marks"), "3 3 3 0 3 3 3 3");

    // The UI thread was held across the third tap, so it was handled well outside the exact
    // zone of 46 ms; its own time stamp still puts it on the beat.
    o = at("busy");
    EXPECT_GE(o["tapsHandledLateMs"].toInt(), 60);
    EXPECT_EQ(o["lastScore"].toInt(), 100);
    EXPECT_EQ(o["verdictText"].toInt(), 811);
    EXPECT_EQ(o["questions"].toInt(), 3);

    // A mixed rhythm over more notes, one late and one early: both marked, the rest in time.
    o = at("mixed");
    EXPECT_TRUE(o["answered"].toBool());
    const QStringList marks = o["marks"].toString().split(' ');
    EXPECT_GT(marks.size(), 9);
    EXPECT_EQ(marks.value(2), "0");
    EXPECT_EQ(marks.value(8), "1");
    EXPECT_EQ(marks.count("3"), marks.size() - 2) << o["marks"].toString().toStdString();
    EXPECT_EQ(shotsSaved, 2);

    EXPECT_EQ(at("fifth")["lastScore"].toInt(), 100);

    // Closing asked whether to store the run of five attempts (yes), and stored it.
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Do you want to store the results of this exercise session?"});
    const std::string shared = (home / "data" / "Virandole" / "Shared").string();
    const vltest::ToolRun list =
        vltest::RunTool("results list --json --data " + ShellQuote(shared));
    EXPECT_EQ(list.code, 0) << list.err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(list.out));
    ASSERT_TRUE(doc.isArray()) << list.out;
    ASSERT_EQ(doc.array().size(), 1) << list.out;
    const QJsonObject run = doc.array()[0].toObject();
    EXPECT_EQ(run["exercise"].toInt(), 5);
    EXPECT_EQ(run["questions"].toInt(), 5);
    EXPECT_TRUE(run["checksum_ok"].toBool());
}

}  // namespace
