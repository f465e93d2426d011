// The tutor's lesson flow on the headless kernel: the lesson end judged against its thresholds,
// the pointer moved and stored, the lesson applied to its exercise, the texts of the status bar,
// the introduction's lesson choice, and the rich text of lesson texts with only safe links.
#include <gtest/gtest.h>

#include <deque>

#include "base/files.h"
#include "core/kernel/lesson_flow.h"
#include "exercises/rhythm/rhythm_reading.h"
#include "kernel_fixture.h"
#include "setup/note_values.h"
#include "store/highscore.h"
#include "store/login.h"
#include "store/user_store.h"
#include "tests/support/temp_dir.h"
#include "tutor/course_compiler.h"

namespace vl {
namespace {

using vltest::KernelFixture;

// ---- the lesson end on its own ----

struct EndCase {
    int percent, lesson, lessons;
    bool mayAdvance;
    // Of these expectations, the numbers are the preselected choice and the ids of two interface
    // texts; the ids are compared as numbers, and the advice is also compared as finished text.
    int preselected, advice, header;
    bool nextVisible, nextEnabled, previousEnabled, finished;
};

class LessonEnd : public KernelFixture {};

// Both thresholds are inclusive: 80 passes and 50 still repeats, while 79 fails to pass and 49
// falls back. Falling back needs an earlier lesson, so 49 on lesson 1 suggests a repeat. The
// header changes separately at 98: on lesson 4 of 5, 98 gives 4320 and 97 gives 4324. Passing the
// last lesson finishes the course, so Next disappears and Repeat is preselected.
TEST_F(LessonEnd, FollowsThePassAndFallBackThresholds) {
    // Pass 80, fall back below 50.
    const EndCase cases[] = {
        {80, 2, 5, false, kLessonNext, 4314, 4324, true, true, true, false},
        {79, 2, 5, false, kLessonRepeat, 4318, 4324, true, false, true, false},
        // With the user's option (byte 485) Next is allowed between the thresholds, Repeat
        // stays preselected.
        {79, 2, 5, true, kLessonRepeat, 4318, 4324, true, true, true, false},
        {49, 2, 5, true, kLessonPrevious, 4316, 4324, true, false, true, false},
        {49, 3, 5, false, kLessonPrevious, 4316, 4324, true, false, true, false},
        {50, 3, 5, false, kLessonRepeat, 4318, 4324, true, false, true, false},
        {49, 1, 5, false, kLessonRepeat, 4318, 4324, true, false, false, false},
        {90, 5, 5, false, kLessonRepeat, 4312, 4322, false, false, true, true},
        {98, 5, 5, false, kLessonRepeat, 4312, 4322, false, false, true, true},
        {98, 4, 5, false, kLessonNext, 4314, 4320, true, true, true, false},
        {97, 4, 5, false, kLessonNext, 4314, 4324, true, true, true, false},
        {100, 1, 1, false, kLessonRepeat, 4312, 4322, false, false, false, true},
        // A pointer past the last lesson is judged as the last lesson; below 1 as the first.
        {80, 9, 5, false, kLessonRepeat, 4312, 4322, false, false, true, true},
        {40, 0, 5, false, kLessonRepeat, 4318, 4324, true, false, false, false},
    };
    for (const EndCase& c : cases) {
        // The trace names the row, because one failing check in the loop body would otherwise not
        // tell which case it came from.
        SCOPED_TRACE(testing::Message() << "R " << c.percent << " lesson " << c.lesson << "/"
                                        << c.lessons << (c.mayAdvance ? " may advance" : ""));
        const LessonEndView v =
            DecideLessonEnd(c.percent, c.lesson, c.lessons, 80, 50, c.mayAdvance);
        EXPECT_EQ(v.preselected, c.preselected);
        EXPECT_EQ(v.adviceText, c.advice);
        EXPECT_EQ(v.headerText, c.header);
        EXPECT_EQ(v.nextVisible, c.nextVisible);
        EXPECT_EQ(v.nextEnabled, c.nextEnabled);
        EXPECT_EQ(v.previousEnabled, c.previousEnabled);
        // Previous is hidden whenever it is disabled, so one expected value serves both checks.
        // Next differs: at 79 of 100 it stays visible but disabled.
        EXPECT_EQ(v.previousVisible, c.previousEnabled);
        EXPECT_EQ(v.finished, c.finished);
        EXPECT_EQ(!v.finishedNote.empty(), c.finished);
        // The view carries the clamped lesson, not the pointer passed in: pointer 9 of 5 lessons
        // becomes 5 and pointer 0 becomes 1.
        EXPECT_GE(v.lesson, 1);
        EXPECT_LE(v.lesson, c.lessons);
        EXPECT_EQ(v.advice, InterfaceText(c.advice));
        EXPECT_NE(v.header.find(std::to_string(c.percent) + "%"), std::string::npos) << v.header;
    }
    // Lesson 5 of 6 has a neighbour on both sides, so the three button texts must carry the
    // different digits 4, 5 and 6.
    const LessonEndView v = DecideLessonEnd(80, 5, 6, 80, 50, false);
    EXPECT_NE(v.next.find('6'), std::string::npos) << v.next;
    EXPECT_NE(v.repeat.find('5'), std::string::npos) << v.repeat;
    EXPECT_NE(v.previous.find('4'), std::string::npos) << v.previous;
    EXPECT_EQ(v.continueText, InterfaceText(5114) + " >>");
}

// Counted exercises turn right answers into a percentage, adding half the question count before
// the integer division: 1 of 8 gives (100 + 4) / 8 = 13. Exercise 5 passes a sum of points
// instead, which is only divided by the questions.
TEST(LessonPercentageTest, RoundsHalvesUpForCountedExercisesAndAveragesPoints) {
    EXPECT_EQ(LessonPercentage(1, 7, 9), 78);  // (700 + 4) / 9
    EXPECT_EQ(LessonPercentage(2, 1, 8), 13);  // 12.5 rounds up
    EXPECT_EQ(LessonPercentage(3, 9, 9), 100);
    // No questions asked must give 0 rather than a division by zero.
    EXPECT_EQ(LessonPercentage(1, 0, 0), 0);
    EXPECT_EQ(LessonPercentage(5, 850, 10), 85);  // points per question
    // 100000 / 10 would be 10000; the result is capped at 255, the largest value a byte holds.
    EXPECT_EQ(LessonPercentage(5, 100000, 10), 255);
}

// ---- the lesson text ----

TEST(LessonText, ShowsOnlyWebAndMailAddressesAsLinks) {
    // The sample mixes markup, a sentence full stop right after an address, a CR LF line end, a
    // bare mail address and two schemes that must not become links.
    const std::string html = LessonTextHtml(
        "Listen <b>closely</b> & read https://example.org/triads.\r\n"
        "Mail teacher@example.org or see javascript:alert(1) and file:///etc/passwd");
    EXPECT_NE(html.find("&lt;b&gt;closely&lt;/b&gt; &amp;"), std::string::npos) << html;
    // The full stop ends the sentence and stays outside the link; taken into the target, it would
    // point to another address.
    EXPECT_NE(html.find("<a href=\"https://example.org/triads\">https://example.org/triads</a>."),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<br>"), std::string::npos);
    EXPECT_NE(html.find("<a href=\"mailto:teacher@example.org\">"), std::string::npos) << html;
    // Only the link target is ruled out here; the words themselves may still appear as plain text.
    EXPECT_EQ(html.find("href=\"javascript"), std::string::npos) << html;
    EXPECT_EQ(html.find("href=\"file"), std::string::npos) << html;
    // This search cannot be confused by the line break checked above, since "<br>" does not
    // contain "<b>".
    EXPECT_EQ(html.find("<b>"), std::string::npos);

    EXPECT_EQ(SafeLinkTarget("https://example.org/a?b=1"), "https://example.org/a?b=1");
    // The scheme is matched without regard to case, and the target comes back as it was written.
    EXPECT_EQ(SafeLinkTarget("HTTP://example.org"), "HTTP://example.org");
    EXPECT_EQ(SafeLinkTarget("mailto:a@b.org"), "mailto:a@b.org");
    // A bare mail address gets the mailto: scheme, so the result is a complete target.
    EXPECT_EQ(SafeLinkTarget("a@b.org"), "mailto:a@b.org");
    // Refusal is an empty optional, not an empty string. Besides other schemes and local paths,
    // this covers an address without a host, a space within the address, and a mailto: with a
    // query, which could name a file to attach.
    for (const char* bad :
         {"javascript:alert(1)", "file:///etc/passwd", "/usr/bin/xterm", "ftp://example.org",
          "http://", "mailto:a@b.org?attach=/etc/passwd", "https://a b", "smb://host/share", ""})
        EXPECT_FALSE(SafeLinkTarget(bad).has_value()) << bad;
}

// ---- the flow on the kernel ----

// Dialogs that answer as a script says and keep what they were shown.
class ScriptedDialogs : public TutorDialogs {
  public:
    // Records the view first, then takes the next scripted choice. With an empty script it returns
    // the preselected button, so a test that scripts nothing follows the advice given.
    int ShowLessonEnd(const LessonEndView& view) override {
        ends.push_back(view);
        if (endChoices.empty()) return view.preselected;
        const int c = endChoices.front();
        endChoices.pop_front();
        return c;
    }
    int ShowLessonIntro(const LessonIntroView& view,
                        const std::function<std::optional<LessonIntroView>()>&) override {
        intros.push_back(view);
        // Returning the lesson shown means no change, so an unscripted introduction leaves the
        // pointer where it was.
        if (introChoices.empty()) return view.lesson;
        const int c = introChoices.front();
        introChoices.pop_front();
        return c;
    }
    // Empty until a test sets it, which stands for a file dialog that was cancelled.
    std::optional<std::string> ChooseCourseFile() override { return chosenCourse; }

    std::vector<LessonEndView> ends;
    std::vector<LessonIntroView> intros;
    // Choices are used up from the front across the whole test, so a script of two entries serves
    // two lesson ends, even when the tutor is left and entered again in between.
    std::deque<int> endChoices, introChoices;
    std::optional<std::string> chosenCourse;
};

// Six chord lessons of nine questions (the lesson number n asks items 1..n+1) and five
// interval lessons, as the standard course of the interface language.
std::string CourseSource() {
    std::string s = "title: Test course\nauthor: Tests\ndescription: A course for the flow.\n";
    // The growing item range makes the applied lesson visible in the exercise: lesson 3 has items
    // 1-4, so an item count of 4 identifies it.
    for (int n = 1; n <= 6; ++n)
        s += "\n[lesson]\ntitle: Chords " + std::to_string(n) +
             "\nexercise: 1\nquestions: 9\nweight: 20\npass: 80\nfallback: 50\nitems: 1-" +
             std::to_string(n + 1) + "\n| Lesson " + std::to_string(n) + " of the chords.\n";
    // Five lessons and four questions here, against six and nine for the chords, so a count taken
    // from the wrong exercise shows up in the checks.
    for (int n = 1; n <= 5; ++n)
        s += "\n[lesson]\ntitle: Intervals " + std::to_string(n) +
             "\nexercise: 2\nquestions: 4\nweight: 20\npass: 75\nfallback: 40\nitems: 4 5\n| "
             "Intervals.\n";
    for (int n = 1; n <= 2; ++n)
        s += "\n[lesson]\ntitle: Rhythm " + std::to_string(n) +
             "\nexercise: 5\nquestions: 4\nweight: 20\npass: 70\nfallback: 30\n| Clap it.\n";
    return s;
}

// Runs a real course file, user store and kernel around one LessonFlow, with only the dialogs
// scripted. Tests set the pointer through User(), enter with EnterTutor() and finish a lesson with
// Answer(); they then compare the dialogs, the live record and what Stored() and StoredRuns() read
// back.
class LessonFlowTest : public KernelFixture {
  protected:
    // The order matters: the course file is written before anything loads it, the flow is built
    // from the store and course it points to, and the kernel is made with the flow in its options.
    // Attach comes after Make because it needs that kernel.
    void SetUp() override {
        KernelFixture::SetUp();
        folders.common = dir / "Common";
        folders.language = dir / "Language";
        std::filesystem::create_directories(folders.common);
        std::filesystem::create_directories(folders.language);
        const CompiledCourse c = CompileCourse(CourseSource(), dir.path());
        // The name carries the interface language, by which the flow finds the standard course in
        // the language folder.
        WriteFileAtomic(folders.language / "Stdtut_English.tut", c.Bytes());
        store = std::make_unique<UserStore>(dir / "Data");
        ASSERT_TRUE(store->ChooseStartupUser(LoginInfo{"tester", "Tess Ter"}));
        course = std::make_unique<TutorCourse>(folders);
        LessonFlow::Deps d;
        d.course = course.get();
        d.store = store.get();
        d.dialogs = &dialogs;
        d.folders = folders;
        d.personalFolder = dir.path();
        flow = std::make_unique<LessonFlow>(d);
        HeadlessKernel::Options o;
        o.store = store.get();
        o.personalFolder = dir.path();
        o.tutor = course.get();
        o.tutorFlow = flow.get();
        Make(o);
        flow->Attach(K());
        h->Clock().SetNow(EncodeDateTime({2025, 3, 1, 10, 0, 0, 0}));
        K().ApplyUserRights();
        // Course 0 is the standard course. Lesson pointers are kept per course and exercise, so
        // LessonPointer(0, 1) is the chord pointer of this course.
        User().SetCurrentCourse(0);
    }
    // The kernel sits in the base class and would outlive the members declared here, although it
    // was given plain pointers to them. It is therefore destroyed first, and the flow before the
    // base fixture cleans up.
    void TearDown() override {
        h.reset();
        flow.reset();
        KernelFixture::TearDown();
    }
    // This is the live record in memory, returned by reference. A change made through it reaches
    // the users file only when the record is saved, which is why tests compare it with Stored().
    TFileUserV5& User() { return store->CurrentUser()->Record(); }
    // The runs in the user's results file.
    std::vector<TResultInfo> StoredRuns() {
        EXPECT_TRUE(store->LoadResults(User().Id()));
        return store->Results();
    }
    // The user record as the users file holds it now.
    TFileUserV5 Stored() {
        auto r = store->FindUser(User().Id(), {}, false);
        EXPECT_TRUE(r.has_value());
        // A missing user is already reported above; the blank record lets the test run on to its
        // other checks instead of reading an empty optional.
        return r.value_or(TFileUserV5{});
    }
    // Enters an exercise from the menu with the tutor remembered as on.
    void EnterTutor(int n) {
        Settings().SetOn(setting::kTutorWasOn, true);
        K().SelectExercise(0);
        // Set again so that the tutor counts as remembered on when the exercise is entered,
        // whatever leaving the previous one did to the setting.
        Settings().SetOn(setting::kTutorWasOn, true);
        Select(n);
        // A failed ASSERT in a helper ends only the helper; the calling test goes on.
        ASSERT_TRUE(K().TutorMode());
    }
    // Answers `right` of `total` questions right, the others wrong.
    void Answer(int right, int total) {
        // The right answers come first. Answer(4, 9) gives four right and five wrong, and (400 +
        // 4) / 9 makes 44 percent. The total should match the lesson's question count, as the last
        // answer is what brings up the lesson end.
        for (int q = 0; q < total; ++q) {
            Ask();
            auto& t = Tones();
            int good = 0, bad = 0;
            // Button tags count from 1 and Items from 0. The scan keeps the last tag on each side,
            // and any wrong one will do; a 0 left over means that side has no button, so the
            // lesson must offer at least two items.
            for (int tag = 1; tag <= t.ItemCount(); ++tag)
                (t.Items[size_t(tag - 1)] == t.Item ? good : bad) = tag;
            ASSERT_GT(good, 0);
            ASSERT_GT(bad, 0);
            W().ClickAnswerButton(q < right ? good : bad);
        }
    }

    // Members are destroyed in reverse order, so the flow goes before the dialogs, course and
    // store it points to, and the folder with their files goes last.
    vltest::TempDir dir;
    TutorFolders folders;
    std::unique_ptr<UserStore> store;
    std::unique_ptr<TutorCourse> course;
    ScriptedDialogs dialogs;
    std::unique_ptr<LessonFlow> flow;
};

TEST_F(LessonFlowTest, SwitchingOnAppliesThePointersLessonAndShowsItsProgress) {
    // Arguments are course, exercise and lesson. Only the record in memory changes here, and that
    // is what the flow reads on entering.
    User().SetLessonPointer(0, 1, 3);
    EnterTutor(1);
    EXPECT_TRUE(course->Loaded());
    EXPECT_EQ(Tones().LessonValue, 9);
    // Lesson 3 asks chords 1..4.
    EXPECT_EQ(Tones().ItemCount(), 4);
    EXPECT_EQ(W().Label(LabelId::Label_LessonInfo1), "\"Chords 3\"");
    EXPECT_EQ(W().Label(LabelId::Label_LessonInfo2), "Question 0 of 9");
    EXPECT_NE(W().MainCaption().find("Test course - Lesson 3 of 6"), std::string::npos)
        << W().MainCaption();
    ASSERT_EQ(dialogs.intros.size(), 1u);
    EXPECT_EQ(dialogs.intros[0].lesson, 3);
    // The pages cover the lessons of the entered exercise only: six for the chords, not all
    // thirteen of the course.
    EXPECT_EQ(dialogs.intros[0].pages.size(), 6u);
    EXPECT_EQ(dialogs.intros[0].pages[2].title, "Chords 3");
    EXPECT_EQ(dialogs.intros[0].pages[2].header, "Lesson 3 of the course Test course");
    // Interval identification is in the course, comparison and rhythm reading are not.
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_Ex2_IntvID));
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_Ex3_IntvComp));

    Ask();
    // The count includes the question now open, so it reads 1 before any answer is given.
    EXPECT_EQ(W().Label(LabelId::Label_LessonInfo2), "Question 1 of 9");
}

