// The real program under Xvfb runs the standard course: the course is chosen in the exercise
// menu, lesson 1 of chord identification is introduced, answered right and passed, the lesson
// end moves on to lesson 2, whose run answered wrong is repeated. The stored user record holds
// pointer 2 with a good checksum, and both runs are stored as lessons of the course.
// Screenshots of the course choice, a lesson introduction and the lesson end go to
// $VL_SCREENSHOT_DIR when it is set (docs/screenshots holds a current set).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::RunScript;
using vltest::ShellQuote;

// The questions of a lesson, answered from the event loop; the last one ends the lesson.
std::string Answers(int questions, const char* how) {
    std::string s;
    for (int q = 1; q <= questions; ++q) {
        s += "new-question\nwait-answerable\nanswer-later " + std::string(how) + "\n";
        if (q < questions) s += "wait-answered\n";
    }
    return s;
}

QJsonObject Object(const QJsonObject& o, const char* key) {
    return o[key].toObject();
}

TEST(EndToEndTutor, TheStandardCourseMovesOnAfterAPassAndRepeatsAFailedLesson) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_tutor");
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);

    // Lesson 1 of chord identification has 16 questions, lesson 2 has 20.
    std::string script =
        "wait-menu\nlog-lesson menu\nmenu-mode 100\nmenu-exercise 1\nmenu-hover-mode 100\n"
        "screenshot " +
        shots +
        "/course-choice.png\n"
        "begin-later\nwait-dialog TTutorLessonIntro\nlog-dialog TTutorLessonIntro\n"
        "screenshot-modal " +
        shots +
        "/lesson-introduction.png\n"
        "dialog-click Button_Start\nwait-no-modal\nwait-exercise 1\n"
        "action Action_AnswerInput_Buttons\n"
        "log-lesson lesson1\n";
    script += Answers(16, "right");
    script +=
        "wait-dialog TEndTutorLesson\nlog-dialog TEndTutorLesson\n"
        "screenshot-modal " +
        shots +
        "/lesson-end.png\n"
        "dialog-click Button_Continue\nwait-dialog TTutorLessonIntro\n"
        "log-dialog TTutorLessonIntro\ndialog-click Button_Start\nwait-no-modal\n"
        "log-lesson lesson2\n";
    script += Answers(20, "wrong");
    script +=
        "wait-dialog TEndTutorLesson\nlog-dialog TEndTutorLesson\n"
        "dialog-choose RadioButton_Repeat\ndialog-click Button_Continue\n"
        "wait-dialog TTutorLessonIntro\ndialog-click Button_Start\nwait-no-modal\n"
        "log-lesson lesson2-again\nclose\n";
    const vltest::ToolRun program = RunScript(home, script, 420);
    EXPECT_EQ(program.code, 0) << program.out << program.err;

    std::map<std::string, QJsonObject> lessons;
    std::vector<QJsonObject> intros, ends, shotsTaken;
    std::ifstream log(home / "log.jsonl");
    for (std::string line; std::getline(log, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_FALSE(o.contains("error")) << line;
        if (o.contains("log")) lessons[o["log"].toString().toStdString()] = o;
        if (o["dialog"] == "TTutorLessonIntro") intros.push_back(o);
        if (o["dialog"] == "TEndTutorLesson") ends.push_back(o);
        if (o.contains("screenshot")) shotsTaken.push_back(o);
    }
    for (const char* name : {"lesson1", "lesson2", "lesson2-again"})
        ASSERT_TRUE(lessons.count(name)) << name;
    ASSERT_EQ(intros.size(), 2u);
    ASSERT_EQ(ends.size(), 2u);

    // The introduction of lesson 1 of the course, with the lesson slider over all 16.
    EXPECT_EQ(intros[0]["title"].toString(), "Chord identification");
    EXPECT_TRUE(intros[0]["Label_Header"].toString().contains("Standard course"));
    EXPECT_FALSE(intros[0]["Label_Title"].toString().isEmpty());
    EXPECT_FALSE(intros[0]["Label_Description"].toString().isEmpty());
    EXPECT_EQ(Object(intros[0], "slider")["value"].toInt(), 1);
    EXPECT_EQ(Object(intros[0], "slider")["max"].toInt(), 16);
    EXPECT_EQ(Object(intros[1], "slider")["value"].toInt(), 2);

    // Lesson 1 runs in tutor mode with its question count; the status bar tells the lesson.
    QJsonObject o = lessons["lesson1"];
    EXPECT_TRUE(o["tutor"].toBool());
    EXPECT_EQ(o["questions"].toInt(), 16);
    EXPECT_EQ(o["lessonNo"].toInt(), 1);
    EXPECT_EQ(o["lesson2"].toString(), "Question 0 of 16");
    EXPECT_TRUE(o["title"].toString().contains("Standard course - Lesson 1 of 16"))
        << o["title"].toString().toStdString();

    // All right: passed, Next preselected with its advice.
    const QJsonObject passed = Object(ends[0], "buttons");
    EXPECT_TRUE(ends[0]["Label_Header"].toString().contains("100%"));
    EXPECT_EQ(ends[0]["Label_Advice"].toString(), "Well done! You are ready for the next lesson.");
    EXPECT_TRUE(Object(passed, "RadioButton_Next")["checked"].toBool());
    EXPECT_TRUE(Object(passed, "RadioButton_Next")["enabled"].toBool());

    o = lessons["lesson2"];
    EXPECT_TRUE(o["tutor"].toBool());
    EXPECT_EQ(o["lessonNo"].toInt(), 2);
    EXPECT_EQ(o["questions"].toInt(), 20);
    EXPECT_TRUE(o["title"].toString().contains("Lesson 2 of 16"));

    // All wrong: weak, the previous lesson is suggested; Repeat was chosen and lesson 2 runs
    // again.
    const QJsonObject failed = Object(ends[1], "buttons");
    EXPECT_TRUE(ends[1]["Label_Header"].toString().contains("0%"));
    EXPECT_TRUE(Object(failed, "RadioButton_Previous")["checked"].toBool());
    EXPECT_FALSE(Object(failed, "RadioButton_Next")["enabled"].toBool());
    o = lessons["lesson2-again"];
    EXPECT_TRUE(o["tutor"].toBool());
    EXPECT_EQ(o["lessonNo"].toInt(), 2);
    EXPECT_EQ(o["asked"].toInt(), 0);

    for (const QJsonObject& s : shotsTaken)
        EXPECT_TRUE(s["saved"].toBool()) << s["screenshot"].toString().toStdString();
    EXPECT_EQ(shotsTaken.size(), 3u);

    // The stored user: the standard course at lesson 2 of chord identification, checksum good.
    const std::string shared = (home / "data" / "Virandole" / "Shared").string();
    const vltest::ToolRun users = vltest::RunTool("users list --data " + ShellQuote(shared));
    ASSERT_EQ(users.code, 0) << users.err;
    const std::string id = users.out.substr(0, users.out.find('\t'));
    const vltest::ToolRun user =
        vltest::RunTool("users show " + id + " --data " + ShellQuote(shared));
    ASSERT_EQ(user.code, 0) << user.err;
    const QJsonObject record =
        QJsonDocument::fromJson(QByteArray::fromStdString(user.out)).object();
    EXPECT_EQ(record["current_course"].toInt(), 0) << user.out;
    EXPECT_EQ(record["lesson_pointers"].toArray()[0].toArray()[0].toInt(), 2) << user.out;
    EXPECT_TRUE(record["checksum_ok"].toBool()) << user.out;

    // Both lessons are stored as tutor runs of the course.
    const vltest::ToolRun list =
        vltest::RunTool("results list --json --data " + ShellQuote(shared));
    ASSERT_EQ(list.code, 0) << list.err;
    const QJsonArray runs = QJsonDocument::fromJson(QByteArray::fromStdString(list.out)).array();
    ASSERT_EQ(runs.size(), 2) << list.out;
    EXPECT_EQ(runs[0].toObject()["lesson"].toInt(), 1);
    EXPECT_EQ(runs[0].toObject()["questions"].toInt(), 16);
    EXPECT_EQ(runs[0].toObject()["score"].toInt(), 16);
    EXPECT_EQ(runs[1].toObject()["lesson"].toInt(), 2);
    EXPECT_EQ(runs[1].toObject()["score"].toInt(), 0);
}

}  // namespace
