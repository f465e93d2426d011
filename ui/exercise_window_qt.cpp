/*
 * Carries out the kernel's requests on Qt actions, timers, labels and the exercise panel, and
 * reports what the user does back through input_. Check marks, label texts, spin values and
 * visibility are also kept in arrays here, so they can be set before a widget is bound and read
 * back whatever a click has done to the widget. The last layout state is kept too, so that a
 * resize can repeat it. Both input_ and main_ may be null, in which case reports and main window
 * requests are dropped. Once closing_ is set, user input is no longer passed on.
 */
#include "ui/exercise_window_qt.h"

#include <climits>

#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QSignalBlocker>

#include "base/texts.h"
#include "display/staff_tone_data.h"
#include "ui/action_table.h"
#include "ui/art.h"
#include "ui/main_window.h"
#include "ui/settings_apply.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The lowest byte is red and the third is blue; the top byte is ignored. For example 0xFF8000
// becomes red 0, green 128, blue 255.
QColor FromBgr(uint32_t c) {
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

int SpinIndex(SpinId id) {
    return static_cast<int>(id);
}

}  // namespace

// Texts have the form "caption|hint": "Open|Opens a file" gives "Open" here and "Opens a file"
// from HintPart. Without a bar both functions return the whole text, so the caption doubles as the
// hint.
std::string CaptionPart(const std::string& text) {
    size_t bar = text.find('|');
    return bar == std::string::npos ? text : text.substr(0, bar);
}

std::string HintPart(const std::string& text) {
    size_t bar = text.find('|');
    return bar == std::string::npos ? text : text.substr(bar + 1);
}

// The actions have to exist before WirePanel, which copies their enabled state to the control
// buttons. Timers started in CreateTimers do not fire during construction, since they need the
// event loop.
QtExerciseWindow::QtExerciseWindow(QObject* parent) : QObject(parent), panel_(new ExercisePanel()) {
    InitArt();
    visible_.fill(true);
    labelVisible_.fill(true);
    CreateActions();
    CreateTimers();
    WirePanel();
}

QtExerciseWindow::~QtExerciseWindow() {
    // Set before the panel is deleted, because widgets being torn down can still send events and
    // signals to the handlers here, and those test this flag.
    closing_ = true;
    // The panel lives in the main window while an exercise is active; otherwise it is ours.
    if (!panel_->parent()) delete panel_;
}

// ---- actions ----------------------------------------------------------------------------

void QtExerciseWindow::CreateActions() {
    for (int i = 0; i < kActionCount; ++i) {
        const ActionId id = static_cast<ActionId>(i);
        const ActionLook look = LookOf(id);
        auto* a = new QAction(this);
        a->setObjectName(QString::fromUtf8(ActionName(id).data(), int(ActionName(id).size())));
        // The placeholder the language file replaces.
        a->setText("x" + a->objectName());
        // Relies on the order of ActionId: Action_Overview gives 0 and the twelve ids after it
        // give 1 to 12. These get an exercise picture, other actions the icon from their look, if
        // there is one.
        const int ex = i - static_cast<int>(ActionId::Action_Overview);
        if (ex >= 0 && ex <= 12)
            a->setIcon(ArtIcon(ExerciseActionPicture(ex)));
        else if (look.icon)
            a->setIcon(ArtIcon(look.icon));
        if (!look.shortcuts.isEmpty()) {
            a->setShortcuts(look.shortcuts);
            // An application-wide shortcut also works while another window of the program, such as
            // a tool window, is active.
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        const int group = ActionGroup(id);
        // Members of a group must be checkable for the group to have any effect, even if their
        // look does not ask for it.
        a->setCheckable(look.checkable || group != 0 || ActionAutoChecks(id));
        if (group != 0) {
            QActionGroup*& g = groups_[group];
            if (!g) {
                g = new QActionGroup(this);
                // The optional policy lets a group stand with no member checked. It also means
                // that a click on the checked member unchecks it, which Triggered puts right from
                // checked_.
                g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            }
            g->addAction(a);
        }
        // Qt sends triggered for a user's click, a shortcut or trigger(), but not for setChecked,
        // so check marks set by the kernel do not come back as user input.
        connect(a, &QAction::triggered, this, [this, id](bool checked) { Triggered(id, checked); });
        actions_[size_t(i)] = a;
    }
}

// Puts another QAction in the place of the one made by CreateActions. Only the enabled and visible
// states are carried over; text, check mark and signal connections are not set up here, and the
// old action is not deleted.
void QtExerciseWindow::BindAction(ActionId id, QAction* action) {
    QAction* old = actions_[size_t(id)];
    action->setEnabled(old->isEnabled());
    action->setVisible(old->isVisible());
    actions_[size_t(id)] = action;
}

// By the time this runs Qt has already flipped the check mark. The mark is settled first and the
// kernel told last, so the kernel finds checked_ and the visible mark in agreement when it reacts,
// and may set a new mark itself.
void QtExerciseWindow::Triggered(ActionId id, bool checked) {
    if (closing_) return;
    QAction* a = Action(id);
    if (ActionAutoChecks(id)) {
        checked_[size_t(id)] = checked;
    } else if (a->isCheckable()) {
        // The kernel decides the check marks of these; undo what the click did.
        const int group = ActionGroup(id);
        if (group != 0)
            ApplyChecks(group);
        else {
            // Putting the mark back must not send toggled signals as if something had changed.
            QSignalBlocker block(a);
            a->setChecked(checked_[size_t(id)]);
        }
    }
    if (beforeReport) beforeReport(id);
    if (input_) input_->ActionExecuted(id);
}

// Brings the visible marks of one group in line with checked_, which is the authority here;
// nothing is read back from the actions.
void QtExerciseWindow::ApplyChecks(int group) {
    // Unchecked members first, so the exclusive group never unchecks the one we check.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kActionCount; ++i) {
            const ActionId id = static_cast<ActionId>(i);
            // The first pass handles only members whose stored mark is false, the second only
            // those whose stored mark is true. Signals are blocked in both, so listeners do not
            // see the steps in between.
            if (ActionGroup(id) != group || checked_[size_t(i)] != (pass == 1)) continue;
            QSignalBlocker block(actions_[size_t(i)]);
            actions_[size_t(i)]->setChecked(checked_[size_t(i)]);
        }
}

