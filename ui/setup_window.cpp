/*
 * Builds one modal dialog around a stack of two pages and swaps the page when another exercise is
 * picked. The constructor makes actions, widgets and menus once; Open ties them to a borrowed
 * setup object, and ShowExercisePage fills a page from that object's copies. Switching first
 * collects the visible page into the copies and then loads the next, so edits carry across pages.
 * Which page counts as visible is decided by the setup object's exercise number. The compact-list
 * and toolbar-lock flags go to the settings as they are toggled, while placement and item display
 * are written by Close.
 */
#include "ui/setup_window.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/texts.h"
#include "display/guitar_geometry.h"
#include "settings/settings_views.h"
#include "ui/exercise_window_qt.h"
#include "ui/setup_texts.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

constexpr int kSetupPlacement = 1;  // the setup window in its setup mode
constexpr int kDeleteTip = 3;       // the question before a user entry is deleted
// The delete tip adds its number 3 to this for its text, 5355, and uses the same 3 as its bit in
// the tips mask, value 8.
constexpr int kFirstTipText = 5352;
constexpr int kRhythmHelpTopic = 10014;
// The exercise menu lists the offered exercises in this order.
constexpr int kMenuOrder[] = {3, 2, 1, 5};

QString Caption(int n, const char* fallback) {
    QString s = QString::fromStdString(CaptionPart(SetupText(n, fallback)));
    return s;
}

// The name of exercise n (texts 200, 400 ... 1000 of the exercises' blocks).
QString ExerciseName(int n) {
    return QString::fromStdString(CaptionPart(InterfaceTextOr(200 * n, "Exercise")));
}

}  // namespace

// The rhythm page as the setup object collects it: it writes its controls into the setup copy
// and never changes the catalogue.
class TExSetupParentForm::RhythmCollector : public SetupPage {
  public:
    explicit RhythmCollector(RhythmPageSlot& page) : page_(page) {}
    bool Collect(int, tExSetupV5& setup, tChordData&) override {
        page_.SavePage(setup);
        return false;
    }

  private:
    // The form declares rhythmPage_ before rhythmCollector_, so the collector is destroyed first
    // and this reference stays valid; swapping the two members would break that.
    RhythmPageSlot& page_;
};

// The order of the steps matters. The actions come first because the item page takes three of
// them; the menus come after the pages because they also show the item page's own play, new, edit
// and delete actions; the texts come last because they need the menus and buttons to exist.
TExSetupParentForm::TExSetupParentForm(QWidget* parent, SettingsRecord& settings)
    : QDialog(parent), settings_(settings) {
    setObjectName("TExSetupParentForm");
    setModal(true);
    CreateActions();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    menuBar_ = new QMenuBar(this);
    layout->setMenuBar(menuBar_);
    // One row per toolbar: side by side the item actions would hide behind the overflow mark
    // in a window of the usual width.
    exerciseBar_ = new QToolBar(this);
    instrumentBar_ = new QToolBar(this);
    instrumentBar_->setObjectName("Toolbar_Instrument");
    itemBar_ = new QToolBar(this);
    itemBar_->setObjectName("Toolbar_ChordItems");
    for (QToolBar* b : {exerciseBar_, instrumentBar_, itemBar_})
        layout->addWidget(b);

    upper_ = new QStackedWidget(this);
    upper_->setObjectName("Panel_Upper");
    itemPage_ = new TChordOps(upper_);
    itemPage_->SetWindowActions(selectAll_, deselectAll_, compactList_);
    rhythmPage_ = MakeRhythmPage(upper_);
    rhythmCollector_ = std::make_unique<RhythmCollector>(*rhythmPage_);
    upper_->addWidget(itemPage_);
    upper_->addWidget(rhythmPage_->Widget());
    layout->addWidget(upper_, 1);

    auto* status = new QWidget(this);
    status->setObjectName("Panel_Statusbar");
    auto* statusLayout = new QHBoxLayout(status);
    exerciseLabel_ = new QLabel(status);
    ok_ = new QPushButton(status);
    ok_->setObjectName("Button_Ok");
    ok_->setDefault(true);
    cancel_ = new QPushButton(status);
    statusLayout->addWidget(exerciseLabel_, 1);
    statusLayout->addWidget(ok_);
    statusLayout->addWidget(cancel_);
    layout->addWidget(status);
    // OK and Cancel only end the modal loop with a result; neither collects the visible page. That
    // is left to the user of the setup object, through ShownPage.
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The callback is looked up when the page calls, not when the page is built, so playTones can
    // be set after construction; while it is empty the preview does nothing.
    itemPage_->playTones = [this](const std::vector<tToneDef>& t, int style, bool guitar) {
        if (playTones) playTones(t, style, guitar);
    };
    // A set editChord takes over completely. Otherwise editor_ is made once, parented to the
    // window and kept for later edits, so its callbacks are wired a single time and its font is
    // the page's font at that first use.
    itemPage_->editChord = [this](std::vector<tToneDef>& t, std::string& name, uint8_t style,
                                  uint8_t display) {
        if (editChord) return editChord(t, name, style, display);
        // The editor is made on its first use, with the page's font.
        if (!editor_) {
            editor_ = new TChordEdit(this);
            editor_->setFont(itemPage_->font());
            editor_->playTones = [this](const std::vector<tToneDef>& tones, int s, bool guitar) {
                if (playTones) playTones(tones, s, guitar);
            };
            editor_->showHelp = [this](int topic) {
                if (showHelp) showHelp(topic);
            };
            editor_->soundNote = [this](int note, bool on, bool guitar) {
                if (soundNote) soundNote(note, on, guitar);
            };
            editor_->listenMidi = [this](bool listen) {
                if (listenMidi) listenMidi(listen);
            };
        }
        return editor_->EditChord(t, name, style, display);
    };
    itemPage_->confirmDelete = [this] { return ConfirmDelete(); };

    CreateMenus();
    ApplyTexts();
}

