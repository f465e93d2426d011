// Opening the shared data files. Several running copies of the program (one per login) may
// share one data folder, so every file is opened per operation and closed at once. Readers
// share the file with each other; a writer holds an exclusive advisory lock (an open-file-
// description lock, or flock where those are missing) so that two writers never interleave
// and a reader never sees half a write. A busy file is tried again a few times and then the
// user is asked to retry or cancel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// How long a busy file is waited for. `wait` runs between tries (the program lets the window
// system process pending events there); unset, the thread sleeps.
struct DataFileRetry {
    int tries = 10;
    int intervalMs = 200;
    std::function<void(int ms)> wait;
};
DataFileRetry& DataFileRetryPolicy();

// Tests stop the process at named steps of a write to see what a crash there would leave.
using CrashPointHook = std::function<void(std::string_view step)>;
void SetCrashPointHook(CrashPointHook hook);

class DataFile {
  public:
    enum class Mode { Read, Write };

    DataFile(DataFile&& other) noexcept;
    DataFile& operator=(DataFile&& other) noexcept;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;
    ~DataFile();

    const std::filesystem::path& Path() const { return path_; }
    int Fd() const { return fd_; }
    Mode OpenMode() const { return mode_; }

    // The file's size now. Throws FileError.
    uint64_t Size() const;
    // The whole content. Throws FileError.
    std::vector<uint8_t> ReadAll() const;
    // Reads from `offset`; returns how many bytes were there (short at the end).
    size_t ReadAt(uint64_t offset, std::span<uint8_t> out) const;

    // Writers only; each throws FileError and leaves what was there before intact.
    // Appends at the end and flushes to disk; a failed append is cut off again.
    void Append(std::span<const uint8_t> bytes);
    // Cuts the file to `size` bytes (an interrupted append's remains).
    void Truncate(uint64_t size);
    // Replaces the whole content: a temporary file beside it is written, flushed and renamed
    // over it, so a crash at any moment leaves either the old or the new content. The lock
    // moves to the new file.
    void Replace(std::span<const uint8_t> bytes);
    // Deletes the file while holding its lock.
    void Remove();

  private:
    friend std::optional<DataFile> OpenDataFile(const std::filesystem::path&, DataFile::Mode,
                                                const std::string&);
    DataFile(int fd, std::filesystem::path path, Mode mode);
    int fd_ = -1;
    std::filesystem::path path_;
    Mode mode_ = Mode::Read;
};

// Opens for reading; other readers are welcome, a writer at work is waited for. A missing file
// is created empty (with its folders). Failures are reported to the user; nullopt then.
std::optional<DataFile> OpenDataFileForRead(const std::filesystem::path& path);
// The whole file read that way. A failed read is reported to the user (`detail` as the second
// line of the report); nullopt then, as when the file could not be opened.
std::optional<std::vector<uint8_t>> ReadWholeDataFile(const std::filesystem::path& path,
                                                      const std::string& detail = {});
// Opens for reading and writing under the exclusive lock. `message` heads any failure report.
std::optional<DataFile> OpenDataFileForWrite(const std::filesystem::path& path,
                                             const std::string& message);

// Under the write lock: the file's whole records of record.size() bytes (a fragment behind the
// last is dropped, as it would shift an appended record), `record` put in place of the first
// one `matches` accepts or else appended, and the file replaced. Failures are reported with
// `message` heading them; false then.
bool ReplaceOrAppendRecord(const std::filesystem::path& path, std::span<const uint8_t> record,
                           const std::function<bool(std::span<const uint8_t> stored)>& matches,
                           const std::string& message);

// Leftover temporary files of a replace that was interrupted (crash, power loss) beside `path`.
std::vector<std::filesystem::path> StaleReplaceTemps(const std::filesystem::path& path);

}  // namespace vl
