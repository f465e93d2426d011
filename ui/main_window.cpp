/*
 * Builds the program's main window: the menu bar, the dockable toolbars and a stacked central area
 * that shows an empty page, the exercise panel or the exercise menu. Menus and toolbars share the
 * action objects held by the exercise window, while the window's own items send their command and
 * tag out through onCommand. Captions are placeholders at first; objects are registered with a
 * text number and ApplyTexts fills them in. Toolbar places and the window's placement travel
 * between the widgets and a settings record, and the user's choice of toolbars is kept apart from
 * what is on screen. The menus must be built before the toolbars, because placing the toolbars
 * sets the check mark of a menu item.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QWidgetAction>

#include "base/texts.h"
#include "display/guitar_geometry.h"
#include "exercises/base/exercise_families.h"
#include "exercises/base/exercise_texts.h"
#include "settings/settings_file.h"
#include "ui/art.h"
#include "ui/dialogs.h"
#include "ui/exercise_menu.h"
#include "ui/exercise_panel.h"
#include "ui/exercise_window_qt.h"
#include "ui/settings_apply.h"
#include "ui/ui_texts.h"

namespace vl {

// An entry of a menu's table: an action of the exercise window, or a separator.
struct MenuEntry {
    constexpr MenuEntry() = default;
    // Deliberately not explicit, so a braced list can mix plain ActionId values with kSeparator
    // and each converts to a MenuEntry.
    constexpr MenuEntry(ActionId action) : id(action), separator(false) {}
    ActionId id{};
    // A default entry is a separator; its id is then left at zero and must not be looked up, so
    // Add tests this flag first.
    bool separator = true;
};

// An item of the main window's own that runs a command: its name, text, command and tag, and
// its picture.
struct CommandEntry {
    // Becomes the QAction's object name, by which ItemNamed finds the item, and with an "x" in
    // front its placeholder caption.
    const char* name;
    // Number of the interface text that ApplyTexts later looks up, not an index into a local
    // table.
    int text;
    MainCommand command;
    // Passed on unchanged as the second argument of onCommand; it lets several items share one
    // command, as the help topics and the exports do.
    int tag = 0;
    // Null leaves the item without a picture.
    const char* icon = nullptr;
};

namespace {

// Relies on the default constructor, which sets the separator flag.
constexpr MenuEntry kSeparator;

// The export items' tags.
constexpr int kExportByMail = export_tag::kByMail | export_tag::kTutorPart | export_tag::kResults;
constexpr int kExportToFolder = export_tag::kTutorPart | export_tag::kResults;
constexpr int kExportDialog = export_tag::kDialog | export_tag::kTutorPart | export_tag::kResults;

// The tool windows the toolbars menu shows and hides, in its order.
constexpr std::array<ToolWindowId, 5> kViewToolWindows = {
    ToolWindowId::ToolWin_Main, ToolWindowId::ToolWin_Results, ToolWindowId::ToolWin_Speed,
    ToolWindowId::ToolWin_AnswerInput, ToolWindowId::Toolwin_Noteinput};

// The exercises in the order of the exercises menu.
constexpr int kExerciseMenuOrder[] = {3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 9};

using AI = ActionId;
namespace t = uitxt;

// Reads the bytes as UTF-8, which is what QString::fromStdString expects, so texts must reach it
// in that encoding.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A framed label of the main toolbar (the bevels of the exercise name and time). It is at
// least `width` wide and grows with a longer text, so no language's caption is cut.
QLabel* BevelLabel(const char* name, int width, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setAccessibleName(name);
    l->setMinimumWidth(width);
    l->setMinimumHeight(30);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(
        "QLabel { border: 1px solid #AFC2D6; border-radius: 4px; background: #F7FAFD; "
        "color: #1A2F48; padding: 0 6px; }");
    return l;
}

// Smallest window size on a normal screen; the constructor lowers either value by itself when the
// screen is small.
constexpr int kMinWidth = 816, kMinHeight = 583;

}  // namespace

// Keeps references to the exercise window and the settings, so both must outlive this window. The
// order of the steps matters: art before icons, the central stack before the panel can be placed,
// and menus before toolbars.
TVirandoleMain::TVirandoleMain(QtExerciseWindow& exerciseWindow, ProgramSettings& settings,
                               QWidget* parent)
    : QMainWindow(parent), ex_(exerciseWindow), settings_(settings) {
    setObjectName("TVirandoleMain");
    // Comes before the first ArtIcon call, here and in the menu builders.
    InitArt();
    setWindowIcon(ArtIcon("app_icon"));
    setMinimumSize(kMinWidth, kMinHeight);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // Width and height are judged separately against the free desktop area. With 1280 x 680
        // available the minimum becomes 816 x 500; with 800 x 600 it becomes 790 x 500.
        setMinimumSize(area.width() < 900 ? 790 : kMinWidth,
                       area.height() < 700 ? 500 : kMinHeight);
    }
    setDockOptions(QMainWindow::AnimatedDocks);
    // QMainWindow's standard context menu lists the toolbars and would show or hide them behind
    // the back of toolWanted_ and the settings. The toolbars block it for themselves at the end of
    // BuildToolWindows.
    setContextMenuPolicy(Qt::NoContextMenu);

    stack_ = new QStackedWidget(this);
    stack_->setObjectName("ClientArea");
    emptyPage_ = new QWidget(stack_);
    emptyPage_->setAutoFillBackground(true);
    panelPage_ = new QWidget(stack_);
    auto* panelLayout = new QHBoxLayout(panelPage_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    // The first page added to a QStackedWidget becomes the current one, so the window starts on
    // the empty page.
    stack_->addWidget(emptyPage_);
    stack_->addWidget(panelPage_);
    setCentralWidget(stack_);

    ex_.SetMainWindow(this);
    // Has to run before BuildToolWindows, which ends in RestoreToolLayout and there checks
    // lockToolbars_, an item made with the toolbars menu.
    BuildMenus();
    BuildToolWindows();
    statusBar()->setSizeGripEnabled(true);
    statusBar()->setObjectName("StatusMessages");
}

// Cuts the ties to the exercise window, which lives on after this window. The closing flags go up
// first, so late signals from dying widgets no longer run commands.
TVirandoleMain::~TVirandoleMain() {
    closing_ = true;
    ex_.SetClosing();
    // The panel belongs to the exercise window.
    if (QWidget* panel = ex_.Panel(); panel->parent() == panelPage_) {
        // Qt deletes child widgets together with their parent. The panel is taken out of
        // panelPage_ first, or the exercise window would be left holding a pointer to a deleted
        // widget.
        panel->hide();
        panel->setParent(nullptr);
    }
    // Takes back the pointer given in the constructor, so the exercise window doesn't keep the
    // address of a destroyed window.
    ex_.SetMainWindow(nullptr);
}

// Short form for the shared actions. They stay with the exercise window, so a menu or toolbar here
// just displays them.
QAction* TVirandoleMain::A(ActionId id) const {
    return ex_.Action(id);
}

// Makes one item per entry through Item, which also registers its text, and routes its trigger to
// Command.
void TVirandoleMain::AddCommands(QMenu* menu, std::initializer_list<CommandEntry> entries) {
    for (const CommandEntry& e : entries) {
        // Command and tag are copied out of the entry because the initializer list is gone by the
        // time the user triggers the item.
        const MainCommand command = e.command;
        const int tag = e.tag;
        connect(Item(e.name, e.text, menu, e.icon), &QAction::triggered, this,
                [this, command, tag] { Command(command, tag); });
    }
}

// Places shared actions in a menu. The same QAction can also sit in a toolbar, so its enabled
// state, check mark and text agree in both places without extra code.
void TVirandoleMain::Add(QMenu* menu, std::initializer_list<MenuEntry> entries) {
    for (const MenuEntry& e : entries) {
        if (e.separator)
            menu->addSeparator();
        else
            menu->addAction(A(e.id));
    }
}

// Creates a submenu of the given parent, or a top-level menu when parent is null. The caption is a
// placeholder such as "xMenu_File" until ApplyTexts runs.
QMenu* TVirandoleMain::Menu(const char* name, int text, QMenu* parent) {
    QMenu* m = parent ? parent->addMenu(QString("x%1").arg(name))
                      : menuBar()->addMenu(QString("x%1").arg(name));
    m->setObjectName(name);
    // The menu and its action share one name: MenuNamed finds the menu by it and ItemNamed the
    // action.
    m->menuAction()->setObjectName(name);
    // QMenu hides the tooltips of its items unless told otherwise, and ApplyTexts puts the hints
    // there.
    m->setToolTipsVisible(true);
    // The menu's action is registered rather than the menu, since a menu's title is the text of
    // that action.
    texts_.push_back({m->menuAction(), text});
    return m;
}

// Creates an action that belongs to this window, in contrast to the shared ones from the exercise
// window. With a null menu it is created and registered but not placed anywhere.
QAction* TVirandoleMain::Item(const char* name, int text, QMenu* menu, const char* icon) {
    auto* a = new QAction(QString("x%1").arg(name), this);
    a->setObjectName(name);
    if (icon) a->setIcon(ArtIcon(icon));
    if (menu) menu->addAction(a);
    texts_.push_back({a, text});
    return a;
}

// Puts a labelled number box into a menu by wrapping it in a QWidgetAction. Values flow both ways:
// user changes go out through ReportSpin, and the exercise window sets the box through the
// function given to BindSpin. The returned action lets the caller bind the row to an ActionId.
QWidgetAction* TVirandoleMain::SpinItem(QMenu* menu, const char* name, int text, int min, int max,
                                        int value, SpinId id) {
    auto* box = new QWidget(menu);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(28, 2, 8, 2);
    auto* label = new QLabel(box);
    label->setObjectName(QString(name) + "_Label");
    texts_.push_back({label, text});
    auto* edit = new QSpinBox(box);
    edit->setObjectName(name);
    edit->setRange(min, max);
    // Set before valueChanged is connected, so the starting value isn't reported as a change by
    // the user.
    edit->setValue(value);
    // The buddy makes an "&" in the label's text work as a shortcut key to the box.
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    auto* a = new QWidgetAction(menu);
    a->setObjectName(name);
    a->setDefaultWidget(box);
    menu->addAction(a);
    texts_.push_back({a, text});
    // The box is wired by id, so several boxes can share the reporting path; AutoNewDelay and
    // AutoReplayDelay, for example, differ just in the id they send.
    connect(edit, &QSpinBox::valueChanged, this, [this, id](int v) { ex_.ReportSpin(id, v); });
    ex_.BindSpin(id, [edit](int v) {
        // Without the blocker, a value set by the exercise window would fire valueChanged and come
        // straight back to it as if the user had typed it.
        QSignalBlocker block(edit);
        edit->setValue(v);
    });
    return a;
}

// Single way out for the window's own commands. They are dropped when no handler is installed or
// once closing_ is set, so nothing is started while the window goes down.
void TVirandoleMain::Command(MainCommand command, int tag) {
    if (onCommand && !closing_) onCommand(command, tag);
}

// Fills the menu bar from left to right. Shared actions come in through Add, the window's own
// items through AddCommands or Item, and many submenus hand their menu action to BindAction so the
// exercise window has hold of the submenu entry as well.
void TVirandoleMain::BuildMenus() {
    menuBar()->setObjectName("TBXToolbar2");

    // ---- File ----
    QMenu* file = Menu("Menu_File", t::kMenuFile);
    Add(file, {AI::Action_LoadExSetup, AI::Action_SaveExSetup, AI::Action_SaveAsExSetup,
               AI::Action_Print, kSeparator, AI::Action_Tutor, AI::Action_Tutor_Open,
               AI::Action_Tutor_LessonInfo, kSeparator, AI::Action_LoginUserInfo, kSeparator});
    QMenu* exportMenu = Menu("Menu_Export", t::kMenuExport, file);
    exportMenu->menuAction()->setIcon(ArtIcon("act_export"));
    ex_.BindAction(AI::Menub_Export, exportMenu->menuAction());
    AddCommands(
        exportMenu,
        {{"Menub_ExportEmail", t::kExportEmail, MainCommand::Export, kExportByMail, "act_email"},
         {"Menub_ExportDisk", t::kExportDisk, MainCommand::Export, kExportToFolder},
         {"Menub_ExportAdvanced", t::kExportAdvanced, MainCommand::Export, kExportDialog},
         {"Menub_ExportResults", t::kExportResults, MainCommand::ExportResults}});
    QMenu* importMenu = Menu("Menu_Import", t::kMenuImport, file);
    importMenu->menuAction()->setIcon(ArtIcon("act_import"));
    ex_.BindAction(AI::Menub_Import, importMenu->menuAction());
    AddCommands(importMenu, {{"Menub_ImportUser", t::kImportUser, MainCommand::ImportUser}});
    file->addSeparator();
    AddCommands(file, {{"Menub_ShowGuitarTuner", t::kGuitarTuner, MainCommand::GuitarTuner, 0,
                        "act_tuner"}});
    file->addSeparator();
    QAction* exit = Item("Menub_ExitVirandole", t::kExit, file, "act_exit");
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    // Leads to closeEvent like the window's close button, so canClose can still refuse and the
    // toolbar layout is stored first.
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // ---- Exercises ----
    QMenu* exercises = Menu("Menu_Exercises", t::kMenuExercises);
    // Exercise numbers are identities, not positions: the first entry of the menu is exercise 3.
    // The main toolbar lists the same actions in plain order, 1 to 12.
    for (int n : kExerciseMenuOrder)
        exercises->addAction(ex_.Action(ExerciseAction(n)));
    exercises->addSeparator();
    exercises->addAction(ex_.Action(ExerciseAction(0)));

    // ---- Exercise settings ----
    QMenu* settings = Menu("Menub_ExerciseSettings", t::kMenuExerciseSettings);
    Add(settings, {AI::Action_ExSetup, AI::Action_TutorEdit, kSeparator});
    QMenu* autoNew = Menu("Menub_AutoNewQuestion", t::kAutoNewMenu, settings);
    ex_.BindAction(AI::Menub_AutoNewQuestion, autoNew->menuAction());
    Add(autoNew, {AI::Menub_AutoNew_Disabled, AI::Menub_AutoNew_IfCorrect, AI::Menub_AutoNew_Always,
                  kSeparator});
    // Here a delay of 0 seconds is allowed, while the replay delay below starts at 1.
    ex_.BindAction(AI::MenubSpin_AutoNewDelay,
                   SpinItem(autoNew, "MenubSpin_AutoNewDelay", t::kDelaySeconds, 0, 30, 4,
                            SpinId::AutoNewDelay));
    QMenu* replay = Menu("Menub_ReplayQuestion", t::kAutoReplayMenu, settings);
    ex_.BindAction(AI::Menub_ReplayQuestion, replay->menuAction());
    Add(replay, {AI::Menub_AutoReplayQuestion, kSeparator});
    ex_.BindAction(AI::MenubSpin_AutoReplayDelay,
                   SpinItem(replay, "MenubSpin_AutoReplayDelay", t::kDelaySeconds, 1, 30, 1,
                            SpinId::AutoReplayDelay));
    QMenu* playLimit = Menu("Menub_ReplayQuestionLimit", t::kPlayLimitMenu, settings);
    ex_.BindAction(AI::Menub_ReplayQuestionLimit, playLimit->menuAction());
    for (int l = 0; l < 4; ++l)
        playLimit->addAction(ex_.Action(PlayLimitItem(l)));
    QMenu* timeLimit = Menu("Menub_AnswerTimeLimit", t::kTimeLimitMenu, settings);
    ex_.BindAction(AI::Menub_AnswerTimeLimit, timeLimit->menuAction());
    for (int i = 0; i < kTimeLimitItems; ++i)
        timeLimit->addAction(ex_.Action(TimeLimitItem(i)));
    QMenu* autoAnswer = Menu("Menub_Autoanswer", t::kAutoAnswerMenu, settings);
    ex_.BindAction(AI::Menub_Autoanswer, autoAnswer->menuAction());
    Add(autoAnswer, {AI::Menub_AutoAnswer_Disabled, AI::Menub_AutoAnswer_ToneCount,
                     AI::Menub_AutoAnswer_CorrectCount});
    Add(settings, {kSeparator, AI::Menub_AutoShowRhythm, AI::Menub_PlayLeadIn,
                   AI::Menub_PlayRhythmwithmetronome, AI::Menub_ClapRhythmWithMetronome,
                   AI::Menub_EvaluateNoteLength, kSeparator});
    QMenu* noteId = Menu("Menub_NoteIdentification", t::kNoteIdMenu, settings);
    ex_.BindAction(AI::Menub_NoteIdentification, noteId->menuAction());
    Add(noteId, {AI::Menub_NoteIDAbsolute, AI::Menub_NoteIDAnyoctave, AI::Menub_NoteIDRelative});
    QMenu* naming = Menu("Menub_Tonenaming", t::kToneNamingMenu, settings);
    ex_.BindAction(AI::Menub_Tonenaming, naming->menuAction());
    Add(naming, {AI::Menub_Tonenaming_Standard, AI::Menub_Tonenaming_FixedDo,
                 AI::Menub_Tonenaming_MovableDo});
    QMenu* clef = Menu("Menub_Clef", t::kClefMenu, settings);
    Add(clef, {AI::Action_Clef_Double, AI::Action_Clef_Single, AI::Action_Clef_G, AI::Action_Clef_F,
               AI::Action_Clef_C, AI::Action_Clef_Text});
    Add(settings, {kSeparator, AI::Menub_PlayToneOnClick, AI::Menub_ShowKeySignature,
                   AI::Menub_Showkeyname, AI::Menub_ShowFirstTone, kSeparator});
    QMenu* speed = Menu("Menub_Speed", t::kSpeedMenu, settings);
    ex_.BindAction(AI::Menub_Speed, speed->menuAction());
    // The object name is used again in BuildToolWindows to find this box and enable or disable it,
    // so the two must be renamed together. Range 20 to 900 and start value 90 match the tempo box
    // of the toolbar.
    SpinItem(speed, "Menub_SpinEditSpeed", t::kTempo, 20, 900, 90, SpinId::TempoMenu);
    Add(speed, {kSeparator, AI::Action_MetronomeVisible, AI::Action_MetronomeSound});
    QMenu* style = Menu("Menub_PlayStyle", t::kPlayStyleMenu, settings);
    Add(style, {AI::Action_Playstyle_Up, AI::Action_Playstyle_Down, AI::Action_Playstyle_Harm});

    // ---- Answer input ----
    QMenu* input = Menu("Menu_AnswerInput", t::kMenuAnswerInput);
    Add(input, {AI::Action_AnswerInput_Staff, AI::Action_AnswerInput_Guitar,
                AI::Action_AnswerInput_Piano, AI::Action_AnswerInput_Buttons, kSeparator,
                AI::Action_AnswerInput_MidiIn, AI::Action_AnswerInput_Microphone, kSeparator});
    tunings_ = Menu("Menub_GuitarTunings", t::kGuitarTunings, input);
    auto* tuningGroup = new QActionGroup(this);
    // At most one tuning is checked, and none may be: clicking the checked one clears its mark.
    // The triggered signal is sent in both cases, so the command still carries the tuning's
    // number.
    tuningGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int k = 0; k < kTuningCount; ++k) {
        auto* a = new QAction(QString("xTuning%1").arg(k), this);
        a->setObjectName(QString("Menub_GuitarTuning%1").arg(k));
        a->setCheckable(true);
        tuningGroup->addAction(a);
        tunings_->addAction(a);
        // Kept by index because the tunings aren't in texts_; ApplyTexts and SetTuningCaptions
        // write their captions directly.
        tuningItems_[size_t(k)] = a;
        connect(a, &QAction::triggered, this, [this, k] { Command(MainCommand::GuitarTuning, k); });
    }
    tunings_->addSeparator();
    QAction* left = Item("Menub_Guitar_Lefthanded", kLeftHandedText, tunings_);
    left->setCheckable(true);
    // The new check state travels as the tag: 1 for on, 0 for off. The dots item below does the
    // same.
    connect(left, &QAction::triggered, this,
            [this](bool on) { Command(MainCommand::GuitarLeftHanded, on); });
    QAction* dots = Item("Menub_Guitar_ShowDots", kShowDotsText, tunings_);
    dots->setCheckable(true);
    connect(dots, &QAction::triggered, this,
            [this](bool on) { Command(MainCommand::GuitarShowDots, on); });

    // ---- Control ----
    QMenu* control = Menu("Menu_Control", t::kMenuControl);
    ex_.BindAction(AI::Menu_Control, control->menuAction());
    Add(control, {AI::Action_ExCtrl_NewQuestion, AI::Action_ExCtrl_RepeatQuestion,
                  AI::Action_ExCtrl_Button3, AI::Action_ExCtrl_Button4, AI::Action_ExCtrl_Stop,
                  kSeparator, AI::Action_ExCtrl_Undo, kSeparator, AI::Menu_PlayTonic});

    // ---- Notation ----
    QMenu* notation = Menu("Menu_Notation", t::kMenuNotation);
    ex_.BindAction(AI::Menu_Notation, notation->menuAction());
    Add(notation, {AI::Action_Note_Rubber, AI::Action_Note_whole, AI::Action_Note_half,
                   AI::Action_Note_quarter, AI::Action_Note_eighth, AI::Action_Note_Sixteenth,
                   AI::Action_Note_32th});
    // The separators between the hidden tools go with them.
    notation->addSeparator()->setVisible(false);
    Add(notation,
        {AI::Action_Note_RestToggle, AI::Action_Note_DotToggle, AI::Action_Note_TripletToggle});
    notation->addSeparator()->setVisible(false);
    Add(notation, {AI::Action_Note_Tied});
    notation->addSeparator()->setVisible(false);
    QMenu* addInterval = Menu("Menu_AddInterval", t::kAddIntervalMenu, notation);
    ex_.BindAction(AI::Menu_AddInterval, addInterval->menuAction());
    for (int item = 0; item <= 17; ++item) {
        // Place 9 becomes a separator and no action, so places 0 to 8 hold steps 8 down to 0 and
        // places 10 to 17 hold steps -1 down to -8.
        if (item == 9) {
            addInterval->addSeparator();
            continue;
        }
        const int steps = item < 9 ? 8 - item : 9 - item;  // 8 .. 0, then -1 .. -8
        auto* a = new QAction(QString("xAddInterval%1").arg(steps), this);
        // A minus sign is written as "m" in the object name: 3 steps up gives Menu_AddInterval3, 3
        // steps down Menu_AddIntervalm3.
        a->setObjectName(QString("Menu_AddInterval%1")
                             .arg(steps < 0 ? QString("m%1").arg(-steps) : QString::number(steps)));
        // ApplyTexts recognises these items by this property and builds their captions from it;
        // they have no entry in texts_.
        a->setProperty("steps", steps);
        // The digit is the interval number, the step count plus one. Place 0 (8 steps up) gets 9
        // and place 8 (0 steps) gets 1; with Shift, place 10 (1 step down) gets 2 and place 17 (8
        // steps down) gets 9.
        a->setShortcut(item < 9 ? QKeySequence(Qt::Key_9 - item)
                                : QKeySequence(Qt::SHIFT | (Qt::Key_2 + item - 10)));
        addInterval->addAction(a);
        connect(a, &QAction::triggered, this, [this, steps] {
            // The input is asked for at the moment of the click and may be null, in which case the
            // item does nothing.
            if (ex_.Input() && !closing_) ex_.Input()->AddIntervalClicked(steps);
        });
    }
    notation->addSeparator();
    Add(notation, {AI::Action_Note_Doubleflat, AI::Action_Note_Flat, AI::Action_Note_Natural,
                   AI::Action_Note_Sharp, AI::Action_Note_Doublesharp, kSeparator,
                   AI::Action_Note_MouseAccidentals});

    // ---- Results ----
    QMenu* results = Menu("Menu_Results", t::kMenuResults);
    Add(results, {AI::Action_Results, AI::Action_Highscore, AI::Action_UsersStatistics, kSeparator,
                  AI::Action_ResetResults});
    AddCommands(results, {{"Menub_DeleteResults", t::kDeleteResults, MainCommand::DeleteResults}});

    // ---- Options ----
    QMenu* options = Menu("Menu_Options", t::kMenuOptions);
    QAction* settingsItem = ex_.Action(AI::Menub_Programsettings);
    options->addAction(settingsItem);
    // The action is shared, but its trigger is turned into a command here, because Add and
    // addAction place an action without connecting it.
    connect(settingsItem, &QAction::triggered, this,
            [this] { Command(MainCommand::ProgramSettings); });
    AddCommands(options, {{"Menub_MidiDevices", t::kMidiDevices, MainCommand::MidiDevices, 0,
                           "act_input_midi"}});
    Add(options, {AI::Action_MicrophoneTuneWiz, kSeparator});
    QMenu* view = Menu("Menub_ViewSpeedbars", t::kMenuToolbars, options);
    // Runs parallel to kViewToolWindows and to the consecutive text numbers from kViewStandard on.
    // A new toolbar entry must be put at the same position in all three.
    const char* viewNames[5] = {"Action_ViewToolb_Standard", "Action_ViewToolb_Result",
                                "Action_ViewToolb_Speed", "Action_ViewToolb_Extra",
                                "Action_ViewToolb_Notes"};
    for (int i = 0; i < 5; ++i) {
        QAction* a = Item(viewNames[i], t::kViewStandard + i, view);
        a->setCheckable(true);
        const ToolWindowId index = kViewToolWindows[size_t(i)];
        // The tool window is captured by value, so the item doesn't depend on the loop or on its
        // own position in the menu.
        connect(a, &QAction::triggered, this, [this, index] { ToggleToolWindow(index); });
        viewItems_[size_t(i)] = a;
    }
    view->addSeparator();
    lockToolbars_ = Item("Action_View_LockToolb", t::kLockToolbars, view, "act_lock");
    lockToolbars_->setCheckable(true);
    // Uses triggered, which a click sends but setChecked doesn't. RestoreToolLayout can therefore
    // set the mark without writing the setting again.
    connect(lockToolbars_, &QAction::triggered, this, [this](bool on) {
        LockToolbars(on);
        settings_.record.SetOn(setting::kMainToolbarsLocked, on);
    });
    // Refreshes the marks each time the menu opens. They come from the saved choice, not from what
    // is on screen: a toolbar may be wanted and still be hidden because no exercise is running.
    connect(view, &QMenu::aboutToShow, this, [this] {
        const int n = activeExercise ? activeExercise() : 0;
        // Item 4 is the note tools, which follow the exercise; with no activeExercise callback the
        // exercise number counts as 0.
        viewItems_[4]->setEnabled(family::NoteInput(n));
        for (int i = 0; i < 5; ++i) {
            viewItems_[size_t(i)]->setChecked(
                settings_.record.ToolWindow(ToolWindowIndex(kViewToolWindows[size_t(i)])).visible !=
                0);
        }
    });
    options->addSeparator();
    QAction* users = ex_.Action(AI::Menub_UserMaintenance);
    options->addAction(users);
    // The entry is hidden but still exists, so ItemNamed finds it. The same goes for the two items
    // created below.
    users->setVisible(false);
    Item("Menub_Classmaintenance", t::kClassMaintenance, options)->setVisible(false);
    Item("Menub_Administration", t::kAdministration, options)->setVisible(false);
    options->addSeparator();
    QAction* allOff = Item("Menub_MIDIallnotesoff", t::kAllNotesOff, options);
    allOff->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F11));
    connect(allOff, &QAction::triggered, this, [this] { Command(MainCommand::AllNotesOff); });
    QAction* reset = Item("Menub_ResetMIDIctrl", t::kResetControllers, options);
    reset->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    connect(reset, &QAction::triggered, this, [this] { Command(MainCommand::ResetControllers); });
    Add(options, {AI::Action_MIDIremote});

    // ---- Help ----
    QMenu* helpMenu = Menu("Menu_Help", t::kMenuHelp);
    AddCommands(helpMenu, {{"Menub_HelpContents", t::kHelpContents, MainCommand::HelpTopic,
                            help::kContents, "act_help"}});
    Add(helpMenu, {AI::Action_HelpContext});
    QMenu* theory = Menu("Menub_HelpTheory", t::kMenuTheory, helpMenu);
    // The topics share the HelpTopic command, and the tag tells its handler which page is meant.
    AddCommands(
        theory,
        {{"Menub_HelpTheoryIntervals", t::kTheoryIntervals, MainCommand::HelpTopic,
          help::kTheoryIntervals},
         {"Menub_HelpTheoryIntervalsID", t::kTheoryIntervalsId, MainCommand::HelpTopic,
          help::kTheoryIdentifyingIntervals},
         {"Menub_HelpTheoryScales", t::kTheoryScales, MainCommand::HelpTopic, help::kTheoryScales},
         {"Menub_HelpTheoryChords", t::kTheoryChords, MainCommand::HelpTopic, help::kTheoryChords},
         {"Menub_HelpTheoryChordProg", t::kTheoryChordProg, MainCommand::HelpTopic,
          help::kTheoryChordProgressions}});
    AddCommands(helpMenu, {{"Menub_HelpKbShortcuts", t::kKeyboardShortcuts, MainCommand::HelpTopic,
                            help::kKeyboardShortcuts}});
    helpMenu->addSeparator();
    AddCommands(helpMenu,
                {{"Menub_VirandoleProductSuite", t::kProductPage, MainCommand::ProductPage},
                 {"Menub_CheckUpdates", t::kCheckUpdates, MainCommand::CheckUpdates},
                 {"Menub_Support", t::kSupport, MainCommand::Support},
                 {"Menub_Suggest", t::kSuggest, MainCommand::Suggest}});
    helpMenu->addSeparator();
    AddCommands(helpMenu, {{"Menub_About", t::kAbout, MainCommand::About, 0, "app_icon"}});
}

// Creates the toolbars and their contents and binds labels and number boxes to the exercise
// window. The bars are merely children of the window at first; RestoreToolLayout at the end docks
// them, and all but the main toolbar are then hidden.
void TVirandoleMain::BuildToolWindows() {
    auto make = [this](ToolWindowId id, const char* name, int text) {
        auto* tb = new QToolBar(this);
        tb->setObjectName(name);
        tb->setIconSize(QSize(24, 24));
        // Gives Qt's built-in show/hide action a name of its own, distinct from the toolbar's and
        // from the items of the toolbars menu.
        tb->toggleViewAction()->setObjectName(QString(name) + "_Toggle");
        texts_.push_back({tb, text});
        // Filed under its index, so layout entries from the settings and toolbars can be matched
        // by position.
        tools_[size_t(ToolWindowIndex(id))] = tb;
        return tb;
    };

    // 0: the standard toolbar with the exercise name and time.
    QToolBar* main = make(ToolWindowId::ToolWin_Main, "ToolWin_Main", t::kToolWinMain);
    for (ActionId id : {AI::Action_LoadExSetup, AI::Action_Tutor, AI::Action_Overview})
        main->addAction(A(id));
    for (int n = 1; n <= 12; ++n)
        main->addAction(ex_.Action(ExerciseAction(n)));
    for (ActionId id : {AI::Action_Results, AI::Action_UsersStatistics, AI::Action_ExSetup,
                        AI::Action_TutorEdit, AI::Action_HelpContext})
        main->addAction(A(id));
    main->addSeparator();
    QLabel* name = BevelLabel("Label_ExerciseName", 175, main);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    // A widget placed in a QToolBar is shown or hidden through the action that addWidget returns,
    // not through the widget, so the binding gets both.
    ex_.BindLabel(LabelId::Label_ExerciseName, name, main->addWidget(name));
    QLabel* time = BevelLabel("Label_ExerciseTime", 60, main);
    ex_.BindLabel(LabelId::Label_ExerciseTime, time, main->addWidget(time));

    // 1: metronome; 2: pitch meter.
    QToolBar* metro =
        make(ToolWindowId::ToolWin_Metronome, "ToolWin_Metronome", t::kToolWinMain + 1);
    metronome_ = new MetronomeView(metro);
    // The view is registered besides its toolbar: the bar takes the text as its title, the view as
    // its tooltip and accessible name.
    texts_.push_back({metronome_, t::kToolWinMain + 1});
    metro->addWidget(metronome_);
    QToolBar* tuner =
        make(ToolWindowId::ToolWin_Pitchtuner, "ToolWin_Pitchtuner", t::kToolWinMain + 2);
    pitchMeter_ = new PitchMeterView(tuner);
    texts_.push_back({pitchMeter_, t::kToolWinMain + 2});
    tuner->addWidget(pitchMeter_);
    auto* pitchLabel = new QLabel(tuner);
    pitchLabel->setObjectName("Label_PitchInfo");
    // Goes into names_ and not texts_, because ApplyTexts writes the caption into any QLabel it
    // finds in texts_ and would overwrite the pitch information. From names_ it takes just the
    // accessible name.
    names_.push_back({pitchLabel, t::kToolWinMain + 2});
    ex_.BindLabel(LabelId::Label_PitchInfo, pitchLabel, tuner->addWidget(pitchLabel));

    // 4: results status bar (top or bottom only).
    QToolBar* res = make(ToolWindowId::ToolWin_Results, "ToolWin_Results", t::kToolWinMain + 3);
    // The bar lays its fields out along its width, so the narrow side docks are ruled out.
    res->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    status_ = new ResultsStatus(res);
    status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    status_->setFixedHeight(34);
    texts_.push_back({status_, t::kToolWinMain + 3});
    res->addWidget(status_);
    // Bound without an action, unlike the toolbar labels: these labels sit inside status_ and are
    // placed by StatusLayout, not by the toolbar.
    ex_.BindLabel(LabelId::Label_CorrectTotal, status_->correctTotal);
    ex_.BindLabel(LabelId::Label_Score, status_->score);
    ex_.BindLabel(LabelId::Label_TimeInfo1, status_->time1);
    ex_.BindLabel(LabelId::Label_TimeInfo2, status_->time2);
    ex_.BindLabel(LabelId::Label_LessonInfo1, status_->lesson1);
    ex_.BindLabel(LabelId::Label_LessonInfo2, status_->lesson2);
    status_->onResize = [this] { StatusLayout(); };
    // A click on the results field stands in for the menu action and is ignored while that action
    // is disabled. The lesson field works the same way.
    status_->onResultsClick = [this] {
        if (A(AI::Action_Results)->isEnabled()) A(AI::Action_Results)->trigger();
    };
    status_->onLessonClick = [this] {
        if (A(AI::Action_Tutor_LessonInfo)->isEnabled()) A(AI::Action_Tutor_LessonInfo)->trigger();
    };
    // Sent when the bar is pulled out of a dock or put back; the new place is then stored at once
    // and the fields are measured again.
    connect(res, &QToolBar::topLevelChanged, this, [this] { ArrangeResults(); });

    // 5: tempo, metronome and play style.
    QToolBar* speed = make(ToolWindowId::ToolWin_Speed, "ToolWin_Speed", t::kToolWinMain + 4);
    tempoSpin_ = new QSpinBox(speed);
    tempoSpin_->setObjectName("Toolb_SpinEditSpeed");
    // Same limits as the tempo box in the speed menu. The boxes are two views with separate
    // SpinIds, so the exercise window can tell which one was changed.
    tempoSpin_->setRange(20, 900);
    tempoSpin_->setSingleStep(5);
    tempoSpin_->setValue(90);
    tempoSpin_->setSuffix(" \u2669");
    texts_.push_back({tempoSpin_, t::kTempo});
    speed->addWidget(tempoSpin_);
    connect(tempoSpin_, &QSpinBox::valueChanged, this,
            [this](int v) { ex_.ReportSpin(SpinId::TempoToolbar, v); });
    ex_.BindSpin(SpinId::TempoToolbar, [this](int v) {
        // Keeps a value that came from the exercise window from being reported back to it.
        QSignalBlocker block(tempoSpin_);
        tempoSpin_->setValue(v);
    });
    // The tempo spin boxes follow Action_TempoChange's enabled state.
    connect(A(AI::Action_TempoChange), &QAction::changed, this, [this] {
        const bool on = A(AI::Action_TempoChange)->isEnabled();
        tempoSpin_->setEnabled(on);
        // SpinItem gives the box and its QWidgetAction the same object name; asking for a QSpinBox
        // picks the box.
        if (auto* menuSpin = findChild<QSpinBox*>("Menub_SpinEditSpeed")) menuSpin->setEnabled(on);
    });
    for (ActionId id :
         {AI::Action_MetronomeSound, AI::Action_MetronomeVisible, AI::Action_Playstyle_Up,
          AI::Action_Playstyle_Down, AI::Action_Playstyle_Harm})
        speed->addAction(A(id));

    // 6: answer inputs with the MIDI lamp and the microphone level.
    QToolBar* inputs =
        make(ToolWindowId::ToolWin_AnswerInput, "ToolWin_AnswerInput", t::kToolWinMain + 5);
    for (ActionId id : {AI::Action_AnswerInput_Staff, AI::Action_AnswerInput_Guitar,
                        AI::Action_AnswerInput_Piano, AI::Action_AnswerInput_Buttons})
        inputs->addAction(A(id));
    inputs->addSeparator();
    inputs->addAction(A(AI::Action_AnswerInput_MidiIn));
    midiLed_ = new MidiLed(inputs);
    texts_.push_back({midiLed_, t::kMidiLedHint});
    // The action is kept because the lamp has to be shown and hidden through it, as SetMidiInLamp
    // does.
    midiLedAction_ = inputs->addWidget(midiLed_);
    midiLedAction_->setVisible(false);
    inputs->addAction(A(AI::Action_AnswerInput_Microphone));
    level_ = new QProgressBar(inputs);
    level_->setObjectName("ProgressBar_WavePeak");
    level_->setOrientation(Qt::Vertical);
    // The same limits as the clamp in SetInputLevel; change them together.
    level_->setRange(0, 80);
    level_->setValue(0);
    level_->setTextVisible(false);
    level_->setFixedSize(8, 26);
    texts_.push_back({level_, t::kLevelHint});
    inputs->addWidget(level_);

    // 7: note tools (right).
    QToolBar* notes =
        make(ToolWindowId::Toolwin_Noteinput, "Toolwin_Noteinput", t::kToolWinMain + 6);
    notes->setIconSize(QSize(18, 18));
    for (ActionId id : {AI::Action_Note_Rubber, AI::Action_Note_whole, AI::Action_Note_half,
                        AI::Action_Note_quarter, AI::Action_Note_eighth, AI::Action_Note_Sixteenth,
                        AI::Action_Note_32th, AI::Action_Note_RestToggle, AI::Action_Note_DotToggle,
                        AI::Action_Note_TripletToggle, AI::Action_Note_Tied})
        notes->addAction(A(id));
    notes->addSeparator();
    for (ActionId id :
         {AI::Action_Note_Doubleflat, AI::Action_Note_Flat, AI::Action_Note_Natural,
          AI::Action_Note_Sharp, AI::Action_Note_Doublesharp, AI::Action_Note_MouseAccidentals})
        notes->addAction(A(id));

    // PreventContextMenu makes the toolbar swallow the right click, whereas NoContextMenu would
    // pass it on to the main window.
    for (QToolBar* tb : tools_)
        if (tb) tb->setContextMenuPolicy(Qt::PreventContextMenu);
    // Docks the bars by the default settings, so they have a place even before RestoreToolLayout
    // is called with another record.
    RestoreToolLayout(DefaultSettingsBlock());
    // No exercise is open yet, so just the main toolbar stays. Going through ShowToolWindow also
    // records the wish in toolWanted_, and a later RestoreToolLayout then keeps these bars hidden.
    for (ToolWindowId k : {ToolWindowId::ToolWin_Metronome, ToolWindowId::ToolWin_Pitchtuner,
                           ToolWindowId::ToolWin_Results, ToolWindowId::ToolWin_Speed,
                           ToolWindowId::ToolWin_AnswerInput, ToolWindowId::Toolwin_Noteinput})
        ShowToolWindow(k, false);
}

// Gives null for an index outside the table, so callers test the result before using it.
QToolBar* TVirandoleMain::ToolWindow(ToolWindowId id) const {
    const int index = ToolWindowIndex(id);
    return index >= 0 && index < kToolWindowCount ? tools_[size_t(index)] : nullptr;
}

// ---- client area ------------------------------------------------------------------------

void TVirandoleMain::SetExerciseMenu(ExerciseMenu* menu) {
    // Remembered for ShowExerciseMenu, while the stack becomes the page's parent. The current page
    // doesn't change, since the stack already has pages.
    menuPage_ = menu;
    stack_->addWidget(menu);
}

// Shows the given panel, or with null leaves the panel page. The empty page then comes up just
// when the panel page was in front, so an open exercise menu isn't pushed away.
void TVirandoleMain::ShowExercisePanel(ExercisePanel* panel) {
    QWidget* p = panel;
    if (p) {
        // The panel moves into the page's layout once; later calls with the same panel skip this
        // and don't add it twice.
        if (p->parent() != panelPage_) {
            p->setParent(panelPage_);
            panelPage_->layout()->addWidget(p);
        }
        // Needed after a move, because setParent leaves a widget hidden.
        p->show();
        stack_->setCurrentWidget(panelPage_);
    } else if (stack_->currentWidget() == panelPage_) {
        stack_->setCurrentWidget(emptyPage_);
    }
}

// Brings the menu page to the front, or leaves it for the empty page. Hiding has no effect while
// another page is in front, so a late call can't cover a panel that is already shown.
void TVirandoleMain::ShowExerciseMenu(bool shown) {
    if (shown && menuPage_) {
        stack_->setCurrentWidget(menuPage_);
        menuPage_->ShowMenu();
    } else if (!shown && stack_->currentWidget() == menuPage_)
        stack_->setCurrentWidget(emptyPage_);
}

// Shows or hides a bar for the moment without touching the settings; the saved choice is changed
// in ToggleToolWindow.
void TVirandoleMain::ShowToolWindow(ToolWindowId id, bool visible) {
    if (QToolBar* tb = ToolWindow(id)) {
        // RestoreToolLayout takes the bars out and docks them again, and needs this value to put
        // the right ones back on screen.
        toolWanted_[size_t(ToolWindowIndex(id))] = visible;
        tb->setVisible(visible);
        // The status fields are measured again when the bar appears, as the texts may have changed
        // while it was hidden.
        if (id == ToolWindowId::ToolWin_Results && visible) StatusLayout();
    }
}

bool TVirandoleMain::ToolWindowShown(ToolWindowId id) const {
    QToolBar* tb = ToolWindow(id);
    // Tests isHidden and not isVisible, so a bar counts as shown even while the main window itself
    // isn't on screen yet.
    return tb && !tb->isHidden();
}

// Flips the saved choice first and then shows the bar as far as the current exercise allows. With
// no exercise (0), switching on the speed bar saves the choice but the bar stays hidden; the main
// toolbar follows the choice directly, and the note tools also need an exercise with note input.
void TVirandoleMain::ToggleToolWindow(ToolWindowId id) {
    SettingsRecord& r = settings_.record;
    ToolWindowLayout e = r.ToolWindow(ToolWindowIndex(id));
    // Works on a copy of the entry, which takes effect in the record through SetToolWindow; the
    // other fields go back as they were.
    e.visible = e.visible ? 0 : 1;
    r.SetToolWindow(ToolWindowIndex(id), e);
    const int n = activeExercise ? activeExercise() : 0;
    if (id == ToolWindowId::ToolWin_Main)
        ShowToolWindow(id, e.visible);
    else if (id == ToolWindowId::Toolwin_Noteinput)
        ShowToolWindow(id, e.visible && family::NoteInput(n));
    else
        ShowToolWindow(id, e.visible && n > 0);
}

int TVirandoleMain::ClientWidth() const {
    return stack_->width();
}

void TVirandoleMain::SetProgress(int percent) {
    status_->progress->SetValue(percent);
    status_->progress->setToolTip(
        Q(FormatText(InterfaceText(t::kAverageHint), {(long long)percent})));
}

void TVirandoleMain::SetMidiInLamp(MidiInLamp lamp) {
    midiLed_->SetLamp(lamp);
    // Hiding the lamp's action and not the lamp also closes the gap it would leave in the toolbar.
    midiLedAction_->setVisible(lamp != MidiInLamp::Hidden);
}

void TVirandoleMain::SetInputLevel(int level) {
    // QProgressBar ignores values outside its range, so without the clamp a level of 95 would
    // leave the bar at its old height; now it shows 80.
    level_->setValue(std::clamp(level, 0, 80));
}

void TVirandoleMain::ShowPitch(int deviation, int note) {
    // Values that arrive while the meter is hidden are dropped, not kept for later. ShowBeat
    // treats the metronome the same way.
    if (ToolWindowShown(ToolWindowId::ToolWin_Pitchtuner)) pitchMeter_->ShowPitch(deviation, note);
}

void TVirandoleMain::ShowBeat(int beat, int beatsPerBar) {
    if (ToolWindowShown(ToolWindowId::ToolWin_Metronome)) metronome_->ShowBeat(beat, beatsPerBar);
}

// Measures the status texts and passes the widths to LayoutStatusBar, whose result is applied to
// the bar. It runs again after resizes, text changes and moves, and does nothing before status_
// exists.
void TVirandoleMain::StatusLayout() {
    if (!status_) return;
    const int n = activeExercise ? activeExercise() : 0;
    QFontMetrics ct(status_->correctTotal->font()), sc(status_->score->font()),
        tm(status_->time1->font());
    StatusLayoutInput in;
    in.clientWidth = status_->width();
    // The tutor heading needs both the saved setting and a running tutor mode; the callback itself
    // may be unset, which counts as no tutor.
    in.tutorHead = settings_.record.On(setting::kTutorWasOn) && tutorMode && tutorMode();
    in.tutorMode = tutorMode && tutorMode();
    in.timeInfoShown = !status_->time1->text().isEmpty() || !status_->time2->text().isEmpty();
    // Takes the wider of a sample text with large numbers (88 and 888) and the text shown now. The
    // field therefore keeps its width while the counts grow and widens just when they outgrow the
    // sample.
    in.correctTotalWidth =
        std::max(
            ct.horizontalAdvance(Q(FormatText(InterfaceText(txt::kCorrectTotal), {88LL, 888LL}))),
            ct.horizontalAdvance(status_->correctTotal->text())) +
        4;
    // The sample follows the way the exercise is scored: a percentage is measured at 100, a points
    // score with 88 and 100.
    const std::string scoreSample =
        family::Percentage(n) ? FormatText(InterfaceText(txt::kScorePercent), {100LL})
                              : FormatText(InterfaceText(txt::kPointsScore), {88LL, 100LL});
    in.scoreWidth = std::max(sc.horizontalAdvance(Q(scoreSample)),
                             sc.horizontalAdvance(status_->score->text())) +
                    8;
    // One width serves both time fields, so they line up; the sample is the time limit text with
    // 88.
    in.timeWidth =
        std::max({tm.horizontalAdvance(Q(FormatText(InterfaceText(txt::kTimeLimitInfo), {88LL}))),
                  tm.horizontalAdvance(status_->time1->text()),
                  tm.horizontalAdvance(status_->time2->text())}) +
        4;
    status_->Apply(LayoutStatusBar(in), in.tutorHead);
}

// ---- tool-window layout -----------------------------------------------------------------

void TVirandoleMain::RestoreToolLayout(const SettingsRecord& record) {
    // Docks the toolbars from a saved record. The order within a dock comes from the order of the
    // addToolBar calls, so the bars are taken out first and put back as PlanToolWindows lists
    // them.
    auto entries = ReadToolWindows(record);
    for (QToolBar* tb : tools_)
        if (tb) removeToolBar(tb);
    for (const DockPlan& plan : PlanToolWindows(entries)) {
        const Qt::ToolBarArea area = plan.dock == kDockTop      ? Qt::TopToolBarArea
                                     : plan.dock == kDockBottom ? Qt::BottomToolBarArea
                                     : plan.dock == kDockLeft   ? Qt::LeftToolBarArea
                                                                : Qt::RightToolBarArea;
        bool firstRow = true;
        for (const DockRow& row : plan.rows) {
            // A break starts a new row, so it goes between rows and not before the first.
            if (!firstRow) addToolBarBreak(area);
            firstRow = false;
            for (int k : row.windows) {
                QToolBar* tb = tools_[size_t(k)];
                addToolBar(area, tb);
                // removeToolBar hid the bar, so it must be shown again, and the current wish
                // decides this. The record's visible flag isn't used here because a wanted bar can
                // be out of place in the current exercise.
                tb->setVisible(toolWanted_[size_t(k)]);
            }
        }
    }
    constexpr size_t kMain = ToolWindowIndex(ToolWindowId::ToolWin_Main);
    // The main toolbar doesn't depend on an exercise, so its saved flag can be taken over
    // directly.
    toolWanted_[kMain] = entries[kMain].visible != 0;
    tools_[kMain]->setVisible(toolWanted_[kMain]);
    const bool locked = record.On(setting::kMainToolbarsLocked);
    lockToolbars_->setChecked(locked);
    LockToolbars(locked);
}

void TVirandoleMain::StoreToolLayout(SettingsRecord& record) const {
    // Starts from the record's entries and overwrites the positions alone, so fields not set
    // below, the visible flag among them, keep their saved values.
    auto entries = ReadToolWindows(record);
    for (int k = 0; k < kToolWindowCount; ++k) {
        QToolBar* tb = tools_[size_t(k)];
        if (!tb) continue;
        ToolWindowLayout& e = entries[size_t(k)];
        const Qt::ToolBarArea area = toolBarArea(tb);
        e.clientWidth = tb->width();
        e.clientHeight = tb->height();
        // A floating bar is a window of its own, and its x and y are screen coordinates. It has no
        // row, so dockRow keeps the value from its last dock.
        if (tb->isFloating()) {
            e.dock = kDockFloating;
            e.position = tb->x();
            e.top = tb->y();
            continue;
        }
        e.dock = area == Qt::TopToolBarArea      ? kDockTop
                 : area == Qt::BottomToolBarArea ? kDockBottom
                 : area == Qt::LeftToolBarArea   ? kDockLeft
                 : area == Qt::RightToolBarArea  ? kDockRight
                                                 : kDockFloating;
        const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
        // Position runs along the dock's edge and top across it. A bar at x 300, y 30 in the top
        // dock is stored as 300 and 30; one at x 0, y 120 in the left dock as 120 and 0.
        e.position = horizontal ? tb->x() : tb->y();
        e.top = horizontal ? tb->y() : tb->x();
        // Rows count from the window's edge (the bottom dock's lowest row is row 0); the top
        // dock's rows start at 1 below the menu bar.
        std::vector<int> rowsBefore;
        // Counts the rows between this bar and the edge. With top bars at y 22, 22 and 58, the
        // last finds one row before it and gets 1 + 1 = 2, the others get 1. In the bottom dock,
        // bars at y 600 and 560 get rows 0 and 1. Differences of up to 2 pixels count as the same
        // row.
        for (QToolBar* other : tools_) {
            if (!other || toolBarArea(other) != area || other->isFloating()) continue;
            const int a = horizontal ? tb->y() : tb->x(), b = horizontal ? other->y() : other->x();
            const bool before = area == Qt::BottomToolBarArea || area == Qt::RightToolBarArea
                                    ? b > a + 2
                                    : b < a - 2;
            // Bars sharing a row have the same coordinate and are counted once.
            if (before && std::find(rowsBefore.begin(), rowsBefore.end(), b) == rowsBefore.end())
                rowsBefore.push_back(b);
        }
        e.dockRow = int(rowsBefore.size()) + (area == Qt::TopToolBarArea ? 1 : 0);
        // Visibility is kept as the user chose it (the view menu), not as shown right now.
    }
    WriteToolWindows(record, entries);
    WindowPlacement p = record.Placement(0);
    p.state = isMaximized() ? 2 : 0;
    // While the window is maximized the saved rectangle is left alone, so the last normal size is
    // still there for the next start.
    if (!isMaximized()) {
        // geometry() leaves out the window frame, which matches setGeometry in RestorePlacement;
        // frameGeometry would make the window drift with each save and restore.
        const QRect g = geometry();
        p.left = g.x();
        p.top = g.y();
        p.width = g.width();
        p.height = g.height();
    }
    record.SetPlacement(0, p);
}

void TVirandoleMain::RestorePlacement(const SettingsRecord& record) {
    const WindowPlacement p = record.Placement(0);
    // A record without a usable size leaves the window as it is.
    if (p.width > 0 && p.height > 0) setGeometry(p.left, p.top, p.width, p.height);
    // Comes after setGeometry, so Qt knows the normal rectangle to return to when the user ends
    // the maximized state.
    if (p.state == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

// Saves where the bars are now, lets ArrangeResultsRow adjust the entries and writes them back.
// The adjusted rows live in the settings; the bars aren't docked again here.
void TVirandoleMain::ArrangeResults() {
    SettingsRecord& r = settings_.record;
    StoreToolLayout(r);
    auto entries = ReadToolWindows(r);
    ArrangeResultsRow(entries);
    WriteToolWindows(r, entries);
    StatusLayout();
}

void TVirandoleMain::LockToolbars(bool locked) {
    for (QToolBar* tb : tools_)
        if (tb) tb->setMovable(!locked);
}

// ---- texts ------------------------------------------------------------------------------

void TVirandoleMain::ApplyTexts() {
    // Goes through the objects registered while building. Captions are replaced as a whole, so the
    // method can run again after a change of language.
    for (auto& [object, number] : texts_) {
        // An object whose number has no text keeps its placeholder caption.
        if (!HasInterfaceText(number)) continue;
        const QString text = Q(CaptionPart(InterfaceText(number)));
        // The "&" marks a shortcut letter in captions; a tooltip or status tip would show it as a
        // character, so it is removed.
        const QString hint = Q(HintPart(InterfaceText(number))).remove('&');
        // The order of the casts matters: toolbars and labels are QWidgets too, so the general
        // QWidget case has to come last.
        if (auto* a = qobject_cast<QAction*>(object)) {
            if (qobject_cast<QWidgetAction*>(a)) {
                a->setText(text);
                continue;
            }
            a->setText(text);
            // The shortcut is added in the system's spelling: the hint "Close" with Alt+F4 becomes
            // "Close (Alt+F4)". It is read at this point, so a shortcut changed later needs
            // another run.
            a->setToolTip(a->shortcut().isEmpty()
                              ? hint
                              : QString("%1 (%2)").arg(
                                    hint, a->shortcut().toString(QKeySequence::NativeText)));
            a->setStatusTip(hint);
        } else if (auto* tb = qobject_cast<QToolBar*>(object)) {
            tb->setWindowTitle(QString(text).remove('&'));
            tb->toggleViewAction()->setText(QString(text).remove('&'));
        } else if (auto* label = qobject_cast<QLabel*>(object)) {
            // The label keeps its "&" for the buddy set in SpinItem, while the accessible name is
            // cleaned of it.
            label->setText(text);
            label->setAccessibleName(QString(text).remove('&'));
        } else if (auto* w = qobject_cast<QWidget*>(object)) {
            w->setToolTip(hint);
            w->setAccessibleName(QString(text).remove('&'));
        }
    }
    for (auto& [widget, number] : names_)
        widget->setAccessibleName(Q(CaptionPart(InterfaceText(number))).remove('&'));
    // The add-interval items: prime, then the second .. ninth above and below.
    for (QAction* a : findChildren<QAction*>()) {
        const QVariant steps = a->property("steps");
        if (!steps.isValid()) continue;
        const int s = steps.toInt();
        // Turns steps into the interval number: -3 gives 4, so the name is kIntervalName2 + 2, put
        // into the "below" text. A step of 1 gives 2 and thus the first name, 8 gives 9 and the
        // eighth.
        const int k = std::abs(s) + 1;
        std::string caption =
            s == 0 ? InterfaceText(t::kPrimeName)
                   : FormatText(InterfaceText(s > 0 ? t::kIntervalAbove : t::kIntervalBelow),
                                {InterfaceText(t::kIntervalName2 + k - 2)});
        a->setText(Q(caption));
    }
    // The guitar tunings by name.
    const CustomStrings custom = CustomStringsOf(settings_.record);
    for (int k = 0; k < kTuningCount; ++k)
        tuningItems_[size_t(k)]->setText(Q(TuningCaption(k, custom)));
    // The new texts have other widths, so the status fields are measured again.
    StatusLayout();
}

void TVirandoleMain::SetTuningCaptions(const std::array<QString, kTuningCount>& captions,
                                       int checked) {
    for (int k = 0; k < kTuningCount; ++k) {
        tuningItems_[size_t(k)]->setText(captions[size_t(k)]);
        // An index outside the list, such as -1, leaves no tuning checked. setChecked doesn't send
        // triggered, so no tuning command runs from here.
        tuningItems_[size_t(k)]->setChecked(k == checked);
    }
}

QMenu* TVirandoleMain::MenuNamed(const QString& objectName) const {
    // The search goes through all levels, so submenus are found too; null when there is no such
    // menu.
    return findChild<QMenu*>(objectName);
}

// Looks through the actions below this window first, then through the exercise window's by id, as
// those needn't be children of this window. Gives null when neither has the name.
QAction* TVirandoleMain::ItemNamed(const QString& objectName) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->objectName() == objectName) return a;
    for (int i = 0; i < kActionCount; ++i)
        if (ex_.Action(static_cast<ActionId>(i))->objectName() == objectName)
            return ex_.Action(static_cast<ActionId>(i));
    return nullptr;
}

// ---- events -----------------------------------------------------------------------------

void TVirandoleMain::closeEvent(QCloseEvent* event) {
    // The layout goes into the settings before the kernel saves them.
    StoreToolLayout(settings_.record);
    // An unset canClose counts as consent. On a refusal the window stays open and closing_ stays
    // false, so commands go on working; the layout stored above remains in the settings.
    if (canClose && !canClose()) {
        event->ignore();
        return;
    }
    // From here on Command and the add-interval items do nothing, even if a signal still arrives.
    closing_ = true;
    event->accept();
}

// Passes a new window size on to the exercise window, after Qt's own handling of the event.
void TVirandoleMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ex_.Relayout();
}

}  // namespace vl