void QtExerciseWindow::SetActionEnabled(ActionId id, bool enabled) {
    // An action marked unavailable stays disabled even when the kernel asks to enable it, so the
    // kernel need not know which actions those are.
    const bool on = enabled && !unavailable_[size_t(id)];
    Action(id)->setEnabled(on);
    // A control button looks as its action is.
    for (int i = 0; i < 5; ++i)
        if (ControlAction(i) == id) panel_->Control(i)->setEnabled(on);
}

// The mark must be set first, as SetActionEnabled reads it; from then on a request to enable this
// action has no effect.
void QtExerciseWindow::SetUnavailable(ActionId id) {
    unavailable_[size_t(id)] = true;
    SetActionEnabled(id, false);
}

bool QtExerciseWindow::ActionEnabled(ActionId id) const {
    return Action(id)->isEnabled();
}

void QtExerciseWindow::SetActionChecked(ActionId id, bool checked) {
    const int group = ActionGroup(id);
    // Checking a member first clears the whole group, so at most one stored mark remains.
    // Unchecking a member clears only its own mark, which can leave the group with none.
    if (group != 0 && checked)
        for (int i = 0; i < kActionCount; ++i)
            if (ActionGroup(static_cast<ActionId>(i)) == group) checked_[size_t(i)] = false;
    checked_[size_t(id)] = checked;
    if (group != 0) {
        ApplyChecks(group);
    } else {
        QAction* a = Action(id);
        // Qt shows no check mark on an action that is not checkable, so the action is made
        // checkable the first time a mark is wanted.
        if (!a->isCheckable() && checked) a->setCheckable(true);
        QSignalBlocker block(a);
        a->setChecked(checked);
    }
    // The staff view has its own copy of these three switches, which has to follow the check
    // marks.
    if (id == ActionId::Menub_ShowKeySignature || id == ActionId::Menub_Showkeyname ||
        id == ActionId::Action_Note_MouseAccidentals)
        SyncStaffSwitches();
}

bool QtExerciseWindow::ActionChecked(ActionId id) const {
    // Answered from the stored mark, since the QAction itself may just have been flipped by a
    // click that the kernel has not decided on yet.
    return checked_[size_t(id)];
}

void QtExerciseWindow::SetActionVisible(ActionId id, bool visible) {
    visible_[size_t(id)] = visible;
    Action(id)->setVisible(visible);
}

bool QtExerciseWindow::ActionVisible(ActionId id) const {
    return visible_[size_t(id)];
}

// Splits "caption|hint" and passes both on to the action and, if a control button stands for it,
// to that button. For the text "Play", the hint "Plays it" and the key F5, a control action gets
// the tooltip "Play (F5)" and another action "Plays it (F5)"; without a key the tooltip is the
// hint alone.
void QtExerciseWindow::SetActionCaption(ActionId id, const std::string& caption) {
    QAction* a = Action(id);
    const QString text = Q(CaptionPart(caption));
    const QString hint = Q(HintPart(caption));
    a->setText(text);
    // The keys are read once, here: a shortcut changed later appears in the tooltip only after the
    // caption has been set again.
    const QString keys = a->shortcut().toString(QKeySequence::NativeText);
    // Compares positions in the enum, so the control actions must stay together between these two
    // ids.
    const bool control =
        id >= ActionId::Action_ExCtrl_NewQuestion && id <= ActionId::Action_ExCtrl_Undo;
    // The control actions show their shortcut as their hint.
    a->setToolTip(control && !keys.isEmpty() ? QString("%1 (%2)").arg(text, keys)
                  : keys.isEmpty()           ? QString(hint).remove('&')
                                   : QString("%1 (%2)").arg(QString(hint).remove('&'), keys));
    // An ampersand marks the mnemonic in menu texts; in a hint it would show as a plain character.
    a->setStatusTip(QString(hint).remove('&'));
    for (int i = 0; i < 5; ++i)
        if (ControlAction(i) == id) {
            panel_->Control(i)->setText(text);
            panel_->Control(i)->setAccessibleName(QString(text).remove('&'));
            panel_->Control(i)->setToolTip(a->toolTip());
        }
}

std::string QtExerciseWindow::ActionCaption(ActionId id) const {
    return Action(id)->text().toStdString();
}

// Can be run again after a change of language, as every text goes through SetActionCaption and so
// reaches tooltips and control buttons too. An action without a text number, or whose number has
// no text, keeps the caption it has.
void QtExerciseWindow::ApplyTexts() {
    for (int i = 0; i < kActionCount; ++i) {
        const ActionId id = static_cast<ActionId>(i);
        const ActionLook look = LookOf(id);
        if (look.text != 0 && HasInterfaceText(look.text))
            SetActionCaption(id, InterfaceText(look.text));
    }
    // Composed items: play limits once/twice/three times, and the time limits in seconds.
    SetActionCaption(ActionId::Menub_PlayQuestionOnce, InterfaceText(uitxt::kPlayLimitOnce));
    for (int times : {2, 3})
        SetActionCaption(PlayLimitItem(times),
                         FormatText(InterfaceText(uitxt::kPlayLimitTimes), {(long long)times}));
    for (int i = 1; i < kTimeLimitItems; ++i)
        SetActionCaption(TimeLimitItem(i), FormatText(InterfaceText(uitxt::kTimeLimitItem),
                                                      {(long long)kTimeLimitSeconds[i]}));
}