TEST_F(LessonFlowTest, APassedLessonMovesOnAndStoresThePointerAndTheRun) {
    EnterTutor(1);
    Answer(9, 9);
    ASSERT_EQ(dialogs.ends.size(), 1u);
    EXPECT_EQ(dialogs.ends[0].percent, 100);
    EXPECT_EQ(dialogs.ends[0].adviceText, 4314);
    EXPECT_EQ(dialogs.ends[0].headerText, 4320);
    // Nothing is scripted, so the dialog returned the preselected Next. The pointer is checked in
    // memory here and in the users file below, because a change that is never saved would pass
    // this line alone.
    EXPECT_EQ(User().LessonPointer(0, 1), 2);
    const TFileUserV5 stored = Stored();
    EXPECT_EQ(stored.LessonPointer(0, 1), 2);
    EXPECT_TRUE(stored.CrcOk());
    // Lesson 2 is applied and introduced; the run of lesson 1 is stored as a tutor run.
    EXPECT_EQ(Tones().ItemCount(), 3);
    EXPECT_EQ(Tones().QuestionCount, 0);
    // One introduction came on entering the tutor, the second with the move to lesson 2.
    ASSERT_EQ(dialogs.intros.size(), 2u);
    EXPECT_EQ(dialogs.intros[1].lesson, 2);
    auto results = StoredRuns();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].header.LessonNumber(), 1);
    EXPECT_EQ(results[0].header.CourseTitle(), "Test course");
    EXPECT_EQ(results[0].header.Questions(), 9);
    EXPECT_TRUE(std::filesystem::exists(HighScoreFileOf(course->CourseFile())));
}

