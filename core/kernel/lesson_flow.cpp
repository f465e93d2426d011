/*
 * Leads a user through the lessons of a tutor course on top of the kernel: it puts a lesson's
 * setup in place, notices when a run has reached the lesson's question count, stores the run and
 * lets a dialog decide which lesson follows. The position is the lesson pointer in the user's
 * record, while the course's currentLesson holds what was last applied; where the two differ,
 * ApplyLesson has to run before StartLesson. Lessons replace the user's own setup, and switching
 * off loads it back from its file. The free functions judge a score and turn lesson text into
 * HTML.
 */
#include "core/kernel/lesson_flow.h"

#include <algorithm>
#include <cctype>

#include "base/messages.h"
#include "base/texts.h"
#include "core/kernel/kernel.h"
#include "exercises/base/exercise_families.h"
#include "store/user_store.h"

namespace vl {

namespace {

// Goes together with the 0xFFF masks below, which hold one bit for each of exercises 1 to 12.
constexpr int kExercises = 12;

std::string Text(int n) {
    return InterfaceText(n);
}

bool IsLinkChar(char c) {
    // The cast keeps bytes from 0x80 up positive where char is signed, so letters in UTF-8 stay
    // part of a word.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7F && c != '<' && c != '>' && c != '"' && c != '\'';
}

// The result fits element text and attribute values in double quotes; single quotes pass
// unchanged, so an attribute must not be written with those.
void AppendEscaped(std::string& out, std::string_view s) {
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

// prefix has to be given in lower case, since just s is folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// A plain e-mail address: one '@' with something on both sides and a dot after it.
bool IsMailAddress(std::string_view s) {
    const size_t at = s.find('@');
    if (at == std::string_view::npos || at == 0 || s.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = s.substr(at + 1);
    const size_t dot = domain.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= domain.size()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '.' || c == '-' ||
              c == '_' || c == '+'))
            return false;
    return true;
}

}  // namespace

int LessonPercentage(int exercise, int score, int asked) {
    if (asked <= 0) return 0;
    // Adding half of asked rounds to the nearest whole: 17 right of 24 is (1700 + 12) / 24 = 71.
    // Other families get the mean score without its fraction. long long keeps the product by 100
    // from overflowing.
    const long long r = family::Percentage(exercise)
                            ? (static_cast<long long>(score) * 100 + asked / 2) / asked
                            : static_cast<long long>(score) / asked;
    return static_cast<int>(std::clamp<long long>(r, 0, 255));
}

// With pass 80 and fallback 50 in lesson 3 of 5, a result of 85 preselects the next lesson, 60 a
// repeat and 40 the previous one.
LessonEndView DecideLessonEnd(int percent, int lesson, int lessons, int pass, int fallback,
                              bool mayAdvanceUnpassed) {
    LessonEndView v;
    v.lessons = std::max(lessons, 1);
    v.lesson = std::clamp(lesson, 1, v.lessons);
    v.percent = percent;
    const int n = v.lesson;
    v.passed = percent >= pass;
    v.weak = percent < fallback;
    v.hasNext = n < v.lessons;
    v.first = n < 2;
    v.finished = v.passed && !v.hasNext;
    v.nextVisible = v.hasNext;
    // The right to advance unpassed does not help below the fallback limit: with the limits 80 and
    // 50, 60 opens the next lesson for such a user, 40 does not.
    v.nextEnabled = v.hasNext && (v.passed || (mayAdvanceUnpassed && !v.weak));
    v.previousVisible = !v.first;
    v.previousEnabled = !v.first;
    if (v.passed && v.hasNext) {
        v.preselected = kLessonNext;
        v.adviceText = tutor_text::kAdviceNext;
    } else if (v.passed) {
        v.preselected = kLessonRepeat;
        v.adviceText = tutor_text::kAdviceFinished;
    } else if (!v.weak || v.first) {
        // The first lesson has no previous one, so even a weak result there leads to a repeat.
        v.preselected = kLessonRepeat;
        v.adviceText = tutor_text::kAdviceRepeat;
    } else {
        v.preselected = kLessonPrevious;
        v.adviceText = tutor_text::kAdvicePrevious;
    }
    v.headerText = v.finished      ? tutor_text::kHeaderCourseDone
                   : percent >= 98 ? tutor_text::kHeaderExcellent
                                   : tutor_text::kHeaderResult;
    v.header = FormatText(Text(v.headerText), {std::to_string(percent) + "%", (long long)n});
    v.advice = Text(v.adviceText);
    if (v.finished) {
        v.finishedNote = Text(tutor_text::kCourseDoneNote);
        v.readMore = Text(tutor_text::kReadMore);
    }
    v.group = Text(tutor_text::kChoiceGroup);
    // All three texts are filled in whether or not the choice exists: in lesson 1 the previous one
    // names lesson 0. The visible flags tell which choices there are.
    v.next = FormatText(Text(tutor_text::kChoiceNext), {(long long)n + 1});
    v.repeat = FormatText(Text(tutor_text::kChoiceRepeat), {(long long)n});
    v.previous = FormatText(Text(tutor_text::kChoicePrevious), {(long long)n - 1});
    v.continueText = Text(tutor_text::kContinue) + " >>";
    v.exit = Text(tutor_text::kExit);
    return v;
}

// Accepts http, https and mailto links and bare mail addresses, which get mailto: in front.
// Anything else, such as another scheme or an ordinary word, returns nothing, and LessonTextHtml
// leaves it as plain text. The length checks turn away a web scheme with nothing after it.
std::optional<std::string> SafeLinkTarget(std::string_view link) {
    if (link.empty()) return std::nullopt;
    for (char c : link)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    if (StartsWithNoCase(link, "http://") && link.size() > 7) return std::string(link);
    if (StartsWithNoCase(link, "https://") && link.size() > 8) return std::string(link);
    if (StartsWithNoCase(link, "mailto:")) {
        if (IsMailAddress(link.substr(7))) return std::string(link);
        return std::nullopt;
    }
    if (IsMailAddress(link)) return "mailto:" + std::string(link);
    return std::nullopt;
}

std::string LessonTextHtml(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // Tested before the single newline, so that a Windows line end gives one break and not a
        // stray carriage return plus a break.
        if (text.compare(i, 2, "\r\n") == 0) {
            out += "<br>";
            i += 2;
            continue;
        }
        if (text[i] == '\n') {
            out += "<br>";
            ++i;
            continue;
        }
        // A word that is a link.
        if (IsLinkChar(text[i]) && (i == 0 || !IsLinkChar(text[i - 1]))) {
            size_t end = i;
            while (end < text.size() && IsLinkChar(text[end]))
                ++end;
            std::string_view word = text.substr(i, end - i);
            // Punctuation after an address is not part of it.
            while (!word.empty() &&
                   std::string_view(".,;:!?)").find(word.back()) != std::string_view::npos)
                word.remove_suffix(1);
            if (auto target = SafeLinkTarget(word)) {
                out += "<a href=\"";
                AppendEscaped(out, *target);
                out += "\">";
                AppendEscaped(out, word);
                out += "</a>";
                // Moves past the trimmed word, not to end: a full stop after the link is still to
                // come. It follows a link character, so it starts no new word and is copied by the
                // last branch.
                i += word.size();
                continue;
            }
            AppendEscaped(out, text.substr(i, end - i));
            i = end;
            continue;
        }
        AppendEscaped(out, text.substr(i, 1));
        ++i;
    }
    return out;
}

