// Whole-file reading and crash-safe whole-file writing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vl {

// A file operation failed; what() names the file and the system's reason.
class FileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads the whole file; throws FileError when it cannot be opened or read.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

// Replaces the file's content without ever leaving a damaged or missing file behind: the
// bytes go to a temporary file in the same folder, which is flushed to disk and then renamed
// over the old one. Throws FileError; on failure the old file is untouched.
void WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The system's text for errno e, e.g. "No such file or directory".
std::string SystemErrorText(int e);

}  // namespace vl
