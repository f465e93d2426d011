/*
 * Turns the tool window entries of the settings record into a placement per dock, and adjusts them
 * for writing back. ReadToolWindows and WriteToolWindows copy the whole array from and to the
 * record. Between them, PlanToolWindows groups the entries by dock and row without changing them,
 * while ArrangeResultsRow rewrites positions in place. Both consider only the indices that
 * IsMainWindowTool accepts.
 */
#include "ui/tool_layout.h"

#include <algorithm>
#include <map>

namespace vl {

bool IsMainWindowTool(int index) {
    return index >= 0 && index <= 7 && index != 3;
}

ToolWindowLayout DefaultToolWindow(int index) {
    // Built on the first call and kept, since PlanToolWindows may ask for several defaults in one
    // pass.
    static const SettingsRecord defaults = DefaultSettingsBlock();
    return defaults.ToolWindow(std::clamp(index, 0, kToolWindowCount - 1));
}

std::vector<DockPlan> PlanToolWindows(const std::array<ToolWindowLayout, kToolWindowCount>& e) {
    struct Item {
        int index, row, position;
    };
    std::map<uint8_t, std::vector<Item>> byDock;
    for (int k = 0; k < kToolWindowCount; ++k) {
        if (!IsMainWindowTool(k)) continue;
        ToolWindowLayout t = e[size_t(k)];
        // The whole entry is replaced, so the row and position come from the default too, not just
        // the dock.
        if (t.dock < kDockTop || t.dock > kDockLeft) t = DefaultToolWindow(k);
        byDock[t.dock].push_back({k, t.dockRow, t.position});
    }
    std::vector<DockPlan> plans;
    for (uint8_t dock : {kDockTop, kDockBottom, kDockLeft, kDockRight}) {
        auto it = byDock.find(dock);
        if (it == byDock.end()) continue;
        std::vector<Item> items = it->second;
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            return a.row != b.row ? a.row < b.row : a.position < b.position;
        });
        DockPlan plan;
        plan.dock = dock;
        for (const Item& i : items) {
            // A new row starts whenever the number changes, which works only because the items are
            // sorted by row. Rows 0, 0, 2 give two DockRows numbered 0 and 2; the gap is kept.
            if (plan.rows.empty() || plan.rows.back().row != i.row)
                plan.rows.push_back({i.row, {}});
            plan.rows.back().windows.push_back(i.index);
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

void ArrangeResultsRow(std::array<ToolWindowLayout, kToolWindowCount>& e) {
    constexpr int kResults = ToolWindowIndex(ToolWindowId::ToolWin_Results);
    const ToolWindowLayout& res = e[kResults];
    std::vector<int> row;
    for (int k = 0; k < kToolWindowCount; ++k)
        if (IsMainWindowTool(k) && e[size_t(k)].dock == res.dock &&
            e[size_t(k)].dockRow == res.dockRow)
            row.push_back(k);
    std::stable_sort(row.begin(), row.end(),
                     [&](int a, int b) { return e[size_t(a)].position < e[size_t(b)].position; });
    auto at = std::find(row.begin(), row.end(), kResults);
    int x = 0;
    // Widths of 100 and 50 before the results window give positions 0 and 100. The results
    // window's own position is left as it is.
    for (auto it = row.begin(); it != at; ++it) {
        e[size_t(*it)].position = x;
        x += e[size_t(*it)].clientWidth;
    }
    int right = 999;
    // Walks back from the end, so the last window gets 999 and the one before it 998, which keeps
    // their order.
    for (auto it = row.end(); it != at && it != row.begin();) {
        --it;
        if (it == at) break;
        e[size_t(*it)].position = right--;
    }
}

std::array<ToolWindowLayout, kToolWindowCount> ReadToolWindows(const SettingsRecord& r) {
    std::array<ToolWindowLayout, kToolWindowCount> e;
    for (int k = 0; k < kToolWindowCount; ++k)
        e[size_t(k)] = r.ToolWindow(k);
    e[3].visible = 0;
    return e;
}

void WriteToolWindows(SettingsRecord& r, const std::array<ToolWindowLayout, kToolWindowCount>& e) {
    for (int k = 0; k < kToolWindowCount; ++k)
        r.SetToolWindow(k, e[size_t(k)]);
}

}  // namespace vl
