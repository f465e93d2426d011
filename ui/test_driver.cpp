/*
 * Plays a script of one command per line against the running program, by sending mouse and key
 * events to its widgets, and writes what they show as lines of JSON. Next takes the current line
 * and gives it to Run, which passes names it does not know to RunTutorCommand. A command answers
 * true when done, false to be tried again shortly, and throws to end the program with exit code 3.
 * What a command must remember between tries is kept in members such as commandStart_, waitUntil_
 * and singing_, while Observe counts the playback ends that wait-answerable compares.
 */
#include "ui/test_driver.h"

#include "ui/caption_walk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <thread>

#include "base/clock.h"
#include "core/kernel/kernel.h"
#include "exercises/intervalcomp/interval_comparison.h"
#include "exercises/rhythm/rhythm_reading.h"
#include "exercises/tones/tones_exercise.h"
#include "sound/player_event.h"
#include "ui/caption_walk.h"
#include "ui/dialogs.h"
#include "ui/exercise_menu.h"
#include "ui/exercise_window_qt.h"
#include "ui/help_window.h"
#include "ui/main_window.h"
#include "ui/settings_apply.h"
#include "ui/setup_window.h"

// Qt's own hand-over of a key to the shortcut map (as the window system's key events take it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace vl {

namespace {

// The longest a line may go on answering false before the script fails. It applies to the wait
// command too, whose time has to stay below it.
constexpr int kWaitLimitMs = 15000;

qint64 Now() {
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

TestDriver::TestDriver(TVirandoleMain& main, QtExerciseWindow& window, ExerciseMenu& menu,
                       tKelKernel& kernel, QtMessageSink& sink, const QString& script,
                       const QString& log)
    : main_(main), window_(window), menu_(menu), kernel_(kernel), sink_(sink) {
    // A script that cannot be opened leaves lines_ empty, and Next then has nothing to do. A log
    // that cannot be opened leaves log_ null, and Log drops its lines.
    QFile f(script);
    if (f.open(QIODevice::ReadOnly)) lines_ = QString::fromUtf8(f.readAll()).split('\n');
    if (!log.isEmpty()) log_ = std::fopen(log.toLocal8Bit().constData(), "w");
    // Messages of the program go into the same log as the script's own lines, so their order shows
    // which command raised them.
    sink_.record = [this](const std::string& caption, const std::string& text) {
        QJsonObject o{{"message", QString::fromStdString(text)},
                      {"caption", QString::fromStdString(caption)}};
        Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    };
    // Single shot, because Next sets the timer again itself with a delay that depends on how the
    // command ended. This also keeps a long command from being started twice.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Next(); });
    // The tips are written to the log, not shown.
    window_.showTip = [this](int n) { tips_ << QString::number(n); };
}

TestDriver::~TestDriver() {
    // The recorder holds a pointer to this driver, and the sink is only referenced here, so the
    // recorder is taken out before the driver and its log go.
    sink_.record = nullptr;
    if (log_) std::fclose(log_);
}

void TestDriver::Start() {
    timer_.start(50);
}

void TestDriver::Observe(const UiEvent& event) {
    // A running count rather than a flag: new-question and F5 note its value, and wait-answerable
    // waits for it to grow past that.
    if (event.type == kEvPlayerSync && AsPlayerSync(event).code == 5 /* playback finished */)
        ++playEnds_;
    if (event.type == kEvSynthStatus) synthStatus_ = AsSynthStatus(event).status;
}

void TestDriver::Log(const QString& json) {
    if (!log_) return;
    std::fprintf(log_, "%s\n", json.toUtf8().constData());
    // Flushed line by line, so that the log is complete up to the last command even when the
    // program ends abruptly.
    std::fflush(log_);
}

void TestDriver::Fail(const QString& why) {
    // line_ counts from 0; the log gives the line as an editor numbers it.
    QJsonObject o{{"error", why}, {"line", line_ + 1}};
    Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    main_.close();
    QApplication::exit(3);
}

// Handles at most one command per call and then returns to the event loop. Past the last line it
// sets no timer and the program simply goes on, so a script that should end the program needs a
// close line.
void TestDriver::Next() {
    while (line_ < lines_.size()) {
        // Everything from the first # is a comment, so "wait 500 # settle" runs as "wait 500". An
        // argument can therefore not contain a #.
        const QString text = lines_[line_].section('#', 0, 0).trimmed();
        if (text.isEmpty()) {
            ++line_;
            continue;
        }
        // Zero means that no try of this line was made yet. The start is kept over the tries, so
        // the limit covers the whole wait and not a single try.
        if (commandStart_ == 0) commandStart_ = Now();
        // Runs of spaces count as one separator. Commands that join their last words again, such
        // as modal-text, therefore type a single space where the script has several.
        const QStringList words = text.split(' ', Qt::SkipEmptyParts);
        bool done = false;
        QElapsedTimer took;
        took.start();
        try {
            // A handler that opens its own event loop keeps Run from returning until that loop
            // ends. The timer for the next line is set after it, so the script stands still
            // meanwhile.
            done = Run(words);
            if (took.elapsed() > 30 && qEnvironmentVariableIsSet("VL_STALL_TRACE"))
                std::fprintf(stderr, "    command %s: %lld ms\n", text.toUtf8().constData(),
                             static_cast<long long>(took.elapsed()));
        } catch (const std::exception& e) {
            Fail(QString("%1: %2").arg(text, e.what()));
            return;
        }
        if (!done) {
            // Checked after the try, so a command that succeeds late still counts and each command
            // runs at least once.
            if (Now() - commandStart_ > kWaitLimitMs) {
                Fail("timed out: " + text);
                return;
            }
            timer_.start(30);
            return;
        }
        ++line_;
        commandStart_ = 0;
        // Give the event loop a turn between commands, as a user would.
        timer_.start(60);
        return;
    }
}

// Sends a move, a press and a release directly to the widget, the buttons state being set for the
// press and empty for the release as Qt reports it. Nothing looks up which widget lies at the
// point, so callers check themselves that the target is visible. sendEvent is synchronous: the
// handlers have run when Click returns.
void TestDriver::Click(QWidget* widget, QPoint at, Qt::MouseButton button) {
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The tones asked for, in the order of the question. It is empty when the active exercise is not a
// tone exercise, and the callers then enter nothing and go straight to Evaluate.
std::vector<int> TestDriver::QuestionPitches() const {
    std::vector<int> pitches;
    if (auto* ex = dynamic_cast<tExTonesID*>(kernel_.Active()))
        for (const tToneRec& t : ex->QuestionTones)
            pitches.push_back(t.pitch);
    return pitches;
}

// Triggers the evaluation unless the exercise already counts as answered. A disabled action is
// passed over without an error, so a script that depends on the result should follow with
// wait-answered.
void TestDriver::Evaluate() {
    TExerciseBaseClass* ex = kernel_.Active();
    if (ex && !ex->Answered) {
        QAction* a = window_.Action(ActionId::Action_ExCtrl_Button4);
        if (a->isEnabled()) a->trigger();
    }
}

// Finds the number, from 1, of the first item that is the right answer or, for false, of the first
// that is not. With items 3, 4, 7 and 4 asked, true gives 2 and false gives 1. The result is 0
// when no item fits.
int TestDriver::RightAnswerTag(bool right) const {
    auto* ex = dynamic_cast<tExTonesID*>(kernel_.Active());
    if (!ex) throw std::runtime_error("no tone exercise is active");
    for (int i = 0; i < ex->ItemCount(); ++i) {
        const bool isRight = ex->Items[size_t(i)] == ex->Item;
        if (isRight == right) return i + 1;
    }
    return 0;
}

// Uses the window's own focus widget and not the application's, so it gives an answer while the
// main window is inactive. The window itself stands in when no child has the focus, so the result
// is not null.
QWidget* TestDriver::FocusTarget() const {
    QWidget* w = main_.focusWidget();
    return w ? w : static_cast<QWidget*>(&main_);
}

void TestDriver::Key(const QString& keys) {
    KeyTo(&main_, keys);
}

// Sends one key, written as in "Ctrl+S" or "Tab", to the focus widget of a window. Of a sequence
// with several keys the first is used. An unreadable name throws, so a misspelt key does not pass
// as a key without effect.
void TestDriver::KeyTo(QWidget* window, const QString& keys) {
    const QKeySequence seq = QKeySequence::fromString(keys, QKeySequence::PortableText);
    if (seq.isEmpty()) throw std::runtime_error("no such key " + keys.toStdString());
    const QKeyCombination combo = seq[0];
    const int key = combo.key();
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    QString text;
    // Widgets insert the event's text and not its key code, so letters need one. Qt's letter keys
    // have the codes of the capitals: A is 65, and 65 + 32 = 97 is a. With Ctrl or Alt the text
    // stays empty, as no letter is typed.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && !(mods & (Qt::ControlModifier | Qt::AltModifier)))
        text = QChar(mods.testFlag(Qt::ShiftModifier) ? key : key + 32);
    if (key == Qt::Key_Return) text = "\r";
    if (key == Qt::Key_Space) text = " ";
    window->activateWindow();
    auto focused = [window]() -> QWidget* {
        QWidget* w = window->focusWidget();
        return w ? w : window;
    };
    QWidget* target = focused();
    const ulong stamp = ulong(QDateTime::currentMSecsSinceEpoch());
    // A shortcut or a menu mnemonic takes the key before any widget.
    if (qt_sendShortcutOverrideEvent(target, stamp, key, mods, text, false, 1)) return;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    // The focus is asked for again because the press may have moved it: after Tab the release
    // belongs to the newly focused widget.
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(focused(), &release);
}

// The setup window counts only while it is the active modal window. With another modal window on
// top the result is null, as if it were closed.
TExSetupParentForm* TestDriver::SetupWindow() const {
    auto* form = dynamic_cast<TExSetupParentForm*>(QApplication::activeModalWidget());
    return form && form->isVisible() ? form : nullptr;
}

// Leaves exactly the given items checked, using the mouse and the keyboard as a user would.
// Numbers count from 1. Each step is verified at once, so the error names the item at which it
// went wrong.
void TestDriver::KeepItems(const QStringList& numbers) {
    TExSetupParentForm* form = SetupWindow();
    if (!form) throw std::runtime_error("the setup window is not open");
    TChordOps* page = form->ItemPage();
    if (!page->isVisible()) throw std::runtime_error("the item page is not shown");
    // Deselect all with its tool button.
    QToolButton* none = nullptr;
    // The action can have a button on more than one tool bar; a visible one is needed for the
    // click.
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(form->DeselectAllAction())))
            if (b->isVisible()) none = b;
    if (!none || !none->isEnabled()) throw std::runtime_error("no deselect-all button");
    Click(none, none->rect().center());
    QListWidget* list = page->List();
    for (const QString& number : numbers) {
        // A word that is no number becomes 0 and asks for row -1, for which the list has no item,
        // so it ends in the error below.
        QListWidgetItem* item = list->item(number.toInt() - 1);
        if (!item) throw std::runtime_error("no item " + number.toStdString());
        list->scrollToItem(item);
        // A click on the name makes the item current; Space checks it.
        Click(list->viewport(), list->visualItemRect(item).center());
        if (list->currentItem() != item)
            throw std::runtime_error("the click did not reach item " + number.toStdString());
        // KeyTo sends Space to the focus widget of the form, so the list must have the focus
        // first.
        list->setFocus(Qt::MouseFocusReason);
        KeyTo(form, "Space");
        // Space toggles the check mark. This is why everything was deselected before, and why a
        // number given twice fails here: its second turn unchecks the item.
        if (item->checkState() != Qt::Checked)
            throw std::runtime_error("Space did not check item " + number.toStdString());
    }
    // The log is read back from the list, so it shows the final check marks and not the numbers
    // that were asked for.
    QJsonArray checked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) checked.append(i + 1);
    LogJson(QJsonObject{{"setupChecked", checked}});
}

