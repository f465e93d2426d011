// results report: the printed results report of a user written as a PDF file, with its plots.
#include <QApplication>
#include <cstdio>
#include <filesystem>

#include "base/clock.h"
#include "base/datetime.h"
#include "results_ui/report_render.h"
#include "store/result_report.h"
#include "store/user_store.h"
#include "tool/command.h"
#include "tool/data_folder.h"

namespace {

using vltool::Args;

int RunReport(const Args& a) {
    a.expectAtMost(0);
    const auto out = a.get("--out");
    if (!out || out->empty()) throw vltool::UsageError("--out FILE.pdf is needed");
    const std::filesystem::path data = vltool::DataFolderOf(a);
    std::error_code ec;
    if (!std::filesystem::is_directory(data, ec))
        throw std::runtime_error("there is no data folder " + data.string());
    vl::UserStore store(data);
    std::optional<vl::TFileUserV5> user;
    if (a.get("--user")) {
        user = store.FindUser(static_cast<uint16_t>(a.getInt("--user", 0, 1, 65535)), {}, false);
        if (!user) throw std::runtime_error("there is no user " + *a.get("--user"));
    } else {
        // The first user of the folder.
        auto users = store.AllUsers();
        if (users.empty()) throw std::runtime_error("there are no users in " + data.string());
        user = users.front().record;
    }
    store.MakeCurrentUser(*user);
    vl::ReportOptions options;
    options.allAttempts = a.flag("--all-attempts");
    options.tutorOnly = a.flag("--tutor-only");
    if (auto since = a.get("--since")) {
        auto day = vl::FromIso8601(*since);
        if (!day) throw vltool::UsageError("--since must look like 2025-03-31");
        options.since = vl::DateOf(*day);
    }
    const std::filesystem::path outFile = *out;
    const std::filesystem::path outFolder =
        outFile.has_parent_path() ? outFile.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(outFolder, ec))
        throw std::runtime_error("the report could not be written to " + *out +
                                 ": there is no folder " + outFolder.string());
    // The tool answers in one line; Qt's own notes (no runtime folder, a painter that did not
    // start) are not for its callers.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The plots are Qt Charts, which need an application object; no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "virandole-tool";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const vl::ReportContent content =
        vl::BuildReport(store, options, vl::InterfaceReportNaming(), vl::DefaultClock().Now());
    if (!vl::WriteReportPdf(QString::fromStdString(*out), content))
        throw std::runtime_error("the report could not be written to " + *out);
    size_t rows = 0;
    for (const auto& s : content.sections)
        rows += s.rows.size();
    std::printf("wrote the report of %zu runs in %zu exercises to %s\n", rows,
                content.sections.size(), out->c_str());
    return 0;
}

vltool::ToolCommand resultsReport(
    "results report",
    "--out FILE.pdf [--user ID] [--since YYYY-MM-DD] [--all-attempts] [--tutor-only] [--data DIR]",
    {"--all-attempts", "--tutor-only"}, RunReport);

}  // namespace
