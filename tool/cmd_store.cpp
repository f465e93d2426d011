// Commands over the user and result store: users list/show, results list/verify/csv/delete-before.
#include <algorithm>
#include <cstdio>
#include <map>

#include "base/datetime.h"
#include "base/files.h"
#include "music/catalog.h"
#include "store/csv_export.h"
#include "store/data_file.h"
#include "store/results_file.h"
#include "store/user_store.h"
#include "tool/command.h"
#include "tool/data_folder.h"
#include "tool/tool_json.h"

namespace {

using vltool::Args;
using vltool::DataFolderOf;
using vltool::JsonNumber;
using vltool::JsonString;

// The results files to look at: the user's, or every ResNNN.da5 of the folder by id.
std::vector<std::pair<int, std::filesystem::path>> ResultFiles(const std::filesystem::path& data,
                                                               const Args& a) {
    std::vector<std::pair<int, std::filesystem::path>> files;
    if (a.get("--user")) {
        // The default of 0 is not used, as this branch runs only when --user is present. The file
        // need not exist; ReadIfThere deals with that.
        int id = static_cast<int>(a.getInt("--user", 0, 1, 65535));
        files.emplace_back(id, vl::ResultsFilePath(data, id));
        return files;
    }
    // With the error code the iterator does not throw. A missing Results folder gives an empty
    // list, and an error during the walk ends it with the files found so far.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(data / "Results", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string n = it->path().filename().string();
        // ResNNN.da5
        if (n.size() < 8 || n.compare(0, 3, "Res") != 0 || n.compare(n.size() - 4, 4, ".da5") != 0)
            continue;
        // Prefix and extension take 7 characters, so Res012.da5 with its 10 leaves "012", which
        // becomes id 12.
        std::string digits = n.substr(3, n.size() - 7);
        // At most five digits are accepted, which keeps std::stoi below from overflowing; the
        // largest possible result is 99999.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        files.emplace_back(std::stoi(digits), it->path());
    }
    // The order of a directory walk is unspecified. Sorting compares the ids as numbers, so 2
    // comes before 10, and files with the same id are ordered by path.
    std::sort(files.begin(), files.end());
    return files;
}

// Reads a results file without creating it; nullopt when it is not there.
std::optional<vl::LoadedResults> ReadIfThere(const std::filesystem::path& path) {
    // A failed existence check also counts as not there. A file that exists but cannot be opened
    // throws instead, so that it is not mistaken for a user without results.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto file = vl::OpenDataFileForRead(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return vl::ReadResults(*file);
}

// Writes one result block as a JSON object. A block with a bad checksum is written like the others
// and marked by checksum_ok at the end, so readers of the output have to look at that flag.
std::string BlockJson(const vl::TResultInfo& r) {
    const auto& h = r.header;
    // The times are held in days, hence the factor 86400: a duration of 0.0125 comes out as 1080
    // seconds.
    std::string s = "{\"user\": " + std::to_string(h.UserId()) +
                    ", \"exercise\": " + std::to_string(h.Exercise()) +
                    ", \"start\": " + JsonString(vl::ToIso8601(h.Start())) +
                    ", \"duration_s\": " + JsonNumber(h.Duration() * 86400.0) +
                    ", \"answer_time_s\": " + JsonNumber(h.AnswerTime() * 86400.0) +
                    ", \"course\": " + JsonString(h.CourseTitle()) +
                    ", \"title\": " + JsonString(h.LessonTitle()) +
                    ", \"lesson\": " + std::to_string(h.LessonNumber()) +
                    ", \"lesson_questions\": " + std::to_string(h.LessonQuestions()) +
                    ", \"score\": " + std::to_string(h.Score()) +
                    ", \"questions\": " + std::to_string(h.Questions()) + ", \"items\": [";
    // Each pair is [correct, asked], counted from 1. The list has the same length for each block,
    // so a position in it identifies the pair even where nothing was asked.
    for (int k = 1; k <= vl::kAnswerTypePairs; ++k) {
        s += (k > 1 ? ", [" : "[") + std::to_string(h.ItemCorrect(k)) + ", " +
             std::to_string(h.ItemAsked(k)) + "]";
    }
    s += "], \"details\": [";
    for (size_t i = 0; i < r.details.size(); ++i) {
        const auto& d = r.details[i];
        // The std::string is required here: without it the line would try to add two character
        // pointers, which does not compile.
        s += (i ? ", " : "") + std::string("{\"name\": ") + JsonString(d.Name()) +
             ", \"correct\": " + std::to_string(d.Correct()) +
             ", \"asked\": " + std::to_string(d.Asked()) + "}";
    }
    return s + "], \"checksum_ok\": " + (r.ChecksumOk() ? "true" : "false") + "}";
}