void QtExerciseWindow::BindSpin(SpinId id, std::function<void(int)> setter) {
    spinSetters_[size_t(SpinIndex(id))] = std::move(setter);
}

// The kernel's direction: the value is stored even if no setter is bound yet, and the kernel gets
// no report from here.
void QtExerciseWindow::SetSpinValue(SpinId id, int value) {
    spinValues_[size_t(SpinIndex(id))] = value;
    if (auto& set = spinSetters_[size_t(SpinIndex(id))]) set(value);
}

// The user's direction: the value goes to the kernel only. The setter is not called, as the
// control already shows the value, and calling it could start a loop of changes.
void QtExerciseWindow::ReportSpin(SpinId id, int value) {
    spinValues_[size_t(SpinIndex(id))] = value;
    if (input_ && !closing_) input_->SpinChanged(id, value);
}

// ---- timers -----------------------------------------------------------------------------

void QtExerciseWindow::CreateTimers() {
    for (int i = 0; i < kTimerCount; ++i) {
        const TimerId id = static_cast<TimerId>(i);
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromUtf8(TimerName(id).data(), int(TimerName(id).size())));
        t->setInterval(TimerDefaultInterval(id));
        // Qt's default coarse timers may be off by some five percent, which is too much for
        // intervals that need to be kept to the millisecond.
        t->setTimerType(Qt::PreciseTimer);
        // The timers are not single-shot, so each goes on reporting at its interval until it is
        // stopped.
        connect(t, &QTimer::timeout, this, [this, id]() {
            if (closing_) return;
            if (input_) input_->TimerFired(id);
        });
        if (TimerEnabledAtStart(id)) t->start();
        timers_[size_t(i)] = t;
    }
}

// A running timer is started again, so the new interval counts in full from now; a stopped one
// stays stopped. Negative values become 0, with which a running timer fires each time the event
// loop has nothing else to do.
void QtExerciseWindow::SetTimerInterval(TimerId id, int ms) {
    QTimer* t = Timer(id);
    const bool running = t->isActive();
    t->setInterval(std::max(0, ms));
    if (running) t->start();
}

int QtExerciseWindow::TimerInterval(TimerId id) const {
    return Timer(id)->interval();
}

void QtExerciseWindow::StartTimer(TimerId id) {
    Timer(id)->start();
}

void QtExerciseWindow::StopTimer(TimerId id) {
    Timer(id)->stop();
}

bool QtExerciseWindow::TimerRunning(TimerId id) const {
    return Timer(id)->isActive();
}

// ---- panel ------------------------------------------------------------------------------

void QtExerciseWindow::WirePanel() {
    // The pad and the rhythm rows share this handler; the source tells them apart, and the time
    // stamp is passed on as it was taken, not read anew here.
    auto tap = [this](TapSource source, bool pressed, qint64 stampMs) {
        if (!closing_ && tapped) tapped(source, pressed, stampMs);
    };
    panel_->ClapPad()->onTap = tap;
    panel_->Rhythm()->onTap = tap;
    for (int i = 0; i < 5; ++i) {
        ControlButton* b = panel_->Control(i);
        connect(b, &QPushButton::clicked, this, [this, i]() {
            // The click goes through the action, so it takes the same path as a menu item or
            // shortcut and ends in Triggered. The action is looked up at the time of the click, so
            // one bound later is found as well.
            QAction* a = Action(ControlAction(i));
            if (a->isEnabled()) a->trigger();
        });
        b->setEnabled(Action(ControlAction(i))->isEnabled());
        // The filter sees the button's key presses before the button does, which lets ControlKey
        // take over Tab and the arrows, and it records focus changes.
        b->installEventFilter(this);
    }
    for (int which : {0, 1})
        connect(panel_->ButtonAB(which), &QPushButton::clicked, this, [this, which]() {
            if (input_ && !closing_) input_->ButtonABClicked(which);
        });
    panel_->onResize = [this]() { Relayout(); };
    WireDisplays();
    labels_[size_t(LabelId::Label_info2)] = panel_->Info2();
}

void QtExerciseWindow::SetControlButtonPicture(int index, int imageIndex) {
    if (index >= 0 && index < 5) panel_->Control(index)->SetPicture(imageIndex);
}

void QtExerciseWindow::LayoutControlButtons(int gap) {
    panel_->LayoutControls(gap);
}

void QtExerciseWindow::FocusControlButton(int index) {
    if (index < 0 || index >= 5) return;
    panel_->Control(index)->setFocus(Qt::OtherFocusReason);
    // Stored here as well, because Qt sends no focus event while the window is not the active one.
    focusedControl_ = index;
}

int QtExerciseWindow::MainClientWidth() const {
    return main_ ? main_->ClientWidth() : panel_->width();
}

void QtExerciseWindow::AddAnswerButton() {
    AnswerButton* b = panel_->AddAnswer();
    // Answer buttons are created after WirePanel has run, so each has to be connected, and given
    // the event filter, at the time it is added.
    b->onClick = [this](int tag, bool listen) {
        if (input_ && !closing_) input_->AnswerButtonClicked(tag, listen);
    };
    b->installEventFilter(this);
}

