/*
 * Opens record files under an advisory lock and reads, extends, shortens or replaces them, so that
 * programs using the same locks do not mix their changes. OpenDataFile creates a missing file,
 * locks it without blocking, checks that the path still names it, and retries or asks the user
 * while it is busy. The lock then lasts as long as the DataFile keeps its descriptor. Replace
 * swaps in a finished, already locked copy, while Append works in place and undoes a failed write.
 * DataFile's methods throw FileError; the free functions that open files show a message box and
 * return an empty result.
 */
#include "store/data_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "base/files.h"
#include "base/messages.h"
#include "store/store_texts.h"

namespace vl {
namespace {

CrashPointHook gCrashHook;

void CrashPoint(std::string_view step) {
    if (gCrashHook) gCrashHook(step);
}

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int e) {
    throw FileError(what + " " + path.string() + ": " + SystemErrorText(e));
}

void WaitBetweenTries(int ms) {
    auto& policy = DataFileRetryPolicy();
    if (policy.wait)
        policy.wait(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

enum class LockResult { Locked, Busy, Error };

// Open-file-description locks belong to the open file, not the process, so two opens in one
// program exclude each other just as two programs do. flock is the fallback.
LockResult TryLock(int fd, bool exclusive) {
    // Start and length stay 0, which with SEEK_SET covers the whole file, including bytes appended
    // later. The process id must also be 0 for this kind of lock.
    struct flock fl {};
    fl.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return LockResult::Locked;
    if (errno == EAGAIN || errno == EACCES) return LockResult::Busy;
    // The system does not know this lock command here, so flock is tried instead. Other errors go
    // back with errno intact, because the caller reports it.
    if (errno == EINVAL) {
        if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return LockResult::Locked;
        if (errno == EWOULDBLOCK) return LockResult::Busy;
    }
    return LockResult::Error;
}

// A lock taken on a file that a writer has meanwhile replaced guards nothing.
bool StillAtPath(int fd, const std::filesystem::path& path) {
    struct stat a {
    }, b{};
    // If the file was deleted, stat fails and the caller opens the path afresh. The inode number
    // alone would not do, as it is unique only within one device.
    if (::fstat(fd, &a) != 0 || ::stat(path.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void WriteAll(int fd, const uint8_t* p, size_t n, uint64_t offset,
              const std::filesystem::path& path) {
    // pwrite may store less than asked. If 60 of 100 bytes went out, the next round writes the
    // remaining 40 at offset + 60.
    while (n > 0) {
        ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write", path, errno);
        }
        p += w;
        n -= static_cast<size_t>(w);
        offset += static_cast<uint64_t>(w);
    }
}

void SyncFolder(const std::filesystem::path& dir) {
    // A rename is recorded in the folder, so the folder has to be flushed too before the new name
    // is sure to survive a power failure. Errors are ignored, since the new file is already in
    // place by then.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

std::string TempPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".tmp";
}

}  // namespace

DataFileRetry& DataFileRetryPolicy() {
    static DataFileRetry policy;
    return policy;
}

void SetCrashPointHook(CrashPointHook hook) {
    gCrashHook = std::move(hook);
}

DataFile::DataFile(int fd, std::filesystem::path path, Mode mode)
    : fd_(fd), path_(std::move(path)), mode_(mode) {}

DataFile::DataFile(DataFile&& o) noexcept : fd_(o.fd_), path_(std::move(o.path_)), mode_(o.mode_) {
    // Without this the moved-from object would close the descriptor in its destructor, and the
    // lock would go with it.
    o.fd_ = -1;
}

DataFile& DataFile::operator=(DataFile&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        path_ = std::move(o.path_);
        mode_ = o.mode_;
        o.fd_ = -1;
    }
    return *this;
}

DataFile::~DataFile() {
    // Closing the descriptor also releases the lock; there is no separate unlock step.
    if (fd_ >= 0) ::close(fd_);
}

uint64_t DataFile::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail("Cannot read", path_, errno);
    return static_cast<uint64_t>(st.st_size);
}

size_t DataFile::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    size_t done = 0;
    // Goes on after short reads, so a result smaller than the buffer means the end of the file was
    // reached. Callers rely on that to recognise an empty or incomplete block.
    while (done < out.size()) {
        ssize_t n =
            ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot read", path_, errno);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

std::vector<uint8_t> DataFile::ReadAll() const {
    std::vector<uint8_t> data(Size());
    data.resize(ReadAt(0, data));
    return data;
}

void DataFile::Append(std::span<const uint8_t> bytes) {
    if (mode_ != Mode::Write) throw FileError("Not opened for writing: " + path_.string());
    uint64_t end = Size();
    try {
        // Written in two halves so that the hook can stop between them. For 5 bytes the first
        // write is 2 bytes at the old end, the second 3 bytes at end + 2.
        size_t half = bytes.size() / 2;
        WriteAll(fd_, bytes.data(), half, end, path_);
        CrashPoint("append:half-written");
        WriteAll(fd_, bytes.data() + half, bytes.size() - half, end + half, path_);
        if (::fsync(fd_) != 0) Fail("Cannot flush", path_, errno);
    } catch (const FileError&) {
        // The part written would be read as a damaged block at the end: take it away again.
        if (::ftruncate(fd_, static_cast<off_t>(end)) == 0) ::fsync(fd_);
        throw;
    }
    CrashPoint("append:synced");
}

void DataFile::Truncate(uint64_t size) {
    if (mode_ != Mode::Write) throw FileError("Not opened for writing: " + path_.string());
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail("Cannot shorten", path_, errno);
    if (::fsync(fd_) != 0) Fail("Cannot flush", path_, errno);
}

void DataFile::Replace(std::span<const uint8_t> bytes) {
    if (mode_ != Mode::Write) throw FileError("Not opened for writing: " + path_.string());
    std::filesystem::path dir = path_.parent_path();
    // Holding the lock, any temporary file of ours still here was left by a crash.
    for (const auto& stale : StaleReplaceTemps(path_)) {
        std::error_code ec;
        std::filesystem::remove(stale, ec);
    }
    // The temporary file lies in the same folder because rename cannot move a file to another file
    // system.
    std::string tmpl = (dir / (TempPrefix(path_) + "XXXXXX")).string();
    // mkostemp writes the chosen letters over the X's, so it needs a modifiable, zero-terminated
    // copy of the name.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int tfd = ::mkostemp(name.data(), O_CLOEXEC);
    if (tfd < 0) Fail("Cannot create a temporary file for", path_, errno);
    std::filesystem::path tmp(name.data());
    // Removes the temporary file, then throws. The error number is passed in as an argument, so it
    // is read before unlink and close can change errno.
    auto abandon = [&](const char* what, int e) {
        ::unlink(tmp.c_str());
        ::close(tfd);
        Fail(what, path_, e);
    };
    CrashPoint("replace:temp-created");
    // Lock the new file before it appears under the name: whoever opens it next must wait.
    if (TryLock(tfd, true) != LockResult::Locked) abandon("Cannot lock", errno);
    // mkostemp creates the file readable by its owner only. It takes over the permissions of the
    // file it replaces, so other users keep the access they had; 0644 serves when those cannot be
    // read.
    struct stat st {};
    ::fchmod(tfd, ::fstat(fd_, &st) == 0 ? (st.st_mode & 07777) : 0644);
    try {
        size_t half = bytes.size() / 2;
        WriteAll(tfd, bytes.data(), half, 0, tmp);
        CrashPoint("replace:temp-half-written");
        WriteAll(tfd, bytes.data() + half, bytes.size() - half, half, tmp);
    } catch (const FileError&) {
        ::unlink(tmp.c_str());
        ::close(tfd);
        throw;
    }
    CrashPoint("replace:temp-written");
    // The contents must be on disk before the rename. In the other order a power failure could
    // leave the name pointing at a file whose data never arrived.
    if (::fsync(tfd) != 0) abandon("Cannot flush", errno);
    CrashPoint("replace:temp-synced");
    // The name switches in one step: whoever opens the path finds either the whole old file or the
    // whole new one.
    if (::rename(tmp.c_str(), path_.c_str()) != 0) abandon("Cannot replace", errno);
    CrashPoint("replace:renamed");
    SyncFolder(dir);
    ::close(fd_);
    // The object goes on with the new file and its lock, so further reads and writes reach the
    // current contents. A program that had the old file open may now lock it, but StillAtPath
    // sends it back to open the new one.
    fd_ = tfd;
}

void DataFile::Remove() {
    if (mode_ != Mode::Write) throw FileError("Not opened for writing: " + path_.string());
    // A file that is already gone counts as deleted.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) Fail("Cannot delete", path_, errno);
}

std::vector<std::filesystem::path> StaleReplaceTemps(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> found;
    std::string prefix = TempPrefix(path);
    std::error_code ec;
    std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        // The 6 is the length of the part mkostemp fills in. For a.da5 the prefix is .a.da5.tmp,
        // so .a.da5.tmpAb12Cd matches and a name of another length does not.
        if (n.size() == prefix.size() + 6 && n.compare(0, prefix.size(), prefix) == 0)
            found.push_back(it->path());
    }
    return found;
}

std::optional<DataFile> OpenDataFile(const std::filesystem::path& path, DataFile::Mode mode,
                                     const std::string& message) {
    const bool write = mode == DataFile::Mode::Write;
    auto reportBusy = [&]() {
        if (write) {
            return ShowMessageBox(StoreText(kTextErrorCaption), message,
                                  StoreText(kTextFileBusy) + "\n" + path.string(),
                                  MsgButtons::RetryCancel, MsgIcon::Warning);
        }
        return ShowMessageBox(StoreText(kTextErrorCaption), StoreText(kTextFileBusy), path.string(),
                              MsgButtons::RetryCancel, MsgIcon::Warning);
    };
    auto reportError = [&](int e, bool creating) {
        if (write) {
            ShowErrorBox(message, SystemErrorText(e) + "\r\n" + path.string());
        } else if (creating) {
            ShowErrorBox(SystemErrorText(e), "Unable to create:\r\n" + path.string());
        } else {
            ShowErrorBox(SystemErrorText(e), path.string());
        }
    };
    for (;;) {
        // A policy of 0 tries still makes one attempt. With 3 tries there are at most two waits,
        // as none comes before the first.
        const int tries = std::max(1, DataFileRetryPolicy().tries);
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (attempt > 0) WaitBetweenTries(DataFileRetryPolicy().intervalMs);
            int fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) {
                // Errors of creating the folder are not looked at, because the open that follows
                // fails then and reports the reason. A file opened for reading is created as well,
                // so a reader meets an empty file rather than an error.
                std::error_code ec;
                if (path.has_parent_path())
                    std::filesystem::create_directories(path.parent_path(), ec);
                fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CREAT | O_CLOEXEC, 0644);
                if (fd < 0) {
                    reportError(errno, true);
                    return std::nullopt;
                }
            }
            if (fd < 0) {
                reportError(errno, false);
                return std::nullopt;
            }
            // A folder (or device) in the file's place opens for reading on Linux; what reading
            // it gives depends on the file system (tmpfs reports a size too small for a block,
            // so it would pass for an empty file). It is refused as the error it is.
            if (struct stat st{}; ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
                ::close(fd);
                reportError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, false);
                return std::nullopt;
            }
            CrashPoint("open:before-lock");
            // Writing takes an exclusive lock and reading a shared one, so several readers can
            // hold the file together but a writer is alone.
            LockResult lr = TryLock(fd, write);
            if (lr == LockResult::Locked && StillAtPath(fd, path)) {
                return DataFile(fd, path, mode);
            }
            // Saved before close can overwrite it. It is only used when locking itself failed; a
            // busy or replaced file goes on to the next attempt.
            int e = errno;
            ::close(fd);
            if (lr == LockResult::Error) {
                reportError(e, false);
                return std::nullopt;
            }
            // Busy, or replaced under us between open and lock: try again.
        }
        if (reportBusy() != MsgResult::Retry) return std::nullopt;
    }
}