vltool::ToolCommand usersList("users list", "[--data DIR]", {}, [](const Args& a) {
    a.expectAtMost(0);
    vl::UserStore store(DataFolderOf(a));
    std::error_code ec;
    // A data folder without a users file is not an error: the command prints nothing and returns
    // 0.
    if (!std::filesystem::exists(store.UsersFile(), ec)) return 0;
    for (const auto& u : store.AllUsers()) {
        std::printf("%u\t%s\t%s\t%u\n", u.record.Id(), u.record.UserName().c_str(),
                    u.record.FullName().c_str(), u.record.Access());
    }
    return 0;
});

// One user record as Users.da5 holds it: names, course, lesson pointers of the three courses
// (exercises 1..12) and whether its checksum is right.
vltool::ToolCommand usersShow("users show", "ID [--data DIR]", {}, [](const Args& a) {
    a.expectAtMost(1);
    const int id = a.intAt(0, "ID", 1, 65535);
    vl::UserStore store(DataFolderOf(a));
    // Reads the records straight from the file instead of asking the store for a user, so the
    // checksum can be reported for the record as it is stored.
    const auto records = vl::LoadRecords<vl::TFileUserV5>(vl::ReadWholeFile(store.UsersFile()));
    for (const auto& r : records) {
        // The first record with the id is printed and ends the command. If there is none, the loop
        // runs out and the result is 1.
        if (r.Id() != id) continue;
        // The outer list is opened here but closed by the ] after the last %s in the format below.
        // Two courses would give "[[1, 2], [3, 4]" at this point, shortened to two lessons each.
        std::string courses = "[";
        for (int c = 0; c < vl::TFileUserV5::kCourses; ++c) {
            courses += c ? ", [" : "[";
            for (int e = 1; e <= 12; ++e)
                courses += (e > 1 ? ", " : "") + std::to_string(r.LessonPointer(c, e));
            courses += "]";
        }
        std::printf(
            "{\"id\": %u, \"user\": %s, \"name\": %s, \"current_course\": %d, "
            "\"other_course\": %s, \"lesson_pointers\": %s], \"checksum_ok\": %s}\n",
            r.Id(), JsonString(r.UserName()).c_str(), JsonString(r.FullName()).c_str(),
            r.CurrentCourse(), JsonString(r.OtherCoursePath()).c_str(), courses.c_str(),
            r.CrcOk() ? "true" : "false");
        return 0;
    }
    std::fprintf(stderr, "no user %d\n", id);
    return 1;
});

// Gives a user another access level (0 guest, 1 and 5 students, 2 teachers, 3 administrators):
// teachers and administrators may export the results of other users.
vltool::ToolCommand usersSetAccess("users set-access", "ID LEVEL [--data DIR]", {},
                                   [](const Args& a) {
                                       a.expectAtMost(2);
                                       const int id = a.intAt(0, "ID", 1, 65535);
                                       const int level = a.intAt(1, "LEVEL", 0, 5);
                                       vl::UserStore store(DataFolderOf(a));
                                       auto record =
                                           store.FindUser(static_cast<uint16_t>(id), {}, false);
                                       // The command only changes an existing user; an unknown id
                                       // ends it before anything is saved.
                                       if (!record) {
                                           std::fprintf(stderr, "no user %d\n", id);
                                           return 1;
                                       }
                                       record->SetAccess(static_cast<uint8_t>(level));
                                       // Setting the level on the record is not enough. It has to
                                       // go through SaveUser, and the new level is reported only
                                       // once that has succeeded.
                                       if (!store.SaveUser(*record, true)) {
                                           std::fprintf(stderr, "the user %d could not be saved\n",
                                                        id);
                                           return 1;
                                       }
                                       std::printf("user %d: access level %d\n", id, level);
                                       return 0;
                                   });

vltool::ToolCommand resultsList(
    "results list", "[--user ID] [--json] [--data DIR]", {"--json"}, [](const Args& a) {
        a.expectAtMost(0);
        const bool json = a.flag("--json");
        // Shared by the loops over files and blocks, so the blocks of several users form one JSON
        // array with commas between them.
        bool first = true;
        if (json) std::printf("[");
        for (const auto& [id, path] : ResultFiles(DataFolderOf(a), a)) {
            auto loaded = ReadIfThere(path);
            // A user without a results file adds nothing to the list, and the command still
            // succeeds.
            if (!loaded) continue;
            for (const auto& r : loaded->blocks) {
                if (json) {
                    std::printf("%s\n  %s", first ? "" : ",", BlockJson(r).c_str());
                } else {
                    const auto& h = r.header;
                    std::printf("%s\t%u\t%u\t%u\t%s\t%s\n", vl::ToIso8601(h.Start()).c_str(),
                                h.Exercise(), h.Questions(), h.Score(), h.LessonTitle().c_str(),
                                r.ChecksumOk() ? "ok" : "bad-checksum");
                }
                first = false;
            }
        }
        // With no block at all the output is [] on one line; otherwise the closing bracket gets a
        // line of its own.
        if (json) std::printf("%s]\n", first ? "" : "\n");
        return 0;
    });

