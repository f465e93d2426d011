// The result list of one user: loading, appending, rewriting, deleting by date, selecting.
#include <algorithm>
#include <cmath>
#include <set>

#include "base/files.h"
#include "base/messages.h"
#include "base/texts.h"
#include "store/data_file.h"
#include "store/store_texts.h"
#include "store/user_store.h"

namespace vl {
namespace {

std::string DamageSummary(const ResultsScan& scan) {
    int bad = 0, count = 0;
    // The scan lists a stretch as damaged only when its damage is not None, so whatever is not a
    // bad checksum is an impossible count.
    for (const auto& d : scan.damaged)
        (d.damage == BlockDamage::BadChecksum ? bad : count)++;
    std::string s;
    auto add = [&](const std::string& part) { s += (s.empty() ? "" : ", ") + part; };
    if (bad) add(std::to_string(bad) + " with a bad checksum");
    if (count) add(std::to_string(count) + " with an impossible count");
    if (scan.HasTruncatedTail()) add("an incompletely stored last run");
    return s;
}

// Each damaged file is reported once per run of the program, not at every reload.
void ReportDamageOnce(const std::filesystem::path& path, const ResultsScan& scan) {
    static std::set<std::string> reported;
    if (scan.Clean()) return;
    // The number of damaged stretches is part of the key, so further damage in a file already
    // reported brings up the message again.
    std::string key = path.string() + "|" + std::to_string(scan.damaged.size()) + "|" +
                      std::to_string(scan.tailOffset);
    if (!reported.insert(key).second) return;
    ShowMessageBox(
        {},
        FormatText(StoreText(kTextResultsDamaged), {path.filename().string(), DamageSummary(scan)}),
        {}, MsgButtons::Ok, MsgIcon::Warning);
}

// The figure by which SelectResults ranks attempts at a lesson: the points, or the percentage cut
// to a whole number. 7 of 9 and 31 of 40 both give 77 and so count as equal. A run without
// questions ranks as 100.
int Value(const TResultInfo& r) {
    int q = r.header.Questions(), s = r.header.Score();
    if (!ScoreCountsCorrectAnswers(r.header.Exercise())) return s;
    return q == 0 ? 100 : s * 100 / q;
}

// Tutor runs match on lesson number and course title, since the same number can occur in several
// courses; the lesson title plays no part. Runs without a lesson number match on the title alone
// and never match a tutor run.
bool SameLesson(const TResultInfo& a, const TResultInfo& b) {
    if (a.header.LessonNumber() != 0) {
        return b.header.LessonNumber() == a.header.LessonNumber() &&
               b.header.rawStr<51>(TFileResultHeaderV5::kCourseTitle) ==
                   a.header.rawStr<51>(TFileResultHeaderV5::kCourseTitle);
    }
    return b.header.LessonNumber() == 0 &&
           b.header.rawStr<51>(TFileResultHeaderV5::kLessonTitle) ==
               a.header.rawStr<51>(TFileResultHeaderV5::kLessonTitle);
}

}  // namespace

// Gives nullopt both when the file cannot be opened and when reading it fails; the read error is
// shown here, so callers just pass the failure on.
std::optional<LoadedResults> UserStore::ReadResultsFile(int uid) {
    const auto path = ResultsFileName(uid);
    auto file = OpenDataFileForRead(path);
    if (!file) return std::nullopt;
    try {
        return ReadResults(*file);
    } catch (const FileError& e) {
        ShowErrorBox(e.what(), path.string());
        return std::nullopt;
    }
}

bool UserStore::LoadResults(int userId) {
    int uid = ResolveUser(userId);
    std::optional<LoadedResults> loaded = ReadResultsFile(uid);
    // Nothing has been changed up to here, so after a failure the earlier list, its view and its
    // user still belong together.
    if (!loaded) return false;
    // The view points into results_, so it must be emptied before the assignment replaces the
    // blocks.
    view_.clear();
    results_ = std::move(loaded->blocks);
    lastScan_ = loaded->scan;
    loadedUser_ = uid;
    ReportDamageOnce(ResultsFileName(uid), lastScan_);
    return true;
}

// Lends a user's results to the callback without changing which user is loaded. If that user is
// loaded, the list in memory is passed, including changes not yet written. The span must not be
// kept after the call: in the other case the blocks are freed on return.
bool UserStore::UseResultsOf(int userId,
                             const std::function<void(std::span<const TResultInfo>)>& use) {
    const int uid = ResolveUser(userId);
    if (loadedUser_ == uid) {
        use(results_);
        return true;
    }
    std::optional<LoadedResults> loaded = ReadResultsFile(uid);
    if (!loaded) return false;
    use(loaded->blocks);
    return true;
}

void UserStore::ReportResultsWriteFailure(const std::string& detail) {
    ShowErrorBox(StoreText(kTextCannotStoreResults), detail);
}

bool UserStore::AppendResultBlock(const TFileResultHeaderV5& header,
                                  std::span<const TFileResultExtV5> details) {
    // Sealing writes the detail count and the checksum into the header, so it works on a copy and
    // the caller's header stays as it was.
    TFileResultHeaderV5 h = header;
    SealResultBlock(h, details);
    int uid = ResolveUser(h.UserId());
    auto path = ResultsFileName(uid);
    auto file = OpenDataFileForWrite(path, StoreText(kTextCannotStoreResults));
    if (!file) return false;
    uint64_t offset = 0;
    try {
        AppendResultBlockToFile(*file, h, details);
        // Counted back from the new end of the file, because the append may first have cut off an
        // incomplete last run; the size before the call could then be wrong as the offset.
        offset =
            file->Size() - (TFileResultHeaderV5::kSize + TFileResultExtV5::kSize * details.size());
    } catch (const FileError& e) {
        ReportResultsWriteFailure(e.what());
        return false;
    }
    // Reached only after the file has taken the block, so a failed write adds no run to the list
    // in memory.
    if (loadedUser_ == uid) {
        TResultInfo r;
        r.header = h;
        r.details.assign(details.begin(), details.end());
        r.fileOffset = offset;
        results_.push_back(std::move(r));
    }
    return true;
}

// Changes the list in memory only; RewriteResults has to follow for the file to hold it.
void UserStore::ReplaceResultList(int userId, std::vector<TResultInfo> blocks) {
    view_.clear();
    results_ = std::move(blocks);
    loadedUser_ = ResolveUser(userId);
}

bool UserStore::RewriteResults(int userId) {
    int uid = ResolveUser(userId);
    if (uid != loadedUser_) {
        // The list holds someone else's results; writing it here would replace this user's.
        ReportResultsWriteFailure("The result list does not hold the results of user " +
                                  std::to_string(uid) + ".");
        return false;
    }
    auto file = OpenDataFileForWrite(ResultsFileName(uid), StoreText(kTextCannotStoreResults));
    if (!file) return false;
    try {
        // Damaged stretches in the list are written back with their stored bytes. An incomplete
        // last run never enters the list, so it disappears from the file here.
        file->Replace(SerializeResults(results_));
    } catch (const FileError& e) {
        ReportResultsWriteFailure(e.what());
        return false;
    }
    return true;
}

// Works on the file's own content, read through the handle opened for writing, and not on the list
// in memory. Returns the number removed, where 0 is a success, or nullopt when opening, reading or
// writing fails.
std::optional<int> UserStore::DeleteResultsBefore(int userId, TDateTime day) {
    int uid = ResolveUser(userId);
    std::string message =
        FormatText(StoreText(kTextCannotDeleteResults), {static_cast<long long>(uid)});
    auto file = OpenDataFileForWrite(ResultsFileName(uid), message);
    if (!file) return std::nullopt;
    try {
        LoadedResults loaded = ReadResults(*file);
        // Both sides are cut to whole days, so the given day itself is included: with day 45000 a
        // run started at 45000.75 is removed and one at 45001.0 is kept.
        const double lastDay = std::trunc(day);
        std::vector<TResultInfo> kept;
        kept.reserve(loaded.blocks.size());
        uint64_t offset = 0;
        for (auto& r : loaded.blocks) {
            // Blocks that are not readable are kept whatever their date says. A readable block
            // with user id 0 goes regardless of its date.
            bool remove =
                r.Readable() && (r.header.UserId() == 0 || std::trunc(r.header.Start()) <= lastDay);
            if (remove) continue;
            // Kept blocks move up in the file: if the first of two is removed, the second now
            // starts at 0.
            r.fileOffset = offset;
            offset += r.StoredSize();
            kept.push_back(std::move(r));
        }
        // Moving a block into kept leaves its emptied element in loaded.blocks, so that size is
        // still the count read. An incomplete tail counts as one removed run.
        int removed = static_cast<int>(loaded.blocks.size() - kept.size()) +
                      (loaded.scan.HasTruncatedTail() ? 1 : 0);
        // A file with nothing to remove is left untouched. When just the tail counts, writing the
        // kept blocks is what drops it.
        if (removed > 0) file->Replace(SerializeResults(kept));
        // Comes after the write, so a failed Replace leaves the list and the view in memory as
        // they were.
        if (loadedUser_ == uid) {
            view_.clear();
            results_ = std::move(kept);
        }
        return removed;
    } catch (const FileError& e) {
        ShowErrorBox(message, e.what());
        return std::nullopt;
    }
}

// Refills the view with pointers into results_, so the view holds no copies and the attempt counts
// are written to the list itself. A negative fromDate means no lower limit.
void UserStore::SelectResults(int exercise, bool bestOnly, bool tutorOnly, TDateTime fromDate) {
    if (loadedUser_ < 0) LoadResults(0);
    view_.clear();
    for (auto& r : results_) {
        r.attempts = 1;
        if (!r.Readable() || r.header.Exercise() != exercise) continue;
        if (fromDate >= 0 && fromDate > r.header.Start()) continue;
        if (tutorOnly && r.header.LessonNumber() == 0) continue;
        if (!bestOnly) {
            view_.push_back(&r);
            continue;
        }
        // With bestOnly the view holds at most one run per lesson, so the first match is the only
        // one.
        auto it = std::find_if(view_.begin(), view_.end(),
                               [&](const TResultInfo* v) { return SameLesson(r, *v); });
        if (it == view_.end()) {
            view_.push_back(&r);
            continue;
        }
        TResultInfo* best = *it;
        bool wrongLength =
            r.header.LessonQuestions() != 0 && r.header.Questions() != r.header.LessonQuestions();
        // A run whose length differs from the lesson's counts as an attempt but cannot displace
        // the best one. On a tie the earlier run stays: values 60, 80, 80 leave the second run
        // with 3 attempts.
        if (wrongLength || Value(*best) >= Value(r)) {
            ++best->attempts;
        } else {
            // The new best takes over the count so far plus itself. It goes to the end of the
            // view, which keeps the view in the order of the list.
            r.attempts = static_cast<int16_t>(best->attempts + 1);
            view_.erase(it);
            view_.push_back(&r);
        }
    }
}

}  // namespace vl
