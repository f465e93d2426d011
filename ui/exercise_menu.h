// TMenuDialog: the exercise menu, the welcome screen shown while no exercise is active. The
// user picks a training mode (a tutor course, a customized exercise or the last saved setup)
// and an exercise, reads the scrolling welcome text and the hover descriptions on the board,
// and starts with Begin.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "ui/welcome_text.h"

namespace vl {

// What the menu shows of the user, the courses and the setups (filled by the program).
struct MenuState {
    bool mayOpenCourses = true;
    bool mayEditSetups = true;
    bool tutorWasOn = false;
    bool tutorAvailable = false;  // a lesson flow exists to run courses
    std::optional<std::string> standardCourse, jazzCourse, ownCourse;  // names when usable
    // The lessons each course (0 standard, 1 jazz, 2 own) has for exercises 1..12.
    std::array<std::array<int, 12>, 3> courseLessons{};
    int currentCourse = 0;        // 0 standard, 1 jazz, 2 own
    std::string lastSetup;        // the user's last setup file
    bool lastSetupNamed = false;  // the last setup is a named file (not the autosave)
    bool lastSetupExists = false;
    int lastExercise = 0;
};

// The tags of the mode buttons: the three courses, then the user's own setup and the last
// setup file.
namespace menu_mode {
inline constexpr int kStandardCourse = 100;
inline constexpr int kJazzCourse = 101;
inline constexpr int kOwnCourse = 102;
inline constexpr int kCustomSetup = 103;
inline constexpr int kSavedSetup = 104;
}  // namespace menu_mode

class ExerciseMenu : public QWidget {
  public:
    explicit ExerciseMenu(QWidget* parent = nullptr);
    ~ExerciseMenu() override;

    // ---- operations of the kernel and the exercise window ----
    void ShowMenu();
    void RefreshMenu();
    void BuildWelcomeText();
    void StartWelcome();
    void StopScrolling();
    // Enables the exercise buttons for the chosen mode.
    void SetCourseLessons();
    void ApplyTexts();

    // Appended to the welcome heading (the user's name).
    std::string greeting;

    // ---- hooks ----
    std::function<MenuState()> state;
    std::function<bool()> switching;
    std::function<bool(int)> exerciseAvailable;  // the exercise has an object to run it
    std::function<void(int)> begin;              // select exercise n
    std::function<void(int)> modeChosen;         // radio tag 100..104 chosen by the user
    std::function<void()> openCourse, loadSetup, help;

    // ---- for tests and the scripted input ----
    QToolButton* ExerciseButton(int n) const { return exerciseButtons_[size_t(n - 1)]; }
    QRadioButton* ModeButton(int tag) const {
        return modes_[size_t(tag - menu_mode::kStandardCourse)];
    }
    QPushButton* BeginButton() const { return begin_; }
    int PressedExercise() const;
    // The tag (100..104) of the checked mode, 0 none.
    int ChosenMode() const;
    void PressExercise(int n);
    const BoardScroll& Scroll() const { return scroll_; }
    const WelcomeText& Text() const { return welcome_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    class Board;
    void Layout();
    void Hover(int tag);
    void ModeClicked(int tag);
    void ExerciseClicked(int n);
    void UpdateBegin();
    void StackExerciseButtons();
    // The chosen mode is a course with lessons for exercise n.
    bool CourseCovers(int n) const;
    void PaintBoard(QPainter& p, const QSize& size);

    std::array<QRadioButton*, 5> modes_{};
    std::array<QToolButton*, 12> exerciseButtons_{};
    QToolButton* openCourse_;
    QToolButton* loadSetup_;
    QLabel* modeLabel_;
    QLabel* areaLabel_;
    QWidget* modePanel_;
    QWidget* areaPanel_;
    Board* board_;
    QLabel* helpLink_;
    QLabel* productLink_;
    QPushButton* begin_;
    QTimer scroller_;
    WelcomeText welcome_;
    BoardScroll scroll_;
    std::vector<std::string> hoverLines_;
    int hoverTag_ = 0;
    int modeIndex_ = -1;
    std::array<std::array<int, 12>, 3> courseLessons_{};
    int x0_ = 0, y0_ = 0;
    int w1_ = 0, w2_ = 0;  // text widths of the two panel labels
};

}  // namespace vl