// ---- the flow ----

TFileUserV5* LessonFlow::User() const {
    // Points to the current user's record itself, not to a copy, so changes made through it are in
    // the record at once; SaveUser then hands it to the store.
    if (!d_.store) return nullptr;
    TUserInfo* u = d_.store->CurrentUser();
    return u ? &u->Record() : nullptr;
}

int LessonFlow::CurrentCourse() const {
    const TFileUserV5* u = User();
    return u ? u->CurrentCourse() : -1;
}

void LessonFlow::SaveUser() {
    if (TFileUserV5* u = User()) d_.store->SaveUser(*u, true);
}

int LessonFlow::Lessons(int e) const {
    if (!d_.course || !d_.course->Loaded() || e < 1 || e > kExercises) return 0;
    return static_cast<int>(d_.course->Lessons(e).size());
}

bool LessonFlow::Playable(int e) const {
    return Lessons(e) > 0 && kernel_ && kernel_->Exercise(e) &&
           (!exercisePlayable || exercisePlayable(e));
}

int LessonFlow::Pointer(int e) const {
    // Reads the stored pointer and fits it to the loaded course without changing the record: a
    // stored 9 in a course of 6 lessons reads as 6. It is at least 1 even with no user or no
    // lessons, so it does not tell whether a lesson exists.
    const TFileUserV5* u = User();
    const int course = CurrentCourse();
    const int raw = u && course >= 0 && course < TFileUserV5::kCourses && e >= 1 && e <= kExercises
                        ? u->LessonPointer(course, e)
                        : 1;
    return std::clamp(raw, 1, std::max(Lessons(e), 1));
}

