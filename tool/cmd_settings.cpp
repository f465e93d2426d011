// settings show: a user's stored program settings.
#include <cstdio>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "tool/command.h"
#include "tool/data_folder.h"
#include "tool/tool_json.h"

namespace {

using vltool::Args;
using vltool::DataFolderOf;

// Prints the settings of one user, or the defaults when no record is found, as JSON or as plain
// lines. The command looks the record up once, and both output forms then read that same record.
// Table fields pass through FieldValue, which quotes strings for JSON and joins numbers into a
// list; placements and tool windows are read by index through their own accessors.
std::string FieldValue(const vl::SettingsRecord& r, const vl::SettingsField& f, bool json) {
    if (f.kind == vl::SettingsField::Str) {
        const std::string s = vl::FieldText(r, f);
        return json ? vltool::JsonString(s) : s;
    }
    std::string out;
    const std::vector<long long> values = vl::FieldNumbers(r, f);
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? (json ? ", " : " ") : "") + std::to_string(values[i]);
    // The field's declared count decides on the brackets: three numbers become [1, 2, 3] in JSON
    // and 1 2 3 in text, while a single number stays bare.
    return json && f.count > 1 ? "[" + out + "]" : out;
}

vltool::ToolCommand settingsShow(
    "settings show", "[--user ID] [--json] [--data DIR]", {"--json"}, [](const Args& a) {
        a.expectAtMost(0);
        // Without --user this is user 1. The upper limit of 65535 makes the cast to uint16_t below
        // lossless.
        int id = static_cast<int>(a.getInt("--user", 1, 1, 65535));
        const vl::StoredSettings found =
            vl::FindStoredSettings(DataFolderOf(a), static_cast<uint16_t>(id));
        // This has to come before the fallback to defaults, or a failed read would be reported as
        // a user without settings.
        if (found.readFailed) return 2;  // the reason is on stderr already
        const auto& stored = found.record;
        vl::SettingsRecord r = stored ? *stored : vl::DefaultSettingsBlock();
        // The record found may carry another id than the one asked for. With --user 7, a record of
        // id 7 is "stored" and one of a different id is labelled "user 1".
        std::string source = !stored ? "defaults" : (stored->UserId() == id ? "stored" : "user 1");
        const bool json = a.flag("--json");
        if (json) {
            std::printf("{\"user\": %d, \"source\": %s", id, vltool::JsonString(source).c_str());
            // Each field starts with its own comma, because user and source are already printed.
            for (const auto& f : vl::SettingsFields())
                std::printf(",\n  \"%s\": %s", f.name, FieldValue(r, f, true).c_str());
            std::printf(",\n  \"placements\": [");
            for (int k = 0; k < vl::SettingsRecord::kPlacementCount; ++k) {
                auto p = r.Placement(k);
                std::printf(
                    "%s{\"left\": %d, \"top\": %d, \"width\": %d, \"height\": %d, \"state\": %u}",
                    k ? ", " : "", p.left, p.top, p.width, p.height, p.state);
            }
            std::printf("],\n  \"tool_windows\": [");
            for (int i = 0; i < vl::SettingsRecord::kToolWindowCount; ++i) {
                auto t = r.ToolWindow(i);
                std::printf(
                    "%s{\"position\": %d, \"top\": %d, \"client_width\": %d, \"client_height\": "
                    "%d, "
                    "\"dock_row\": %d, \"dock\": %u, \"visible\": %u}",
                    i ? ", " : "", t.position, t.top, t.clientWidth, t.clientHeight, t.dockRow,
                    t.dock, t.visible);
            }
            std::printf("]\n}\n");
            return 0;
        }
        std::printf("settings of user %d (%s)\n", id, source.c_str());
        for (const auto& f : vl::SettingsFields())
            std::printf("%s = %s\n", f.name, FieldValue(r, f, false).c_str());
        for (int k = 0; k < vl::SettingsRecord::kPlacementCount; ++k) {
            auto p = r.Placement(k);
            std::printf("placement_%d = %d %d %d %d state %u\n", k, p.left, p.top, p.width,
                        p.height, p.state);
        }
        for (int i = 0; i < vl::SettingsRecord::kToolWindowCount; ++i) {
            auto t = r.ToolWindow(i);
            std::printf("tool_window_%d = %d %d %d %d row %d dock %u visible %u\n", i, t.position,
                        t.top, t.clientWidth, t.clientHeight, t.dockRow, t.dock, t.visible);
        }
        return 0;
    });

}  // namespace