// Defined here, where RhythmCollector is complete; the header only declares that class, and
// unique_ptr needs the full type to delete it.
TExSetupParentForm::~TExSetupParentForm() = default;

// Runs before the pages exist, so the lambdas reach upper_ and itemPage_ through this when they
// fire. Exercise and display choices are wired to triggered, which setChecked does not emit; the
// two on/off options use toggled, which it does emit, so Open has to block their signals.
void TExSetupParentForm::CreateActions() {
    exerciseGroup_ = new QActionGroup(this);
    static constexpr const char* kNames[13] = {nullptr,
                                               "Action_Ex1_ChordID",
                                               "Action_Ex2_IntervalID",
                                               "Action_Ex3_IntervalComp",
                                               "Action_Ex4_RhythmImit",
                                               "Action_Ex5_RhythmRead",
                                               "Action_Ex6_RhythmCorrect",
                                               "Action_Ex7_ChordInversion",
                                               "Action_Ex8_Scales",
                                               "Action_Ex9_MelodicDictation",
                                               "Action_Ex10_Progressions",
                                               "Action_Ex11_RhythmDictation",
                                               "Action_Ex12_IntervalSing"};
    // All twelve actions are made, hidden or not, so that exerciseActions_ can be indexed by
    // exercise number; slot 0 stays null.
    for (int n = 1; n <= 12; ++n) {
        auto* a = new QAction(this);
        a->setObjectName(kNames[n]);
        a->setCheckable(true);
        // The reserved exercises have no page.
        a->setVisible(TExSetupParentObject::HasPage(n));
        exerciseGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, n] { SwitchExercise(n); });
        exerciseActions_[n] = a;
    }
    selectAll_ = new QAction(this);
    selectAll_->setObjectName("Action_Chord_SelectAll");
    selectAll_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    deselectAll_ = new QAction(this);
    deselectAll_->setObjectName("Action_Chord_DeselectAll");
    compactList_ = new QAction(this);
    compactList_->setObjectName("Action_Chord_ShowToneDef");
    compactList_->setCheckable(true);
    addActions({selectAll_, deselectAll_});
    connect(selectAll_, &QAction::triggered, this, [this] {
        // The shortcut belongs to the whole window, so the handler makes sure the item page is in
        // front before it touches the list.
        if (upper_->currentWidget() == itemPage_) itemPage_->SelectAllItems();
    });
    connect(deselectAll_, &QAction::triggered, this, [this] {
        if (upper_->currentWidget() == itemPage_) itemPage_->DeselectAllItems();
    });
    connect(compactList_, &QAction::toggled, this, [this](bool compact) {
        // The flag is stored the other way round: compact on stores 0, compact off stores 1. It is
        // written at once, so Cancel does not take it back.
        settings_.Set(setting::kShowToneDefinitions, uint8_t(compact ? 0 : 1));
        itemPage_->SetShowTonesByItem(!compact);
    });

    lockToolbars_ = new QAction(this);
    lockToolbars_->setObjectName("Action_View_LockToolb");
    lockToolbars_->setCheckable(true);
    connect(lockToolbars_, &QAction::toggled, this, [this](bool on) {
        settings_.Set(setting::kSetupToolbarsLocked, uint8_t(on ? 1 : 0));
        for (QToolBar* b : {exerciseBar_, instrumentBar_, itemBar_})
            b->setMovable(!on);
    });
    help_ = new QAction(this);
    help_->setObjectName("Action_Help");
    help_->setShortcut(QKeySequence::HelpContents);
    addAction(help_);
    connect(help_, &QAction::triggered, this, [this] {
        if (!showHelp || !setup_) return;
        // Exercises with item parameters bring their own help topic; the others use the fixed
        // rhythm topic.
        const auto params = ItemPageParamsFor(setup_->ExerciseNo);
        showHelp(params ? params->helpTopic : kRhythmHelpTopic);
    });

    displayGroup_ = new QActionGroup(this);
    showOnStaff_ = new QAction(this);
    showOnStaff_->setObjectName("Action_Answerinput_staff");
    showOnGuitar_ = new QAction(this);
    showOnGuitar_->setObjectName("Action_Answerinput_guitar");
    showOnPiano_ = new QAction(this);
    showOnPiano_->setObjectName("Action_Answerinput_piano");
    const std::pair<QAction*, uint8_t> displays[] = {
        {showOnStaff_, TExSetupParentObject::kShowOnStaff},
        {showOnGuitar_, TExSetupParentObject::kShowOnGuitar},
        {showOnPiano_, TExSetupParentObject::kShowOnPiano}};
    for (auto [a, value] : displays) {
        a->setCheckable(true);
        displayGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, v = value] { SetItemInstrument(v); });
    }
}