TEST_F(LessonFlowTest, AWeakResultSuggestsThePreviousLessonAndRepeatKeepsThePointer) {
    User().SetLessonPointer(0, 1, 3);
    EnterTutor(1);
    // Overrides the preselected Previous once. The second run finds the script empty and so takes
    // the advice, which moves the pointer from 3 to 2.
    dialogs.endChoices = {kLessonRepeat};
    Answer(4, 9);  // 44 %
    ASSERT_EQ(dialogs.ends.size(), 1u);
    EXPECT_EQ(dialogs.ends[0].percent, 44);
    EXPECT_EQ(dialogs.ends[0].preselected, kLessonPrevious);
    EXPECT_EQ(dialogs.ends[0].adviceText, 4316);
    // The test set lesson 3 only in memory, so finding it in the file shows that the flow has
    // saved the record by now.
    EXPECT_EQ(Stored().LessonPointer(0, 1), 3);
    EXPECT_TRUE(K().TutorMode());
    EXPECT_EQ(Tones().QuestionCount, 0);

    // Previous, now taken: lesson 2.
    Answer(4, 9);
    ASSERT_EQ(dialogs.ends.size(), 2u);
    EXPECT_EQ(Stored().LessonPointer(0, 1), 2);
    EXPECT_EQ(Tones().ItemCount(), 3);
}