vltool::ToolCommand resultsVerify(
    "results verify", "[--user ID] [--data DIR]", {}, [](const Args& a) {
        a.expectAtMost(0);
        auto data = DataFolderOf(a);
        // Collects damage from all checks, so one bad record does not hide the next. The command
        // returns 0 when none was found, 1 when there was some and 2 when Users.da5 could not be
        // read.
        bool damaged = false;
        // The user records first: a damaged one is repaired from the backup at the next start.
        std::error_code ec;
        // With --user only that user's results file is checked, and the user records are left out.
        if (!a.get("--user") && std::filesystem::exists(data / "Users.da5", ec)) {
            // Read under the lock, so a save of the program at work is never seen half done.
            const auto bytes = vl::ReadWholeDataFile(data / "Users.da5");
            if (!bytes) return 2;  // the reason is on stderr already
            const auto records = vl::LoadRecords<vl::TFileUserV5>(*bytes);
            for (size_t n = 0; n < records.size(); ++n) {
                if (!records[n].CrcOk()) {
                    // Records are counted from 1 for the reader, but the byte position uses the
                    // index from 0: record 3 starts at twice the record size.
                    std::printf("Users.da5: bad checksum in record %zu (user %u) at byte %zu\n",
                                n + 1, records[n].Id(), n * vl::TFileUserV5::kSize);
                    damaged = true;
                }
            }
            // The file should hold whole records only, so a remainder after division by the record
            // size is data that belongs to no complete record.
            if (bytes->size() % vl::TFileUserV5::kSize) {
                std::printf("Users.da5: %zu stray bytes at the end\n",
                            bytes->size() % vl::TFileUserV5::kSize);
                damaged = true;
            }
        }
        for (const auto& [id, path] : ResultFiles(data, a)) {
            auto loaded = ReadIfThere(path);
            if (!loaded) continue;
            std::string name = path.filename().string();
            const auto& scan = loaded->scan;
            size_t index = 0;
            for (const auto& r : loaded->blocks) {
                // Counted before the intact blocks are skipped, so the number printed is the
                // block's place in the file, not its place among the damaged ones.
                ++index;
                if (r.ChecksumOk()) continue;
                std::printf("%s: %s in block %zu at byte %llu (%zu bytes)\n", name.c_str(),
                            vl::BlockDamageName(r.damage), index,
                            static_cast<unsigned long long>(r.fileOffset), r.StoredSize());
            }
            // The tail runs from its offset to the end of the file: with a size of 1000 and an
            // offset of 900, 100 bytes are reported.
            if (scan.HasTruncatedTail()) {
                std::printf("%s: truncated tail at byte %llu (%llu bytes of an unfinished block)\n",
                            name.c_str(), static_cast<unsigned long long>(scan.tailOffset),
                            static_cast<unsigned long long>(scan.size - scan.tailOffset));
            }
            // The verdict for the file comes from the scan, not from the lines printed above.
            // Anything but a clean scan makes the exit code 1.
            if (scan.Clean())
                std::printf("%s: %zu blocks, ok\n", name.c_str(), loaded->blocks.size());
            else
                damaged = true;
        }
        return damaged ? 1 : 0;
    });

vltool::ToolCommand resultsCsv("results csv", "--user ID FILE [--data DIR]", {}, [](const Args& a) {
    a.expectAtMost(1);
    // Accepted ids start at 1, so the default of -1 can only mean that --user was not given.
    int id = static_cast<int>(a.getInt("--user", -1, 1, 65535));
    if (id < 0) throw vltool::UsageError("--user is needed");
    std::filesystem::path out = a.at(0, "FILE");
    vl::UserStore store(DataFolderOf(a));
    vl::tChordData catalog = vl::BuiltInCatalog();
    // The user's own names must be in the catalogue before the naming for the export is made from
    // it.
    store.LoadCustomNames(catalog);
    if (!vl::ExportResultsCsv(store, 0xFFF, id, out, 1.0, vl::CatalogCsvNaming(catalog)))
        throw std::runtime_error("export failed");
    std::printf("exported %zu runs to %s\n", store.Results().size(), out.string().c_str());
    return 0;
});

vltool::ToolCommand resultsDelete(
    "results delete-before", "YYYY-MM-DD --user ID [--data DIR]", {}, [](const Args& a) {
        a.expectAtMost(1);
        // The date is parsed before the store is opened, so a mistyped one ends in a usage error
        // with no results touched.
        auto day = vl::FromIso8601(a.at(0, "YYYY-MM-DD"));
        if (!day) throw vltool::UsageError("the date must look like 2025-03-31");
        // There is no default user for deleting: -1 stands for a missing --user and is refused.
        int id = static_cast<int>(a.getInt("--user", -1, 1, 65535));
        if (id < 0) throw vltool::UsageError("--user is needed");
        vl::UserStore store(DataFolderOf(a));
        auto removed = store.DeleteResultsBefore(id, *day);
        // This tests whether there is a count, not whether it is zero. Having nothing to remove is
        // a success and prints 0 blocks, while no count means the rewrite failed.
        if (!removed) throw std::runtime_error("the results could not be rewritten");
        std::printf("removed %d blocks\n", *removed);
        return 0;
    });

}  // namespace
