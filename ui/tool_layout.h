// The main window's tool windows and toolbars as the settings record keeps them: one 22-byte
// entry per index 0..15 (dock, dock row, position, size, visibility). These functions turn the
// entries into an order of placement per dock and back, without any widget, so the rules can be
// tested; the main window applies them to its QToolBars.
#pragma once

#include <array>
#include <vector>

#include "exercises/base/window_ids.h"
#include "settings/settings_record.h"

namespace vl {

// Dock codes of an entry.
enum DockCode : uint8_t {
    kDockFloating = 0,
    kDockTop = 1,
    kDockRight = 2,
    kDockBottom = 3,
    kDockLeft = 4,
    kDockSetupTop = 5,
};

// The main window's own tool windows (ToolWindowId; not entry 3 nor the setup form's).
bool IsMainWindowTool(int index);

// One row of a dock: the tool windows in it, left to right (top to bottom for side docks).
struct DockRow {
    int row = 0;
    std::vector<int> windows;
};
// The rows of a dock in order.
struct DockPlan {
    uint8_t dock = kDockTop;
    std::vector<DockRow> rows;
};

// How the main window's tool windows are placed from the entries: for each of the four docks
// its rows sorted by dock row and each row by position (ties keep the table order). Entry 3
// and the setup form's entries are left out; a floating entry, or one whose dock code is not a
// main-window dock, goes back into the dock of its default entry.
std::vector<DockPlan> PlanToolWindows(const std::array<ToolWindowLayout, kToolWindowCount>& e);

// The default entry of a tool window (the built-in settings record).
ToolWindowLayout DefaultToolWindow(int index);

// The results dock row: the windows before ToolWin_Results in its row are packed to the left
// (positions 0, w1, w1 + w2, ...), those after it to the right (999, 998, ...).
void ArrangeResultsRow(std::array<ToolWindowLayout, kToolWindowCount>& e);

// Reads the entries of the record (entry 3's visibility cleared) and writes them back.
std::array<ToolWindowLayout, kToolWindowCount> ReadToolWindows(const SettingsRecord& r);
void WriteToolWindows(SettingsRecord& r, const std::array<ToolWindowLayout, kToolWindowCount>& e);

}  // namespace vl