// ---- keyboard ---------------------------------------------------------------------------

bool QtExerciseWindow::Usable(QWidget* w) const {
    // Visibility is judged relative to the panel, so a button counts as usable even while the
    // panel itself is not on screen. A null pointer, as Answer returns for an unknown tag, is not
    // usable.
    return w && w->isVisibleTo(panel_) && w->isEnabled();
}

bool QtExerciseWindow::FocusAnswerArea() {
    // The clapping exercises answer on the clap pad.
    if ((panel_->ShownFlags() & view::kClapPad) && Usable(panel_->ClapPad())) {
        panel_->ClapPad()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!(panel_->ShownFlags() & view::kAnswerButtons)) return false;
    // Goes back to the answer last focused. If that one is hidden, disabled or does not exist, the
    // usable button with the lowest tag is taken instead.
    AnswerButton* target = panel_->Answer(focusedAnswer_);
    if (!Usable(target)) {
        target = nullptr;
        for (int tag = 1; tag <= panel_->AnswerCount() && !target; ++tag)
            if (Usable(panel_->Answer(tag))) target = panel_->Answer(tag);
    }
    if (!target) return false;
    target->setFocus(Qt::TabFocusReason);
    Remember(target);
    return true;
}

bool QtExerciseWindow::FocusControlArea() {
    // This index is not checked here; Layout and FocusControlButton only store values from 0 to 4.
    ControlButton* target = panel_->Control(focusedControl_);
    for (int i = 0; i < 5 && !Usable(target); ++i)
        target = panel_->Control(i);
    if (!Usable(target)) return false;
    target->setFocus(Qt::TabFocusReason);
    Remember(target);
    return true;
}