void TestDriver::LogJson(const QJsonObject& o) {
    Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// Answers with the keyboard alone: Tab into the answer buttons, arrows to the wanted one, Return
// to press it. Comparing tags picks the direction, so from button 2 to button 5 the key is Right.
bool TestDriver::AnswerKeys(bool right) {
    const int tag = RightAnswerTag(right);
    vl::AnswerButton* b = window_.Panel()->Answer(tag);
    if (!b || !b->isVisible()) throw std::runtime_error("no such answer button shown");
    Key("Tab");
    if (!dynamic_cast<vl::AnswerButton*>(FocusTarget()))
        throw std::runtime_error("Tab did not reach the answer buttons");
    // The number of arrow keys is limited to twice the number of buttons, so that arrows which do
    // not move the focus end in the error below and not in an endless loop.
    for (int i = 0; i < 2 * window_.Panel()->AnswerCount() && FocusTarget() != b; ++i)
        Key(dynamic_cast<vl::AnswerButton*>(FocusTarget())->Tag() < tag ? "Right" : "Left");
    if (FocusTarget() != b) throw std::runtime_error("the arrows did not reach the answer");
    Key("Return");
    return true;
}

bool TestDriver::AnswerButton(bool right) {
    const int tag = RightAnswerTag(right);
    vl::AnswerButton* b = window_.Panel()->Answer(tag);
    if (!b || !b->isVisible()) throw std::runtime_error("no such answer button shown");
    Click(b, b->rect().center());
    return true;
}

// Finds each question tone by asking the piano's geometry which key lies at a point, then clicks
// there. This depends on neither the size of the view nor the range of its keys.
bool TestDriver::AnswerPiano() {
    PianoView* piano = window_.Panel()->Piano();
    if (!piano->isVisible()) throw std::runtime_error("the piano is not shown");
    const PianoGeometry& g = piano->Geometry();
    for (int pitch : QuestionPitches()) {
        bool found = false;
        // The lower part of a white key, or the middle of a black one.
        for (int y : {g.KeyBox.h - 12, g.KeyBox.h / 3}) {
            // The scan goes from the left in steps of 2, so the first hit lies close to the left
            // edge of the key; the click is placed 3 pixels further in. Points in a caption zone
            // are passed over. The scan uses coordinates of KeyBox, so its origin is added for the
            // click.
            for (int x = 0; x < g.KeyBox.w && !found; x += 2) {
                std::optional<int> key = g.KeyAt(x, y);
                if (key && *key == pitch && !(g.CaptionZoneAt(x, y) >= 0)) {
                    Click(piano, QPoint(g.KeyBox.x + x + 3, g.KeyBox.y + y));
                    found = true;
                }
            }
            if (found) break;
        }
        if (!found) throw std::runtime_error("no key on the piano for a question tone");
    }
    Evaluate();
    return true;
}

// Searches the staff from top to bottom for the height whose note is nearest to each question
// tone, clicks there, and then evaluates.
bool TestDriver::AnswerStaff() {
    SheetView* staff = window_.Panel()->Staff();
    if (!staff->isVisible()) throw std::runtime_error("the staff is not shown");
    const PixelBox area = staff->DrawingArea();
    for (int pitch : QuestionPitches()) {
        // The line or space nearest to the tone (an accidental outside the key is not set).
        int best = -1, bestDistance = 1000;
        for (int y = 0; y < staff->ContentHeight() && y < 1200; ++y) {
            const tToneDef t = staff->Sheet().NoteAtY(y);
            const int d = std::abs(t.pitch - pitch);
            // The strict comparison keeps the upper place when two are equally near: for pitch 61
            // between notes 62 and 60, both one away, the first height that gives 62 wins.
            if (d < bestDistance) {
                bestDistance = d;
                best = y;
            }
        }
        if (best < 0) throw std::runtime_error("no place on the staff for a question tone");
        const int x = staff->Sheet().FirstNoteX() + 60;
        // The height found belongs to the whole sheet; subtracting the scroll position and adding
        // the origin of the drawing area gives the point in the widget.
        Click(staff, QPoint(area.x + x, area.y + best - staff->ScrollPosition()));
    }
    Evaluate();
    return true;
}

// Switches MIDI input on if needed and posts the notes to the program's event queue. It returns
// before the answer is evaluated, so the script has to wait for that with wait-answered.
bool TestDriver::AnswerMidi() {
    if (!window_.ActionChecked(ActionId::Action_AnswerInput_MidiIn))
        window_.Action(ActionId::Action_AnswerInput_MidiIn)->trigger();
    const std::vector<int> pitches = QuestionPitches();
    UiEventQueue& q = kernel_.Events();
    // All the keys go down (0x90, note on) before the first one comes up (0x80, note off), so the
    // tones are held together like a chord.
    for (int p : pitches)
        q.Post(MakeMidiInEvent(PackMidi(0x90, p, 96), 0));
    for (int p : pitches)
        q.Post(MakeMidiInEvent(PackMidi(0x80, p, 0), 0));
    // The events arrive through the event loop; evaluate once they are in.
    QTimer::singleShot(400, this, [this] {
        LogState("midi-entered");
        Evaluate();
    });
    return true;
}

// The right button is the one with the larger interval. Button 0 is A and button 1 is B: spans of
// 7 for A and 4 for B give 0, and equal spans give 1. The wrong answer is the other button, 1 -
// larger.
bool TestDriver::AnswerAB(bool right) {
    auto* ex = dynamic_cast<TIntervalSam*>(kernel_.Active());
    if (!ex) throw std::runtime_error("interval comparison is not active");
    const int larger = TIntervalSam::Span(ex->TonesB) < TIntervalSam::Span(ex->TonesA) ? 0 : 1;
    QPushButton* b = window_.Panel()->ButtonAB(right ? larger : 1 - larger);
    if (!b->isVisible()) throw std::runtime_error("buttons A and B are not shown");
    Click(b, b->rect().center());
    return true;
}

// Writes the visible state of the main window as one line of JSON. It works without an active
// exercise, the fields that need one then being false or 0; rhythm and tone exercises add fields
// of their own.
void TestDriver::LogState(const QString& name) {
    TExerciseBaseClass* ex = kernel_.Active();
    QJsonObject o{
        {"name", name},
        {"exercise", kernel_.ActiveExercise()},
        {"info", QString::fromStdString(window_.Label(LabelId::Label_Info))},
        {"icon", window_.Panel()->Info()->Icon()},
        {"correctTotal", QString::fromStdString(window_.Label(LabelId::Label_CorrectTotal))},
        {"score", QString::fromStdString(window_.Label(LabelId::Label_Score))},
        {"answered", ex ? ex->Answered : false},
        {"questions", ex ? ex->QuestionCount : 0},
        {"caption", main_.windowTitle()},
        {"focus", FocusTarget()->objectName()},
        {"popup", QApplication::activePopupWidget() != nullptr},
        {"tips", tips_.join(' ')},
        {"stopEnabled", window_.Panel()->Control(4)->isEnabled()},
        {"stopActionEnabled", window_.Action(ActionId::Action_ExCtrl_Stop)->isEnabled()},
        {"exerciseTime", QString::fromStdString(window_.Label(LabelId::Label_ExerciseTime))},
        {"tooSmall", window_.LayoutTooSmall()},
    };
    // Hidden answer buttons are left out, so positions in this list can differ from the tags.
    QJsonArray buttons;
    for (int tag = 1; tag <= window_.Panel()->AnswerCount(); ++tag)
        if (window_.Panel()->Answer(tag)->isVisible())
            buttons.append(window_.Panel()->Answer(tag)->text());
    o["buttons"] = buttons;
    if (auto* reading = dynamic_cast<TRhythmReading*>(ex)) {
        const tClapRhythm& r = reading->ClapRhythm();
        o["lastScore"] = ex->LastScore;
        o["claps"] = r.ClapCount();
        o["verdictText"] = r.LastEvaluation().verdictText;
        o["rhythmNotes"] = int(r.NoteCount());
        o["rhythmRows"] = window_.Panel()->Rhythm()->Layout().rows;
        o["clapPadFocused"] = window_.ClapPadFocused();
        QStringList marks;
        for (const tRhythmNote& n : r.Notes(0))
            marks << QString::number(n.Mark);
        o["marks"] = marks.join(' ');
        // The longest delay with which a press of the latest rhythm-taps run was handled, which
        // tells whether the UI thread was really held up during the taps.
        o["tapsHandledLateMs"] = tapLateMs_;
    }
    if (auto* tones = dynamic_cast<tExTonesID*>(ex)) {
        QStringList q, a;
        for (const tToneRec& t : tones->QuestionTones)
            q << QString::number(t.pitch);
        for (const tToneRec& t : tones->AnswerTones)
            a << QString::number(t.pitch);
        o["questionTones"] = q.join(' ');
        o["answerTones"] = a.join(' ');
        o["item"] = int(tones->Item);
    }
    Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// Carries out commands on the active modal window. The first argument is a name, for log-modal
// just a label for the log line, for the others the object name of the widget or the file to
// write.
bool TestDriver::ModalCommand(const QString& cmd, const QStringList& args) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) throw std::runtime_error("no modal window is open");
    const QString name = args.value(0);
    if (cmd == "modal-screenshot") {
        const bool ok = modal->grab().save(name);
        LogJson(QJsonObject{{"screenshot", name}, {"saved", ok}});
        return true;
    }
    if (cmd == "log-modal") {
        // What the window shows: its texts by object name, the rows of its lists and trees.
        QJsonObject o{{"modal", name}, {"window", modal->objectName()}};
        for (QLineEdit* e : modal->findChildren<QLineEdit*>())
            if (!e->objectName().isEmpty()) o[e->objectName()] = e->text();
        for (QListWidget* l : modal->findChildren<QListWidget*>()) {
            QJsonArray rows;
            for (int i = 0; i < l->count(); ++i)
                rows.append(l->item(i)->text());
            o[l->objectName()] = rows;
        }
        // Only the top-level rows of a tree are written, the columns of a row joined with |, as in
        // "Seconds|12|80".
        for (QTreeWidget* t : modal->findChildren<QTreeWidget*>()) {
            QJsonArray rows;
            for (int i = 0; i < t->topLevelItemCount(); ++i) {
                QStringList cells;
                for (int c = 0; c < t->columnCount(); ++c)
                    cells << t->topLevelItem(i)->text(c).trimmed();
                rows.append(cells.join('|'));
            }
            o[t->objectName()] = rows;
        }
        LogJson(o);
        return true;
    }
    QWidget* target = modal->findChild<QWidget*>(name);
    if (!target || !target->isVisible())
        throw std::runtime_error(cmd.toStdString() + ": no " + name.toStdString());
    if (cmd == "modal-click") {
        if (!target->isEnabled()) throw std::runtime_error(name.toStdString() + " is disabled");
        Click(target, target->rect().center());
        return true;
    }
    // modal-text NAME TEXT: the field emptied, then the text typed key by key.
    auto* edit = qobject_cast<QLineEdit*>(target);
    if (!edit) throw std::runtime_error(name.toStdString() + " takes no text");
    // Deleting the selection with a key and typing each character makes the field emit textEdited
    // as for a user, which setText would not do. The key code can stay unknown, because QLineEdit
    // inserts the text of the event.
    edit->setFocus();
    edit->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(edit, &del);
    for (const QChar c : args.mid(1).join(' ')) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
    return true;
}

