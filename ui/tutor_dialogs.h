// The tutor's dialogs on Qt: the end of a lesson (TEndTutorLesson: the result, the advice and
// the choice of the next, the same or the previous lesson) and the lesson introduction
// (TTutorLessonIntro: the lesson's title and text with its links, a slider over the lessons of
// the exercise and the course change).
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <functional>
#include <optional>
#include <string>

#include "core/kernel/lesson_flow.h"

namespace vl {

class TEndTutorLesson : public QDialog {
  public:
    TEndTutorLesson(const LessonEndView& view, QWidget* parent);
    // The LessonEndResult chosen (kLessonExit when the dialog was closed).
    int Result() const { return result_; }
    QRadioButton* Choice(int result) const;
    QPushButton* ContinueButton() const { return continue_; }
    QPushButton* ExitButton() const { return exit_; }
    std::function<void()> readMore;

  private:
    QRadioButton* previous_;
    QRadioButton* repeat_;
    QRadioButton* next_;
    QPushButton* continue_;
    QPushButton* exit_;
    int result_ = kLessonExit;
};

class TTutorLessonIntro : public QDialog {
  public:
    TTutorLessonIntro(LessonIntroView view,
                      std::function<std::optional<LessonIntroView>()> changeCourse,
                      QWidget* parent);
    int Lesson() const { return lesson_; }
    QSlider* LessonSlider() const { return slider_; }
    QPushButton* StartButton() const { return start_; }
    QLabel* Description() const { return description_; }
    // Opens a clicked link (only the addresses SafeLinkTarget allows reach it).
    std::function<void(const std::string& url)> openLink;

  private:
    void ShowLesson(int k);
    void FitHeight();

    LessonIntroView view_;
    std::function<std::optional<LessonIntroView>()> changeCourse_;
    QLabel* header_;
    QLabel* title_;
    QLabel* description_;
    QLabel* number_;
    QSlider* slider_;
    QPushButton* change_;
    QPushButton* start_;
    QWidget* bottom_;
    int lesson_ = 1;
};

// The dialogs of the lesson flow over the two windows above. The course file is chosen by
// `chooseCourse`.
class QtTutorDialogs : public TutorDialogs {
  public:
    explicit QtTutorDialogs(QWidget* parentWindow = nullptr) : parent(parentWindow) {}
    int ShowLessonEnd(const LessonEndView& view) override;
    int ShowLessonIntro(
        const LessonIntroView& view,
        const std::function<std::optional<LessonIntroView>()>& changeCourse) override;
    std::optional<std::string> ChooseCourseFile() override {
        return chooseCourse ? chooseCourse() : std::nullopt;
    }

    std::function<std::optional<std::string>()> chooseCourse;
    std::function<void()> readMore;
    // The window the dialogs belong to.
    QWidget* parent;
};

}  // namespace vl