std::optional<DataFile> OpenDataFileForRead(const std::filesystem::path& path) {
    return OpenDataFile(path, DataFile::Mode::Read, {});
}

std::optional<std::vector<uint8_t>> ReadWholeDataFile(const std::filesystem::path& path,
                                                      const std::string& detail) {
    auto file = OpenDataFileForRead(path);
    if (!file) return std::nullopt;
    try {
        // A file that exists but is empty, or was just created, gives an empty vector; only a
        // failure gives nullopt. The lock ends when this function returns.
        return file->ReadAll();
    } catch (const FileError& e) {
        ShowErrorBox(e.what(), detail);
        return std::nullopt;
    }
}

std::optional<DataFile> OpenDataFileForWrite(const std::filesystem::path& path,
                                             const std::string& message) {
    return OpenDataFile(path, DataFile::Mode::Write, message);
}

bool ReplaceOrAppendRecord(const std::filesystem::path& path, std::span<const uint8_t> record,
                           const std::function<bool(std::span<const uint8_t> stored)>& matches,
                           const std::string& message) {
    // The write lock is held from the reading to the replacement, so a change by another program
    // cannot slip in between and be lost.
    auto file = OpenDataFileForWrite(path, message);
    if (!file) return false;
    try {
        const size_t size = record.size();
        std::vector<uint8_t> bytes = file->ReadAll();
        // Cuts off an incomplete record at the end: with records of 100 bytes, a file of 250
        // becomes 200. The record passed in must not be empty, since its size is the divisor.
        bytes.resize(bytes.size() / size * size);
        auto at = bytes.end();
        for (size_t off = 0; off < bytes.size(); off += size) {
            if (matches(std::span<const uint8_t>(bytes.data() + off, size))) {
                at = bytes.begin() + static_cast<std::ptrdiff_t>(off);
                break;
            }
        }
        // The end iterator stands for no match, and the record is then appended. Otherwise only
        // the first matching record is overwritten, and the others keep their places.
        if (at == bytes.end())
            bytes.insert(bytes.end(), record.begin(), record.end());
        else
            std::copy(record.begin(), record.end(), at);
        file->Replace(bytes);
        return true;
    } catch (const FileError& e) {
        ShowErrorBox(message, e.what());
        return false;
    }
}

}  // namespace vl
