// Export and import of a user between installations: results export / results import.
#include <cstdio>
#include <string>

#include "exchange/exchange_files.h"
#include "exchange/user_import.h"
#include "settings/folders.h"
#include "settings/registry.h"
#include "store/names.h"
#include "store/user_store.h"
#include "tool/command.h"
#include "tool/data_folder.h"

namespace {

using vltool::Args;

// The common folder beside the data folder: DIR/Common with --data DIR.
std::filesystem::path CommonFolderOf(const Args& a) {
    // With --data the common folder is taken from inside the given folder, so DIR gives
    // DIR/Common. Without it the folder comes from the discovery through this computer's registry
    // settings.
    if (auto dir = a.get("--data")) return std::filesystem::path(*dir) / "Common";
    return vl::DiscoverFolders(vl::Registry::ForThisComputer()).common;
}

// Builds the text in brackets of the export line from the bit mask of exported parts. With both
// bits set and one run it gives "tutor state and own course, 1 run"; with the tutor bit alone it
// ends in "no results", and runs is ignored.
std::string Parts(int parts, int runs) {
    std::string s;
    if (parts & vl::exchange_part::kTutorPart) s = "tutor state and own course, ";
    if (parts & vl::exchange_part::kResults)
        s += std::to_string(runs) + (runs == 1 ? " run" : " runs");
    else
        s += "no results";
    return s;
}

vltool::ToolCommand resultsExport(
    "results export", "--user NAME --out FILE.zip [--data DIR]", {}, [](const Args& a) {
        a.expectAtMost(0);
        const auto name = a.get("--user");
        const auto outArg = a.get("--out");
        if (!name || name->empty()) throw vltool::UsageError("--user NAME is needed");
        if (!outArg || outArg->empty()) throw vltool::UsageError("--out FILE.zip is needed");
        vl::UserStore store(vltool::DataFolderOf(a));
        std::error_code ec;
        // The error_code overload does not throw, so a path that cannot be examined counts as
        // absent and ends in the same message as a missing file.
        if (!std::filesystem::exists(store.UsersFile(), ec))
            throw std::runtime_error("there is no user " + *name + " (no users in the folder)");
        auto user = store.FindUser(0, *name, false);
        if (!user) throw std::runtime_error("there is no user " + *name);
        // The archive's file name is made safe as every archive name is.
        std::filesystem::path out(*outArg);
        // Only the last part of the path is changed; the folder stays as given. The file written
        // can therefore differ in name from --out, which is why the closing line prints out and
        // not the argument.
        out = out.parent_path() / vl::ArchiveNameFor(out.filename().string());
        auto result = vl::ExportUserData(
            store, *user, vl::exchange_part::kTutorPart | vl::exchange_part::kResults, out,
            CommonFolderOf(a));
        if (!result.ok) throw std::runtime_error(result.failure.Line());
        int runs = 0;
        // The export result tells which parts went in but is not asked for a run count here, so
        // the runs are counted from the user's results file in the store. If that file cannot be
        // read, the count stays 0.
        if (result.parts & vl::exchange_part::kResults) {
            auto bytes = vl::ReadWholeDataFile(store.ResultsFileName(user->Id()));
            if (bytes) runs = static_cast<int>(vl::ParseResults(*bytes).blocks.size());
        }
        std::printf("exported %s (%s) to %s\n", user->UserName().c_str(),
                    Parts(result.parts, runs).c_str(), out.string().c_str());
        return 0;
    });

vltool::ToolCommand resultsImport(
    "results import", "FILE.zip [--user NAME] [--data DIR]", {}, [](const Args& a) {
        a.expectAtMost(1);
        const std::filesystem::path archive = a.at(0, "FILE.zip");
        vl::UserStore store(vltool::DataFolderOf(a));
        vl::ImportTarget target;
        target.commonFolder = CommonFolderOf(a);
        // Without --user the target keeps its default userId and the importer settles where the
        // data goes. A name that is given must already exist: a missing users file is treated like
        // an unknown name, and nothing is imported.
        if (auto name = a.get("--user")) {
            std::error_code ec;
            auto user = std::filesystem::exists(store.UsersFile(), ec)
                            ? store.FindUser(0, *name, false)
                            : std::nullopt;
            if (!user) throw std::runtime_error("there is no user " + *name);
            target.userId = user->Id();
        }
        // Without anyone to ask, every question is answered no.
        const vl::ImportOutcome r = vl::ImportUserArchive(store, archive, target);
        if (!r.ok) throw std::runtime_error(r.failure.Line());
        // The outcome carries just the id of the user imported into. The id has to be set before
        // ReloadUser, which fetches the record by it, and the name can be printed only after that.
        vl::TFileUserV5 user;
        user.SetId(r.targetId);
        store.ReloadUser(user);
        std::string line = "imported into " + user.UserName() + ": " + std::to_string(r.runsAdded) +
                           " runs added, " + std::to_string(r.runsKnown) + " already there";
        // The counts of added and known runs are printed even when they are 0; the remaining parts
        // appear only when they apply.
        if (r.runsDamaged) line += ", " + std::to_string(r.runsDamaged) + " damaged and marked";
        if (r.runsUnreadable)
            line += ", " + std::to_string(r.runsUnreadable) + " unreadable left out";
        if (r.tutorTaken) line += ", tutor state taken";
        if (r.userCreated) line += ", new user";
        if (!r.note.empty()) line += " (" + r.note + ")";
        std::printf("%s\n", line.c_str());
        return 0;
    });

}  // namespace
