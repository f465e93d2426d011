// Importing an exported user: every exchange file is checked (sizes, format value, the CRC-32
// of the user record, of the results copy and of the course file, the course's own format)
// before anything is applied, so a refused import leaves the user, the results and the
// course folder exactly as they were. The runs are merged into the target's results by their
// key, so importing the same archive again adds nothing and writes nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "exchange/exchange_files.h"
#include "exchange/user_archive.h"
#include "store/user_store.h"

namespace vl {

// The questions an import may ask; unset, the cautious answer (no).
struct ImportQuestions {
    // The archive holds another person's data (names in quotes): import it for the target?
    std::function<bool(const std::string& imported, const std::string& target)> otherUser;
    // The common folder holds another version of this course file: replace it?
    std::function<bool(const std::string& courseFile)> replaceCourse;
};

struct ImportOutcome {
    bool ok = false;
    ExchangeFailure failure;
    uint16_t targetId = 0;
    bool userCreated = false;  // the target was made from the imported record
    bool tutorTaken = false;
    bool userChanged = false;
    int runsAdded = 0;
    int runsKnown = 0;       // already there, left out
    int runsDamaged = 0;     // added with a wrong checksum, marked
    int runsUnreadable = 0;  // damaged beyond reading, left out
    // An information for the user that did not stop the import (a course that was not copied).
    std::string note;
};

// The folders an import works with: the data folder is the store's; course files go to the
// common folder.
struct ImportTarget {
    // The user to import into; nullopt: the user with the archive's login name, else a new
    // user made from the imported record.
    std::optional<uint16_t> userId;
    std::filesystem::path commonFolder;
    int parts = exchange_part::kTutorPart | exchange_part::kResults;
};

// Imports the exchange files of `folder`.
ImportOutcome ImportUserData(UserStore& store, const std::filesystem::path& folder,
                             const ImportTarget& target, const ImportQuestions& questions = {});

// Checks the archive whole, unpacks its known files into a private temporary folder and
// imports them from there.
ImportOutcome ImportUserArchive(UserStore& store, const std::filesystem::path& archive,
                                const ImportTarget& target, const ImportQuestions& questions = {},
                                const ArchiveLimits& limits = {});

// What an archive holds, for the import page to show before importing.
struct ArchivePeek {
    TExchangeBlock block;
    TFileUserV5 user;
};
// nullopt with `why` set when the archive cannot be imported.
std::optional<ArchivePeek> PeekArchive(const std::filesystem::path& archive,
                                       std::string* why = nullptr);

// Merges result blocks (a results file's bytes) into the user's results file under its lock:
// a block whose key is there already is left out, the others get the user's id (and a new
// checksum when theirs was right; a wrong one stays wrong, so the run stays marked) and are
// appended behind the runs that are there. Nothing is written when nothing is added. Reports
// how many were added, known, damaged and unreadable; nullopt when the file could not be
// written (reported to the user).
struct MergeCount {
    int added = 0, known = 0, damaged = 0, unreadable = 0;
};
std::optional<MergeCount> MergeResultBlocks(UserStore& store, uint16_t userId,
                                            std::span<const TResultInfo> blocks);

}  // namespace vl
