// The exercise window, main window and exercise menu on the offscreen platform, driven by the
// real kernel where the behaviour is the kernel's and the window's together.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <tuple>

#include "base/texts.h"
#include "core/kernel/headless_kernel.h"
#include "core/language/language_loader.h"
#include "exercises/tones/tones_exercise.h"
#include "rhythm/clap_rhythm.h"
#include "tests/support/qt_app.h"
#include "ui/dialogs.h"
#include "ui/exercise_menu.h"
#include "ui/exercise_window_qt.h"
#include "ui/key_filters.h"
#include "ui/main_window.h"
#include "ui/rhythm_staff.h"
#include "ui/tap_latency_dialog.h"

namespace vl {
namespace {

QApplication& App() {
    return vltest::TestApp();
}

// Records what the window reports.
struct RecordingInput : ExerciseWindowInput {
    std::vector<ActionId> actions;
    std::vector<TimerId> ticks;
    std::vector<std::pair<int, bool>> answers;
    void ActionExecuted(ActionId id) override { actions.push_back(id); }
    void TimerFired(TimerId id) override { ticks.push_back(id); }
    void SpinChanged(SpinId, int) override {}
    void AnswerButtonClicked(int tag, bool listen) override { answers.push_back({tag, listen}); }
    void ButtonABClicked(int) override {}
    void PointerInput(DisplayId, int, const tToneDef&, bool) override {}
    bool KeyPressed(int, bool) override { return false; }
    void AddIntervalClicked(int) override {}
};

struct AppFirst {
    AppFirst() { App(); }
};

// The real kernel on the Qt window, with a MIDI output that records.
struct KernelOnQt : AppFirst {
    QtExerciseWindow window;
    ManualClock clock;
    SeededRandom random{7};
    ProgramSettings settings;
    RecordingMidiPort port;
    SinglePortOutSystem out{"test output", port};
    NoMidiInSystem in;
    std::unique_ptr<tKelKernel> kernel;

    explicit KernelOnQt(const std::function<void(SettingsRecord&)>& tune = {}) {
        if (tune) tune(settings.record);
        KernelDeps deps;
        deps.window = &window;
        deps.midiOut = &out;
        deps.midiIn = &in;
        deps.clock = &clock;
        deps.random = &random;
        deps.playerThread = false;
        kernel = std::make_unique<tKelKernel>(settings, deps);
        window.SetInput(kernel.get());
        kernel->CreateExercises();
        kernel->OpenMidiOutput();
        kernel->LoadProgramSettings(false);
        kernel->ApplyUserRights();
        kernel->SelectExercise(0);
    }
    ~KernelOnQt() {
        window.SetInput(nullptr);
        kernel.reset();
    }
};

// Runs the event loop for a while.
void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void LoadEnglish() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(VL_SOURCE_DIR) / "Language" / "English.lan",
                                 kAllTextGroups));
}

TEST(ExerciseWindow, TimeLimitFromTheSettingsChecksTheNextItem) {
    // 12 seconds checks the 15-second item, 70 the last (60), 0 "none".
    const std::pair<int, ActionId> cases[] = {{12, ActionId::Menub_AnswerTimeLimit_15},
                                              {70, ActionId::Menub_AnswerTimeLimit_60},
                                              {0, ActionId::Menub_AnswerTimeLimit_0},
                                              {30, ActionId::Menub_AnswerTimeLimit_30}};
    for (const auto& [seconds, item] : cases) {
        SCOPED_TRACE(seconds);
        KernelOnQt k(
            [s = seconds](SettingsRecord& r) { r.Set(setting::kAnswerTimeLimit, uint8_t(s)); });
        k.kernel->SelectExercise(1);
        for (int i = 0; i < kTimeLimitItems; ++i) {
            const ActionId id = TimeLimitItem(i);
            EXPECT_EQ(k.window.Action(id)->isChecked(), id == item) << i;
        }
    }
}

TEST(ExerciseWindow, RadioItemsKeepTheKernelsChoice) {
    App();
    QtExerciseWindow w;
    RecordingInput input;
    w.SetInput(&input);
    w.SetActionChecked(ActionId::Menub_PlayQuestionOnce, true);
    // A click on another member is reported; the check stays where the kernel put it.
    w.Action(ActionId::Menub_PlayQuestion3times)->trigger();
    ASSERT_EQ(input.actions, std::vector<ActionId>{ActionId::Menub_PlayQuestion3times});
    EXPECT_TRUE(w.Action(ActionId::Menub_PlayQuestionOnce)->isChecked());
    EXPECT_FALSE(w.Action(ActionId::Menub_PlayQuestion3times)->isChecked());
    // Checking a member unchecks the others of its group only.
    w.SetActionChecked(ActionId::Action_Clef_G, true);
    w.SetActionChecked(ActionId::Menub_PlayQuestion2times, true);
    EXPECT_FALSE(w.ActionChecked(ActionId::Menub_PlayQuestionOnce));
    EXPECT_FALSE(w.Action(ActionId::Menub_PlayQuestionOnce)->isChecked());
    EXPECT_TRUE(w.Action(ActionId::Action_Clef_G)->isChecked());
    // An auto-check action toggles before it is reported.
    w.Action(ActionId::Action_AnswerInput_Piano)->trigger();
    EXPECT_TRUE(w.ActionChecked(ActionId::Action_AnswerInput_Piano));
    EXPECT_EQ(input.actions.back(), ActionId::Action_AnswerInput_Piano);
    w.SetInput(nullptr);
}

