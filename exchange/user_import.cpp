/*
 * Brings an exported user into the local store. An archive is read into memory, unpacked into a
 * temporary folder and then treated like a plain folder of exchange files. ImportUserData loads
 * and compares the files, settles which user is the target, and then writes in a fixed order: a
 * new user record if one is needed, the course file, the tutor state that may point to that
 * course, and last the runs. PeekArchive stays in memory and leaves the store alone. Failures come
 * back as an outcome with a text number and a message.
 */
#include "exchange/user_import.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/crc32.h"
#include "base/files.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/texts.h"
#include "exchange/exchange_texts.h"
#include "store/data_file.h"
#include "store/names.h"
#include "store/store_texts.h"
#include "tutor/course_file.h"
#include "tutor/tutor_course.h"

namespace vl {
namespace {

// The outcome keeps its defaults apart from the failure, so ok stays false and the target id stays
// 0. The detail carries a technical cause, such as the text of a caught exception.
ImportOutcome Refused(int text, std::string message, std::string detail = {}) {
    ImportOutcome out;
    out.failure = {text, std::move(message), std::move(detail)};
    return out;
}

ImportOutcome Refused(int text) {
    return Refused(text, ExchangeText(text));
}

// The whole file, when it is there and not larger than `limit`.
std::optional<std::vector<uint8_t>> ReadIfThere(const std::filesystem::path& path, uint64_t limit) {
    // A missing, an oversized and an unreadable file all give nullopt, so a caller cannot tell
    // them apart. The size is asked before reading, so a file past the limit is not loaded into
    // memory.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec || size > limit) return std::nullopt;
    try {
        return ReadWholeFile(path);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The seconds count from the epoch of the file clock, which need not be 1970, so the value serves
// to compare two files and not as a date.
int64_t ModifiedSeconds(const std::filesystem::path& path) {
    std::error_code ec;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec) return 0;
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// Changes the letters A to Z alone, whatever the locale: "Q" becomes "q", while the bytes of an
// accented letter in UTF-8 stay as they are.
std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The course that comes with the tutor state, checked, and what to do with it.
struct CoursePlan {
    // A bare file name, not a path: it is joined both to the exchange folder and to the common
    // folder.
    std::string name;
    // Filled after the checksum and the course format have been checked, so the copy made later
    // needs no second read of the exchange folder.
    std::vector<uint8_t> bytes;
    bool copy = false;       // to be copied into the common folder
    bool available = false;  // the common folder holds (or will hold) this course
};

}  // namespace

ImportOutcome ImportUserData(UserStore& store, const std::filesystem::path& folder,
                             const ImportTarget& target, const ImportQuestions& questions) {
    // ---- everything is checked first; nothing is written before the checks are done ----
    const ArchiveLimits limits;
    // The exact record size is the limit, so a longer file already comes back as nullopt. A
    // shorter one is caught by the comparison below, which has to come before LoadRecord because
    // that gets a bare pointer and no length.
    auto data = ReadIfThere(folder / kExDataFile, TExchangeBlock::kSize);
    auto user = ReadIfThere(folder / kExUserFile, TFileUserV5::kSize);
    if (!data || !user || data->size() != TExchangeBlock::kSize ||
        user->size() != TFileUserV5::kSize)
        return Refused(kTextExchangeMissing);
    const auto block = LoadRecord<TExchangeBlock>(data->data());
    if (block.Format() != TExchangeBlock::kFormatValue) return Refused(kTextNotAnArchive);
    // The format value is compared before this record is loaded, so a foreign file is reported as
    // no export and a wrong checksum as a changed archive.
    auto imported = LoadRecord<TFileUserV5>(user->data());
    if (!imported.CrcOk()) return Refused(kTextArchiveTampered);

    // The results copy, whole and unchanged.
    const bool takeResults = (target.parts & exchange_part::kResults) && block.HasResults();
    LoadedResults results;
    // When the results were not asked for, or the block says there are none, the results file is
    // not even looked for, and its absence does not stop the import.
    if (takeResults) {
        auto bytes = ReadIfThere(folder / kExResultFile, limits.resultsBytes);
        if (!bytes) return Refused(kTextExchangeMissing);
        // The checksum is compared before parsing, so ParseResults works on the very bytes the
        // exchange block describes.
        if (Crc32(*bytes) != block.ResultsCrc()) return Refused(kTextArchiveTampered);
        results = ParseResults(*bytes);
    }

    // The tutor state: the course and its lesson pointers; an own course only with its file.
    const bool takeTutor = (target.parts & exchange_part::kTutorPart) != 0;
    const int course = imported.CurrentCourse();
    std::optional<CoursePlan> plan;
    std::string note;
    // Courses 0 and 1 need no file. For course 2 without a course file or path the plan stays
    // empty; the import still goes on, but the tutor state is then left out.
    if (takeTutor && course == 2 && block.HasCourse() && !imported.OtherCoursePath().empty()) {
        CoursePlan p;
        // The path was stored on the exporting computer, so just its file name is of use here.
        // KnownEntryName must accept that name and hand it back unchanged, since it is about to be
        // joined to two folders.
        p.name = StoredFileName(imported.OtherCoursePath());
        auto known = KnownEntryName(p.name);
        if (!known || *known != p.name) return Refused(kTextExchangeMissing);
        auto bytes = ReadIfThere(folder / p.name, limits.courseBytes);
        if (!bytes) return Refused(kTextExchangeMissing);
        if (Crc32(*bytes) != block.CourseCrc()) return Refused(kTextArchiveTampered);
        // The loaded course is thrown away; the call is made for its exceptions, so that a file
        // that matches its checksum but is no proper course is still refused.
        try {
            (void)LoadCourseFile(*bytes);
        } catch (const std::exception& e) {
            return Refused(kTextArchiveTampered, ExchangeText(kTextArchiveTampered), e.what());
        }
        p.bytes = std::move(*bytes);
        // The installed file is compared by content. One that cannot be read or is past the limit
        // counts as different, yet as present, so it goes through the question of replacing it.
        const std::filesystem::path common = target.commonFolder / p.name;
        std::error_code ec;
        const bool there = std::filesystem::exists(common, ec);
        std::optional<std::vector<uint8_t>> present;
        if (there) present = ReadIfThere(common, limits.courseBytes);
        const bool same = present && Crc32(*present) == block.CourseCrc();
        // A built-in course is the program's own: a file of that name from elsewhere never
        // takes its place.
        const bool builtIn = CourseKindOfPath(p.name) != 2;
        // The order of the cases matters: an identical file needs no copy even if its name is a
        // built-in one, and a built-in name is turned down before a missing file could lead to a
        // copy.
        if (same) {
            p.available = true;
        } else if (builtIn) {
            note = FormatText(ExchangeText(kTextCourseNotCopied), {p.name});
        } else if (!there) {
            p.copy = p.available = true;
        } else {
            // A newer file from the export replaces the installed one without a question;
            // otherwise the caller is asked, and an unset question means no. After a no both flags
            // stay false, so the installed course stays and the tutor state is not taken.
            const bool newer = ModifiedSeconds(folder / p.name) > ModifiedSeconds(common);
            if (newer || (questions.replaceCourse && questions.replaceCourse(p.name)))
                p.copy = p.available = true;
        }
        plan = std::move(p);
    }

    // The target: the chosen user, else the user of this login name, else a new one.
    std::optional<TFileUserV5> targetRecord;
    // The running user is tried first, because a record reloaded from the store would lack changes
    // still held in memory.
    TUserInfo* current = store.CurrentUser();
    if (target.userId && current && current->Record().Id() == *target.userId) {
        // The running program's record, with what it has not saved yet.
        targetRecord = current->Record();
    } else if (target.userId) {
        // The record is filled with the id alone, and ReloadUser looks up the rest by it. An id
        // that is not found ends the import instead of making a new user.
        TFileUserV5 r;
        r.SetId(*target.userId);
        if (!store.ReloadUser(r))
            return Refused(0, "The user to import into was not found",
                           "user " + std::to_string(*target.userId));
        targetRecord = r;
    } else {
        // With no user chosen, the login name decides. An empty result is no error: it leads to a
        // new user below.
        targetRecord = store.FindUser(0, imported.UserName(), false);
    }
    // The same login name may belong to different people on two computers, so the full names are
    // compared as well, leaving ASCII case aside: "ANNA" and "anna" match. Without a callback a
    // difference is a refusal.
    if (targetRecord && LowerAscii(targetRecord->FullName()) != LowerAscii(imported.FullName())) {
        const std::string from = Quoted(DisplayName(imported.FullName()));
        const std::string to = Quoted(DisplayName(targetRecord->FullName()));
        if (!questions.otherUser || !questions.otherUser(from, to))
            return Refused(kTextOtherUsersData,
                           FormatText(ExchangeText(kTextOtherUserRefused), {from, to}));
    }

    // ---- apply ----
    ImportOutcome out;
    if (!targetRecord) {
        store.LoadCommonBlock();
        // An id of 0 means that none is free, so it must not reach the record.
        const uint16_t id = store.NextUniqueId(2);
        if (id == 0) return Refused(kTextNoFreeId, StoreText(kTextNoFreeId));
        // The new record starts as a full copy of the imported one, tutor state included,
        // whichever parts were asked for. It then serves as the target record, so the steps below
        // treat new and existing users alike.
        TFileUserV5 made = imported;
        made.SetId(id);
        made.SetClassId(0);  // classes belong to their installation
        if (!store.SaveUser(made, true))
            return Refused(kTextCannotSaveUser, FormatText(StoreText(kTextCannotSaveUser),
                                                           {DisplayName(made.FullName())}));
        targetRecord = made;
        out.userCreated = out.userChanged = true;
    }
    out.targetId = targetRecord->Id();

    // The course is written before the user record that will point to it. If writing fails, the
    // import goes on: available is cleared, which makes the next step skip the tutor state, and
    // the note tells the user why.
    if (plan && plan->copy) {
        try {
            std::error_code ec;
            std::filesystem::create_directories(target.commonFolder, ec);
            WriteFileAtomic(target.commonFolder / plan->name, plan->bytes);
        } catch (const FileError& e) {
            plan->available = false;
            note = FormatText(ExchangeText(kTextCourseNotCopied), {plan->name}) + " " + e.what();
        }
    }
    if (takeTutor && (course == 0 || course == 1 || (course == 2 && plan && plan->available))) {
        // The changes are made on a copy, and the lesson pointers of the taken course alone are
        // replaced; the target's progress in the other courses stays, apart from the capping
        // below.
        TFileUserV5 r = *targetRecord;
        r.SetCurrentCourse(course);
        for (int e = 1; e <= TFileUserV5::kExerciseSlots; ++e)
            r.SetLessonPointer(course, e, imported.LessonPointer(course, e));
        // The path is marked as lying in the common folder, since the exporter's own path means
        // nothing on this computer.
        if (course == 2) r.SetOtherCoursePath(MarkCommonPath(plan->name));
        // Lesson pointers past a course's lessons are lowered as a load would lower them.
        r.CapLessonPointers();
        r.UpdateCrc();
        // Both sides get a fresh checksum before they are compared, so a stale one in the target
        // record does not pass for a change. Equal records are not saved, which is why a repeated
        // import writes nothing here.
        TFileUserV5 before = *targetRecord;
        before.UpdateCrc();
        if (r != before) {
            if (!store.SaveUser(r, true))
                return Refused(kTextCannotSaveUser, FormatText(StoreText(kTextCannotSaveUser),
                                                               {DisplayName(r.FullName())}));
            out.userChanged = true;
            // The running program holds its own copy of the record; without this line it would go
            // on with the old tutor state and could save it over the new one.
            if (current && current->Record().Id() == r.Id()) current->Record() = r;
        }
        // Set even when the record was equal already, so it means that the target now has the
        // archive's tutor state, not that something was written.
        out.tutorTaken = true;
        targetRecord = r;
    }

    if (takeResults) {
        auto merged = MergeResultBlocks(store, out.targetId, results.blocks);
        if (!merged) return Refused(kTextCannotStoreResults, StoreText(kTextCannotStoreResults));
        out.runsAdded = merged->added;
        out.runsKnown = merged->known;
        out.runsDamaged = merged->damaged;
        out.runsUnreadable = merged->unreadable;
        // Values calculated from this user's results may no longer fit after the merge, so they
        // are marked as not calculated.
        if (TUserInfo* cur = store.CurrentUser(); cur && cur->Record().Id() == out.targetId)
            cur->data.calc.calculated = false;
    }
    out.note = note;
    out.ok = true;
    return out;
}

ImportOutcome ImportUserArchive(UserStore& store, const std::filesystem::path& archive,
                                const ImportTarget& target, const ImportQuestions& questions,
                                const ArchiveLimits& limits) {
    std::vector<ExchangeFile> files;
    try {
        // This step has its own handler, so the exact reason for refusing the archive reaches the
        // user in the message.
        files = ReadUserArchive(archive, limits);
    } catch (const ArchiveRefused& e) {
        return Refused(kTextArchiveRefused,
                       FormatText(ExchangeText(kTextArchiveRefused), {e.what()}));
    }
    try {
        // The folder lives until the import has returned and is removed on an exception too. The
        // outcome holds plain values and strings, so nothing in it depends on the folder.
        PrivateTempFolder temp("vl-import");
        ExtractExchangeFiles(files, temp.Path());
        return ImportUserData(store, temp.Path(), target, questions);
    } catch (const std::exception& e) {
        return Refused(kTextNotAnArchive, ExchangeText(kTextNotAnArchive), e.what());
    }
}

std::optional<ArchivePeek> PeekArchive(const std::filesystem::path& archive, std::string* why) {
    try {
        // The default limits apply here. The checksums of the user record, the results and the
        // course are left to ImportUserData, so an archive that can be shown may still be refused
        // on import.
        const std::vector<ExchangeFile> files = ReadUserArchive(archive);
        const ExchangeFile* data = nullptr;
        const ExchangeFile* user = nullptr;
        for (const ExchangeFile& f : files) {
            if (f.name == kExDataFile) data = &f;
            if (f.name == kExUserFile) user = &f;
        }
        // Thrown as ArchiveRefused so that these reasons and those of the reader meet in the one
        // handler that fills `why`.
        if (!data || !user) throw ArchiveRefused("the archive lacks the files of an exported user");
        ArchivePeek peek{LoadRecord<TExchangeBlock>(data->bytes.data()),
                         LoadRecord<TFileUserV5>(user->bytes.data())};
        if (peek.block.Format() != TExchangeBlock::kFormatValue)
            throw ArchiveRefused("the archive is of an unknown format");
        return peek;
    } catch (const ArchiveRefused& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
}

std::optional<MergeCount> MergeResultBlocks(UserStore& store, uint16_t userId,
                                            std::span<const TResultInfo> blocks) {
    MergeCount count;
    std::set<std::string> added;
    {
        // The braces close the data file before the results are loaded again further down, so its
        // lock is no longer held then.
        const std::string message = StoreText(kTextCannotStoreResults);
        auto file = OpenDataFileForWrite(store.ResultsFileName(userId), message);
        if (!file) return std::nullopt;
        try {
            // The file is read after it was opened for writing, so the keys are compared with what
            // is there at the moment of the merge.
            std::vector<uint8_t> bytes = file->ReadAll();
            const LoadedResults there = ParseResults(bytes);
            std::set<std::string> keys;
            for (const TResultInfo& r : there.blocks)
                keys.insert(r.Key());
            // The remains of an interrupted append are cut off, so the new runs start where a
            // reader expects a block.
            bytes.resize(static_cast<size_t>(there.scan.tailOffset));
            for (const TResultInfo& b : blocks) {
                // Without readable contents there is no key to compare, so the block is counted
                // and dropped.
                if (!b.Readable()) {
                    ++count.unreadable;
                    continue;
                }
                const std::string key = b.Key();
                // The set takes in new keys as well, so a run that occurs twice in the import is
                // added once. With B in the file and A, A, B coming in, one run is added and two
                // are known.
                if (!keys.insert(key).second) {
                    ++count.known;
                    continue;
                }
                // The checksum is asked of `b`, the block before its user id was changed. A right
                // one is renewed to fit the new id; a wrong one is kept, so the damage stays
                // visible. Damaged runs count as added too: two right and one wrong give added 3,
                // damaged 1.
                TResultInfo r = b;
                r.header.SetUserId(userId);
                if (b.ChecksumOk())
                    SealResultBlock(r.header, r.details);
                else
                    ++count.damaged;
                r.AppendStoredBytes(bytes);
                // This is the key of the block with its old user id, and it is looked up again
                // below in blocks with the new id, so the marking relies on Key() not depending on
                // the user.
                added.insert(key);
                ++count.added;
            }
            // The cut-off tail is also written here and nowhere else: when nothing is added, the
            // file keeps its bytes, remains included.
            if (count.added > 0) file->Replace(bytes);
        } catch (const FileError& e) {
            ShowErrorBox(message, e.what());
            return std::nullopt;
        }
    }
    // The store's list is refreshed just when it shows this user; for another user, the loaded
    // results are left alone.
    if (count.added > 0 && store.LoadedResultsUser() == userId && store.LoadResults(userId)) {
        // Imported runs are told apart in the views: a wrong checksum is drawn in red.
        for (TResultInfo& r : store.Results())
            if (added.count(r.Key())) r.origin = r.ChecksumOk() ? 1 : 0;
    }
    return count;
}

std::string ExchangeText(int n) {
    // The placeholders must fit the arguments given to FormatText. The refusal for another user,
    // for example, takes two: the archive's name first, then the target's.
    static const std::pair<int, const char*> texts[] = {
        {kTextOtherUsersData, "The archive holds the data of %s. Import them for %s?"},
        {kTextReplaceCourse,
         "Another version of the course %s is installed already. Replace it with the one from "
         "the archive?"},
        {kTextCourseNotCopied, "The course file %s could not be copied."},
        {kTextExchangeMissing, "The exported files are missing or incomplete."},
        {kTextUserExported, "The data of %s have been exported."},
        {kTextUserImported, "The data have been imported."},
        {kTextArchiveOf, "This archive holds the data of %s."},
        {kTextNotAnArchive, "This file is no export of Virandole Lumen, or it is damaged."},
        {kTextArchiveTampered,
         "The archive was changed or damaged after it was exported. Nothing was imported."},
        {kTextResultsNotCopied, "The results could not be copied for the export."},
        {kTextTargetNotReady, "The destination cannot be written to."},
        {kTextMailFailed, "The e-mail could not be sent."},
        {kTextArchiveNotCreated, "The archive could not be created."},
        {kTextCreateFolder, "The folder %s does not exist. Create it?"},
        {kTextTakeOverOldData,
         "Results of an older version of Virandole were found on this computer. Take them over "
         "for %s?"},
        {kTextExportFolderCaption, "Export to"},
        {kTextArchiveRefused, "The archive cannot be imported: %s."},
        {kTextOldDataTaken, "%d runs and %d answer types of the older version were taken over."},
        {kTextNothingNew, "Nothing new: every run of the archive is there already."},
        {kTextRunsImported, "%d runs added, %d were there already."},
        {kTextOtherUserRefused,
         "The archive holds the data of %s, not of %s. Nothing was imported."},
    };
    // The English text is passed along with the number; a number that is not in the table goes to
    // the general interface texts.
    for (const auto& [number, english] : texts)
        if (number == n) return InterfaceTextOr(n, english);
    return InterfaceText(n);
}

}  // namespace vl