bool LessonFlow::SetPointer(int e, int lesson) {
    TFileUserV5* u = User();
    const int course = CurrentCourse();
    if (!u || course < 0 || course >= TFileUserV5::kCourses || e < 1 || e > kExercises)
        return false;
    // Clamps against the loaded course, so that course has to be loaded before the pointer is
    // moved; with none loaded, any lesson would be stored as 1.
    u->SetLessonPointer(course, e, std::clamp(lesson, 1, std::max(Lessons(e), 1)));
    return d_.store->SaveUser(*u, true);
}

void LessonFlow::ApplyLesson(int e) {
    if (e == 0) {
        ShowErrorBox("Ex=0!");
        return;
    }
    if (!kernel_ || !kernel_->Exercise(e) || CurrentCourse() < 0 || !d_.course) return;
    const int lessons = Lessons(e);
    if (lessons == 0) return;
    // A pointer past the end (a shorter course, an imported record) is brought back to the
    // last lesson instead of leaving the user's own setup running as a lesson.
    TFileUserV5* u = User();
    const int raw = u ? u->LessonPointer(CurrentCourse(), e) : 1;
    const int n = Pointer(e);
    if (u && raw != n) SetPointer(e, n);
    const TTutorObject* lesson = d_.course->Lesson(e, n);
    if (!lesson) return;
    kernel_->SetCurrentSetup(SetupOfLesson(*lesson, kernel_->CurrentSetup()));
    kernel_->SetExerciseOption(1u << (e - 1), lesson->questions);
    // Noted once the setup is in place; the early returns above leave the old number.
    // CheckLessonEnd stores a run just when this number matches the pointer.
    d_.course->currentLesson[static_cast<size_t>(e - 1)] = n;
    kernel_->Exercise(e)->LessonNo = n;
}

void LessonFlow::ShowLessonProgress() {
    if (!kernel_) return;
    ExerciseWindow& w = kernel_->Window();
    const int e = kernel_->ActiveExercise();
    if (!on_ || e < 1 || !d_.course || !d_.course->Loaded()) {
        w.SetLabel(LabelId::Label_LessonInfo1, {});
        w.SetLabel(LabelId::Label_LessonInfo2, {});
        return;
    }
    const int lessons = Lessons(e);
    const int n = Pointer(e);
    const TTutorObject* lesson = d_.course->Lesson(e, n);
    if (!lesson) {
        w.SetLabel(LabelId::Label_LessonInfo1, Text(tutor_text::kNotPlayable));
        w.SetLabel(LabelId::Label_LessonInfo2, {});
        return;
    }
    const std::string title = "\"" + lesson->title + "\"";
    w.SetLabel(LabelId::Label_LessonInfo1, title);
    w.SetLabelHint(LabelId::Label_LessonInfo1, lesson->title);
    const TExerciseBaseClass* ex = kernel_->Exercise(e);
    int asked = ex ? ex->QuestionCount : 0;
    // A question that was played but not answered counts as the current one: with a QuestionCount
    // of 4 the label then shows 5. The cap keeps it from passing the lesson's total.
    if (ex && ex->PlayCount > 0 && !ex->Answered) ++asked;
    asked = std::min<int>(asked, lesson->questions);
    w.SetLabel(LabelId::Label_LessonInfo2,
               FormatText(Text(tutor_text::kQuestionOf),
                          {(long long)asked, (long long)lesson->questions}));
    const std::string progress =
        FormatText(Text(tutor_text::kLessonOfLessons), {(long long)n, (long long)lessons});
    kernel_->SetWindowCaption(d_.course->Header().title + " - " + progress);
}

void LessonFlow::ChooseTutorExercise() {
    if (!kernel_) return;
    ExerciseWindow& w = kernel_->Window();
    int first = 0;
    for (int e = 1; e <= kExercises; ++e) {
        const bool ok = Playable(e);
        w.SetActionEnabled(ExerciseAction(e), ok);
        if (ok && first == 0) first = e;
    }
    const int active = kernel_->ActiveExercise();
    // When the active exercise has no playable lesson, the first that has is requested through
    // selectLater; with none playable, the selection stays.
    if (active > 0 && !Playable(active) && first > 0 && selectLater) selectLater(first);
}