TEST_F(LessonFlowTest, NextOnLessonFiveStoresSixAndANextThatWasNotAllowedMovesNothing) {
    User().SetLessonPointer(0, 1, 5);
    // Without the option to go on unpassed.
    User().b[TFileUserV5::kMayAdvanceUnpassed] = 0;
    ASSERT_TRUE(store->SaveUser(User(), true));
    EnterTutor(1);
    // The same choice is given twice: refused at 78 percent and accepted at 89, so only the result
    // decides.
    dialogs.endChoices = {kLessonNext, kLessonNext};
    // (700 + 4) / 9 gives 78, between fall-back 50 and pass 80: the range where only the user's
    // option would allow Next.
    Answer(7, 9);  // 78 %: not passed, Next not allowed
    ASSERT_EQ(dialogs.ends.size(), 1u);
    EXPECT_EQ(dialogs.ends[0].percent, 78);
    EXPECT_FALSE(dialogs.ends[0].nextEnabled);
    EXPECT_EQ(Stored().LessonPointer(0, 1), 5);
    // The dialog's Next was refused: the user left the tutor.
    EXPECT_FALSE(K().TutorMode());

    // The refused Next left the tutor, so it has to be entered again; the pointer still names
    // lesson 5.
    EnterTutor(1);
    Answer(8, 9);  // 89 %
    ASSERT_EQ(dialogs.ends.size(), 2u);
    const TFileUserV5 stored = Stored();
    EXPECT_EQ(stored.LessonPointer(0, 1), 6);
    EXPECT_TRUE(stored.CrcOk());
    EXPECT_EQ(dialogs.intros.back().lesson, 6);
}

