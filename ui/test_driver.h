// Scripted input for end-to-end tests (--test-script FILE --test-log FILE): the program runs
// a script of commands, one a line, on the UI thread, with real widget events where a user
// would use the mouse, and writes what it sees to the log as JSON lines. Commands:
//
//   wait-menu                 until the exercise menu shows
//   wait-synth                until the built-in synthesizer reported its state (20 s at most)
//   log-window                write the window title, the device note of the status bar and the
//                             synthesizer's state (-1 none yet)
//   log-captions NAME         write every caption of the visible windows and the main
//                             window's menus (ui/caption_walk.h)
//   menu-exercise N           press exercise button N of the menu
//   menu-focus N              give exercise button N of the menu the keyboard focus
//   menu-hover N              move the pointer onto exercise button N (its description shows)
//   begin                     press Begin
//   wait-exercise N           until exercise N is active
//   action NAME               trigger the action or menu item of that object name
//   new-question              press control button 0
//   wait-answerable           until the question has finished playing
//   answer-button right|wrong click an answer button
//   answer-piano right        press the question's keys on the piano, then Evaluate
//   answer-staff              enter the question's tones on the staff, then Evaluate
//   answer-midi right         the question's tones as MIDI note-on/off input, then Evaluate
//   answer-ab right|wrong     click button A or B (interval comparison)
//   key KEYS                  a key as the keyboard gives it to the focused widget, shortcuts
//                             and menu mnemonics first ("F5", "Tab", "Right", "Alt+A"), once
//                             the main window is active
//   answer-keys right|wrong   with the keyboard only: Tab into the answer buttons, arrows to
//                             the button, Enter
//   wait-answered             until the question is answered
//   mic-play FILE             the scripted microphone hears the WAV file (VL_TEST_MICROPHONE=wav)
//   log-modal-text NAME       write the text of the modal window's label of that object name
//   answer-sing DIR           sing the question's tones into the microphone (VL_TEST_MICROPHONE
//                             =wav): DIR/tone-N.wav for each tone N, one after another, then
//                             Evaluate once all has been heard
//   log NAME                  write the information line, icon, score labels, the captions
//                             of the answer buttons shown, the focused widget, the tips asked
//                             for and whether a popup menu is open
//   screenshot FILE           save a picture of the main window
//   wait-window NAME          until a top-level window of that object name shows
//   window-screenshot NAME FILE  save a picture of that window
//   log-grid NAME             write the header and first column (20 rows at most) of the grid
//                             of that window, and its row count
//   wait-setup                until the setup window is the modal window
//   wait-no-modal             until no modal window is open
//   modal-key KEYS            a key to the focused widget of the modal window, its shortcuts
//                             and mnemonics first
//   wait-modal NAME           until the modal window of that object name shows
//   modal-screenshot FILE     save a picture of the modal window
//   modal-page N              click tab N of the modal window's pages
//   log-modal-page NAME       write the page the modal window shows
//   modal-click NAME          click the control of that object name in the modal window
//   modal-value NAME N        set a spin box, slider or check box (0/1) of the modal window
//   modal-select NAME TEXT    click the entry TEXT of a list, or choose it in a combo box
//   modal-text NAME TEXT      empty the modal window's text field NAME, then type TEXT
//   log-modal NAME            write the modal window's named text fields and list rows
//   modal-close               close the modal dialog as Cancel or Escape would
//   setup-keep-items N...     on the item page: the deselect-all tool button, then each item N
//                             (1 = the first of the list) clicked and checked with Space;
//                             writes the checked items
//   setup-ok, setup-cancel    click OK or Cancel of the setup window
//   log-setup NAME            write the exercise whose page the setup window shows
//   save-setup FILE           Save As with the file named instead of asked
//   log-help NAME             write the page the help window shows ("" when it is closed)
//                             and the object name of the window it belongs to
//   screenshot-help FILE      save a picture of the help window
//   close-help                close the help window
//   log-action NAME           write whether the main window's action of that name is visible
//   message-answer yes|no     the answer to the next message box
//   control-button N          press control button N (0..4) once it is enabled
//   rhythm-setup BARS TEMPO [ENTRY...]
//                             rhythm reading asks BARS bars in 4/4 at TEMPO, normal
//                             strictness, no rests or ties, of the note entries given (1..23;
//                             none: quarter notes)
//   rhythm-taps [late N MS] [busy N MS]
//                             once the attempt is prepared: taps Ctrl on every note of the
//                             rhythm from half a second on, each key event stamped with its
//                             moment; note N MS late; the UI thread held MS from just
//                             before note N (log gives tapsHandledLateMs)
//   busy MS                   the UI thread sleeps MS
//   wait MS
//   close                     close the main window (the program ends)
//
// The tutor (its dialogs are modal; the clicks that open them are made from the event loop):
//   menu-mode TAG             click the training-mode radio button TAG (100 standard course,
//                             101 jazz, 102 own course, 103 customized, 104 saved setup)
//   menu-hover-mode TAG       move the pointer onto that training-mode button
//   begin-later               press Begin
//   answer-later right|wrong  click an answer button (the lesson end may open)
//   wait-dialog NAME          until the modal window has that object name (TTutorLessonIntro,
//                             TEndTutorLesson)
//   dialog-choose NAME        check the radio button of that object name in the modal window
//   dialog-click NAME         click the button of that object name in the modal window
//   log-dialog NAME           write the modal window's named labels, buttons and slider
//   log-lesson NAME           write the tutor's state, the lesson labels and the window title
//   screenshot-modal FILE     save a picture of the modal window
//
// A command that cannot be carried out writes {"error": ...} to the log and ends the script.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <optional>