// Carries out one try of a command. As false leads to the same call again about 30 ms later, a
// command should act only in the try that returns true, or remember in a member that it has acted.
// Missing arguments read as empty strings, and as 0 where a number is wanted.
bool TestDriver::Run(const QStringList& w) {
    const QString cmd = w.value(0);
    const QString arg = w.value(1);
    if (cmd == "wait-menu") return kernel_.ActiveExercise() == 0 && menu_.isVisible();
    // Without a soundfont the synthesizer never reports; 20 s is then enough to know.
    if (cmd == "wait-synth") return synthStatus_ >= 0 || Now() - commandStart_ > 20000;
    if (cmd == "log-window") {
        QJsonObject o{{"window", main_.windowTitle()},
                      {"status", DeviceStatus(&main_)},
                      {"synth", synthStatus_}};
        // The title as the window system got it (the platform may add to it), when xprop is
        // there to ask.
        QProcess xprop;
        // This blocks the UI thread for up to 5 seconds. If xprop is missing or fails, shownTitle
        // is left out and the command still succeeds.
        xprop.start("xprop", {"-id", QString::number(main_.winId()), "_NET_WM_NAME"});
        if (xprop.waitForFinished(5000) && xprop.exitCode() == 0)
            o["shownTitle"] = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        return true;
    }
    if (cmd == "log-captions") {
        LogJson(QJsonObject{{"captions", arg}, {"shown", CaptionsOfVisibleWindows()}});
        return true;
    }
    // A button that cannot be pressed is an error here and is not waited for; put wait-menu before
    // this line when the menu may not be up yet.
    if (cmd == "menu-exercise") {
        QToolButton* b = menu_.ExerciseButton(arg.toInt());
        if (!b->isVisible() || !b->isEnabled())
            throw std::runtime_error("exercise button not available");
        Click(b, b->rect().center());
        return true;
    }
    if (cmd == "menu-focus") {
        main_.activateWindow();
        menu_.ExerciseButton(arg.toInt())->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Sends the enter event alone: the real pointer stays where it is, and no leave event follows.
    if (cmd == "menu-hover") {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(menu_.ExerciseButton(arg.toInt()), &enter);
        return true;
    }
    if (cmd == "begin") {
        if (!menu_.BeginButton()->isEnabled()) throw std::runtime_error("Begin is disabled");
        Click(menu_.BeginButton(), menu_.BeginButton()->rect().center());
        return true;
    }
    // The number of the exercise is not enough, as the kernel may still be switching; a command
    // that came too early would meet a window in between two exercises.
    if (cmd == "wait-exercise")
        return kernel_.ActiveExercise() == arg.toInt() && !kernel_.Switching();
    if (cmd == "action") {
        QAction* a = main_.ItemNamed(arg);
        if (!a) throw std::runtime_error("no action " + arg.toStdString());
        // trigger() on a disabled action does nothing and reports nothing, so this is made an
        // error.
        if (!a->isEnabled()) throw std::runtime_error("action disabled: " + arg.toStdString());
        a->trigger();
        return true;
    }
    if (cmd == "new-question") {
        ControlButton* b = window_.Panel()->Control(0);
        // Waits for the button to be enabled. The count of playback ends is noted just before the
        // click, so an end that arrives at any time after it satisfies wait-answerable, while one
        // from an earlier question does not.
        if (!b->isEnabled()) return false;
        playEndsAtQuestion_ = playEnds_;
        Click(b, b->rect().center());
        return true;
    }
    if (cmd == "wait-answerable") return playEnds_ > playEndsAtQuestion_;
    // Any argument but "wrong" asks for the right answer, a missing one included. The same holds
    // for answer-ab and answer-keys.
    if (cmd == "answer-button") return AnswerButton(arg != "wrong");
    if (cmd == "answer-piano") return AnswerPiano();
    if (cmd == "answer-staff") return AnswerStaff();
    if (cmd == "answer-midi") return AnswerMidi();
    if (cmd == "answer-ab") return AnswerAB(arg != "wrong");
    if (cmd == "answer-keys") return AnswerKeys(arg != "wrong");
    if (cmd == "key") {
        // A key waits until the main window is active again (after a modal window closed,
        // the window system gives it back a moment later).
        if (QApplication::activeWindow() != &main_) {
            main_.activateWindow();
            return false;
        }
        // F5 asks a new question: what follows waits for its playing.
        if (arg == "F5") playEndsAtQuestion_ = playEnds_;
        Key(arg);
        return true;
    }
    if (cmd == "mic-play") {
        if (!singWav || !singWav(arg)) throw std::runtime_error("cannot play " + arg.toStdString());
        return true;
    }
    if (cmd == "log-modal-text") {
        QWidget* modal = QApplication::activeModalWidget();
        auto* label = modal ? modal->findChild<QLabel*>(arg) : nullptr;
        if (!label) throw std::runtime_error("no label " + arg.toStdString());
        LogJson(QJsonObject{{"label", arg}, {"text", label->text()}});
        return true;
    }
    // Works over several tries: the first hands over one file per question tone, for example
    // tone-60.wav in the given folder, and sets singing_. Later tries wait for the microphone to
    // fall idle and then 600 ms more before evaluating. All of it, the singing included, must fit
    // into the time limit of a command.
    if (cmd == "answer-sing") {
        if (!singWav || !micIdle) throw std::runtime_error("no scripted microphone");
        if (!singing_) {
            for (int pitch : QuestionPitches())
                if (!singWav(arg + QString("/tone-%1.wav").arg(pitch)))
                    throw std::runtime_error("cannot sing tone " + std::to_string(pitch));
            singing_ = true;
            sungAt_ = 0;
            return false;
        }
        // sungAt_ keeps the moment at which the microphone was first seen idle; 0 means not yet.
        if (!micIdle()) return false;
        // The last tone's end has still to reach the exercise.
        if (sungAt_ == 0) sungAt_ = Now();
        if (Now() - sungAt_ < 600) return false;
        singing_ = false;
        Evaluate();
        return true;
    }
    if (cmd == "wait-answered") {
        TExerciseBaseClass* ex = kernel_.Active();
        return ex && ex->Answered;
    }
    if (cmd == "log") {
        LogState(arg);
        return true;
    }
    if (cmd == "screenshot") {
        const bool ok = main_.grab().save(arg);
        QJsonObject o{{"screenshot", arg}, {"saved", ok}};
        Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        return true;
    }
    // The three commands share the search for a visible top-level window by object name. Not
    // finding one means "try again" for wait-window and is an error for the other two.
    if (cmd == "wait-window" || cmd == "window-screenshot" || cmd == "log-grid") {
        QWidget* found = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == arg) found = top;
        if (cmd == "wait-window") return found != nullptr;
        if (!found) throw std::runtime_error("no window " + arg.toStdString() + " is shown");
        QJsonObject o{{"window", arg}};
        if (cmd == "window-screenshot") {
            o["screenshot"] = w.value(2);
            o["saved"] = found->grab().save(w.value(2));
        } else {
            auto* grid = found->findChild<QTableView*>();
            if (!grid || !grid->model()) throw std::runtime_error("the window has no grid");
            const QAbstractItemModel* m = grid->model();
            QJsonArray header, firstColumn;
            for (int c = 0; c < m->columnCount(); ++c)
                header.append(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            // At most 20 rows of the first column are written, to keep the log line short; "rows"
            // still gives the full count.
            for (int r = 0; r < m->rowCount() && r < 20; ++r)
                firstColumn.append(m->index(r, 0).data().toString());
            o["rows"] = m->rowCount();
            o["header"] = header;
            o["firstColumn"] = firstColumn;
        }
        Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        return true;
    }
    if (cmd == "wait-setup") return SetupWindow() != nullptr;
    if (cmd == "wait-no-modal") return QApplication::activeModalWidget() == nullptr;
    if (cmd == "modal-key") {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) throw std::runtime_error("no modal window is open");
        // Its shortcuts and mnemonics answer once the window system made it active.
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return false;
        }
        KeyTo(modal, arg);
        return true;
    }
    if (cmd == "log-help") {
        HelpWindow* help = OpenHelpWindow();
        // The page is an empty string while no help window is visible, so the command can also
        // confirm that help is closed.
        QJsonObject o{{"name", arg},
                      {"help", help && help->isVisible() ? help->CurrentPage() : ""}};
        if (help && help->parentWidget())
            o["helpOwner"] = help->parentWidget()->window()->objectName();
        Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        return true;
    }
    if (cmd == "screenshot-help") {
        HelpWindow* help = OpenHelpWindow();
        if (!help) throw std::runtime_error("the help window is not open");
        const bool ok = help->grab().save(arg);
        QJsonObject o{{"screenshot", arg}, {"saved", ok}};
        Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        return true;
    }
    if (cmd == "log-action") {
        QAction* action = main_.findChild<QAction*>(arg);
        if (!action) throw std::runtime_error("no action " + arg.toStdString());
        QJsonObject o{{"name", arg}, {"visible", action->isVisible()}};
        Log(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        return true;
    }
    if (cmd == "close-help") {
        // Having no help window to close is not an error, so a script may use this line to tidy up
        // at any point.
        if (HelpWindow* help = OpenHelpWindow()) help->close();
        return true;
    }
    if (cmd == "wait-modal") {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == arg && modal->isVisible();
    }
    if (cmd == "modal-text" || cmd == "log-modal") return ModalCommand(cmd, w.mid(1));
    // Rejects the dialog, which has the effect of Cancel or Escape and not of OK.
    if (cmd == "modal-close") {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) throw std::runtime_error("no modal dialog is open");
        dialog->reject();
        return true;
    }
    if (cmd == "modal-screenshot") {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) throw std::runtime_error("no modal window is open");
        const bool ok = modal->grab().save(arg);
        LogJson(QJsonObject{{"screenshot", arg}, {"saved", ok}});
        return true;
    }
    if (cmd == "log-modal-page") {
        QWidget* modal = QApplication::activeModalWidget();
        auto* tabs = modal ? modal->findChild<QTabWidget*>() : nullptr;
        if (!tabs) throw std::runtime_error("no modal window with pages is open");
        LogJson(QJsonObject{{"modalPage", arg}, {"page", tabs->currentIndex()}});
        return true;
    }
    if (cmd == "modal-page" || cmd == "modal-click" || cmd == "modal-value" ||
        cmd == "modal-select") {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) throw std::runtime_error("no modal window is open");
        if (cmd == "modal-page") {
            auto* tabs = modal->findChild<QTabWidget*>();
            if (!tabs) throw std::runtime_error("the modal window has no pages");
            QTabBar* bar = tabs->tabBar();
            // Clicks the tab itself. If the page has not changed afterwards, the answer is false
            // and the next try clicks again.
            Click(bar, bar->tabRect(arg.toInt()).center());
            return tabs->currentIndex() == arg.toInt();
        }
        QWidget* target = modal->findChild<QWidget*>(arg);
        if (!target || !target->isEnabled())
            throw std::runtime_error(cmd.toStdString() + ": no enabled " + arg.toStdString());
        const QString value = w.mid(2).join(' ');
        if (cmd == "modal-click") {
            Click(target, target->rect().center());
        } else if (cmd == "modal-value") {
            // The value is set by the program and not typed. A spin box or slider limits it to its
            // own range, while the log line below repeats the value asked for: 200 is logged even
            // where the maximum is 100.
            if (auto* spin = qobject_cast<QSpinBox*>(target))
                spin->setValue(value.toInt());
            else if (auto* slider = qobject_cast<QSlider*>(target))
                slider->setValue(value.toInt());
            else if (auto* box = qobject_cast<QCheckBox*>(target))
                box->setChecked(value.toInt() != 0);
            else
                throw std::runtime_error("modal-value: not a value control");
        } else if (auto* list = qobject_cast<QListWidget*>(target)) {
            // The whole text must match, but upper and lower case are not told apart.
            const QList<QListWidgetItem*> items = list->findItems(value, Qt::MatchFixedString);
            if (items.isEmpty())
                throw std::runtime_error("modal-select: no item " + value.toStdString());
            list->scrollToItem(items.front());
            Click(list->viewport(), list->visualItemRect(items.front()).center());
        } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
            const int i = combo->findText(value, Qt::MatchFixedString);
            if (i < 0) throw std::runtime_error("modal-select: no entry " + value.toStdString());
            combo->setCurrentIndex(i);
            // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so
            // it is emitted here for the handlers that listen to it.
            emit combo->activated(i);
        } else {
            throw std::runtime_error("modal-select: not a list");
        }
        LogJson(QJsonObject{{cmd, arg}, {"value", value}});
        return true;
    }
    if (cmd == "log-setup") {
        TExSetupParentForm* form = SetupWindow();
        if (!form) throw std::runtime_error("the setup window is not open");
        // Stays 0 when none of the twelve exercise actions is checked.
        int exercise = 0;
        for (int n = 1; n <= 12; ++n)
            if (QAction* a = form->ExerciseAction(n); a && a->isChecked()) exercise = n;
        LogJson(QJsonObject{{"setupWindow", arg},
                            {"exercise", exercise},
                            {"activeExercise", kernel_.ActiveExercise()}});
        return true;
    }
    if (cmd == "setup-keep-items") {
        KeepItems(w.mid(1));
        return true;
    }
    if (cmd == "setup-ok" || cmd == "setup-cancel") {
        TExSetupParentForm* form = SetupWindow();
        if (!form) throw std::runtime_error("the setup window is not open");
        QPushButton* b = cmd == "setup-ok" ? form->OkButton() : form->CancelButton();
        if (!b->isEnabled()) throw std::runtime_error(cmd.toStdString() + ": button disabled");
        Click(b, b->rect().center());
        return true;
    }
    if (cmd == "save-setup") {
        if (!saveSetupAs) throw std::runtime_error("setups cannot be saved here");
        const bool ok = saveSetupAs(arg);
        // Logged before the check, so that a failed save is on record in the log as well as in the
        // error.
        LogJson(QJsonObject{{"savedSetup", arg}, {"ok", ok}});
        if (!ok) throw std::runtime_error("the setup was not saved");
        return true;
    }
    if (cmd == "message-answer") {
        // Adds to the answers held by the sink; it has to come before the command that raises the
        // message. Anything but "yes" or "no" means Cancel.
        sink_.answers.push_back(arg == "yes"  ? MsgResult::Yes
                                : arg == "no" ? MsgResult::No
                                              : MsgResult::Cancel);
        return true;
    }
    if (cmd == "control-button") {
        // Numbers outside 0 to 4 are moved to the nearest end, so 9 presses button 4. A disabled
        // button is waited for.
        ControlButton* b = window_.Panel()->Control(std::clamp(arg.toInt(), 0, 4));
        if (!b->isEnabled()) return false;
        Click(b, b->rect().center());
        return true;
    }
    if (cmd == "rhythm-setup") {
        // The words are bars, tempo and then the note entries: "rhythm-setup 2 90 5 7" asks for 2
        // bars at tempo 90 with entries 5 and 7. Without entries the quarter note is used, so that
        // there is something to make a rhythm from.
        std::vector<int> entries;
        for (int i = 3; i < int(w.size()); ++i)
            entries.push_back(w[i].toInt());
        if (entries.empty()) entries.push_back(kQuarterEntry);
        RhythmSetup(w.value(1).toInt(), w.value(2).toInt(), entries);
        return true;
    }
    if (cmd == "rhythm-taps") return RhythmTaps(w.mid(1));
    if (cmd == "busy") {
        // The UI thread does nothing else for a while, as under a slow repaint.
        std::this_thread::sleep_for(std::chrono::milliseconds(arg.toInt()));
        return true;
    }
    if (cmd == "wait") {
        // The first try sets the end of the wait and the later ones compare against it. It must go
        // back to 0 when done, or the next wait line would find an end already past and not wait.
        if (waitUntil_ == 0) waitUntil_ = Now() + arg.toInt();
        if (Now() < waitUntil_) return false;
        waitUntil_ = 0;
        return true;
    }
    if (cmd == "resize") {
        main_.resize(arg.toInt(), w.value(2).toInt());
        return true;
    }
    if (cmd == "close") {
        // Logged before closing, because the program may be gone afterwards. A window that refuses
        // to close stays visible, and then the application is not quit and the script goes on.
        Log("{\"closing\":true}");
        main_.close();
        if (!main_.isVisible()) QApplication::quit();
        return true;
    }
    // An empty result means that the tutor commands do not know the name either; a contained false
    // still means "try again".
    if (std::optional<bool> done = RunTutorCommand(w)) return *done;
    throw std::runtime_error("unknown command " + cmd.toStdString());
}