TEST_F(LessonFlowTest, ExitLeavesTheTutorAndBringsTheOwnSetupBack) {
    // Item 9 lies outside the items 1 and 2 of lesson 1, so finding it after the exit shows that
    // the lesson's setup is gone and the autosaved one is back.
    tExSetupV5 own = DefaultSetup();
    own.ToneEx(1).SetItem(9, true);
    ASSERT_TRUE(WriteSetupFile(dir / kAutosaveName, own, false));
    EnterTutor(1);
    dialogs.endChoices = {kLessonExit};
    Answer(9, 9);
    EXPECT_FALSE(K().TutorMode());
    EXPECT_FALSE(course->Loaded());
    // A perfect result does not move the pointer by itself; only the choice Next does. The run is
    // stored all the same, as checked below.
    EXPECT_EQ(Stored().LessonPointer(0, 1), 1);
    EXPECT_TRUE(K().CurrentSetup().ToneEx(1).Item(9));
    EXPECT_EQ(W().Label(LabelId::Label_LessonInfo1), "");
    EXPECT_EQ(StoredRuns().size(), 1u);
}

TEST_F(LessonFlowTest, APointerPastTheLastLessonRunsTheLastLesson) {
    // Interval identification has five lessons.
    User().SetLessonPointer(0, 2, 9);
    ASSERT_TRUE(store->SaveUser(User(), true));
    EnterTutor(2);
    EXPECT_EQ(flow->Pointer(2), 5);
    // The correction from 9 to 5 is written back on entering, before any question has been
    // answered.
    EXPECT_EQ(Stored().LessonPointer(0, 2), 5);
    // For the intervals this is the lesson's question count, 4, not the lesson number.
    EXPECT_EQ(K().Active()->LessonValue, 4);
    EXPECT_NE(W().MainCaption().find("Lesson 5 of 5"), std::string::npos);
    Answer(4, 4);
    ASSERT_EQ(dialogs.ends.size(), 1u);
    EXPECT_TRUE(dialogs.ends[0].finished);
    EXPECT_EQ(dialogs.ends[0].headerText, 4322);
    auto results = StoredRuns();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].header.LessonNumber(), 5);
    // With no lesson 6 to go to, the preselected choice is Repeat and the pointer stays on the
    // last lesson.
    EXPECT_EQ(Stored().LessonPointer(0, 2), 5);
}