void TExSetupParentForm::CreateMenus() {
    exerciseMenu_ = menuBar_->addMenu(QString());
    for (int n : kMenuOrder) {
        exerciseMenu_->addAction(exerciseActions_[n]);
        exerciseBar_->addAction(exerciseActions_[n]);
    }
    viewMenu_ = menuBar_->addMenu(QString());
    viewMenu_->addAction(lockToolbars_);
    viewMenu_->addSeparator();
    viewMenu_->addActions({showOnStaff_, showOnGuitar_, showOnPiano_});
    viewMenu_->addSeparator();
    viewMenu_->addAction(compactList_);
    instrumentBar_->addActions({showOnStaff_, showOnGuitar_, showOnPiano_});
    itemMenu_ = menuBar_->addMenu(QString());
    itemMenu_->setObjectName("Menu_ChordItems");
    itemMenu_->addActions({selectAll_, deselectAll_, compactList_});
    itemMenu_->addSeparator();
    itemMenu_->addActions({itemPage_->PlayAction(), itemPage_->NewAction(), itemPage_->EditAction(),
                           itemPage_->DeleteAction()});
    itemBar_->addActions({selectAll_, deselectAll_});
    itemBar_->addSeparator();
    itemBar_->addActions({itemPage_->PlayAction(), itemPage_->NewAction(), itemPage_->EditAction(),
                          itemPage_->DeleteAction()});
    helpMenu_ = menuBar_->addMenu(QString());
    helpMenu_->addAction(help_);
}

// Called by the constructor and again by each Open, so a reused window picks up the texts in force
// then. The guitar action is not set here because its caption comes from the tuning, which Open
// reads.
void TExSetupParentForm::ApplyTexts() {
    for (int n = 1; n <= 12; ++n)
        if (TExSetupParentObject::HasPage(n)) exerciseActions_[n]->setText(ExerciseName(n));
    exerciseMenu_->setTitle(
        QString::fromStdString(CaptionPart(InterfaceTextOr(uitxt::kMenuExercises, "Exercises"))));
    viewMenu_->setTitle(
        QString::fromStdString(CaptionPart(InterfaceTextOr(uitxt::kMenuToolbars, "View"))));
    helpMenu_->setTitle(
        QString::fromStdString(CaptionPart(InterfaceTextOr(uitxt::kMenuHelp, "Help"))));
    lockToolbars_->setText(QString::fromStdString(
        CaptionPart(InterfaceTextOr(uitxt::kLockToolbars, "Lock the toolbars"))));
    help_->setText(QString::fromStdString(CaptionPart(InterfaceTextOr(uitxt::kMenuHelp, "Help"))));
    selectAll_->setText(Caption(setuptxt::kSelectAll, "Select all"));
    deselectAll_->setText(Caption(setuptxt::kDeselectAll, "Select none"));
    compactList_->setText(Caption(setuptxt::kCompactList, "Compact list"));
    showOnStaff_->setText(Caption(setuptxt::kShowOnStaff, "Staff"));
    showOnPiano_->setText(Caption(setuptxt::kShowOnPiano, "Piano"));
    ok_->setText(Caption(setuptxt::kOk, "OK"));
    cancel_->setText(Caption(setuptxt::kCancel, "Cancel"));
}