TEST(ExerciseWindow, TimersTickThroughTheInput) {
    App();
    QtExerciseWindow w;
    RecordingInput input;
    w.SetInput(&input);
    w.SetTimerInterval(TimerId::Timer_ButtonFlash, 5);
    w.StartTimer(TimerId::Timer_ButtonFlash);
    EXPECT_TRUE(w.TimerRunning(TimerId::Timer_ButtonFlash));
    for (int i = 0; i < 100 && input.ticks.size() < 2; ++i)
        Spin(10);
    EXPECT_GE(std::count(input.ticks.begin(), input.ticks.end(), TimerId::Timer_ButtonFlash), 2);
    w.StopTimer(TimerId::Timer_ButtonFlash);
    EXPECT_FALSE(w.TimerRunning(TimerId::Timer_ButtonFlash));
    // Once the window closes no tick is delivered.
    w.SetClosing();
    input.ticks.clear();
    w.StartTimer(TimerId::Timer_ButtonFlash);
    Spin(50);
    EXPECT_TRUE(input.ticks.empty());
    w.SetInput(nullptr);
}

TEST(ExerciseWindow, AnswerButtonsArePlacedOnThePanel) {
    App();
    QtExerciseWindow w;
    RecordingInput input;
    w.SetInput(&input);
    w.Panel()->resize(693, 493);
    w.Panel()->show();
    for (int i = 0; i < 13; ++i)
        w.AddAnswerButton();
    tExWinState s;
    s.ViewFlags = view::kAnswerButtons;
    s.AnswerButtonCount = 13;
    s.AnswerButtonWidth = 75;
    w.ShowViews(s.ViewFlags, 13);
    w.Layout(s, false);
    EXPECT_EQ(w.Panel()->Answer(1)->geometry(), QRect(8, 103, 87, 25));
    EXPECT_EQ(w.Panel()->Answer(8)->geometry(), QRect(8, 138, 87, 25));
    EXPECT_EQ(w.Panel()->Answer(7)->x(), 6 * 98 + 8);
    EXPECT_TRUE(w.Panel()->Answer(13)->isVisible());
    // A right click listens, a left click answers.
    auto click = [](QWidget* b, Qt::MouseButton button) {
        QPointF at(b->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), button, button, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), button, {}, {});
        QApplication::sendEvent(b, &press);
        QApplication::sendEvent(b, &release);
    };
    click(w.Panel()->Answer(4), Qt::LeftButton);
    click(w.Panel()->Answer(5), Qt::RightButton);
    EXPECT_EQ(input.answers, (std::vector<std::pair<int, bool>>{{4, false}, {5, true}}));
    w.SetInput(nullptr);
}

// A key as the window system gives it to the focused widget of the panel.
void PressKey(QWidget* panel, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = panel->focusWidget() ? panel->focusWidget() : panel;
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
}

TEST(ExerciseWindow, TabAndArrowsMoveTheFocusAsTheButtonsLie) {
    App();
    QtExerciseWindow w;
    RecordingInput input;
    w.SetInput(&input);
    ExercisePanel* panel = w.Panel();
    panel->resize(693, 493);
    panel->show();
    panel->activateWindow();
    for (int i = 0; i < 13; ++i)
        w.AddAnswerButton();
    for (int i = 0; i < 5; ++i)
        w.SetActionEnabled(ControlAction(i), true);
    // A control button looks as its action is.
    w.SetActionEnabled(ActionId::Action_ExCtrl_Button3, false);
    EXPECT_FALSE(panel->Control(2)->isEnabled());
    tExWinState s;
    s.ViewFlags = view::kAnswerButtons;
    s.AnswerButtonCount = 13;
    s.AnswerButtonWidth = 75;
    s.FocusedAnswerButton = 0;
    w.ShowViews(s.ViewFlags, 13);
    w.Layout(s, false);
    // Seven buttons a row: 1..7, 8..13.
    w.FocusControlButton(1);
    ASSERT_EQ(panel->focusWidget(), panel->Control(1));
    PressKey(panel, Qt::Key_Right);  // over the disabled button 3
    EXPECT_EQ(panel->focusWidget(), panel->Control(3));
    PressKey(panel, Qt::Key_Left);
    EXPECT_EQ(panel->focusWidget(), panel->Control(1));
    PressKey(panel, Qt::Key_Left);
    PressKey(panel, Qt::Key_Left);  // the end: the focus stays
    EXPECT_EQ(panel->focusWidget(), panel->Control(0));
    PressKey(panel, Qt::Key_Tab);
    EXPECT_EQ(panel->focusWidget(), panel->Answer(1));
    PressKey(panel, Qt::Key_Right);
    PressKey(panel, Qt::Key_Right);
    EXPECT_EQ(panel->focusWidget(), panel->Answer(3));
    PressKey(panel, Qt::Key_Down);
    EXPECT_EQ(panel->focusWidget(), panel->Answer(10));
    w.SetAnswerButtonEnabled(9, false);
    PressKey(panel, Qt::Key_Left);  // the nearest enabled one to the left
    EXPECT_EQ(panel->focusWidget(), panel->Answer(8));
    PressKey(panel, Qt::Key_Left);
    EXPECT_EQ(panel->focusWidget(), panel->Answer(8));
    PressKey(panel, Qt::Key_Up);
    EXPECT_EQ(panel->focusWidget(), panel->Answer(1));
    // Tab leaves the answer area for the control button last used; Down comes back to the
    // answer button last used.
    PressKey(panel, Qt::Key_Right);
    PressKey(panel, Qt::Key_Tab);
    EXPECT_EQ(panel->focusWidget(), panel->Control(0));
    PressKey(panel, Qt::Key_Down);
    EXPECT_EQ(panel->focusWidget(), panel->Answer(2));
    // Enter answers with the focused button.
    PressKey(panel, Qt::Key_Return);
    EXPECT_EQ(input.answers, (std::vector<std::pair<int, bool>>{{2, false}}));
    w.SetInput(nullptr);
}