void LessonFlow::StartLesson(int e) {
    TExerciseBaseClass* ex = kernel_->Exercise(e);
    if (!ex) return;
    ExerciseWindow& w = kernel_->Window();
    // Stopped before the intro dialog, so that this timer brings up no new question while it is
    // open; with AutoNew it starts again at the end.
    w.StopTimer(TimerId::AutoNewQuestTimer);
    ex->Reset(true);
    ShowLessonProgress();
    // The user may pick another lesson or course here; ShowLessonIntro then applies it itself, so
    // the run below is that of the chosen lesson.
    ShowLessonIntro(true, e);
    if (!ex->TimingRuns()) ex->StartTiming();
    ShowLessonProgress();
    if (ex->AutoNew) w.StartTimer(TimerId::AutoNewQuestTimer);
}

void LessonFlow::TakeFolders() {
    if (!foldersNow || !d_.course) return;
    d_.folders = foldersNow();
    d_.course->SetFolders(d_.folders);
}

void LessonFlow::SwitchOn() {
    TFileUserV5* u = User();
    if (!kernel_ || !d_.course || !u) return;
    TakeFolders();
    if (!d_.course->LoadUserCourse(*u, true, kernel_->WorkingCatalog())) return;
    on_ = true;
    // Runs of the user's own setup are offered for storing before the lesson takes over.
    uint32_t pending = 0;
    if (kernel_->ExercisesWithAnswers(0xFFF, 1, pending)) {
        if (kernel_->OfferToStoreResults(pending, false) != tKelKernel::StoreChoice::Failed)
            for (int e = 1; e <= kExercises; ++e)
                if ((pending & (1u << (e - 1))) && kernel_->Exercise(e))
                    kernel_->Exercise(e)->Reset(true);
    }
    ChooseTutorExercise();
    const int e = kernel_->ActiveExercise();
    if (e < 1 || !Playable(e)) {
        ShowLessonProgress();
        return;
    }
    try {
        if (d_.course->currentLesson[static_cast<size_t>(e - 1)] != Pointer(e)) ApplyLesson(e);
        StartLesson(e);
    } catch (const std::exception& ex) {
        ShowErrorBox("Error updating exercise with tutor lesson", ex.what());
    }
}

void LessonFlow::ReloadOwnSetup() {
    const TFileUserV5* u = User();
    // Origin 1 is what the kernel records for a named setup file; otherwise the autosave is taken.
    // The load is silent, so a file that cannot be read gives the default setup without a
    // question.
    std::string file;
    if (u && u->SetupOrigin() == 1 && !u->LastSetupPath().empty())
        file = u->LastSetupPath();
    else
        file = (d_.personalFolder / kAutosaveName).string();
    kernel_->LoadExerciseSetup(file, true);
}

void LessonFlow::SwitchOff() {
    if (!kernel_) return;
    ExerciseWindow& w = kernel_->Window();
    for (TimerId t : {TimerId::AutoNewQuestTimer, TimerId::AutoRepeatQuestionTimer,
                      TimerId::QuestionTimeLimitTimer})
        w.StopTimer(t);
    // Stored while the course is still loaded, since BuildResult reads the course title and the
    // lesson from it. Runs are reset just when storing worked for all of them.
    uint32_t pending = 0;
    if (kernel_->ExercisesWithAnswers(0xFFF, 1, pending) &&
        kernel_->StoreResults(pending, true, false))
        for (int e = 1; e <= kExercises; ++e)
            if ((pending & (1u << (e - 1))) && kernel_->Exercise(e))
                kernel_->Exercise(e)->Reset(true);
    // Remembered because the own setup must come back just when the tutor was on; switching off a
    // second time would otherwise load over the setup in use.
    const bool wasOn = on_;
    on_ = false;
    if (d_.course) d_.course->UnloadCourse(kernel_->WorkingCatalog());
    if (wasOn) ReloadOwnSetup();
    for (int e = 1; e <= kExercises; ++e)
        w.SetActionEnabled(ExerciseAction(e), true);
    ShowLessonProgress();
}

bool LessonFlow::SwitchTutor(bool tutorChecked, bool refreshOnly) {
    if (!kernel_) return false;
    // A refresh does not switch the tutor on; it applies the lesson again if the pointer no longer
    // matches the applied one.
    if (refreshOnly) {
        if (!on_) return false;
        const int e = kernel_->ActiveExercise();
        if (e > 0 && d_.course &&
            d_.course->currentLesson[static_cast<size_t>(e - 1)] != Pointer(e))
            ApplyLesson(e);
        ShowLessonProgress();
        return on_;
    }
    if (tutorChecked) {
        if (on_) SwitchOff();
        SwitchOn();
        if (!on_) kernel_->Window().SetActionChecked(ActionId::Action_Tutor, false);
    } else {
        SwitchOff();
    }
    return on_;
}