// Sets up a plain rhythm for the reading exercise: 4/4 and the given note entries, without rests,
// ties or swing. It edits a copy of the current setup and hands it over whole through
// SetupChanged, so the other settings stay as they are.
void TestDriver::RhythmSetup(int bars, int tempo, const std::vector<int>& entries) {
    tExSetupV5 edited = kernel_.CurrentSetup();
    tRhythmExSetup& r = edited.RhythmEx(exercise::kRhythmReading);
    for (int n = 1; n <= 14; ++n)
        r.SetTimeSignature(n, n == 4);  // 4/4
    // Every entry is set explicitly, so those of the earlier setup are switched off. Numbers
    // outside 1 to kNoteEntryCount have no effect.
    for (int n = 1; n <= kNoteEntryCount; ++n)
        r.SetNoteEntry(n, std::find(entries.begin(), entries.end(), n) != entries.end());
    // Bars and tempo outside the permitted range are moved to its nearest limit without an error.
    r.SetBars(std::clamp(bars, tRhythmExSetup::kMinBars, tRhythmExSetup::kMaxBars));
    r.SetRests(false);
    r.SetTies(false);
    r.SetSwing(0);
    r.SetStrictness(1);
    r.SetSpeed(std::clamp(tempo, tRhythmExSetup::kMinSpeed, tRhythmExSetup::kMaxSpeed));
    kernel_.SetupChanged(edited);
}