TEST(ExerciseWindow, KeySignatureAndKeyNameSwitchesRedrawTheStaffAtOnce) {
    LoadEnglish();
    KernelOnQt k([](SettingsRecord& r) {
        r.SetOn(setting::kShowKeySignature, true);
        r.SetOn(setting::kShowKeyName, true);
    });
    k.window.Panel()->resize(900, 600);
    k.window.Panel()->show();
    k.kernel->SelectExercise(1);
    auto* ex = dynamic_cast<tExTonesID*>(k.kernel->Active());
    ASSERT_NE(ex, nullptr);
    // A question, in a key with three sharps.
    ex->NewQuestion();
    ex->StaffOption3 = 3;
    ex->StaffOption2 = 0;
    ex->RefreshDisplays();
    SheetView* staff = k.window.Panel()->Staff();
    ASSERT_TRUE(staff->isVisibleTo(k.window.Panel()));
    EXPECT_TRUE(staff->Sheet().ShowKeySignature);
    const int firstWith = staff->Picture().firstX;
    const QImage with = staff->grab().toImage();

    k.window.Action(ActionId::Menub_ShowKeySignature)->trigger();
    EXPECT_FALSE(k.settings.record.On(setting::kShowKeySignature));
    EXPECT_FALSE(staff->Sheet().ShowKeySignature);
    // Without the accidentals of the signature the notes start further left.
    EXPECT_LT(staff->Picture().firstX, firstWith);
    EXPECT_NE(staff->grab().toImage(), with);

    k.window.Action(ActionId::Menub_ShowKeySignature)->trigger();
    EXPECT_TRUE(staff->Sheet().ShowKeySignature);
    EXPECT_EQ(staff->Picture().firstX, firstWith);
    EXPECT_EQ(staff->grab().toImage(), with);

    // The key name goes and comes the same way.
    k.window.Action(ActionId::Menub_Showkeyname)->trigger();
    EXPECT_FALSE(staff->Sheet().ShowKeyName);
    EXPECT_NE(staff->grab().toImage(), with);
    k.window.Action(ActionId::Menub_Showkeyname)->trigger();
    EXPECT_TRUE(staff->Sheet().ShowKeyName);

    // A clef choice redraws the question's staff at once.
    k.window.Action(ActionId::Action_Clef_F)->trigger();
    EXPECT_EQ(k.settings.record.Get(setting::kClefChoice[0]), 4);
    EXPECT_EQ(staff->Sheet().ClefLayout, 4);
    k.window.Action(ActionId::Action_Clef_G)->trigger();
    EXPECT_EQ(staff->Sheet().ClefLayout, 3);

    // Interval comparison withdraws the key signature: its check mark and the staff say so.
    k.kernel->SelectExercise(3);
    EXPECT_FALSE(k.window.ActionChecked(ActionId::Menub_ShowKeySignature));
    EXPECT_FALSE(staff->Sheet().ShowKeySignature);
}

TEST(ExerciseWindow, ClefActionsToggleTheStaffsLayoutAtOnce) {
    using A = ActionId;
    KernelOnQt k;
    k.window.Panel()->resize(900, 600);
    k.window.Panel()->show();
    k.kernel->SelectExercise(1);
    auto* ex = dynamic_cast<tExTonesID*>(k.kernel->Active());
    ASSERT_NE(ex, nullptr);
    SheetView* staff = k.window.Panel()->Staff();
    ASSERT_TRUE(staff->isVisibleTo(k.window.Panel()));
    const auto clef = [&](A a) { k.window.Action(a)->trigger(); };
    // A question above middle C: chosen from its range, double would give 1 and single 3.
    const auto question = [&] {
        ex->NewQuestion();
        ex->LowNote = 64;
        ex->HighNote = 76;
        ex->RefreshDisplays();
    };
    struct Row {
        std::vector<A> before;
        int layoutBefore;
        A action;
        int layoutAfter;
    };
    const Row rows[] = {
        {{A::Action_Clef_F}, 4, A::Action_Clef_Double, 2},
        {{A::Action_Clef_G}, 3, A::Action_Clef_Double, 1},
        {{A::Action_Clef_C}, 5, A::Action_Clef_Double, 1},
        {{A::Action_Clef_F, A::Action_Clef_Double}, 2, A::Action_Clef_Single, 4},
        {{A::Action_Clef_G, A::Action_Clef_Double}, 1, A::Action_Clef_Single, 3},
        {{A::Action_Clef_F}, 4, A::Action_Clef_Single, 3},
        {{A::Action_Clef_Double}, 1, A::Action_Clef_G, 3},
        {{A::Action_Clef_Double}, 1, A::Action_Clef_F, 4},
        {{A::Action_Clef_Single}, 3, A::Action_Clef_C, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "to " << r.layoutAfter << " from " << r.layoutBefore);
        question();
        for (A a : r.before)
            clef(a);
        ASSERT_EQ(staff->Sheet().ClefLayout, r.layoutBefore);
        const QImage shown = staff->grab().toImage();
        clef(r.action);
        EXPECT_EQ(k.settings.record.Get(setting::kClefChoice[0]),
                  static_cast<int>(r.action) - static_cast<int>(A::Action_Clef_Double) + 1);
        EXPECT_EQ(staff->Sheet().ClefLayout, r.layoutAfter);
        EXPECT_NE(staff->grab().toImage(), shown);
    }

    // The next question chooses its clef from its range again: double after the bass clef
    // puts it on the upper staff of a grand staff.
    question();
    clef(A::Action_Clef_F);
    clef(A::Action_Clef_Double);
    ASSERT_EQ(staff->Sheet().ClefLayout, 2);
    question();
    EXPECT_EQ(staff->Sheet().ClefLayout, 1);

    // Interval comparison (the same clef group) redraws its staff at once as well.
    k.kernel->SelectExercise(3);
    k.kernel->Active()->NewQuestion();
    if (staff->isVisibleTo(k.window.Panel())) {
        clef(A::Action_Clef_F);
        EXPECT_EQ(staff->Sheet().ClefLayout, 4);
        clef(A::Action_Clef_Double);
        EXPECT_EQ(staff->Sheet().ClefLayout, 2);
    } else {
        ADD_FAILURE() << "interval comparison shows no staff";
    }
}