LessonEndView LessonFlow::EndView(int percent, int e) const {
    const int n = Pointer(e);
    const TTutorObject* lesson = d_.course ? d_.course->Lesson(e, n) : nullptr;
    const TFileUserV5* u = User();
    return DecideLessonEnd(percent, n, Lessons(e), lesson ? lesson->passPercent : 0,
                           lesson ? lesson->fallbackPercent : 0, u && u->MayAdvanceUnpassed());
}

bool LessonFlow::ShowLessonEnd(int percent, int e) {
    if (!d_.dialogs) return false;
    LessonEndView view;
    try {
        view = EndView(percent, e);
    } catch (const std::exception& ex) {
        ShowErrorBox("Error reading users tutor data", ex.what());
    }
    const int result = d_.dialogs->ShowLessonEnd(view);
    // Only choices the dialog allowed move the pointer.
    const bool allowed = result == kLessonRepeat || (result == kLessonNext && view.nextEnabled) ||
                         (result == kLessonPrevious && view.previousEnabled);
    if (!allowed || CurrentCourse() >= 3) return false;
    // Relies on the three choice constants being consecutive, with repeat in the middle: in lesson
    // 3, previous gives 2 and next gives 4.
    SetPointer(e, view.lesson + (result - kLessonRepeat));
    return true;
}

bool LessonFlow::CheckLessonEnd(int e) {
    if (!on_ || !kernel_ || e < 1 || e > kExercises || kernel_->ActiveExercise() != e ||
        CurrentCourse() < 0)
        return false;
    TExerciseBaseClass* ex = kernel_->Exercise(e);
    if (!ex) return false;
    const int n = Pointer(e);
    const TTutorObject* lesson = d_.course ? d_.course->Lesson(e, n) : nullptr;
    int questions = 25;
    if (!lesson)
        ShowErrorBox("Error reading Tutor question count. Exercise=" + std::to_string(e) +
                     " Lesson=" + std::to_string(n));
    else
        questions = lesson->questions;
    if (ex->QuestionCount < questions) return false;

    ExerciseWindow& w = kernel_->Window();
    w.StopTimer(TimerId::AutoNewQuestTimer);
    ex->Stop(false, false);
    const int percent = LessonPercentage(e, ex->Score, ex->QuestionCount);
    // Only a run of the lesson that was applied is a tutor run.
    const bool lessonRan = d_.course->currentLesson[static_cast<size_t>(e - 1)] == n && lesson;
    // Comes before the end dialog, because that may move the lesson pointer, and BuildResult takes
    // the lesson number from it.
    if (lessonRan) kernel_->StoreResults(1u << (e - 1), true, false);
    const bool goOn = ShowLessonEnd(percent, e);
    ex->Reset(true);
    if (goOn) {
        ApplyLesson(e);
        StartLesson(e);
    } else {
        // The action is unticked first, since its checked state tells which way the tutor is to be
        // switched.
        w.SetActionChecked(ActionId::Action_Tutor, false);
        kernel_->ActionExecuted(ActionId::Action_Tutor);
    }
    return true;
}

LessonIntroView LessonFlow::IntroView(bool choice, int e, int lesson) const {
    LessonIntroView v;
    v.caption = exerciseName ? exerciseName(e) : std::string();
    v.choice = choice;
    v.lesson = std::clamp(lesson, 1, std::max(Lessons(e), 1));
    v.changeCourse = Text(tutor_text::kChangeCourse);
    v.close = Text(tutor_text::kCloseIntro);
    const std::string& course = d_.course ? d_.course->Header().title : std::string();
    // Page k - 1 belongs to lesson k; a lesson that cannot be read still gets a page, so the
    // numbering holds.
    for (int k = 1; k <= Lessons(e); ++k) {
        const TTutorObject* l = d_.course->Lesson(e, k);
        LessonPage p;
        p.header = FormatText(Text(tutor_text::kIntroHeader), {(long long)k, course});
        p.title = l ? l->title : std::string();
        p.html = l ? LessonTextHtml(l->text) : std::string();
        if (!Playable(e))
            p.html += "<p><i>" + LessonTextHtml(Text(tutor_text::kNotPlayable)) + "</i></p>";
        v.pages.push_back(std::move(p));
    }
    return v;
}