QAction* TExSetupParentForm::ExerciseAction(int exercise) const {
    return exercise >= 1 && exercise <= 12 ? exerciseActions_[exercise] : nullptr;
}

// The setup object is not owned, and the pointer is kept after Close, so the object must outlive
// further use of the window. ShowExercisePage is called directly instead of SwitchExercise,
// because the controls may still hold an earlier run's values, which must not be collected into
// the new setup.
void TExSetupParentForm::Open(TExSetupParentObject& setup, int exercise) {
    setup_ = &setup;
    setup.Mode = TExSetupParentObject::kModeSetup;
    ApplyTexts();
    // The window's caption: the settings' title and the setup's display name.
    setWindowTitle(
        QString::fromStdString(CaptionPart(InterfaceTextOr(uitxt::kExSetup, "Exercise setup"))
                                   .append(" - ")
                                   .append(setup.FileName)));
    setWindowTitle(windowTitle().remove('&').remove("..."));
    // "Not chosen yet" (and anything else outside 1..3) shows the items on the piano.
    storedInstrument_ = settings_.Get(setting::kInputInstrument);
    setup.ItemInstrument = static_cast<uint8_t>(
        storedInstrument_ >= 1 && storedInstrument_ <= 3 ? storedInstrument_ : 1);
    // Kept beside the raw stored value so that Close can tell a default from a choice: a stored 0
    // opens as 1.
    openedInstrument_ = setup.ItemInstrument;
    {
        // Without the blocker a changed check state would run the toggled handler, which writes
        // the setting back and updates the item page before this setup is loaded into it.
        const QSignalBlocker block(compactList_);
        compactList_->setChecked(settings_.Get(setting::kShowToneDefinitions) == 0);
    }
    {
        const QSignalBlocker block(lockToolbars_);
        const bool locked = settings_.Get(setting::kSetupToolbarsLocked) != 0;
        lockToolbars_->setChecked(locked);
        // With the signals blocked the toggled handler does not run, so the bars are set here.
        for (QToolBar* b : {exerciseBar_, instrumentBar_, itemBar_})
            b->setMovable(!locked);
    }
    const GuitarSettingsView guitar = ReadGuitarView(settings_);
    showOnGuitar_->setText(QString::fromStdString(TuningCaption(guitar.tuning)));
    switch (setup.ItemInstrument) {
        case TExSetupParentObject::kShowOnGuitar:
            showOnGuitar_->setChecked(true);
            break;
        case TExSetupParentObject::kShowOnStaff:
            showOnStaff_->setChecked(true);
            break;
        default:
            showOnPiano_->setChecked(true);
    }
    if (QAction* a = ExerciseAction(exercise)) a->setChecked(true);
    ShowExercisePage(exercise);

    const WindowPlacement p = settings_.Placement(kSetupPlacement);
    // A placement without a size, such as 0 by 0, is ignored. The normal geometry is set before
    // maximizing, so that leaving the maximized state can return to it.
    if (p.width > 0 && p.height > 0) setGeometry(p.left, p.top, p.width, p.height);
    if (p.state == 2) setWindowState(windowState() | Qt::WindowMaximized);
}

