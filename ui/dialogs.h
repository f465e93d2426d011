// The small windows of the program: message boxes for the models' reports (MessageSink), the
// numbered tips, the about box and the keyboard-shortcut list that stands in for the help pages.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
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
// Every action of the main window with its shortcut (the keyboard-shortcuts help topic).
void ShowShortcutList(QWidget* parent);
// The help topics the windows open.
namespace help {
inline constexpr int kContents = 0;
inline constexpr int kExerciseMenu = 10019;
inline constexpr int kKeyboardShortcuts = 10039;
inline constexpr int kTheoryIntervals = 10042;
inline constexpr int kTheoryIdentifyingIntervals = 10043;
inline constexpr int kTheoryScales = 10044;
inline constexpr int kTheoryChords = 10045;
inline constexpr int kTheoryChordProgressions = 10046;
}  // namespace help

// A help topic: the shortcut list for help::kKeyboardShortcuts, otherwise a note that the help
// pages are not installed.
void ShowHelpTopic(QWidget* parent, int topic);

}  // namespace vl
