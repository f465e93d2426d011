// Numbers of the interface texts of the setup window, its item page and the chord editor.
// Where the program already gives a number another text, the caption has no number of its own
// (kNoText) and the fixed English caption is shown.
#pragma once

#include <string>

#include "base/texts.h"

namespace vl::setuptxt {
enum : int {
    kNoText = -1,
    kKeysGroup = 5962,  // keys group of the item page
    kItemList = 308,
    kEditorName = 310,
    kSelectAll = 311,
    kDeselectAll = 312,
    kCompactList = 313,
    kPlayItem = 314,
    kEditItem = 315,
    kDeleteItem = 316,
    kEditorStructure = 320,
    kPlayStyles = 340,
    kPlaySimultan = 345,
    kPlayUp = 350,
    kPlayDown = 355,
    kPlayStylesHint = 360,
    kIntervalMenu = 515,
    kChordMenu = 516,
    kNewInterval = 520,
    kNewChord = 521,
    kCommonRoot = 760,
    kToneRangeLabel = 1734,
    kOneOctave = 1736,
    kTwoOctaves = 1737,
    kThreeOctaves = 1738,
    kDeepRoot = 2100,
    kShowOnStaff = 3780,
    kShowOnPiano = 3784,
    kOk = 5960,  // the OK and Cancel buttons of the window
    kCancel = 5961,
};
}  // namespace vl::setuptxt

namespace vl {
// Interface text n, or `fallback` when the language file has none (or n is kNoText).
inline std::string SetupText(int n, const char* fallback) {
    if (n < 0) return fallback;
    return InterfaceTextOr(n, fallback);
}
}  // namespace vl