// RunModal calls this after OK and Cancel alike, so placement and display are kept even when the
// exercise edits are dropped.
void TExSetupParentForm::Close() {
    WindowPlacement p = settings_.Placement(kSetupPlacement);
    const QRect g = isMaximized() ? normalGeometry() : geometry();
    p.left = g.x();
    p.top = g.y();
    p.width = g.width();
    p.height = g.height();
    p.state = isMaximized() ? 2 : 0;
    settings_.SetPlacement(kSetupPlacement, p);
    // The display goes back to the settings; a choice still open there stays open unless the
    // user picked a display here.
    const bool chosen = storedInstrument_ >= 1 && storedInstrument_ <= 3;
    // With a stored 0 the window opens on 1: if the display is still 1 at the end, nothing is
    // written and the setting stays 0; if the user ended on 2, then 2 is written. A stored 1..3 is
    // always replaced by the current display.
    if (setup_ && (chosen || setup_->ItemInstrument != openedInstrument_))
        settings_.Set(setting::kInputInstrument, setup_->ItemInstrument);
}

bool TExSetupParentForm::RunModal(TExSetupParentObject& setup, int exercise) {
    Open(setup, exercise);
    const bool ok = exec() == QDialog::Accepted;
    Close();
    return ok;
}

// A number without a page leaves the window as it was. The setup object is told first, since
// AdjustForPage goes by its ExerciseNo and not by the argument.
void TExSetupParentForm::ShowExercisePage(int exercise) {
    if (!setup_ || !TExSetupParentObject::HasPage(exercise)) return;
    setup_->ShowExercisePage(exercise);
    exerciseLabel_->setText(ExerciseName(exercise));
    if (ItemPageParamsFor(exercise)) {
        itemPage_->LoadItemPage(exercise, setup_->ItemInstrument, setup_->DataCopy,
                                setup_->SetupCopy.ToneEx(exercise));
        itemPage_->SetShowTonesByItem(settings_.Get(setting::kShowToneDefinitions) != 0);
        upper_->setCurrentWidget(itemPage_);
    } else {
        rhythmPage_->LoadPage(setup_->SetupCopy, exercise);
        upper_->setCurrentWidget(rhythmPage_->Widget());
    }
    AdjustForPage();
}

void TExSetupParentForm::SwitchExercise(int exercise) {
    if (!setup_) return;
    // Must come before ShowExercisePage: ShownPage goes by the old exercise number, and loading
    // the next page can overwrite controls that are still to be saved.
    if (setup_->Mode == TExSetupParentObject::kModeSetup) setup_->CollectPage(ShownPage());
    ShowExercisePage(exercise);
}

// The window keeps ownership of the result. Null means there is nothing to collect: no setup yet,
// or an exercise number below 1.
SetupPage* TExSetupParentForm::ShownPage() {
    if (!setup_ || setup_->ExerciseNo < 1) return nullptr;
    if (ItemPageParamsFor(setup_->ExerciseNo)) return itemPage_;
    return rhythmCollector_.get();
}

// Without item parameters the item menu and bars are hidden. The select actions are disabled as
// well, because they are registered with the window and hiding a menu would not stop their
// shortcut.
void TExSetupParentForm::AdjustForPage() {
    const auto params = setup_ ? ItemPageParamsFor(setup_->ExerciseNo) : std::nullopt;
    const bool items = params.has_value();
    instrumentBar_->setVisible(items);
    itemBar_->setVisible(items);
    itemMenu_->menuAction()->setVisible(items);
    compactList_->setVisible(items);
    selectAll_->setEnabled(items);
    deselectAll_->setEnabled(items);
    if (items) {
        itemMenu_->setTitle(Caption(params->itemMenuText, params->section == CatalogSection::Chords
                                                              ? "Chords"
                                                              : "Intervals"));
    }
}

// The setup object's value is the one the next LoadItemPage and Close read; the second call
// updates the page already shown.
void TExSetupParentForm::SetItemInstrument(uint8_t instrument) {
    if (setup_) setup_->ItemInstrument = instrument;
    itemPage_->SetItemInstrument(instrument);
}

// True lets the deletion go ahead, so a suppressed question counts as consent. A mask of 7 has bit
// 3 clear and deletes without asking; 15 asks if the tip has a text, and then anything but OK
// gives false.
bool TExSetupParentForm::ConfirmDelete() {
    const uint32_t mask = settings_.Get(setting::kTipsMask);
    const std::string& tip = InterfaceText(kFirstTipText + kDeleteTip);
    // A tip the user switched off, or one without a text, does not ask.
    if ((mask & (1u << kDeleteTip)) == 0 || tip.empty()) return true;
    return QMessageBox::question(this, windowTitle(), QString::fromStdString(tip),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace vl