// A result of true means the key has been used up; with false it goes on to the button and Qt's
// usual handling.
bool QtExerciseWindow::ControlKey(int index, int key, Qt::KeyboardModifiers mods) {
    const bool shift = mods & Qt::ShiftModifier;
    if ((key == Qt::Key_Tab && !shift) || key == Qt::Key_Down) {
        if (FocusAnswerArea()) return true;
        // The buttons A and B, or the clap pad, come next in the other exercises.
        if (Usable(panel_->ButtonAB(0))) {
            panel_->ButtonAB(0)->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    if (shift) return false;
    // Up counts as Left, while Down has been taken above to enter the answers. Disabled or hidden
    // buttons are jumped over: Right on button 1 with button 2 disabled lands on 3.
    int step = 0;
    if (key == Qt::Key_Left || key == Qt::Key_Up) step = -1;
    if (key == Qt::Key_Right) step = 1;
    if (step == 0) return false;
    // The nearest enabled button to that side; at the ends the focus stays.
    for (int i = index + step; i >= 0 && i < 5; i += step)
        if (Usable(panel_->Control(i))) {
            panel_->Control(i)->setFocus(Qt::OtherFocusReason);
            Remember(panel_->Control(i));
            break;
        }
    return true;
}

bool QtExerciseWindow::AnswerKey(int tag, int key, Qt::KeyboardModifiers mods) {
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Tab leaves the answer area for the control buttons.
        return FocusControlArea();
    }
    // Arrows pressed together with a modifier are left to whoever else handles them.
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    AnswerButton* from = panel_->Answer(tag);
    if (!from) return false;
    const QRect f = from->geometry();
    AnswerButton* best = nullptr;
    int bestDistance = INT_MAX;
    // Only buttons in exactly the same row (equal top) or column (equal left) are candidates, and
    // the nearest wins. For Right from a button at (10, 100), those at (120, 100) and (230, 100)
    // have distances 110 and 220, so the first is taken; one at (120, 160) is not considered.
    for (int t = 1; t <= panel_->AnswerCount(); ++t) {
        AnswerButton* b = panel_->Answer(t);
        if (t == tag || !Usable(b)) continue;
        const QRect g = b->geometry();
        // Stays -1 for a button that does not lie in the wanted direction.
        int distance = -1;
        switch (key) {
            case Qt::Key_Left:
                if (g.top() == f.top() && g.left() < f.left()) distance = f.left() - g.left();
                break;
            case Qt::Key_Right:
                if (g.top() == f.top() && g.left() > f.left()) distance = g.left() - f.left();
                break;
            case Qt::Key_Up:
                if (g.left() == f.left() && g.top() < f.top()) distance = f.top() - g.top();
                break;
            case Qt::Key_Down:
                if (g.left() == f.left() && g.top() > f.top()) distance = g.top() - f.top();
                break;
            default:
                return false;
        }
        if (distance >= 0 && distance < bestDistance) {
            bestDistance = distance;
            best = b;
        }
    }
    if (best) {
        best->setFocus(Qt::OtherFocusReason);
        Remember(best);  // also while the window is not the active one
    }
    // The arrow is used up even if there is no neighbour, since Qt would otherwise pick a button
    // to focus by its own rules.
    return true;
}

// Notes the last focused button of each area, so that Tab can return to it, and tells the kernel:
// false stands for a control button, true for an answer. One move can be reported twice, by the
// focus event and by the key handler that caused it.
void QtExerciseWindow::Remember(QObject* focused) {
    if (auto* c = dynamic_cast<ControlButton*>(focused)) {
        focusedControl_ = c->Index();
        if (input_) input_->FocusEntered(false, c->Index());
    } else if (auto* a = dynamic_cast<AnswerButton*>(focused)) {
        focusedAnswer_ = a->Tag();
        if (input_) input_->FocusEntered(true, a->Tag());
    }
}

bool QtExerciseWindow::eventFilter(QObject* watched, QEvent* event) {
    if (closing_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        Remember(watched);
    } else if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (auto* c = dynamic_cast<ControlButton*>(watched)) {
            // Returning true keeps the event from the button, so Qt does not also move the focus
            // for the same key.
            if (ControlKey(c->Index(), k->key(), k->modifiers())) return true;
        } else if (auto* a = dynamic_cast<AnswerButton*>(watched)) {
            if (AnswerKey(a->Tag(), k->key(), k->modifiers())) return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtExerciseWindow::SetAnswerButtonCaption(int tag, const std::string& caption) {
    if (AnswerButton* b = panel_->Answer(tag)) {
        b->setText(Q(caption));
        b->setAccessibleName(Q(caption).remove('&'));
    }
}

void QtExerciseWindow::SetAnswerButtonEnabled(int tag, bool enabled) {
    if (AnswerButton* b = panel_->Answer(tag)) b->setEnabled(enabled);
}

void QtExerciseWindow::FocusAnswerButton(int tag) {
    if (AnswerButton* b = panel_->Answer(tag)) b->setFocus(Qt::OtherFocusReason);
}

int QtExerciseWindow::TextWidth(const std::string& text) const {
    // The width is for captions on answer buttons, so the font of the first one is used; before
    // any button exists the panel's font has to do.
    QFont f = panel_->Answer(1) ? panel_->Answer(1)->font() : panel_->font();
    return QFontMetrics(f).horizontalAdvance(Q(text));
}

void QtExerciseWindow::SetButtonAB(int which, const std::string& caption, int fontSize) {
    QPushButton* b = panel_->ButtonAB(which);
    b->setText(Q(caption));
    b->setAccessibleName(Q(caption));
    QFont f = b->font();
    // Keeps the font size at 8 pixels or more, since Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(8, fontSize));
    b->setFont(f);
}

void QtExerciseWindow::ShowInfoIcon(int icon, bool clapPadShown) {
    InfoPanel* info = panel_->Info();
    info->SetIcon(icon);
    // The icon must already be set, as the place depends on whether there is one. The line is
    // placed at once, without a full layout of the panel.
    InfoLinePlace place =
        PlaceInfoLine(clapPadShown, panel_->ClapPad()->width(), info->Icon() != 0);
    info->Place(place.iconLeft, place.labelLeft);
}

void QtExerciseWindow::SetLabel(LabelId id, const std::string& text) {
    // Stored for every label, so that a text set before its widget exists can be filled in by
    // BindLabel.
    labelTexts_[size_t(id)] = text;
    if (id == LabelId::Label_Info) {
        panel_->Info()->SetText(Q(text));
        return;
    }
    if (QLabel* l = labels_[size_t(id)]) {
        // Captions of actions come with their mnemonic marks.
        QString shown = Q(text);
        // A double ampersand stands for a real one, so it is parked as a control character while
        // the single marks are removed: "Q&&A &Play" becomes "Q&A Play".
        shown.replace("&&", "\x01").remove('&').replace("\x01", "&");
        l->setText(shown);
        if (!l->accessibleName().isEmpty() || id != LabelId::Label_ExerciseName)
            l->setAccessibleDescription(Q(text));
    }
    if (main_ && (id == LabelId::Label_CorrectTotal || id == LabelId::Label_Score ||
                  id == LabelId::Label_TimeInfo1 || id == LabelId::Label_TimeInfo2 ||
                  id == LabelId::Label_LessonInfo1))
        main_->StatusLayout();
}

// A bound label returns the text it shows, which SetLabel has stripped of mnemonic marks; one not
// yet bound returns the text as it was set.
std::string QtExerciseWindow::Label(LabelId id) const {
    if (id == LabelId::Label_Info) return panel_->Info()->Label()->text().toStdString();
    if (QLabel* l = labels_[size_t(id)]) return l->text().toStdString();
    return labelTexts_[size_t(id)];
}

void QtExerciseWindow::SetLabelVisible(LabelId id, bool visible) {
    labelVisible_[size_t(id)] = visible;
    if (id == LabelId::Label_Info) {
        panel_->Info()->Label()->setVisible(visible);
        return;
    }
    // A widget in a toolbar is shown and hidden through the action the toolbar made for it, so
    // that action goes first and the label itself is used only when there is none.
    if (QAction* a = labelActions_[size_t(id)])
        a->setVisible(visible);
    else if (QLabel* l = labels_[size_t(id)]) {
        // Label_info2 follows the view flags; the others are shown as told.
        if (id != LabelId::Label_info2) l->setVisible(visible);
    }
}

void QtExerciseWindow::SetLabelHint(LabelId id, const std::string& hint) {
    if (QLabel* l = labels_[size_t(id)]) l->setToolTip(Q(hint));
}

bool QtExerciseWindow::LabelVisible(LabelId id) const {
    return labelVisible_[size_t(id)];
}

void QtExerciseWindow::BindLabel(LabelId id, QLabel* label, QAction* toolbarItem) {
    labels_[size_t(id)] = label;
    labelActions_[size_t(id)] = toolbarItem;
    label->setText(Q(labelTexts_[size_t(id)]));
}

bool QtExerciseWindow::InfoTextFits(const std::string& text) const {
    return panel_->Info()->TextFits(Q(text));
}

void QtExerciseWindow::ShowViews(uint32_t viewFlags, int answerButtons) {
    panel_->ShowViews(viewFlags, answerButtons);
}

void QtExerciseWindow::Layout(const tExWinState& state, bool pitchExercise) {
    // The state is stored before the closing test and before the layout, because Relayout repeats
    // it whenever the panel changes size.
    lastState_ = state;
    focusedAnswer_ = state.FocusedAnswerButton;
    // An index outside 0 to 4 is ignored and the earlier one kept, since FocusControlArea uses it
    // to pick a button.
    if (state.FocusedButton >= 0 && state.FocusedButton < 5) focusedControl_ = state.FocusedButton;
    pitchExercise_ = pitchExercise;
    layoutValid_ = true;
    if (closing_) return;
    lastLayout_ = panel_->ApplyLayout(state);
    if (pitchExercise_) ComputeKeyRange();
}

void QtExerciseWindow::ComputeKeyRange() {
    // An instrument counts if it is shown already or if the last state asks for it, so the result
    // does not depend on whether ShowViews or Layout was called first.
    const uint32_t shown = panel_->ShownFlags() | lastState_.ViewFlags;
    InstrumentKeys piano, guitar;
    piano.shown = shown & view::kPiano;
    piano.lowest = panel_->Piano()->Geometry().FirstNote;
    piano.highest = panel_->Piano()->Geometry().LastNote;
    guitar.shown = shown & view::kGuitar;
    guitar.lowest = panel_->Guitar()->Geometry().FirstNote;
    guitar.highest = panel_->Guitar()->Geometry().LastNote;
    // The qualifier is needed: without it the name would find this member function, which takes no
    // arguments, instead of the free function.
    keyRange_ = vl::ComputeKeyRange(questionLow_, questionHigh_, piano, guitar);
}

// Does nothing before the first Layout, when there is no state to repeat, or while the panel is
// not visible. The key range is left as it is, because it depends on notes and not on sizes.
void QtExerciseWindow::Relayout() {
    if (layoutValid_ && !closing_ && panel_->isVisible())
        lastLayout_ = panel_->ApplyLayout(lastState_);
}

void QtExerciseWindow::SetSwitching(bool switching) {
    switching_ = switching;
    // Stops painting in the whole main window while an exercise is being changed, so the steps in
    // between are not seen. Every call with true needs a later one with false, or the window stays
    // frozen.
    if (QWidget* w = main_ ? static_cast<QWidget*>(main_) : nullptr)
        w->setUpdatesEnabled(!switching);
}

void QtExerciseWindow::SetPanelInMainWindow(bool inMain) {
    if (!main_) return;
    main_->ShowExercisePanel(inMain ? panel_ : nullptr);
    // The layout that follows must see the panel's size in the window, not its old one.
    if (inMain && panel_->parentWidget() && panel_->parentWidget()->layout())
        panel_->parentWidget()->layout()->activate();
}

void QtExerciseWindow::SetPanelEnabled(bool enabled) {
    panel_->setEnabled(enabled);
}

void QtExerciseWindow::ShowExerciseMenu(bool shown) {
    if (!main_) return;
    main_->ShowExerciseMenu(shown);
    // Leaving the menu: the results toolbar takes its place in its dock row again once it
    // is shown.
    arrangeResults_ = !shown;
}

void QtExerciseWindow::SetMainCaption(const std::string& caption) {
    QString shown = Q(caption);
    shown.replace("&&", "\x01").remove('&').replace("\x01", "&");
    if (main_) main_->setWindowTitle(shown);
}

void QtExerciseWindow::ShowToolWindow(ToolWindowId id, bool visible) {
    if (!main_) return;
    main_->ShowToolWindow(id, visible);
    // Runs once after the menu has been left, at the first showing of the results; the flag is
    // cleared first, and later showings leave the arrangement alone.
    if (id == ToolWindowId::ToolWin_Results && visible && arrangeResults_) {
        arrangeResults_ = false;
        main_->ArrangeResults();
    }
}

// ---- shapes -----------------------------------------------------------------------------

void QtExerciseWindow::SetShapeVisible(ShapeId id, bool visible) {
    HighlightShape* s = panel_->Shape(id);
    // The two marks are placed around their button again before being shown, as the button may
    // have moved since the tag was set. ShapeA and ShapeB get their place from ApplyLayout.
    if (visible && (id == ShapeId::Shape_correct || id == ShapeId::Shape_wrong))
        panel_->PlaceShapeAround(id, s->tag);
    s->setVisible(visible);
}

bool QtExerciseWindow::ShapeVisible(ShapeId id) const {
    return panel_->Shape(id)->isVisibleTo(panel_);
}

void QtExerciseWindow::SetShapeTag(ShapeId id, int tag) {
    // For the two marks a new tag moves the shape at once, and PlaceShapeAround stores the tag;
    // the other shapes only keep the number.
    if (id == ShapeId::Shape_correct || id == ShapeId::Shape_wrong)
        panel_->PlaceShapeAround(id, tag);
    else
        panel_->Shape(id)->tag = tag;
}

int QtExerciseWindow::ShapeTag(ShapeId id) const {
    return panel_->Shape(id)->tag;
}

void QtExerciseWindow::SetShapeColour(ShapeId id, uint32_t colour) {
    panel_->Shape(id)->SetColour(FromBgr(colour));
}

// ---- displays ---------------------------------------------------------------------------

void QtExerciseWindow::ShowTones(DisplayId display, const DisplayContent& content) {
    // The keys shown follow the question on whichever display shows it.
    questionLow_ = std::min(content.rangeLow, content.rangeHigh);
    // The two ends may come in either order: 72 and 60 are stored as low 60 and high 72.
    questionHigh_ = std::max(content.rangeLow, content.rangeHigh);
    if (pitchExercise_) ComputeKeyRange();
    switch (display) {
        case DisplayId::Staff: {
            SheetView* staff = panel_->Staff();
            SyncStaffSwitches();
            StaffLayoutOptions options;
            options.reserveChord = content.reserveChord;
            staff->SetLayoutOptions(options);
            staff->SetNaming(content.keyFifths, content.keyKnown);
            staff->SetClefLayout(content.clefLayout);
            staff->SetKey(content.keyFifths, content.keyMode);
            staff->SetRange(content.rangeLow, content.rangeHigh);
            staff->SetStackedChords(content.stackedChords);
            std::vector<StaffChordLabel> labels;
            for (const DisplayContent::ChordLabel& l : content.chordLabels)
                labels.push_back({QString::fromStdString(l.text), FromBgr(l.colour)});
            staff->SetChordLabels(std::move(labels));
            if (!content.stackedChords) {
                staff->SetTones(content.tones);
                break;
            }
            // Each chord but the last is closed by a bar line.
            std::vector<tToneRec> tones(content.tones.begin(), content.tones.end());
            // If the tones at 2, 5 and 8 of nine carry a marker other than kInGroup, 2 and 5 get a
            // bar line and 8, being the last, does not. Writing the test as i + 1 < size also
            // keeps an empty list from wrapping below zero.
            for (size_t i = 0; i + 1 < tones.size(); ++i)
                if (tones[i].groupMarker != tToneRec::kInGroup)
                    SetStaffBarLine(tones[i], kSingleBarLine);
            staff->SetTones(tones);
            break;
        }
        // The exercise gives how far a tone is shown from where it sounds; the instruments
        // take how far a key sounds from where it is drawn.
        case DisplayId::Piano:
            panel_->Piano()->SetNaming(content.keyFifths, content.keyKnown);
            panel_->Piano()->SetOctaveShift(-content.octaveShift);
            panel_->Piano()->SetTones(content.tones);
            break;
        case DisplayId::Guitar: {
            GuitarView* guitar = panel_->Guitar();
            guitar->SetNaming(content.keyFifths, content.keyKnown);
            guitar->SetOctaveShift(-content.octaveShift);
            std::vector<tToneRec> tones(content.tones.begin(), content.tones.end());
            // A tone that already names its string keeps it; only those with string 0 are given
            // one, using the same shift as the view.
            for (tToneRec& t : tones)
                if (t.guitarString == 0) AssignString(t, -content.octaveShift);
            guitar->SetTones(tones);
            break;
        }
    }
}

void QtExerciseWindow::SetHoverTone(const tToneDef& tone, int source) {
    (void)source;
    panel_->Piano()->SetHoverPitch(tone.pitch);
    panel_->Guitar()->SetHoverTone(tone);
    // Pitch 0 stands for no tone, so the note previewed on the staff is taken away.
    if (tone.pitch != 0)
        panel_->Staff()->SetEnteredNote(tone);
    else
        panel_->Staff()->SetEnteredNote(std::nullopt);
}

void QtExerciseWindow::SyncStaffSwitches() {
    SheetView* staff = panel_->Staff();
    const bool signature = ActionChecked(ActionId::Menub_ShowKeySignature);
    const bool name = ActionChecked(ActionId::Menub_Showkeyname);
    const bool mouse = ActionChecked(ActionId::Action_Note_MouseAccidentals);
    // Each setter is called only when the staff's switch differs from the stored check mark, so
    // callers can run this before every drawing without causing needless changes.
    const SheetGeometry& g = staff->Sheet();
    if (g.ShowKeySignature != signature) staff->SetShowKeySignature(signature);
    if (g.ShowKeyName != name) staff->SetShowKeyName(name);
    if (g.MouseAccidentals != mouse) staff->SetMouseAccidentals(mouse);
}

void QtExerciseWindow::SetStaffCursor(int cursor) {
    staffCursor_ = cursor;
    const char* picture = nullptr;
    // The hot spot is counted in the 24 by 24 picture. This one, near the lower left, applies
    // unless a case below sets its own.
    QPoint hot(4, 20);
    switch (cursor) {
        case 5:
            picture = "note_whole";
            hot = {8, 12};
            break;
        case 6:
        case 16:
            picture = "note_half";
            break;
        case 7:
        case 17:
            picture = "note_quarter";
            break;
        case 8:
        case 18:
            picture = "note_eighth";
            break;
        case 9:
        case 19:
            picture = "note_sixteenth";
            break;
        case 20:
            picture = "note_32th";
            break;
        case 15:
            picture = "note_whole";
            hot = {8, 12};
            break;
        case 12:
            picture = "note_rubber";
            hot = {3, 21};
            break;
        default:
            break;
    }
    SheetView* staff = panel_->Staff();
    // A number without a picture gives the staff its normal cursor back.
    if (!picture) {
        staff->unsetCursor();
        return;
    }
    // The picture is made for the screen's pixel ratio, so it stays sharp on a scaled display.
    staff->setCursor(
        QCursor(ArtPixmap(picture, QSize(24, 24), staff->devicePixelRatioF()), hot.x(), hot.y()));
}

void QtExerciseWindow::RepaintDisplays() {
    SyncStaffSwitches();
    panel_->Staff()->Refresh();
    panel_->Staff2()->Refresh();
    panel_->Guitar()->Refresh();
    panel_->Piano()->Refresh();
}

KeyRange QtExerciseWindow::InstrumentRange(DisplayId display) const {
    // Any display other than the guitar gets the piano's range, the staff included.
    if (display == DisplayId::Guitar) {
        const GuitarGeometry& g = panel_->Guitar()->Geometry();
        return {g.FirstNote, g.LastNote};
    }
    const PianoGeometry& p = panel_->Piano()->Geometry();
    return {p.FirstNote, p.LastNote};
}

int QtExerciseWindow::GuitarFirstNote() const {
    return panel_->Guitar()->Geometry().FirstNote;
}

void QtExerciseWindow::AssignGuitarStrings(std::span<tToneRec> tones) const {
    const GuitarGeometry& g = panel_->Guitar()->Geometry();
    // Unlike in ShowTones, every tone is given a string here, even one that already has one. The
    // strings are written into the caller's tones, and SpreadOverStrings then works on the whole
    // set, so it has to come second.
    for (tToneRec& t : tones)
        AssignString(t, g.OctaveShift);
    SpreadOverStrings(tones, g);
}

void QtExerciseWindow::ScrollStaff(int position) {
    // Both views are moved, though only one of them is shown, so they hold the same position when
    // the panel changes from one to the other.
    panel_->Staff()->SetScrollPosition(position);
    panel_->Rhythm()->SetScrollPosition(position);
}

void QtExerciseWindow::ShowRhythm(tClapRhythm* rhythm, bool judged) {
    panel_->Rhythm()->SetRhythm(rhythm, judged);
}

void QtExerciseWindow::MarkBar(int bar) {
    panel_->Rhythm()->MarkBar(bar);
}

void QtExerciseWindow::RepaintMetronome() {
    // The metronome shows no beat until the next click; the claps drawn so far are redrawn.
    if (main_) main_->ShowBeat(0, 0);
    panel_->Rhythm()->Update();
}

void QtExerciseWindow::FocusClapPad() {
    if (!closing_ && panel_->ClapPad()->isVisible()) panel_->ClapPad()->setFocus();
}

bool QtExerciseWindow::ClapPadFocused() const {
    return panel_->ClapPad()->hasFocus();
}

void QtExerciseWindow::SetClapLamp(bool lit) {
    panel_->ClapPad()->SetLit(lit);
    // A tap came or went: its mark is drawn where it fell.
    panel_->Rhythm()->Update();
}

void QtExerciseWindow::WireDisplays() {
    // A generic lambda, because the three views offer the same pointer signals while their types
    // differ; View names the type whose signals are connected. The kinds reported are 0 for a
    // press, 1 for a move with a button held, 2 for a release and 3 for leaving.
    auto wire = [this](auto* view, DisplayId id) {
        using View = std::remove_pointer_t<decltype(view)>;
        auto report = [this, id](int kind, const DisplayHit& hit, bool right) {
            if (!input_ || closing_) return;
            // A pointer that is not on a valid tone is still reported, with a default tone, so the
            // kernel also learns of presses and releases beside the notes.
            tToneDef tone = hit.valid ? hit.tone : tToneDef{};
            input_->PointerInput(id, kind, tone, right);
        };
        connect(view, &View::pointerPressed, this,
                [report](const DisplayHit& hit, Qt::MouseButton b) {
                    report(0, hit, b == Qt::RightButton);
                });
        connect(view, &View::pointerMoved, this,
                [this, report, id](const DisplayHit& hit, Qt::MouseButtons buttons) {
                    // Without a button held a move only previews the note on the staff.
                    if (buttons & (Qt::LeftButton | Qt::RightButton))
                        report(1, hit, buttons & Qt::RightButton);
                    else if (id == DisplayId::Staff && hit.valid)
                        panel_->Staff()->SetEnteredNote(hit.tone);
                });
        connect(view, &View::pointerReleased, this,
                [report](const DisplayHit& hit, Qt::MouseButton b) {
                    report(2, hit, b == Qt::RightButton);
                });
        connect(view, &View::pointerLeft, this, [this, report, id]() {
            // The previewed note is removed here, as no further move will come to replace it.
            if (id == DisplayId::Staff) panel_->Staff()->SetEnteredNote(std::nullopt);
            report(3, DisplayHit{}, false);
        });
    };
    wire(panel_->Staff(), DisplayId::Staff);
    wire(panel_->Piano(), DisplayId::Piano);
    wire(panel_->Guitar(), DisplayId::Guitar);
    connect(panel_->Piano(), &PianoView::instrumentStepped, this, [this](int program) {
        if (instrumentStepped) instrumentStepped(program);
    });
}

// ---- main window ------------------------------------------------------------------------

void QtExerciseWindow::SetProgress(int percent) {
    if (main_) main_->SetProgress(percent);
}

void QtExerciseWindow::SetMidiInLamp(MidiInLamp lamp) {
    if (main_) main_->SetMidiInLamp(lamp);
}

void QtExerciseWindow::SetInputLevel(int level) {
    if (main_) main_->SetInputLevel(level);
}

void QtExerciseWindow::ShowPitch(int deviation, int note) {
    if (main_) main_->ShowPitch(deviation, note);
}

void QtExerciseWindow::AddDeviceNote(const std::string& text) {
    if (!main_) return;
    const QString said = DeviceStatus(main_);
    const QString note = QString::fromStdString(text);
    // Adds to the status already shown instead of replacing it, with two spaces between: "A"
    // followed by the note "B" reads "A  B".
    ShowDeviceStatus(main_, said.isEmpty() ? note : said + "  " + note);
}

void QtExerciseWindow::ShowBeat(int beat, int beatsPerBar) {
    if (main_) main_->ShowBeat(beat, beatsPerBar);
}

void QtExerciseWindow::ShowTip(int number) {
    if (showTip) showTip(number);
}

void QtExerciseWindow::PlayWave(const std::string& file) {
    if (playWave) playWave(file);
}

}  // namespace vl
