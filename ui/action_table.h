// What each action of the exercise window looks like: its interface text, picture, shortcuts
// and whether it carries a check mark. The window makes one QAction per ActionId from this.
#pragma once

#include <QKeySequence>
#include <QList>

#include "exercises/base/window_ids.h"

namespace vl {

struct ActionLook {
    int text = 0;                // interface text of caption (and hint after "|"); 0 none
    const char* icon = nullptr;  // picture name (ui/art.h), nullptr none
    QList<QKeySequence> shortcuts;
    bool checkable = false;
    // The entry stands for a submenu or a widget of the main window, which binds its own
    // QAction in its place.
    bool boundByMainWindow = false;
};

ActionLook LookOf(ActionId id);

// Keypad shortcut of a note tool (start-up step 7), empty for the others.
QKeySequence NoteToolKeypad(ActionId id);

}  // namespace vl
