// The small windows of the program: message boxes for the models' reports (MessageSink), the
// numbered tips, the about box, the keyboard-shortcut list and the help topics' numbers.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "settings/settings_record.h"

namespace vl {

// Shows ShowMessageBox/ShowErrorBox as QMessageBox on the main window. Under scripted input
// (the test hook) no box is shown: each message is passed to `record` and answered from
// `answers` (then the cautious answer).
class QtMessageSink : public MessageSink {
  public:
    QWidget* parent = nullptr;
    bool scripted = false;
    std::vector<MsgResult> answers;
    std::function<void(const std::string& caption, const std::string& text)> record;

    MsgResult Show(const std::string& caption, const std::string& text, MsgButtons buttons,
                   MsgIcon icon) override;
};

// Tip n (texts 5352 + n) in a small window with "do not show again", which clears bit n of the
// record's tip mask. Tips the mask has switched off are not shown. The record outlives the
// window.
void ShowTipWindow(QWidget* parent, SettingsRecord& settings, int number);

void ShowAboutBox(QWidget* parent);
// Every action of the main window with its shortcut, in a dialog (the keyboard-shortcuts help
// topic when the help pages are not installed).
void ShowShortcutList(QWidget* parent);
// Every action of the main window's menus with its keys, in menu order.
std::vector<std::pair<QString, QString>> ShortcutRows(QWidget* mainWindow);
// The help topics the windows open; ui/help_window.cpp gives each its page.
namespace help {
inline constexpr int kContents = 0;
// The exercise windows.
inline constexpr int kIntervalComparison = 10002;
inline constexpr int kIdentification = 10003;  // chords and intervals
inline constexpr int kIntervalSinging = 10004;
inline constexpr int kChordProgressions = 10005;
inline constexpr int kMelodyDictation = 10006;
inline constexpr int kRhythmReading = 10007;  // and rhythm imitation
inline constexpr int kRhythmNotation = 10008;
inline constexpr int kRhythmCorrection = 10009;
// The setup window's pages and the chord editor.
inline constexpr int kExerciseSetup = 10013;
inline constexpr int kRhythmSetup = 10014;
inline constexpr int kExerciseMenu = 10019;
inline constexpr int kChordEditor = 10020;
// The results, the tutor, the settings and the devices.
inline constexpr int kResults = 10021;
inline constexpr int kTutor = 10022;
inline constexpr int kProgramSettings = 10023;
inline constexpr int kMidiSetup = 10024;
inline constexpr int kMicrophone = 10025;
inline constexpr int kNoSound = 10026;
inline constexpr int kAnswering = 10027;
inline constexpr int kFirstStart = 10028;  // the configuration wizard
inline constexpr int kUserProperties = 10029;
inline constexpr int kHighScores = 10030;
inline constexpr int kFileChooser = 10031;
inline constexpr int kKeyboardShortcuts = 10039;
inline constexpr int kTheoryIntervals = 10042;
inline constexpr int kTheoryIdentifyingIntervals = 10043;
inline constexpr int kTheoryScales = 10044;
inline constexpr int kTheoryChords = 10045;
inline constexpr int kTheoryChordProgressions = 10046;
}  // namespace help

// The help window on the topic's page (ui/help_window.h); a note when the help pages are not
// installed.
void ShowHelpTopic(QWidget* parent, int topic);

}  // namespace vl
