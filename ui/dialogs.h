// The small windows of the program: message boxes for the models' reports (MessageSink), the
// numbered tips, the about box and the keyboard-shortcut list that stands in for the help pages.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/messages.h"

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
// settings' tip mask. Tips the mask has switched off are not shown.
void ShowTipWindow(QWidget* parent, int number);

void ShowAboutBox(QWidget* parent);
// Every action of the main window with its shortcut (the keyboard-shortcuts help topic).
void ShowShortcutList(QWidget* parent);
// A help topic: the shortcut list for 10039, otherwise a note that the help pages are not
// installed.
void ShowHelpTopic(QWidget* parent, int topic);

}  // namespace vl
