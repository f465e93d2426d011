// Every caption the program shows at a moment, for the end-to-end test that checks that each
// comes from the language file: the captions of every visible window (buttons, labels, group
// boxes, tabs, check boxes, list and combo box entries, window titles) and of the main window's
// menus with all their items.
#pragma once

#include <QJsonArray>

namespace vl {

// One object per caption: {"kind": "button"|"label"|"group"|"tab"|"title"|"action"|"item",
// "text": the caption as shown (accelerator "&" still in it), "where": the object names from
// the window down, "icon": true when the control shows a picture (an empty text is then fine)}.
QJsonArray CaptionsOfVisibleWindows();

}  // namespace vl