TEST(ExerciseWindow, TheKeysShownFollowTheQuestionOnThePianoAndLimitMidiInput) {
    KernelOnQt k([](SettingsRecord& r) {
        r.Set(setting::kAnswerInput[0], uint8_t{0x02});  // exercise 1 on the piano alone
        r.SetOn(setting::kMidiAnswerInput, true);
        r.SetOn(setting::kShowFirstTone, false);
    });
    k.window.Panel()->resize(700, 600);
    k.window.Panel()->show();
    k.kernel->SelectExercise(1);
    auto* ex = dynamic_cast<tExTonesID*>(k.kernel->Active());
    ASSERT_NE(ex, nullptr);
    ASSERT_FALSE(k.window.Panel()->Staff()->isVisibleTo(k.window.Panel()));
    ASSERT_TRUE(k.window.Panel()->Piano()->isVisibleTo(k.window.Panel()));
    const PianoGeometry& piano = k.window.Panel()->Piano()->Geometry();
    const int span = piano.LastNote - piano.FirstNote;
    ASSERT_LT(span, 108 - 21) << "the piano shows every key: nothing to ignore";

    const auto ask = [&](int low, int high) {
        ex->NewQuestion();
        ex->LowNote = low;
        ex->HighNote = high;
        ex->RefreshDisplays();
        return k.window.KeysShown();
    };
    const auto key = [&](int n) {
        for (int status : {0x90, 0x80})
            k.kernel->Events().Post(UiEvent{kEvMidiInData, PackMidi(status, n, 90), 0, 0});
        k.kernel->DrainEvents();
    };
    // A question within the piano's keys: the keys shown are the piano's own.
    const KeyRange middle = ask(60, 64);
    EXPECT_EQ(middle.lowest, piano.FirstNote);
    EXPECT_EQ(middle.highest, piano.LastNote);
    // A high question moves the keys shown up by octaves until it fits.
    const KeyRange high = ask(piano.LastNote + 2, piano.LastNote + 5);
    EXPECT_GT(high.lowest, middle.lowest);
    EXPECT_EQ((high.lowest - middle.lowest) % 12, 0);
    EXPECT_EQ(high.highest - high.lowest, span);
    EXPECT_GE(high.highest, piano.LastNote + 5);

    // MIDI keys below the keys shown enter nothing; a key shown does.
    ASSERT_GT(high.lowest, 21);
    key(high.lowest - 1);
    EXPECT_TRUE(ex->AnswerTones.empty());
    key(high.lowest);
    ASSERT_EQ(ex->AnswerTones.size(), 1u);
    EXPECT_EQ(ex->AnswerTones.front().pitch, high.lowest);
}

TEST(ExerciseWindow, AnswerButtonsCarryTheActiveExercisesNamesFromTheStart) {
    LoadEnglish();
    KernelOnQt k;
    // Both tone exercises label the shared buttons; the one shown must be the active one.
    for (int n : {1, 2, 1}) {
        SCOPED_TRACE(n);
        k.kernel->SelectExercise(n);
        auto* ex = dynamic_cast<tExTonesID*>(k.kernel->Active());
        ASSERT_NE(ex, nullptr);
        ASSERT_GE(ex->ItemCount(), 2);
        for (int tag = 1; tag <= ex->ItemCount(); ++tag)
            EXPECT_EQ(k.window.Panel()->Answer(tag)->text().toStdString(),
                      ex->ItemRecs[ex->Items[size_t(tag - 1)]].Name)
                << tag;
    }
}