TEST_F(LessonFlowTest, TheIntroductionsChoiceBecomesTheLesson) {
    EnterTutor(1);
    // Set only after entering, because the introduction shown by EnterTutor would otherwise use up
    // the choice.
    dialogs.introChoices = {4};
    flow->LessonInfo();
    EXPECT_EQ(Stored().LessonPointer(0, 1), 4);
    EXPECT_EQ(Tones().ItemCount(), 5);
    EXPECT_NE(W().MainCaption().find("Lesson 4 of 6"), std::string::npos);
}

TEST_F(LessonFlowTest, WithoutAUsableCourseTheTutorStaysOff) {
    std::filesystem::remove(folders.language / "Stdtut_English.tut");
    // The steps of EnterTutor are written out because that helper asserts tutor mode, which must
    // stay off here.
    Settings().SetOn(setting::kTutorWasOn, true);
    K().SelectExercise(0);
    Settings().SetOn(setting::kTutorWasOn, true);
    Select(1);
    EXPECT_FALSE(K().TutorMode());
    EXPECT_FALSE(W().ActionChecked(ActionId::Action_Tutor));
    EXPECT_TRUE(dialogs.intros.empty());
}

// Three chord lessons of a course of the user's own.
std::filesystem::path OwnCourse(const std::filesystem::path& dir) {
    std::string s = "title: Own course\nauthor: Me\n";
    // Lesson n asks item 1 and item n + 2, so lesson 1 has items 1 and 3: two items, and five
    // questions instead of the standard course's nine.
    for (int n = 1; n <= 3; ++n)
        s += "\n[lesson]\ntitle: Own " + std::to_string(n) +
             "\nexercise: 1\nquestions: 5\nweight: 20\npass: 80\nfallback: 50\nitems: 1 " +
             std::to_string(n + 2) + "\n| Own lesson.\n";
    const auto file = dir / "mine.tut";
    WriteFileAtomic(file, CompileCourse(s, dir).Bytes());
    return file;
}

TEST_F(LessonFlowTest, ACourseOpenedFromTheMenuBecomesTheUsersCourseFromItsFirstLesson) {
    const std::string own = OwnCourse(dir.path()).string();
    // Course 2 is the user's own course. Its pointers start at 5 so that their reset to lesson 1
    // is visible for every exercise.
    for (int e = 1; e <= 20; ++e)
        User().SetLessonPointer(2, e, 5);
    int menuRefreshed = 0;
    flow->menuChanged = [&] { ++menuRefreshed; };
    // Switched off first, so that finding it on afterwards is the work of OpenCourse. That is also
    // why a plain Select is enough to enter the tutor below.
    Settings().SetOn(setting::kTutorWasOn, false);
    K().SelectExercise(0);
    dialogs.chosenCourse = own;
    flow->OpenCourse();
    EXPECT_EQ(menuRefreshed, 1);
    EXPECT_TRUE(Settings().On(setting::kTutorWasOn));
    const TFileUserV5 stored = Stored();
    EXPECT_TRUE(stored.CrcOk());
    EXPECT_EQ(stored.CurrentCourse(), 2);
    EXPECT_EQ(stored.OtherCoursePath(), own);
    for (int e = 1; e <= 20; ++e)
        EXPECT_EQ(stored.LessonPointer(2, e), 1) << e;

    Select(1);
    ASSERT_TRUE(K().TutorMode());
    EXPECT_EQ(course->Header().title, "Own course");
    EXPECT_EQ(Tones().ItemCount(), 2);
    EXPECT_NE(W().MainCaption().find("Own course - Lesson 1 of 3"), std::string::npos);
    // Interval identification is not in this course.
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_Ex2_IntvID));
}