// Plans key presses for a whole rhythm and returns while they are still to come, so a script
// follows it with wait-answered. The words are groups of three: "late 3 80" delays the third clap
// by 80 ms, and "busy 5 400" holds the UI thread for 400 ms around the fifth. Of several busy
// groups the last one counts.
bool TestDriver::RhythmTaps(const QStringList& words) {
    auto* reading = dynamic_cast<TRhythmReading*>(kernel_.Active());
    if (!reading || !reading->RecordClaps) return false;  // until the attempt is prepared
    std::map<int, int> lateMs;                            // by note (from 1)
    int busyNote = 0, busyMs = 0;
    for (int i = 0; i + 2 < int(words.size()); i += 3) {
        if (words[i] == "late")
            lateMs[words[i + 1].toInt()] = words[i + 2].toInt();
        else if (words[i] == "busy") {
            busyNote = words[i + 1].toInt();
            busyMs = words[i + 2].toInt();
        }
    }
    // The notes to clap, at their onsets from the first one, which starts the clock.
    const tClapRhythm& r = reading->ClapRhythm();
    // Rests and notes tied to the one before are not clapped. The numbers in late and busy count
    // the claps in this list and not the notes of the staff.
    std::vector<int> onsets;
    for (const tRhythmNote& n : r.Notes(0))
        if (!n.IsRest && !n.Tied) onsets.push_back(n.Onset);
    if (onsets.empty()) {
        Fail("rhythm-taps: the rhythm has no note to clap");
        return true;
    }
    // A key that taps nothing, stamped now, lets the program learn the clock of the stamps
    // before the first tap, as a user's earlier keys and clicks do.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, Qt::Key_Shift, Qt::NoModifier);
        e.setTimestamp(ulong(DefaultClock().MonotonicMs()));
        QApplication::sendEvent(&main_, &e);
    }
    // The first tap lies half a second ahead, which leaves time to set all the timers before one
    // is due.
    const int64_t firstMs = DefaultClock().MonotonicMs() + 500;
    QJsonArray planned;
    for (size_t i = 0; i < onsets.size(); ++i) {
        // The key is held for half the distance to the next onset, but at least 20 and at most 120
        // ms: a distance of 500 gives 120, one of 60 gives 30. The last clap has no successor and
        // takes 200, which gives 100.
        const int64_t gap = i + 1 < onsets.size() ? onsets[i + 1] - onsets[i] : 200;
        int64_t at = firstMs + onsets[i] - onsets[0];
        if (auto late = lateMs.find(int(i) + 1); late != lateMs.end()) at += late->second;
        const int64_t release = at + std::clamp<int64_t>(gap / 2, 20, 120);
        // The log holds the planned moments relative to the first onset, lateness included: onsets
        // 0, 500, 1000 with the third 80 ms late give 0, 500, 1080.
        planned.append(qint64(at - firstMs));
        // Each key event carries the moment it stands for as its time stamp (monotonic ms),
        // whenever the UI thread gets to it.
        auto send = [this](bool press, int64_t stampMs) {
            // A moment already past gives a negative delay, which is raised to 0 below; the event
            // then goes out at once but keeps its stamp.
            const int64_t due = stampMs - DefaultClock().MonotonicMs();
            QTimer::singleShot(
                std::max<int64_t>(0, due), Qt::PreciseTimer, this, [this, press, stampMs] {
                    QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                                press ? Qt::ControlModifier : Qt::NoModifier, 37, 0xFFE3, 0);
                    e.setTimestamp(ulong(stampMs));
                    // How late the UI thread got to the tap.
                    const int64_t late = DefaultClock().MonotonicMs() - stampMs;
                    // Measured before the event is sent, so the time the program takes to handle
                    // the tap is not counted. Only the largest value is kept.
                    if (press && late > tapLateMs_) tapLateMs_ = int(late);
                    QApplication::sendEvent(&main_, &e);
                });
        };
        send(true, at);
        send(false, release);
        if (int(i) + 1 == busyNote) {
            // The UI thread is held from just before this tap until well after it.
            const int64_t from = at - 10 - DefaultClock().MonotonicMs();
            // Sleeping in a timer's handler keeps the event loop from running, so the taps due
            // meanwhile are delivered afterwards with their planned stamps. A busy time of 400
            // lasts from 10 ms before the tap to about 390 ms after it.
            QTimer::singleShot(std::max<int64_t>(0, from), Qt::PreciseTimer, this, [busyMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(busyMs));
            });
        }
    }
    // The timers set above cannot fire before control is back in the event loop, so this clears
    // the value of an earlier run and loses none of this one.
    tapLateMs_ = 0;
    LogJson(QJsonObject{{"rhythmTaps", planned}});
    return true;
}