TEST(ExerciseWindow, NoteToolsChooseTheStaffCursorAndAccidentalsToggle) {
    LoadEnglish();
    KernelOnQt k;
    k.kernel->SelectExercise(1);
    // The whole note is the default tool of the tone exercises.
    EXPECT_TRUE(k.window.ActionChecked(ActionId::Action_Note_whole));
    EXPECT_EQ(k.window.StaffCursor(), 5);
    k.window.Action(ActionId::Action_Note_Rubber)->trigger();
    EXPECT_TRUE(k.window.ActionChecked(ActionId::Action_Note_Rubber));
    EXPECT_EQ(k.kernel->SelectedNoteTool(), 0);
    EXPECT_EQ(k.window.StaffCursor(), 12);
    // Only the tools the exercise offers are enabled; another tool steps back.
    EXPECT_FALSE(k.window.ActionEnabled(ActionId::Action_Note_quarter));
    // An accidental is chosen for the next note; choosing it again clears it.
    k.window.Action(ActionId::Action_Note_Sharp)->trigger();
    EXPECT_EQ(k.kernel->NoteAccidental(), 1);
    EXPECT_TRUE(k.window.ActionChecked(ActionId::Action_Note_Sharp));
    k.window.Action(ActionId::Action_Note_Flat)->trigger();
    EXPECT_EQ(k.kernel->NoteAccidental(), -1);
    EXPECT_FALSE(k.window.ActionChecked(ActionId::Action_Note_Sharp));
    k.window.Action(ActionId::Action_Note_Flat)->trigger();
    EXPECT_EQ(k.kernel->NoteAccidental(), 0);
    EXPECT_FALSE(k.window.ActionChecked(ActionId::Action_Note_Flat));
    // Mouse accidentals go into the settings and to the staff.
    k.window.Action(ActionId::Action_Note_MouseAccidentals)->trigger();
    EXPECT_EQ(k.settings.record.Get(setting::kMouseAccidentals), 1);
    EXPECT_TRUE(k.window.Panel()->Staff()->Sheet().MouseAccidentals);
}

TEST(ExerciseWindow, ExerciseTimeKeepsCountingPastTheFirstMinute) {
    LoadEnglish();
    KernelOnQt k;
    k.kernel->SelectExercise(1);
    const std::pair<int, const char*> cases[] = {
        {36, "36 s"}, {61, "1:01"}, {75, "1:15"}, {3600 + 125, "1:02:05"}};
    int at = 0;
    for (const auto& [seconds, shown] : cases) {
        k.clock.AdvanceMs(int64_t(seconds - at) * 1000);
        at = seconds;
        k.kernel->UpdateExerciseTime();
        EXPECT_EQ(k.window.Label(LabelId::Label_ExerciseTime), shown) << seconds;
    }
}

// Every menu item of the main window, recursively.
void ForEachItem(QMenu* menu, const std::function<void(QAction*, QMenu*)>& each) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        each(a, menu);
        if (a->menu()) ForEachItem(a->menu(), each);
    }
}

TEST(MainWindow, EveryActionHasANameAndIsReachableFromTheKeyboard) {
    KernelOnQt k;
    TVirandoleMain main(k.window, k.settings);
    auto* menu = new ExerciseMenu(&main);
    main.SetExerciseMenu(menu);
    const int id = RegisterComposedTexts(kMainTexts, [&](int) {
        k.window.ApplyTexts();
        main.ApplyTexts();
        menu->ApplyTexts();
    });
    LoadEnglish();
    LoadLanguageFile(std::filesystem::path(VL_SOURCE_DIR) / "Language" / "English.lan", kMainTexts);
    UnregisterComposedTexts(id);
    k.kernel->SelectExercise(1);
    main.resize(1000, 700);
    main.show();

    int items = 0;
    for (QAction* top : main.menuBar()->actions()) {
        // Menus open with Alt and their letter.
        EXPECT_TRUE(top->text().contains('&')) << top->text().toStdString();
        ForEachItem(top->menu(), [&](QAction* a, QMenu* in) {
            if (!a->isVisible()) return;
            ++items;
            const QString text = a->text();
            EXPECT_FALSE(text.isEmpty()) << a->objectName().toStdString();
            EXPECT_FALSE(text.startsWith('x'))
                << a->objectName().toStdString() << " in " << in->objectName().toStdString();
        });
    }
    EXPECT_GT(items, 100);
    // Toolbar buttons and widgets carry a name for assistive technology.
    for (QToolBar* tb : main.findChildren<QToolBar*>()) {
        for (QAction* a : tb->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            QWidget* w = tb->widgetForAction(a);
            ASSERT_TRUE(w);
            QString name = w->accessibleName();
            if (name.isEmpty()) name = a->text();
            EXPECT_FALSE(name.isEmpty()) << tb->objectName().toStdString();
            EXPECT_FALSE(name.startsWith('x')) << name.toStdString();
        }
    }
    // The control buttons carry their captions.
    for (int i = 0; i < 5; ++i) {
        const QString name = k.window.Panel()->Control(i)->accessibleName();
        EXPECT_FALSE(name.isEmpty())
            << i << " " << k.window.Panel()->Control(i)->text().toStdString();
        EXPECT_FALSE(name.startsWith('x')) << name.toStdString();
    }
    // The exercise menu's buttons are keyboard targets with names.
    for (int n : {1, 2, 3}) {
        QToolButton* b = menu->ExerciseButton(n);
        EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus);
        EXPECT_FALSE(b->accessibleName().isEmpty());
    }
    main.canClose = [] { return true; };
}

