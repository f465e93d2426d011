// Taking over the data of the previous major version (version 4) at the first start: its
// user-defined answer types (Chord.dat, the records of Chord.da5) and the results of its user
// 1 (Result/User001.dat, 380-byte records without details), merged into the current user's
// results without duplicates.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "music/chord_data.h"
#include "store/records.h"
#include "store/results_file.h"
#include "store/user_store.h"

namespace vl {

// The older version's data folder: its install folder (the InstallDir1 value) with "Data",
// when that folder holds User.dat. File names are matched without regard to case, as files
// copied from Windows keep whatever case they had.
std::optional<std::filesystem::path> FindOldData(std::string_view installDir);

// The file or folder `name` of `folder` in any case ("USER.DAT" for "User.dat"); nullopt when none.
std::optional<std::filesystem::path> FindNameNoCase(const std::filesystem::path& folder,
                                                    std::string_view name);

inline constexpr size_t kResultRecordV4Size = 380;

// A version 4 run as a current result block (sealed); `names` is the catalogue the answer
// types beyond the built-in ones are named from.
TResultInfo ConvertResultV4(std::span<const uint8_t, kResultRecordV4Size> record, uint16_t userId,
                            const tChordData& names);

struct OldDataTaken {
    bool customNamesRead = false;
    int answerTypes = 0;  // user-defined answer types read
    int runsAdded = 0;
    int runsKnown = 0;
};

// Takes the older data of `oldFolder` over for user `userId`: the answer types into `catalog`
// (and Chord.da5), the runs into the user's results. Failures are reported to the user.
OldDataTaken ImportOldData(UserStore& store, const std::filesystem::path& oldFolder,
                           uint16_t userId, tChordData& catalog);

}  // namespace vl
