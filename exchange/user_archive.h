// The ZIP archive of an exported user. Writing packs the exchange files without folder names;
// reading trusts nothing: every entry's name, kind and size is checked and all of its bytes
// are read and checksummed before the archive counts as readable, so an import can refuse a
// bad archive before anything is written anywhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/exchange_files.h"

namespace vl {

// The archive cannot be taken; what() says why in one line ("the entry "x" has a folder name").
class ArchiveRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How large the parts of an archive may be.
struct ArchiveLimits {
    uint64_t archiveBytes = 512ull << 20;
    uint64_t resultsBytes = 256ull << 20;  // several million runs
    uint64_t courseBytes = 16ull << 20;
};

// Writes the files as a ZIP archive at `archive` (deflated, no folder names). The archive is
// made beside its place and renamed there when complete. Throws std::runtime_error.
void WriteUserArchive(const std::filesystem::path& archive, std::span<const ExchangeFile> files);

// What an entry name is: one of the three exchange files (lower-cased), a course file, or
// refused (nullopt, with the reason in `why`).
std::optional<std::string> KnownEntryName(std::string_view name, std::string* why = nullptr);

// Reads every entry of the archive into memory after checking it: a name with "..", an
// absolute name, a drive letter, a backslash or a folder, a symbolic link, a directory, an
// encrypted entry, an unknown name, a second copy of a name or a size past the limits refuses
// the whole archive. Throws ArchiveRefused.
std::vector<ExchangeFile> ReadUserArchive(const std::filesystem::path& archive,
                                          const ArchiveLimits& limits = {});

// A folder only this user can read, removed with everything in it when the object goes.
class PrivateTempFolder {
  public:
    // Throws std::runtime_error when it cannot be made.
    explicit PrivateTempFolder(const std::string& prefix = "vl-exchange");
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Writes checked files into `folder` as new files (never through an existing name or a link),
// with their stored modification times. Throws std::runtime_error.
void ExtractExchangeFiles(std::span<const ExchangeFile> files, const std::filesystem::path& folder);

}  // namespace vl
