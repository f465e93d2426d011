// The lesson flow of the tutor: switching the tutor on and off, applying the current lesson of
// the active course to its exercise, the lesson texts of the status bar, the end of a lesson
// judged against its pass and fall-back thresholds, the introduction with its lesson choice,
// and opening another course. The dialogs are behind TutorDialogs so that the flow runs
// without a screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/kernel_ports.h"
#include "tutor/tutor_course.h"

namespace vl {

class tKelKernel;
class UserStore;

// Interface texts of the lesson flow.
namespace tutor_text {
inline constexpr int kIntroHeader = 4300;      // "Lesson %d of %s"
inline constexpr int kLessonOfLessons = 4304;  // "Lesson %d of %d"
inline constexpr int kQuestionOf = 4306;       // "Question %d of %d"
inline constexpr int kAdviceFinished = 4312;
inline constexpr int kAdviceNext = 4314;
inline constexpr int kAdvicePrevious = 4316;
inline constexpr int kAdviceRepeat = 4318;
inline constexpr int kHeaderExcellent = 4320;
inline constexpr int kHeaderCourseDone = 4322;
inline constexpr int kCourseDoneNote = 4323;
inline constexpr int kHeaderResult = 4324;
inline constexpr int kChoiceGroup = 4325;
inline constexpr int kChoicePrevious = 4326;
inline constexpr int kChoiceRepeat = 4328;
inline constexpr int kChoiceNext = 4330;
inline constexpr int kExit = 4334;
inline constexpr int kNotPlayable = 4342;
inline constexpr int kContinue = 5114;
inline constexpr int kReadMore = 5118;
inline constexpr int kChangeCourse = 4336;
inline constexpr int kCloseIntro = 4337;
}  // namespace tutor_text

// The choices of the lesson-end dialog, as its result.
enum LessonEndResult : int {
    kLessonExit = 0,
    kLessonPrevious = 9,
    kLessonRepeat = 10,
    kLessonNext = 11
};

// The lesson's result in percent (0..255): for the exercises scored by correct answers
// (correct x 100 + asked / 2) / asked, for the others the average points; 0 when nothing was
// asked.
int LessonPercentage(int exercise, int score, int asked);

// What the lesson-end dialog shows and allows.
struct LessonEndView {
    int percent = 0, lesson = 1, lessons = 1;
    bool passed = false, weak = false, hasNext = false, first = true;
    bool finished = false;  // passed the last lesson of the exercise
    bool nextVisible = false, nextEnabled = false;
    bool previousVisible = false, previousEnabled = false;
    int preselected = kLessonRepeat;
    int adviceText = 0, headerText = 0;
    // The texts, filled from the interface texts.
    std::string header, advice, finishedNote, group, next, repeat, previous, continueText, exit,
        readMore;
};

// The lesson end of lesson `lesson` of `lessons` (clamped into 1..lessons) with the given
// thresholds; `mayAdvanceUnpassed` is the user's option to go on after a result between the
// fall-back and the pass threshold.
LessonEndView DecideLessonEnd(int percent, int lesson, int lessons, int pass, int fallback,
                              bool mayAdvanceUnpassed);

// One lesson as the introduction shows it.
struct LessonPage {
    std::string header, title, html;
};

// What the introduction dialog shows: the exercise's name, every lesson of the exercise and
// the lesson to start on.
struct LessonIntroView {
    std::string caption;
    std::vector<LessonPage> pages;  // lesson k is pages[k - 1]
    int lesson = 1;
    bool choice = true;  // the lesson slider and the course change are enabled
    std::string changeCourse, close;
};

// The lesson text as rich text: escaped, line breaks as <br>, and http, https and mailto
// addresses (and plain e-mail addresses) as links.
std::string LessonTextHtml(std::string_view text);
// The address a clicked link may open: http, https and mailto addresses (a plain e-mail address
// becomes a mailto address); nothing for any other kind.
std::optional<std::string> SafeLinkTarget(std::string_view link);

// The dialogs of the flow.
class TutorDialogs {
  public:
    virtual ~TutorDialogs() = default;
    // The lesson-end dialog; the result is a LessonEndResult.
    virtual int ShowLessonEnd(const LessonEndView& view) = 0;
    // The introduction; returns the lesson chosen. `changeCourse` opens another course and
    // gives the view of the new one (nothing when no course was chosen).
    virtual int ShowLessonIntro(
        const LessonIntroView& view,
        const std::function<std::optional<LessonIntroView>()>& changeCourse) = 0;
    // A course file chosen by the user; nothing when cancelled.
    virtual std::optional<std::string> ChooseCourseFile() = 0;
};

class LessonFlow : public TutorFlow {
  public:
    struct Deps {
        TutorCourse* course = nullptr;
        UserStore* store = nullptr;
        TutorDialogs* dialogs = nullptr;
        TutorFolders folders;
        std::filesystem::path personalFolder;
    };
    explicit LessonFlow(Deps deps) : d_(std::move(deps)) {}
    // The kernel is made after the flow (it is given the flow); attach it before use.
    void Attach(tKelKernel& kernel) { kernel_ = &kernel; }

    // Whether the window can run an exercise (rhythm lessons load before their window exists).
    std::function<bool(int exercise)> exercisePlayable;
    // Selects another exercise later (the current one has no lessons in the new course).
    std::function<void(int exercise)> selectLater;
    // The exercise menu is to be refreshed (the course changed while it shows).
    std::function<void()> menuChanged;
    // The folders and interface language of now (courses are looked for in them).
    std::function<TutorFolders()> foldersNow;
    // The exercise's name for the introduction's caption.
    std::function<std::string(int exercise)> exerciseName;

    // ---- TutorFlow ----
    bool SwitchTutor(bool tutorChecked, bool refreshOnly) override;
    bool CheckLessonEnd(int exercise) override;
    void RefreshLessonInfo() override { ShowLessonProgress(); }

    bool TutorOn() const { return on_; }
    void ApplyLesson(int exercise);
    void ShowLessonProgress();
    void ChooseTutorExercise();
    // The introduction dialog; true when the lesson or course changed.
    bool ShowLessonIntro(bool choice, int exercise);
    // The lesson-end dialog for a result; true when the user goes on (the pointer moved).
    bool ShowLessonEnd(int percent, int exercise);
    // Action_Tutor_Open.
    void OpenCourse();
    // Action_Tutor_Open with the file already chosen (the chooser and the test driver).
    void OpenCourseFile(const std::string& path);
    // Action_Tutor_LessonInfo.
    void LessonInfo();

    // The lessons of an exercise in the loaded course, and whether it can be run now.
    int Lessons(int exercise) const;
    bool Playable(int exercise) const;
    // The user's lesson pointer of the current course, clamped into 1..Lessons (1 without
    // lessons).
    int Pointer(int exercise) const;
    // Writes the pointer into the user record and saves it; false when it could not be saved.
    bool SetPointer(int exercise, int lesson);
    LessonIntroView IntroView(bool choice, int exercise, int lesson) const;
    LessonEndView EndView(int percent, int exercise) const;

  private:
    int CurrentCourse() const;
    TFileUserV5* User() const;
    void SaveUser();
    void StartLesson(int exercise);
    void SwitchOn();
    void SwitchOff();
    void ReloadOwnSetup();
    void TakeFolders();

    Deps d_;
    tKelKernel* kernel_ = nullptr;
    bool on_ = false;
};

}  // namespace vl