TEST_F(LessonFlowTest, ACourseOpenedDuringALessonReplacesItAndABadFileKeepsTheOld) {
    EnterTutor(1);
    const std::filesystem::path bad = dir / "bad.tut";
    // A hundred equal bytes are no course. The failed load must leave the running lesson, the
    // loaded course and the stored course number as they were.
    WriteFileAtomic(bad, std::vector<uint8_t>(100, 7));
    flow->OpenCourseFile(bad.string());
    EXPECT_TRUE(K().TutorMode());
    EXPECT_EQ(course->Header().title, "Test course");
    EXPECT_EQ(Stored().CurrentCourse(), 0);

    // Lesson 4 is set for the standard course only. The opened course has its own pointers, so
    // Pointer(1) must give 1 and not 4.
    User().SetLessonPointer(0, 1, 4);
    flow->OpenCourseFile(OwnCourse(dir.path()).string());
    EXPECT_EQ(course->Header().title, "Own course");
    EXPECT_EQ(User().CurrentCourse(), 2);
    EXPECT_EQ(flow->Pointer(1), 1);
    EXPECT_EQ(Tones().LessonValue, 5);
    EXPECT_NE(W().MainCaption().find("Own course - Lesson 1 of 3"), std::string::npos);
}

TEST_F(LessonFlowTest, ACoursesOwnChordsAreGoneWhenTheProgramCloses) {
    // A standard course with a chord of its own in slot 30.
    const auto source = std::filesystem::path(VL_TEST_DATA) / "courses" / "own_chords.course";
    // Replaces the course file from SetUp. This is early enough, since the course is loaded on
    // entering the tutor.
    WriteFileAtomic(folders.language / "Stdtut_English.tut",
                    CompileCourseFile(source, dir / "own.tut").Bytes());
    // A copy taken before the course is loaded; a reference would change along with the catalog
    // and make the comparisons meaningless.
    const tChordData before = K().WorkingCatalog();
    EnterTutor(1);
    ASSERT_TRUE(course->CatalogReplaced());
    EXPECT_FALSE(K().WorkingCatalog() == before);
    EXPECT_TRUE(K().CanClose());
    EXPECT_TRUE(K().WorkingCatalog() == before);
}

TEST_F(LessonFlowTest, RhythmLessonsLoadButAreNotOfferedUntilTheWindowCanRunThem) {
    bool rhythmWindow = false;
    // The flag is captured by reference, so setting it later changes the answer without installing
    // a new function.
    flow->exercisePlayable = [&](int n) { return n != 5 || rhythmWindow; };
    EnterTutor(1);
    // The lessons are counted even when they cannot be played; only the menu action and the
    // introduction reflect that.
    EXPECT_EQ(flow->Lessons(5), 2);
    EXPECT_FALSE(flow->Playable(5));
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_Ex5_RhythmRead));
    const LessonIntroView v = flow->IntroView(true, 5, 1);
    ASSERT_EQ(v.pages.size(), 2u);
    EXPECT_NE(v.pages[0].html.find("cannot be played"), std::string::npos) << v.pages[0].html;

    // Once the window shows rhythm reading, its lessons run like the others.
    rhythmWindow = true;
    EXPECT_TRUE(flow->Playable(5));
    // The menu action was last set while the window could not run the exercise; this call works it
    // out again.
    flow->ChooseTutorExercise();
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_Ex5_RhythmRead));
    EXPECT_EQ(flow->IntroView(true, 5, 1).pages[0].html.find("cannot be played"),
              std::string::npos);
    K().SelectExercise(5);
    ASSERT_EQ(K().ActiveExercise(), 5);
    EXPECT_EQ(K().Active()->LessonValue, 4);
    EXPECT_NE(W().MainCaption().find("Lesson 1 of 2"), std::string::npos) << W().MainCaption();
}