#include "sound/ui_events.h"

namespace vl {

class TVirandoleMain;
class QtExerciseWindow;
class ExerciseMenu;
class tKelKernel;
class QtMessageSink;
class TExSetupParentForm;

class TestDriver : public QObject {
  public:
    TestDriver(TVirandoleMain& main, QtExerciseWindow& window, ExerciseMenu& menu,
               tKelKernel& kernel, QtMessageSink& sink, const QString& script, const QString& log);
    ~TestDriver() override;

    void Start();
    // Every event the kernel handled (playback marks tell when a question has been played).
    void Observe(const UiEvent& event);
    // Saves the setup under the name given, as Save As does; false when it failed.
    std::function<bool(const QString& file)> saveSetupAs;
    // The scripted microphone: queues a WAV file (false when it cannot), and whether all
    // queued has been heard.
    std::function<bool(const QString& wav)> singWav;
    std::function<bool()> micIdle;

  private:
    void Next();
    // The tutor's commands; nothing when the command is not one of them.
    std::optional<bool> RunTutorCommand(const QStringList& words);
    // Runs one command; returns false when it must be retried later (a wait).
    bool Run(const QStringList& words);
    // The commands on the open modal window (wait-modal aside).
    bool ModalCommand(const QString& cmd, const QStringList& args);
    void Log(const QString& json);
    void Fail(const QString& why);
    void LogState(const QString& name);
    bool AnswerButton(bool right);
    bool AnswerPiano();
    bool AnswerStaff();
    bool AnswerMidi();
    bool AnswerAB(bool right);
    bool AnswerKeys(bool right);
    // Sends one key press and release the way the window system does.
    void Key(const QString& keys);
    void KeyTo(QWidget* window, const QString& keys);
    TExSetupParentForm* SetupWindow() const;
    void KeepItems(const QStringList& numbers);
    void LogJson(const QJsonObject& o);
    QWidget* FocusTarget() const;
    int RightAnswerTag(bool right) const;
    void Evaluate();
    void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
    std::vector<int> QuestionPitches() const;
    void RhythmSetup(int bars, int tempo, const std::vector<int>& entries);
    bool RhythmTaps(const QStringList& words);

    TVirandoleMain& main_;
    QtExerciseWindow& window_;
    ExerciseMenu& menu_;
    tKelKernel& kernel_;
    QtMessageSink& sink_;
    QStringList lines_;
    int line_ = 0;
    FILE* log_ = nullptr;
    QTimer timer_;
    qint64 waitUntil_ = 0;
    qint64 commandStart_ = 0;
    int playEnds_ = 0;  // playback-finished marks seen
    int playEndsAtQuestion_ = 0;
    int synthStatus_ = -1;
    QStringList tips_;  // the tips the program asked to show
    bool singing_ = false;
    qint64 sungAt_ = 0;
    int tapLateMs_ = 0;  // the longest a scripted tap waited for the UI thread
};

}  // namespace vl