// The main window and the tip window change the settings they are given, never those of the
// running program.
TEST(MainWindow, ItemsAndTipsChangeTheSettingsTheyAreGiven) {
    LoadEnglish();
    KernelOnQt k;
    TVirandoleMain main(k.window, k.settings);
    main.resize(1000, 700);
    main.show();
    ASSERT_FALSE(k.settings.record.On(setting::kMainToolbarsLocked));
    main.ItemNamed("Action_View_LockToolb")->trigger();
    EXPECT_TRUE(k.settings.record.On(setting::kMainToolbarsLocked));
    const bool speedShown =
        k.settings.record.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Speed)).visible != 0;
    main.ItemNamed("Action_ViewToolb_Speed")->trigger();
    EXPECT_EQ(
        k.settings.record.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Speed)).visible != 0,
        !speedShown);

    const uint32_t mask = k.settings.record.Get(setting::kTipsMask);
    ASSERT_TRUE(mask & (1u << 1));
    ShowTipWindow(&main, k.settings.record, 1);
    auto* tip = main.findChild<QDialog*>("Tip1");
    ASSERT_NE(tip, nullptr);
    tip->findChild<QCheckBox*>()->setChecked(true);
    tip->accept();
    EXPECT_EQ(k.settings.record.Get(setting::kTipsMask), mask & ~(1u << 1));
    // A tip switched off is not shown again.
    ShowTipWindow(&main, k.settings.record, 1);
    QApplication::processEvents();
    for (QDialog* d : main.findChildren<QDialog*>("Tip1"))
        EXPECT_FALSE(d->isVisible());

    main.canClose = [] { return true; };
}

TEST(MainWindow, ToolLayoutGoesIntoTheEntriesAndBack) {
    KernelOnQt k;
    TVirandoleMain main(k.window, k.settings);
    main.resize(1000, 700);
    main.show();
    for (ToolWindowId i : {ToolWindowId::ToolWin_Main, ToolWindowId::ToolWin_Results,
                           ToolWindowId::ToolWin_Speed, ToolWindowId::ToolWin_AnswerInput})
        main.ShowToolWindow(i, true);
    SettingsRecord r = DefaultSettingsBlock();
    // The results bar moved to the top dock, in a row of its own.
    ToolWindowLayout res = r.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Results));
    res.dock = kDockTop;
    res.dockRow = 2;
    r.SetToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Results), res);
    r.SetOn(setting::kMainToolbarsLocked, true);
    main.RestoreToolLayout(r);
    QApplication::processEvents();
    EXPECT_EQ(main.toolBarArea(main.ToolWindow(ToolWindowId::ToolWin_Results)), Qt::TopToolBarArea);
    EXPECT_EQ(main.toolBarArea(main.ToolWindow(ToolWindowId::ToolWin_Speed)),
              Qt::BottomToolBarArea);
    EXPECT_EQ(main.toolBarArea(main.ToolWindow(ToolWindowId::Toolwin_Noteinput)),
              Qt::RightToolBarArea);
    EXPECT_FALSE(main.ToolWindow(ToolWindowId::ToolWin_Main)->isMovable());

    SettingsRecord stored = DefaultSettingsBlock();
    main.StoreToolLayout(stored);
    EXPECT_EQ(stored.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Results)).dock, kDockTop);
    EXPECT_GT(stored.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Results)).dockRow,
              stored.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Main)).dockRow);
    EXPECT_EQ(stored.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Speed)).dock, kDockBottom);
    EXPECT_EQ(stored.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_AnswerInput)).dock,
              kDockBottom);
    EXPECT_LT(stored.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_Speed)).position,
              stored.ToolWindow(ToolWindowIndex(ToolWindowId::ToolWin_AnswerInput)).position);
    EXPECT_EQ(stored.ToolWindow(ToolWindowIndex(ToolWindowId::Toolwin_Noteinput)).dock, kDockRight);
    EXPECT_EQ(stored.Placement(0).width, main.width());
    // Restoring what was stored places them the same way.
    main.RestoreToolLayout(stored);
    EXPECT_EQ(main.toolBarArea(main.ToolWindow(ToolWindowId::ToolWin_Results)), Qt::TopToolBarArea);
    main.canClose = [] { return true; };
}

