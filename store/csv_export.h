// Comma-separated exports for spreadsheets: a user's results and the list of users. Every
// field is quoted (RFC 4180: a double quote inside is doubled), lines end in CR LF, the text is
// UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/datetime.h"
#include "music/chord_data.h"
#include "store/user_store.h"

namespace vl {

// Names the export shows; the catalogue and the exercises supply them.
struct CsvNaming {
    // The exercise's name; unset, English names.
    std::function<std::string(int exercise)> exerciseName;
    // The names of the exercise's built-in answer types 1..n; unset, none.
    std::function<std::vector<std::string>(int exercise)> builtinAnswerTypes;
};

// The answer-type names of a catalogue: chords 1..27, intervals 1..37, chord inversions 1..26
// and scales 1..31 (progressions are named by their chords: no columns).
CsvNaming CatalogCsvNaming(const tChordData& catalog);

std::string CsvField(std::string_view text);

// The order the exercises are exported in: the order of the exercise menu, then the rest.
std::vector<int> ExportExerciseOrder();

// The CSV text of the runs of the chosen exercises (bit e-1 for exercise e) started on or
// after `fromDate`, in stored order, each exercise under its own header line.
std::string ResultsCsvText(std::span<const TResultInfo> results, uint32_t exerciseBits,
                           TDateTime fromDate, const CsvNaming& naming = {});
// The file name of a user's results export: the login name (made safe as a file name) + ".csv",
// "results.csv" without one.
std::string ResultsCsvFileName(std::string_view loginName);
// Loads the user's results and writes them to `file`. Failures are reported; false then.
bool ExportResultsCsv(UserStore& store, uint32_t exerciseBits, int userId,
                      const std::filesystem::path& file, TDateTime fromDate,
                      const CsvNaming& naming = {});

std::string UsersCsvText(UserStore& store, std::span<TUserInfo* const> users);
// Writes Users.csv into `folder`.
bool ExportUsersCsv(UserStore& store, std::span<TUserInfo* const> users,
                    const std::filesystem::path& folder);

}  // namespace vl
