/*
 * Reads whole files and replaces them in one step, reporting failures as FileError. Fd closes the
 * descriptor it still owns on every exit, including a throw. A replacement is built under a
 * temporary name, written, flushed and closed, and only then renamed over the target, so opening
 * the path finds either the old content or the new.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vl {

std::string SystemErrorText(int e) {
    char buf[256];
    // The GNU strerror_r returns the text, which need not be in buf.
    return std::string(strerror_r(e, buf, sizeof buf));
}

namespace {
[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int e) {
    throw FileError(what + " " + path.string() + ": " + SystemErrorText(e));
}

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

  private:
    int fd_;
};
}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) Fail("Cannot open", path, errno);
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot read", path, errno);
        }
        if (n == 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    return data;
}

void WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // The temporary file shares the target's folder because rename cannot cross file systems.
    std::string tmpl = (dir / ("." + path.filename().string() + ".tmpXXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    Fd fd(::mkstemp(name.data()));
    if (fd.get() < 0) Fail("Cannot create a temporary file for", path, errno);
    std::filesystem::path tmp(name.data());
    // Takes errno as an argument since unlink may overwrite it; ends in a throw, so the steps
    // after a failed call are not run.
    auto cleanup = [&](const char* what, int e) {
        ::unlink(tmp.c_str());
        Fail(what, path, e);
    };
    // Keep the old file's permissions where there is one.
    struct stat st {};
    // mkstemp creates the file readable and writable by its owner only, so the mode has to be set
    // either way.
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd.get(), st.st_mode & 07777);
    else
        ::fchmod(fd.get(), 0644);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            cleanup("Cannot write", errno);
        }
        done += static_cast<size_t>(n);
    }
    // Must come before the rename, or a crash could leave the new name on disk without its data.
    if (::fsync(fd.get()) != 0) cleanup("Cannot flush", errno);
    // release() comes first so that the destructor does not close the same number again.
    if (::close(fd.release()) != 0) cleanup("Cannot close", errno);
    if (::rename(tmp.c_str(), path.c_str()) != 0) cleanup("Cannot replace", errno);
    // Make the rename itself durable.
    Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.get() >= 0) ::fsync(dfd.get());
}

}  // namespace vl