TEST(ClapKeys, HeldControlGivesOnePressAndOneReleaseWithTheirOwnStamps) {
    App();
    ClapKeyFilter filter;
    struct Seen {
        int key;
        bool pressed;
        qint64 stamp;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    filter.onControl = [&](int key, bool pressed, qint64 stamp) {
        seen.push_back({key, pressed, stamp});
    };
    std::vector<qint64> stamps;
    filter.onStamp = [&](qint64 stamp) { stamps.push_back(stamp); };
    QObject target;
    target.installEventFilter(&filter);
    ulong stamp = 1000;
    auto send = [&](QEvent::Type type, bool repeat, quint32 keysym) {
        QKeyEvent e(type, Qt::Key_Control, Qt::ControlModifier, 0, keysym, 0, QString(), repeat);
        e.setTimestamp(stamp += 10);
        QApplication::sendEvent(&target, &e);
    };
    send(QEvent::KeyPress, false, 0xFFE3);
    for (int i = 0; i < 5; ++i) {  // auto-repeat while held
        send(QEvent::KeyRelease, true, 0xFFE3);
        send(QEvent::KeyPress, true, 0xFFE3);
    }
    send(QEvent::KeyPress, false, 0xFFE3);  // the same press seen again by a parent
    send(QEvent::KeyRelease, false, 0xFFE3);
    send(QEvent::KeyPress, false, 0xFFE4);  // right Ctrl
    send(QEvent::KeyRelease, false, 0xFFE4);
    // Each change carries the stamp of the event that made it, not the moment it was seen.
    EXPECT_EQ(seen, (std::vector<Seen>{{kLeftControlKey, true, 1010},
                                       {kLeftControlKey, false, 1130},
                                       {kRightControlKey, true, 1140},
                                       {kRightControlKey, false, 1150}}));
    // Every key event's stamp is seen, so the clock of the stamps is known before a tap; an
    // event without a stamp is not.
    EXPECT_EQ(stamps.size(), 15u);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    shift.setTimestamp(2000);
    QApplication::sendEvent(&target, &shift);
    QKeyEvent unstamped(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&target, &unstamped);
    EXPECT_EQ(stamps.back(), 2000);
    EXPECT_EQ(stamps.size(), 16u);
}

// The rhythm rows lay the rhythm out for their width and write each note's place back into
// the rhythm; each clap is drawn under the note it fell on, green once matched, and the bar
// being played is underlined (a bar that does not exist clears it).
TEST(RhythmStaff, NotesGetTheirPlacesAndClapsAreDrawnWhereTheyFell) {
    App();
    ManualClock clock;
    clock.SetMonotonicNs(1'000'000'000);
    tClapRhythm rhythm(clock);
    rhythm.SetNotationSpacing(0);
    rhythm.SetTempo(90);
    const std::vector<WrittenNote> quarters(8, WrittenNote{kQuarterNote});
    rhythm.SetRhythm(kFourFour, quarters);
    RhythmStaff staff;
    staff.resize(900, 210);  // room for both bars on one row
    staff.SetRhythm(&rhythm, false);
    const int xs[] = {41, 125, 209, 293};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rhythm.Note(i).X, xs[i]) << i;
    EXPECT_EQ(rhythm.Note(4).Row, 0);
    ASSERT_EQ(staff.Layout().bars.size(), 2u);

    rhythm.ResetClaps();
    rhythm.RecordClap(true, clock.MonotonicNs());
    for (int i = 0; i < 8; ++i)
        rhythm.RecordClap(false, clock.MonotonicNs() + rhythm.Note(i).Onset * int64_t(1'000'000));
    std::string verdict;
    EXPECT_EQ(rhythm.Evaluate(90, verdict), 100);
    staff.SetRhythm(&rhythm, true);
    EXPECT_EQ(staff.ClapPoint(3), QPoint(rhythm.Note(2).X, 49));
    const QImage picture = staff.Render(1.0);
    const PixelBox area = staff.DrawingArea();
    const QColor tick = picture.pixelColor(area.x + staff.ClapPoint(3).x(), area.y + 51);
    EXPECT_GT(tick.green(), tick.red() + 60) << "a matched clap is green";

    staff.MarkBar(2);
    EXPECT_EQ(staff.MarkedBar(), 2);
    staff.MarkBar(3);
    EXPECT_EQ(staff.MarkedBar(), 0);
}

// The clap pad: a press and a release of the mouse or the space bar are taps with their events'
// time stamps; a held space bar repeats without tapping again; the lit picture alternates.
TEST(ClapPad, PressesAndReleasesAreTapsWithTheirStamps) {
    App();
    tClapControl pad;
    std::vector<std::tuple<TapSource, bool, qint64>> taps;
    pad.onTap = [&](TapSource s, bool pressed, qint64 stamp) {
        taps.emplace_back(s, pressed, stamp);
    };
    auto key = [&](QEvent::Type type, bool repeat, ulong stamp) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QString(" "), repeat);
        e.setTimestamp(stamp);
        QApplication::sendEvent(&pad, &e);
    };
    key(QEvent::KeyPress, false, 100);
    key(QEvent::KeyPress, true, 130);
    key(QEvent::KeyRelease, true, 131);
    key(QEvent::KeyRelease, false, 180);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(400);
    QApplication::sendEvent(&pad, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    release.setTimestamp(450);
    QApplication::sendEvent(&pad, &release);
    using Tap = std::tuple<TapSource, bool, qint64>;
    EXPECT_EQ(taps, (std::vector<Tap>{
                        Tap{TapSource::kKeyboard, true, 100}, Tap{TapSource::kKeyboard, false, 180},
                        Tap{TapSource::kMouse, true, 400}, Tap{TapSource::kMouse, false, 450}}));
    EXPECT_EQ(pad.Picture(), 2);
    pad.SetLit(true);
    const int first = pad.Picture();
    pad.SetLit(false);
    pad.SetLit(true);
    EXPECT_NE(pad.Picture(), first);
    EXPECT_NE(pad.Picture(), 2);
}