// A rhythm lesson runs like the others: its attempts are its questions, and clapping each
// rhythm in time passes the lesson, moves the pointer and stores the lesson's run.
TEST_F(LessonFlowTest, ARhythmLessonClappedInTimeMovesOnToTheNextLesson) {
    constexpr int64_t kMs = 1'000'000;
    Settings().SetOn(setting::kClapRhythmWithMetronome, true);
    Settings().SetOn(setting::kPlayLeadIn, false);
    EnterTutor(1);
    Select(exercise::kRhythmReading);
    ASSERT_EQ(K().ActiveExercise(), exercise::kRhythmReading);
    ASSERT_TRUE(K().TutorMode());
    // Triggering the action toggles it, so doing this without the check would switch MIDI input
    // off if it were already on.
    if (!W().ActionChecked(ActionId::Action_AnswerInput_MidiIn)) {
        W().Trigger(ActionId::Action_AnswerInput_MidiIn);
        K().ApplyExerciseOptions();
    }
    auto& reading = dynamic_cast<TRhythmReading&>(*K().Active());
    ASSERT_EQ(reading.LessonValue, 4);
    auto now = [&] { return h->Clock().MonotonicNs(); };
    // Moves time forward to an absolute point, never back. Playback runs for the whole
    // milliseconds in between; the clock is then set directly for what remains, such as a fraction
    // of a millisecond or playback that ended early.
    auto runTo = [&](int64_t ns) {
        if (ns > now()) h->PlayToEnd((ns - now()) / kMs);
        if (ns > now()) h->Clock().SetMonotonicNs(ns);
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt + 1);
        reading.NewQuestion();
        tClapRhythm& rhythm = reading.ClapRhythm();
        // Replaces the rhythm of the new question with four quarter notes in 4/4, so every attempt
        // claps the same known pattern. It must come before PlayQuestion.
        rhythm.SetRhythm(kFourFour, std::vector<WrittenNote>(4, WrittenNote{kQuarterNote}));
        reading.PlayQuestion();
        ASSERT_TRUE(reading.RecordClaps);
        // The metronome's bar line after the waiting bar starts the clock.
        const int64_t before = rhythm.StartReferenceNs();
        // Waits in steps of 5 ms for the reference to change, for at most 2000 steps or 10
        // seconds, so a start that never comes fails the test instead of hanging it.
        for (int i = 0; i < 2000 && rhythm.StartReferenceNs() == before; ++i)
            runTo(now() + 5 * kMs);
        const int64_t reference = rhythm.StartReferenceNs();
        ASSERT_NE(reference, before);
        for (int n = 0; n < rhythm.NoteCount(); ++n) {
            if (!rhythm.Note(n).IsPlayable(n)) continue;
            // Onsets are in milliseconds from the reference, the clock in nanoseconds: an onset of
            // 500 means 500,000,000 ns after it.
            runTo(reference + rhythm.Note(n).Onset * kMs);
            // Status 0x99 is a note-on and 0x89 its note-off, held for 60 ms so that each clap is
            // finished before the next.
            Midi(0x99, 38, 100);
            runTo(now() + 60 * kMs);
            Midi(0x89, 38, 0);
        }
        // The lesson end is watched too, because after the fourth attempt the next lesson is
        // applied and Answered need not stay set.
        for (int i = 0; i < 1000 && !reading.Answered && dialogs.ends.empty(); ++i)
            runTo(now() + 5 * kMs);
        // The fourth attempt ends the lesson, which goes on to lesson 2 at once.
        if (attempt < 3) {
            ASSERT_TRUE(reading.Answered);
            EXPECT_EQ(reading.LastScore, 100);
            EXPECT_TRUE(dialogs.ends.empty());
        }
    }
    ASSERT_EQ(dialogs.ends.size(), 1u);
    EXPECT_EQ(dialogs.ends[0].percent, 100);
    EXPECT_EQ(dialogs.ends[0].adviceText, 4314);
    EXPECT_EQ(Stored().LessonPointer(0, exercise::kRhythmReading), 2);
    const auto runs = StoredRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].header.Exercise(), exercise::kRhythmReading);
    EXPECT_EQ(runs[0].header.LessonNumber(), 1);
    EXPECT_EQ(runs[0].header.Questions(), 4);
}

TEST_F(LessonFlowTest, TheCourseOfTheInterfaceLanguageOfNowIsLoaded) {
    // The flow was made with English; the settings read later say German.
    std::string german = CourseSource();
    // Only the first occurrence, the title, is replaced. The English file stays in place, so the
    // title loaded tells which of the two was chosen.
    german.replace(german.find("Test course"), 11, "Testkurs");
    WriteFileAtomic(folders.language / "Stdtut_Deutsch.tut",
                    CompileCourse(german, dir.path()).Bytes());
    // Asked for when the course is loaded, so a language changed after the flow was built still
    // decides the file name.
    flow->foldersNow = [&] {
        TutorFolders f = folders;
        f.languageName = "Deutsch";
        return f;
    };
    EnterTutor(1);
    EXPECT_EQ(course->Header().title, "Testkurs");
}

}  // namespace
}  // namespace vl
