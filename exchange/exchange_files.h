// The exchange files that carry a user to another installation: the user record, a 20-byte
// description of what came along, a byte copy of the results file and the user's own course
// file. They are packed into one ZIP archive (user_archive.h) without folder names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/records.h"
#include "store/user_store.h"

namespace vl {

inline constexpr const char* kExUserFile = "exuser.vl5";
inline constexpr const char* kExDataFile = "exdata.vl5";
inline constexpr const char* kExResultFile = "exresult.vl5";
inline constexpr const char* kDefaultArchiveName = "ExpUserdata.zip";

// What an export holds and an import takes: the tutor state with the own course, the results.
namespace exchange_part {
inline constexpr int kTutorPart = 1;
inline constexpr int kResults = 4;
}  // namespace exchange_part

// exdata.vl5: the format value 2, the parts included and the CRC-32 of the files that came.
struct TExchangeBlock : RawRecord<20> {
    enum : size_t { kFormat = 0, kContents = 1, kCourseCrc = 4, kResultsCrc = 12 };
    static constexpr uint8_t kFormatValue = 2;
    uint8_t Format() const { return b[kFormat]; }
    uint8_t Contents() const { return b[kContents]; }
    bool HasCourse() const { return (Contents() & exchange_part::kTutorPart) != 0; }
    bool HasResults() const { return (Contents() & exchange_part::kResults) != 0; }
    uint32_t CourseCrc() const { return get<uint32_t>(kCourseCrc); }
    uint32_t ResultsCrc() const { return get<uint32_t>(kResultsCrc); }
};

// One exchange file: its name in the archive and its bytes.
struct ExchangeFile {
    std::string name;
    std::vector<uint8_t> bytes;
    int64_t mtime = 0;  // seconds since 1970; 0 = now
};

// What went wrong, as the user is told: the interface text and the system's detail.
struct ExchangeFailure {
    int text = 0;
    std::string message;  // the text as shown, formatted
    std::string detail;
    // One line: the message and, when there is one, the detail.
    std::string Line() const;
};

struct ExchangeSet {
    int parts = 0;  // the parts that came along (exchange_part bits)
    std::vector<ExchangeFile> files;
};

// The exchange files of `record` with the chosen parts. The results come along when the
// user's results file exists (read under its lock), the course when the user follows an own
// course file that exists; a part that is not there is left out of the returned parts.
struct ExchangeBuild {
    std::optional<ExchangeSet> set;
    ExchangeFailure failure;
};
ExchangeBuild BuildExchangeFiles(UserStore& store, const TFileUserV5& record, int parts,
                                 const std::filesystem::path& commonFolder);

// The file name of a stored course path of any system ("$$COMMON$$\My.tut", "C:\x\My.tut",
// "/home/x/My.tut"): the part after the last "\" or "/".
std::string StoredFileName(std::string_view storedPath);

// Writes the files into `folder` (export without an archive). Failures name the file.
std::optional<ExchangeFailure> WriteExchangeFiles(const ExchangeSet& set,
                                                  const std::filesystem::path& folder);

// Exports the user as an archive at `archive`: an existing file there is replaced only once the
// new archive is complete. Returns the parts written, or the failure.
struct ExportOutcome {
    bool ok = false;
    int parts = 0;
    ExchangeFailure failure;
};
ExportOutcome ExportUserData(UserStore& store, const TFileUserV5& record, int parts,
                             const std::filesystem::path& archive,
                             const std::filesystem::path& commonFolder);

// The archive's file name for a user: SafeFileName of the full name (or of the given name)
// with ".zip"; "ExpUserdata.zip" when nothing is left.
std::string ArchiveNameFor(std::string_view fullNameOrChosen);

}  // namespace vl