bool LessonFlow::ShowLessonIntro(bool choice, int e) {
    if (!d_.dialogs || !kernel_ || e < 1 || Lessons(e) == 0) return false;
    const int before = Pointer(e);
    const std::filesystem::path courseBefore = d_.course->CourseFile();
    LessonIntroView view;
    try {
        view = IntroView(choice, e, before);
    } catch (const std::exception& ex) {
        ShowErrorBox("Error reading user tutor data", ex.what());
    }
    bool courseChanged = false;
    // Called from within the dialog to pick another course: nothing returned means that the course
    // stayed, otherwise it returns a view built from the new one.
    const int chosen = d_.dialogs->ShowLessonIntro(view, [&]() -> std::optional<LessonIntroView> {
        OpenCourse();
        if (d_.course->CourseFile() == courseBefore) return std::nullopt;
        courseChanged = true;
        return IntroView(choice, e, Pointer(e));
    });
    courseChanged = courseChanged || d_.course->CourseFile() != courseBefore;
    // The same lesson number in another course is another lesson, so a changed course counts as a
    // choice even when chosen equals before.
    if (!choice || (chosen == before && !courseChanged) || Lessons(e) == 0) return false;
    uint32_t pending = 0;
    if (kernel_->ExercisesWithAnswers(0xFFF, 1, pending))
        kernel_->StoreResults(pending, true, false);
    if (TExerciseBaseClass* ex = kernel_->Exercise(e)) ex->Reset(true);
    // Follows the storing above, which still needs the old pointer for the lesson number.
    if (CurrentCourse() >= 0) SetPointer(e, chosen);
    ApplyLesson(e);
    ShowLessonProgress();
    return true;
}

void LessonFlow::LessonInfo() {
    if (!kernel_ || !on_) return;
    const int e = kernel_->ActiveExercise();
    if (e <= 0) return;
    // The question in play waits while the dialog is open.
    SuspendRecord suspended;
    kernel_->SuspendExercise(suspended);
    ShowLessonIntro(true, e);
    kernel_->ResumeExercise(suspended);
}

void LessonFlow::OpenCourse() {
    if (!d_.dialogs) return;
    if (auto path = d_.dialogs->ChooseCourseFile()) OpenCourseFile(*path);
}

void LessonFlow::OpenCourseFile(const std::string& path) {
    TFileUserV5* u = User();
    if (!kernel_ || !u || path.empty()) return;
    if (!on_) TakeFolders();
    auto resetOther = [&] {
        // Pointer set 2 serves courses of kind 2; positions reached in one such file do not fit
        // another, so they start again at lesson 1.
        for (int e = 1; e <= TFileUserV5::kExerciseSlots; ++e)
            u->SetLessonPointer(2, e, 1);
    };
    const int e = kernel_->ActiveExercise();
    if (e <= 0 || !on_) {
        if (CourseKindOf(path, *u) == 2) resetOther();
        kernel_->Settings().SetOn(setting::kTutorWasOn, true);
        SaveUser();
        if (menuChanged) menuChanged();
        return;
    }
    const auto current = d_.course->CourseFile();
    const auto chosen = ResolveCoursePath(path, d_.folders);
    // Choosing the course already open returns before anything is stored or reset, so the running
    // lesson goes on.
    if (chosen && *chosen == current) return;
    // Runs are stored under the old course, before LoadCourse replaces the titles and lessons that
    // BuildResult reads.
    uint32_t pending = 0;
    if (kernel_->ExercisesWithAnswers(0xFFF, 1, pending))
        kernel_->StoreResults(pending, true, false);
    if (!d_.course->LoadCourse(path, 0, kernel_->WorkingCatalog())) {
        // The old course stays as it was loaded.
        d_.course->LoadUserCourse(*u, true, kernel_->WorkingCatalog());
        return;
    }
    // The pointers are reset after the load has succeeded, so a failed one keeps the positions
    // reached before.
    if (CourseKindOf(path, *u) == 2) resetOther();
    SaveUser();
    ChooseTutorExercise();
    for (int k = 1; k <= kExercises; ++k)
        if (TExerciseBaseClass* ex = kernel_->Exercise(k)) ex->Reset(true);
    ApplyLesson(e);
    ShowLessonProgress();
}

}  // namespace vl
