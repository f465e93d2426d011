/*
 * Gathers a user's record, results and own course file in memory as one set of named files, then
 * stores that set as loose files or as a ZIP archive. BuildExchangeFiles decides what comes along
 * and describes it in the exdata block; WriteExchangeFiles and ExportUserData write the set as it
 * stands. A part whose file is absent is left out without complaint, while one that is there but
 * cannot be taken fails the whole build, so `set` must be checked before use.
 */
#include "exchange/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/crc32.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/texts.h"
#include "exchange/exchange_texts.h"
#include "exchange/safe_file_name.h"
#include "exchange/user_archive.h"
#include "store/data_file.h"
#include "store/names.h"
#include "store/store_texts.h"

namespace vl {

// Line breaks become blanks one for one, so a detail ending in "\r\n" leaves two blanks. With an
// empty message the detail stands alone, without the ": ".
std::string ExchangeFailure::Line() const {
    std::string line = message;
    if (!detail.empty()) line += (line.empty() ? "" : ": ") + detail;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

// A path without a separator is returned whole; one ending in a separator gives "", which
// BuildExchangeFiles takes as no course. In "C:\x\My.tut" the last separator is at index 4, so the
// name starts at 5.
std::string StoredFileName(std::string_view storedPath) {
    const size_t cut = storedPath.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? storedPath : storedPath.substr(cut + 1));
}

namespace {

ExchangeFailure Failure(int text, std::string message, std::string detail = {}) {
    return {text, std::move(message), std::move(detail)};
}

}  // namespace

ExchangeBuild BuildExchangeFiles(UserStore& store, const TFileUserV5& record, int parts,
                                 const std::filesystem::path& commonFolder) {
    ExchangeBuild out;
    ExchangeSet set;
    // Other bits are dropped first, since `parts` ends up in the contents byte: 7 becomes 5.
    parts &= exchange_part::kTutorPart | exchange_part::kResults;
    TExchangeBlock block;

    // The CRC is brought up to date in a copy; the caller's record is const and stays as it is.
    TFileUserV5 user = record;
    user.UpdateCrc();
    set.files.push_back({kExUserFile, {user.b.begin(), user.b.end()}});

    if (parts & exchange_part::kResults) {
        const std::filesystem::path results = ResultsFilePath(store.DataFolder(), record.Id());
        std::error_code ec;
        if (std::filesystem::exists(results, ec)) {
            // Read under the lock, so a run being stored by another copy is never half in it.
            auto bytes = ReadWholeDataFile(results);
            // A results file that exists but cannot be read ends the build; an absent one just
            // clears the bit below.
            if (!bytes) {
                out.failure = Failure(kTextResultsNotCopied, ExchangeText(kTextResultsNotCopied),
                                      results.string());
                return out;
            }
            // Summed before the bytes are moved into the set, because the move leaves nothing
            // dependable to sum.
            block.set<uint32_t>(TExchangeBlock::kResultsCrc, Crc32(*bytes));
            set.files.push_back({kExResultFile, std::move(*bytes)});
        } else {
            parts &= ~exchange_part::kResults;
        }
    }

    bool course = false;
    if ((parts & exchange_part::kTutorPart) && record.CurrentCourse() == 2 &&
        !record.OtherCoursePath().empty()) {
        const std::string stored = record.OtherCoursePath();
        const std::string name = StoredFileName(stored);
        auto file = ResolveCommonPath(stored, commonFolder);
        std::error_code ec;
        // An unresolved path or a missing file leaves `course` false, and the build goes on
        // without it.
        if (file && !name.empty() && std::filesystem::is_regular_file(*file, ec)) {
            // The import takes course files by their ".tut" name only.
            const auto known = KnownEntryName(name);
            // ReadUserArchive puts entry names through the same check, so a course called "My.txt"
            // fails here and not first at the import.
            if (!known || *known != name) {
                out.failure = Failure(kTextCourseNotCopied,
                                      FormatText(ExchangeText(kTextCourseNotCopied), {name}),
                                      "a course file is carried under a name ending in .tut");
                return out;
            }
            try {
                std::vector<uint8_t> bytes = ReadWholeFile(*file);
                block.set<uint32_t>(TExchangeBlock::kCourseCrc, Crc32(bytes));
                set.files.push_back({name, std::move(bytes)});
                course = true;
            } catch (const FileError& e) {
                out.failure =
                    Failure(kTextCourseNotCopied,
                            FormatText(ExchangeText(kTextCourseNotCopied), {name}), e.what());
                return out;
            }
        }
    }
    // The tutor state itself travels in the user record; the bit says the course came too.
    if (!course) parts &= ~exchange_part::kTutorPart;

    block.b[TExchangeBlock::kFormat] = TExchangeBlock::kFormatValue;
    block.b[TExchangeBlock::kContents] = static_cast<uint8_t>(parts);
    // The block is added last because its bits and CRCs are known only now, yet it goes to index
    // 1, behind the user record. When 5 was asked for and there are results but no course, `parts`
    // is 4 here.
    set.files.insert(set.files.begin() + 1,
                     ExchangeFile{kExDataFile, {block.b.begin(), block.b.end()}});
    set.parts = parts;
    out.set = std::move(set);
    return out;
}

std::optional<ExchangeFailure> WriteExchangeFiles(const ExchangeSet& set,
                                                  const std::filesystem::path& folder) {
    // Stops at the first failure; files written before it stay in the folder.
    for (const ExchangeFile& f : set.files) {
        try {
            WriteFileAtomic(folder / f.name, f.bytes);
        } catch (const FileError& e) {
            if (f.name == kExDataFile) return Failure(0, "Extra data could not be saved", e.what());
            if (f.name == kExResultFile)
                return Failure(kTextResultsNotCopied, ExchangeText(kTextResultsNotCopied),
                               e.what());
            if (f.name == kExUserFile)
                return Failure(kTextCannotSaveUser,
                               FormatText(StoreText(kTextCannotSaveUser), {f.name}), e.what());
            // Whatever has none of the three fixed names is the course file.
            return Failure(kTextCourseNotCopied,
                           FormatText(ExchangeText(kTextCourseNotCopied), {f.name}), e.what());
        }
    }
    return std::nullopt;
}

ExportOutcome ExportUserData(UserStore& store, const TFileUserV5& record, int parts,
                             const std::filesystem::path& archive,
                             const std::filesystem::path& commonFolder) {
    ExportOutcome out;
    ExchangeBuild build = BuildExchangeFiles(store, record, parts, commonFolder);
    if (!build.set) {
        out.failure = build.failure;
        return out;
    }
    try {
        WriteUserArchive(archive, build.set->files);
    } catch (const std::exception& e) {
        out.failure =
            Failure(kTextArchiveNotCreated, ExchangeText(kTextArchiveNotCreated), e.what());
        return out;
    }
    out.ok = true;
    // These can be fewer than the caller asked for, as absent parts were cleared during the build.
    out.parts = build.set->parts;
    return out;
}

std::string ArchiveNameFor(std::string_view fullNameOrChosen) {
    // SafeFileName keeps dots, so an ending left on would be doubled: "Anna.zip" is cut to "Anna"
    // and gets ".zip" back at the end.
    std::string name = fullNameOrChosen.ends_with(".zip") || fullNameOrChosen.ends_with(".ZIP")
                           ? std::string(fullNameOrChosen.substr(0, fullNameOrChosen.size() - 4))
                           : std::string(fullNameOrChosen);
    name = SafeFileName(name);
    // Dots alone would name nothing (or climb out of the folder).
    if (name.find_first_not_of('.') == std::string::npos) return kDefaultArchiveName;
    return name + ".zip";
}

}  // namespace vl
