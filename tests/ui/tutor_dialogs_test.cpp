// The tutor's windows on the offscreen platform: the exercise menu's course choices offer the
// exercises a course has lessons for, the lesson-end dialog gives back the choice it allowed,
// and the introduction moves between lessons and opens only safe links.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "base/texts.h"
#include "core/language/language_loader.h"
#include "tests/support/qt_app.h"
#include "ui/exercise_menu.h"
#include "ui/tutor_dialogs.h"

namespace vl {
namespace {

void UseEnglish() {
    vltest::TestApp();
    LoadLanguageFile(std::string(VL_SOURCE_DIR) + "/Language/English.lan", kMainTexts);
}

TEST(TutorMenu, ACourseOffersTheExercisesItHasLessonsFor) {
    UseEnglish();
    ExerciseMenu menu;
    MenuState s;
    s.tutorAvailable = true;
    s.tutorWasOn = true;
    s.standardCourse = "Standard course";
    s.jazzCourse = "Jazz course";
    s.courseLessons[0] = {16, 22, 42, 0, 30, 0, 0, 0, 0, 0, 0, 0};
    s.courseLessons[1] = {9, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
    s.lastExercise = 2;
    menu.state = [&] { return s; };
    // Rhythm reading has no window yet.
    menu.exerciseAvailable = [](int n) { return n <= 3; };
    menu.resize(800, 600);
    menu.ApplyTexts();
    menu.show();
    menu.ShowMenu();
    EXPECT_TRUE(menu.ModeButton(menu_mode::kStandardCourse)->isChecked());
    for (int n : {1, 2, 3})
        EXPECT_TRUE(menu.ExerciseButton(n)->isEnabled()) << n;
    // The course's rhythm lessons are shown as not yet playable.
    EXPECT_TRUE(menu.ExerciseButton(5)->isVisible());
    EXPECT_FALSE(menu.ExerciseButton(5)->isEnabled());
    EXPECT_EQ(menu.ExerciseButton(5)->toolTip().toStdString(), InterfaceText(4342));
    EXPECT_EQ(menu.PressedExercise(), 2);

    // The jazz course has no interval lessons: the pressed exercise moves to the first offered.
    menu.ModeButton(menu_mode::kJazzCourse)->click();
    EXPECT_FALSE(menu.ExerciseButton(2)->isEnabled());
    EXPECT_FALSE(menu.ExerciseButton(3)->isEnabled());
    EXPECT_EQ(menu.ExerciseButton(3)->toolTip().toStdString(), InterfaceText(5277));
    EXPECT_EQ(menu.PressedExercise(), 1);
    EXPECT_TRUE(menu.BeginButton()->isEnabled());

    // A customized exercise offers what the window can run, and nothing else.
    menu.ModeButton(menu_mode::kCustomSetup)->click();
    EXPECT_FALSE(menu.ExerciseButton(5)->isVisible());
    for (int n : {1, 2, 3})
        EXPECT_TRUE(menu.ExerciseButton(n)->isEnabled()) << n;

    // A course without lessons for any exercise leaves Begin disabled.
    s.courseLessons[0] = {};
    menu.RefreshMenu();
    menu.ModeButton(menu_mode::kStandardCourse)->click();
    EXPECT_EQ(menu.PressedExercise(), 0);
    EXPECT_FALSE(menu.BeginButton()->isEnabled());
}

TEST(TutorDialogsTest, TheLessonEndGivesBackOnlyAnAllowedChoice) {
    UseEnglish();
    {
        // 79 % on lesson 2: Repeat preselected, Next not allowed.
        TEndTutorLesson d(DecideLessonEnd(79, 2, 5, 80, 50, false), nullptr);
        EXPECT_TRUE(d.Choice(kLessonRepeat)->isChecked());
        EXPECT_FALSE(d.Choice(kLessonNext)->isEnabled());
        d.Choice(kLessonNext)->setChecked(true);  // a disabled button checked by other means
        d.ContinueButton()->click();
        EXPECT_EQ(d.Result(), kLessonExit);
        d.Choice(kLessonPrevious)->setChecked(true);
        d.ContinueButton()->click();
        EXPECT_EQ(d.Result(), kLessonPrevious);
    }
    {
        TEndTutorLesson d(DecideLessonEnd(80, 2, 5, 80, 50, false), nullptr);
        EXPECT_TRUE(d.Choice(kLessonNext)->isChecked());
        d.ContinueButton()->click();
        EXPECT_EQ(d.Result(), kLessonNext);
    }
    {
        // The last lesson passed: the finished note and Read more, 340 pixels high.
        TEndTutorLesson d(DecideLessonEnd(90, 5, 5, 80, 50, false), nullptr);
        int more = 0;
        d.readMore = [&] { ++more; };
        EXPECT_EQ(d.height(), 340);
        auto* note = d.findChild<QLabel*>("Label_Finished");
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text().toStdString(), InterfaceText(4323));
        auto* readMore = d.findChild<QPushButton*>("Button_ReadMore");
        ASSERT_NE(readMore, nullptr);
        readMore->click();
        EXPECT_EQ(more, 1);
        d.ExitButton()->click();
        EXPECT_EQ(d.Result(), kLessonExit);
    }
}

LessonIntroView Intro(int lessons, const std::string& course) {
    LessonIntroView v;
    v.caption = "Chord identification";
    for (int k = 1; k <= lessons; ++k)
        v.pages.push_back({course + " " + std::to_string(k), "Lesson " + std::to_string(k),
                           LessonTextHtml("See https://example.org/" + std::to_string(k))});
    v.lesson = 2;
    return v;
}

TEST(TutorDialogsTest, TheIntroductionMovesBetweenLessonsAndOpensOnlySafeLinks) {
    UseEnglish();
    int changes = 0;
    TTutorLessonIntro d(
        Intro(4, "A"),
        [&]() -> std::optional<LessonIntroView> {
            ++changes;
            return Intro(7, "B");
        },
        nullptr);
    std::vector<std::string> opened;
    d.openLink = [&](const std::string& url) { opened.push_back(url); };
    EXPECT_EQ(d.windowTitle().toStdString(), "Chord identification");
    EXPECT_EQ(d.Lesson(), 2);
    EXPECT_EQ(d.LessonSlider()->maximum(), 4);
    d.LessonSlider()->setValue(4);
    EXPECT_EQ(d.Lesson(), 4);
    EXPECT_EQ(d.findChild<QLabel*>("Label_Title")->text().toStdString(), "Lesson 4");
    EXPECT_TRUE(d.Description()->text().contains("href=\"https://example.org/4\""));

    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "https://example.org/4",
                             "teacher@example.org"})
        emit d.Description()->linkActivated(QString::fromUtf8(link));
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.org/4", "mailto:teacher@example.org"}));

    // Another course: its lessons, from its pointer.
    d.findChild<QPushButton*>("Button_ChangeTutor")->click();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(d.LessonSlider()->maximum(), 7);
    EXPECT_EQ(d.Lesson(), 2);
    EXPECT_EQ(d.findChild<QLabel*>("Label_Header")->text().toStdString(), "B 2");

    // Without the choice the slider and the course change are off.
    LessonIntroView fixed = Intro(4, "A");
    fixed.choice = false;
    TTutorLessonIntro e(fixed, {}, nullptr);
    EXPECT_FALSE(e.LessonSlider()->isEnabled());
    EXPECT_FALSE(e.findChild<QPushButton*>("Button_ChangeTutor")->isEnabled());
}

}  // namespace
}  // namespace vl