// Tapping along to the clicks on one input: the median offset becomes that input's latency
// (taps of other inputs do not count), the spread is shown; too few taps measure nothing and
// keep what was there.
TEST(TapLatencyDialog, TheMedianOffsetOfTheChosenInputBecomesItsLatency) {
    App();
    LoadEnglish();
    TapLatencies before;
    before.Set(TapSource::kMidi, 12);
    TapLatencyDialog dialog(before);
    constexpr int64_t kFirst = 5'000'000'000;
    int started = 0, stopped = 0;
    dialog.startClicks = [&] {
        ++started;
        return kFirst;
    };
    dialog.stopClicks = [&] { ++stopped; };
    dialog.Choose(TapSource::kMouse);
    dialog.Start();
    EXPECT_TRUE(dialog.Running());
    const int jitter[] = {-5, 5, 0, 3, -3, 5, -5, 1, -1, 4, -4, 2, -2, 5, -5, 0};
    for (int i = 0; i < TapLatencyDialog::kClicks; ++i) {
        const int64_t at = kFirst + (i * 500 + 30 + jitter[i]) * int64_t(1'000'000);
        dialog.Tap(TapSource::kMouse, true, at);
        dialog.Tap(TapSource::kMouse, false, at + 60'000'000);
        dialog.Tap(TapSource::kKeyboard, true, at + 200'000'000);  // another input: ignored
    }
    ASSERT_TRUE(dialog.Finish());
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(dialog.Running());
    EXPECT_NEAR(dialog.LastMeasurement().offsetMs, 30, 2);
    EXPECT_EQ(dialog.LastMeasurement().used, 16);
    EXPECT_EQ(dialog.Result().Of(TapSource::kMouse), 30);
    EXPECT_EQ(dialog.Result().Of(TapSource::kMidi), 12);
    EXPECT_EQ(dialog.Result().Of(TapSource::kKeyboard), 0);
    EXPECT_EQ(dialog.ResultText().toStdString(), "Mouse: 30 ms late, spread 4 ms (16 taps)");

    dialog.Choose(TapSource::kMidi);
    dialog.Start();
    EXPECT_FALSE(dialog.Finish());
    EXPECT_EQ(dialog.Result().Of(TapSource::kMidi), 12);
}

TEST(ExerciseMenu, BeginFollowsThePressedExercise) {
    App();
    LoadEnglish();
    ExerciseMenu menu;
    bool switching = false;
    int begun = 0;
    menu.state = [] { return MenuState{}; };
    menu.switching = [&] { return switching; };
    menu.exerciseAvailable = [](int n) { return n <= 3; };
    menu.begin = [&](int n) { begun = n; };
    menu.resize(800, 600);
    menu.ApplyTexts();
    menu.show();
    menu.ShowMenu();
    // Only the exercises that can run are offered; a customized exercise allows them all.
    EXPECT_FALSE(menu.ExerciseButton(5)->isVisible());
    EXPECT_TRUE(menu.ModeButton(103)->isChecked());
    menu.PressExercise(2);
    EXPECT_EQ(menu.PressedExercise(), 2);
    EXPECT_TRUE(menu.BeginButton()->isEnabled());
    menu.BeginButton()->click();
    EXPECT_EQ(begun, 2);
    // Pressing another unpresses the first; none pressed disables Begin.
    menu.PressExercise(1);
    EXPECT_FALSE(menu.ExerciseButton(2)->isChecked());
    menu.ExerciseButton(1)->click();  // unpress
    EXPECT_EQ(menu.PressedExercise(), 0);
    EXPECT_FALSE(menu.BeginButton()->isEnabled());
    // The welcome text scrolls and the heading leads.
    EXPECT_FALSE(menu.Text().lines.empty());
    EXPECT_EQ(menu.Text().lines[0].rfind(InterfaceText(5210), 0), 0u);
    EXPECT_TRUE(menu.Scroll().running);
}

// Begin runs the setup command of the exercise entered in the customized mode only, whichever
// mode the menu preselected.
TEST(ExerciseMenu, BeginInTheCustomizedModeRunsTheSetupCommandOfTheExercise) {
    LoadEnglish();
    KernelOnQt k;
    tKelKernel& kernel = *k.kernel;
    k.settings.record.SetOn(setting::kTutorWasOn, false);
    ExerciseMenu menu;
    MenuState state;
    state.lastSetup = "last.kel";
    state.lastSetupNamed = true;
    state.lastSetupExists = true;
    menu.state = [&] { return state; };
    menu.switching = [&] { return kernel.Switching(); };
    menu.exerciseAvailable = [](int n) { return n <= 3; };
    menu.begin = [&](int n) { kernel.SelectExercise(n); };
    kernel.customSetupChosen = [&] { return menu.ChosenMode() == menu_mode::kCustomSetup; };
    QAction* setup = k.window.Action(ActionId::Action_ExSetup);
    kernel.exerciseSetupCommand = [setup] { setup->trigger(); };
    std::vector<int> opened;  // the active exercise each time the command ran
    QObject::connect(setup, &QAction::triggered,
                     [&] { opened.push_back(kernel.ActiveExercise()); });
    menu.resize(800, 600);
    menu.ApplyTexts();
    menu.show();
    menu.ShowMenu();

    // The last setup file is preselected: Begin enters the exercise without the setup window.
    ASSERT_TRUE(menu.ModeButton(menu_mode::kSavedSetup)->isChecked());
    menu.PressExercise(2);
    menu.BeginButton()->click();
    EXPECT_EQ(kernel.ActiveExercise(), 2);
    EXPECT_TRUE(opened.empty());

    kernel.SelectExercise(0);
    menu.ShowMenu();
    menu.ModeButton(menu_mode::kCustomSetup)->click();
    ASSERT_EQ(menu.ChosenMode(), menu_mode::kCustomSetup);
    menu.PressExercise(3);
    menu.BeginButton()->click();
    EXPECT_EQ(kernel.ActiveExercise(), 3);
    EXPECT_EQ(opened, std::vector<int>{3});
}

}  // namespace
}  // namespace vl
