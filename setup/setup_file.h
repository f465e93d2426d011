// Setup files (".kel"): the setup record written byte for byte. Version 5 files are read as they
// are; version 4 and version 2 files are recognised by their header and converted. Writing gives
// version 5, or version 4 on request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "setup/setup_convert.h"
#include "setup/setup_record.h"

namespace vl {

// Interface texts of the setup file messages.
inline constexpr int kTextSetupCaption = 5007;      // caption of setup message boxes
inline constexpr int kTextSetupNotReadable = 5015;  // the file is not a readable setup

// Where setup file names are resolved and what version 4 files take from the settings.
struct SetupFileContext {
    // The common data folder that "$$COMMON$$\name" stands for; empty = no such folder.
    std::filesystem::path commonFolder;
    V4RhythmSettings rhythmSettings;
};

enum class SetupReadStatus {
    Ok,         // the record holds the file's setup as version 5
    NotFound,   // the file cannot be opened (or the name leaves the common folder)
    NotSetup,   // unknown header, or too short for its version
    ReadError,  // reading failed
};

struct SetupFileContents {
    SetupReadStatus status = SetupReadStatus::ReadError;
    int version = 0;     // 2, 4 or 5 when the header was recognised, else 0
    tExSetupV5 setup;    // valid when status is Ok
    std::string detail;  // what was wrong, in English, for logs and the command-line tool
};

// Recognises and converts a setup file's content: `bytes` are its first bytes (at least the
// first 1579 when it is that long) and `fileSize` its whole size. Shows nothing.
[[nodiscard]] SetupFileContents ParseSetupFile(std::span<const uint8_t> bytes, uint64_t fileSize);

// The file a stored setup name stands for; nullopt for an empty name or a common-folder name
// that cannot be resolved inside the common folder.
std::optional<std::filesystem::path> ResolveSetupFileName(
    const std::string& name, const std::filesystem::path& commonFolder);

// Reads and recognises a setup file. Shows nothing.
[[nodiscard]] SetupFileContents LoadSetupFile(const std::string& name,
                                              const SetupFileContext& context = {});

// Reads a setup file into r and returns true when it held a setup of any known version. On every
// failure r is left untouched and false is returned. Messages: a file that cannot be opened shows
// "File does not exist:" with the name, an unknown or damaged file interface text 5015 (both
// unless quiet); a failure while reading always shows "Error loading file" with the reason.
bool ReadSetupFile(const std::string& name, bool quiet, tExSetupV5& r,
                   const SetupFileContext& context = {});

// The bytes of a setup file: 1579 bytes, or with `older` the 670-byte version 4 record.
std::vector<uint8_t> SetupFileBytes(const tExSetupV5& r, bool older,
                                    const V4RhythmSettings& rhythmSettings = {});

// Writes the setup file (version 4 with `older`) and returns true when all bytes were written.
// The old file is replaced only by a complete new one: on failure it is left as it was. Shows
// nothing; `error` receives the reason of a failure.
bool WriteSetupFile(const std::string& name, const tExSetupV5& r, bool older,
                    const SetupFileContext& context = {}, std::string* error = nullptr);

}  // namespace vl