// ---- the tutor ----
// The tutor's dialogs are modal and open inside the handler of a click; the clicks that can
// open them are made from the event loop, so that the script goes on inside the dialog's loop.

std::optional<bool> TestDriver::RunTutorCommand(const QStringList& w) {
    // An empty result tells Run that the name is not known here. The modal window is looked up
    // anew in each try, so a command that returned false sees a dialog opened since.
    const QString cmd = w.value(0);
    const QString arg = w.value(1);
    QWidget* modal = QApplication::activeModalWidget();
    auto modalNamed = [&](const QString& name) -> QWidget* {
        if (!modal || modal->objectName() != name)
            throw std::runtime_error("the modal window is not " + name.toStdString());
        return modal;
    };
    if (cmd == "menu-mode") {
        QRadioButton* r = menu_.ModeButton(arg.toInt());
        if (!r->isVisible() || !r->isEnabled())
            throw std::runtime_error("the mode " + arg.toStdString() + " cannot be chosen");
        // A radio button reacts to clicks on its indicator and label, and the middle of a wide one
        // can lie beyond both; 8 pixels from the left edge is on the indicator.
        Click(r, QPoint(8, r->height() / 2));
        return true;
    }
    if (cmd == "menu-hover-mode") {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(menu_.ModeButton(arg.toInt()), &enter);
        return true;
    }
    if (cmd == "begin-later") {
        if (!menu_.BeginButton()->isEnabled()) throw std::runtime_error("Begin is disabled");
        // With no delay the timer fires on the next turn of the event loop, after this command has
        // returned and the timer for the next line is set. That line can then run inside the loop
        // of the dialog the click opens.
        QTimer::singleShot(
            0, this, [this] { Click(menu_.BeginButton(), menu_.BeginButton()->rect().center()); });
        return true;
    }
    if (cmd == "answer-later") {
        const bool right = arg != "wrong";
        // No fitting item yet, so the command waits for the question. The check is made here
        // because a timer's handler cannot ask for another try.
        if (RightAnswerTag(right) == 0) return false;
        QTimer::singleShot(0, this, [this, right] {
            // The click runs from the event loop, outside the try block of Next, and an exception
            // must not pass through Qt's event handling. It is therefore caught here and ends the
            // script through Fail.
            try {
                AnswerButton(right);
            } catch (const std::exception& e) {
                Fail(QString("answer-later: %1").arg(e.what()));
            }
        });
        return true;
    }
    if (cmd == "wait-dialog") return modal && modal->objectName() == arg && modal->isVisible();
    if (cmd == "dialog-click" || cmd == "dialog-choose") {
        QWidget* dialog = modal;
        if (!dialog) throw std::runtime_error("no modal window is open");
        auto* b = dialog->findChild<QAbstractButton*>(arg);
        if (!b || !b->isVisible() || !b->isEnabled())
            throw std::runtime_error("no enabled button " + arg.toStdString());
        // setChecked changes the choice and emits toggled but not clicked, so it runs no click
        // handler. The click is deferred with the button as its context, so it is dropped if the
        // button is destroyed first.
        if (cmd == "dialog-choose")
            b->setChecked(true);
        else  // after this command returns: the click may close the dialog's loop
            QTimer::singleShot(0, b, [b] { b->click(); });
        return true;
    }
    if (cmd == "log-dialog") {
        QWidget* dialog = modalNamed(arg);
        QJsonObject o{{"dialog", arg}, {"title", dialog->windowTitle()}};
        // Labels that are hidden or have no object name are left out, whereas buttons are listed
        // with their visibility, so a script can also check that one is hidden.
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (!l->objectName().isEmpty() && l->isVisible()) o[l->objectName()] = l->text();
        QJsonObject buttons;
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if (b->objectName().isEmpty()) continue;
            buttons[b->objectName()] = QJsonObject{{"text", b->text()},
                                                   {"visible", b->isVisible()},
                                                   {"enabled", b->isEnabled()},
                                                   {"checked", b->isChecked()}};
        }
        o["buttons"] = buttons;
        if (auto* slider = dialog->findChild<QSlider*>())
            o["slider"] = QJsonObject{{"value", slider->value()},
                                      {"min", slider->minimum()},
                                      {"max", slider->maximum()},
                                      {"enabled", slider->isEnabled()}};
        LogJson(o);
        return true;
    }
    if (cmd == "log-lesson") {
        QJsonObject o{
            {"log", arg},
            {"tutor", kernel_.TutorMode()},
            {"exercise", kernel_.ActiveExercise()},
            {"title", main_.windowTitle()},
            {"lesson1", QString::fromStdString(window_.Label(LabelId::Label_LessonInfo1))},
            {"lesson2", QString::fromStdString(window_.Label(LabelId::Label_LessonInfo2))}};
        // These fields are missing when no exercise is active. "questions" is the lesson's value
        // and "asked" the number of questions put so far.
        if (const TExerciseBaseClass* ex = kernel_.Active()) {
            o["questions"] = ex->LessonValue;
            o["asked"] = ex->QuestionCount;
            o["lessonNo"] = ex->LessonNo;
        }
        LogJson(o);
        return true;
    }
    if (cmd == "screenshot-modal") {
        if (!modal) throw std::runtime_error("no modal window is open");
        const bool ok = modal->grab().save(arg);
        LogJson(QJsonObject{{"screenshot", arg}, {"saved", ok}});
        return true;
    }
    return std::nullopt;
}

}  // namespace vl
