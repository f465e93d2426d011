/*
 * Packs exchange files into a ZIP archive and unpacks one again, accepting only entries that fit
 * an exported user. Writing goes to a temporary file beside the target, which is renamed over it
 * at the end. Reading stays in memory: an entry is checked for name, kind, encryption and size
 * before it is unpacked, and the first one that fails throws, so no partial set is returned.
 * ExtractExchangeFiles puts such files on disk after checking their names once more, and
 * PrivateTempFolder provides a folder that is deleted with the object.
 */
#include "exchange/user_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>

#include "base/files.h"

namespace vl {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string ZipErrorText(zip_t* za) {
    return za ? zip_strerror(za) : "unknown error";
}

// A failed zip_open leaves no archive to ask, so the code is wrapped in an error object of its
// own. The text is copied before zip_error_fini, which may free it.
std::string ZipOpenErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}

// zip_discard drops pending changes without writing them, so an exception before zip_close leaves
// no half-written archive.
struct ZipCloser {
    void operator()(zip_t* za) const {
        if (za) zip_discard(za);
    }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};

}  // namespace

// The three fixed names match in any case and come back in lower case, while a course name keeps
// its spelling. `why` may be null and is set only on refusal.
std::optional<std::string> KnownEntryName(std::string_view name, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (name.empty()) return refuse("has no name");
    if (name.size() > 255) return refuse("has a name too long");
    // Any slash or backslash is refused further down anyway; testing for ".." first gives
    // "../a.tut" the more exact reason.
    if (name == ".." || name.starts_with("../") || name.starts_with("..\\") ||
        name.find("/..") != std::string_view::npos || name.find("\\..") != std::string_view::npos)
        return refuse("climbs out of its folder (\"..\")");
    if (name.front() == '/') return refuse("has an absolute name");
    // "C:My.tut" has no separator and ends in .tut, so no other test here would stop it.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return refuse("names a drive");
    if (name.find('\\') != std::string_view::npos) return refuse("has a backslash in its name");
    if (name.find('/') != std::string_view::npos) return refuse("has a folder name");
    // The cast keeps UTF-8 bytes above 127 from counting as negative and so as below 32.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return refuse("has a control character in its name");
    const std::string lower = Lower(name);
    if (lower == kExUserFile || lower == kExDataFile || lower == kExResultFile) return lower;
    if (lower.size() > 4 && lower.ends_with(".tut") && name.front() != '.')
        return std::string(name);
    return refuse("is not a file of an exported user");
}

void WriteUserArchive(const std::filesystem::path& archive, std::span<const ExchangeFile> files) {
    // The temporary file shares the target's folder because a rename works only within one file
    // system. A bare file name means the current folder.
    const std::filesystem::path folder =
        archive.parent_path().empty() ? std::filesystem::path(".") : archive.parent_path();
    std::filesystem::path temp;
    std::mt19937_64 rng(std::random_device{}());
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> za;
    for (int attempt = 0; attempt < 20 && !za; ++attempt) {
        temp = folder /
               ("." + archive.filename().string() + "." + std::to_string(rng() % 1000000) + ".tmp");
        za.reset(zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &err));
        // Only a name already taken leads to another random one; other errors end the loop and are
        // reported below.
        if (!za && err != ZIP_ER_EXISTS) break;
    }
    if (!za) throw std::runtime_error(archive.string() + ": " + ZipOpenErrorText(err));
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    for (const ExchangeFile& f : files) {
        // With the last argument 0, libzip neither copies nor frees the bytes. It reads them in
        // zip_close, so `files` must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(za.get(), f.bytes.data(), f.bytes.size(), 0);
        if (!src) throw std::runtime_error(ZipErrorText(za.get()));
        const zip_int64_t index = zip_file_add(za.get(), f.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // Once added, the source belongs to the archive; after a failed add it must still be freed
        // here.
        if (index < 0) {
            zip_source_free(src);
            throw std::runtime_error(f.name + ": " + ZipErrorText(za.get()));
        }
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(za.get(), i, ZIP_CM_DEFLATE, 6);
        zip_file_set_mtime(za.get(), i, f.mtime > 0 ? static_cast<time_t>(f.mtime) : now, 0);
        // A regular file readable by its owner, so that unpackers make no link or folder of it.
        zip_file_set_external_attributes(za.get(), i, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0644) << 16);
    }
    // Compressing and writing happen here. On failure the archive is still open and ZipCloser
    // discards it, so the error text is copied before that.
    if (zip_close(za.get()) != 0) {
        std::string why = ZipErrorText(za.get());
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw std::runtime_error(archive.string() + ": " + why);
    }
    (void)za.release();  // zip_close freed it
    std::error_code ec;
    // Up to this rename, an existing archive at the target is untouched.
    std::filesystem::rename(temp, archive, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error(archive.string() + ": " + ec.message());
    }
}

std::vector<ExchangeFile> ReadUserArchive(const std::filesystem::path& archive,
                                          const ArchiveLimits& limits) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(archive, ec))
        throw ArchiveRefused(archive.string() + " is not a file");
    const uint64_t archiveSize = std::filesystem::file_size(archive, ec);
    if (ec || archiveSize > limits.archiveBytes)
        throw ArchiveRefused("the archive is larger than an exported user can be");
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> za(
        zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za)
        throw ArchiveRefused("it is not a readable ZIP archive (" + ZipOpenErrorText(err) + ")");
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count <= 0) throw ArchiveRefused("the archive is empty");

    std::vector<ExchangeFile> files;
    std::set<std::string> seen;
    bool course = false;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw ArchiveRefused("an entry cannot be read (" + ZipErrorText(za.get()) + ")");
        const std::string raw = st.name;
        auto refuse = [&](const std::string& reason) {
            return ArchiveRefused("the entry \"" + raw + "\" " + reason);
        };
        std::string why;
        auto name = KnownEntryName(raw, &why);
        if (!name) throw refuse(why);
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za.get(), i, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // For entries made on Unix the upper 16 bits hold the file mode. A mode without type
            // bits is accepted.
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            if (S_ISLNK(mode)) throw refuse("is a symbolic link");
            if (S_ISDIR(mode)) throw refuse("is a folder");
            if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) throw refuse("is no plain file");
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            throw refuse("is encrypted");
        // Compared in lower case, so "A.tut" and "a.tut" count as the same file.
        if (!seen.insert(Lower(*name)).second) throw refuse("is in the archive twice");
        const bool isCourse =
            *name != kExUserFile && *name != kExDataFile && *name != kExResultFile;
        if (isCourse && course) throw refuse("is a second course file");
        course |= isCourse;
        const uint64_t limit = *name == kExUserFile   ? TFileUserV5::kSize
                               : *name == kExDataFile ? 20
                               : isCourse             ? limits.courseBytes
                                                      : limits.resultsBytes;
        // The stated size sets the buffer below, so it must be known and within the limit before
        // memory is taken. The two fixed-size records must match their limit exactly; the others
        // may be smaller.
        if (!(st.valid & ZIP_STAT_SIZE)) throw refuse("has no size");
        if (st.size > limit) throw refuse("is larger than it may be");
        if ((*name == kExUserFile || *name == kExDataFile) && st.size != limit)
            throw refuse("has the wrong size");

        std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(za.get(), i, 0));
        if (!f) throw refuse("cannot be unpacked (" + ZipErrorText(za.get()) + ")");
        ExchangeFile file;
        file.name = *name;
        file.mtime = (st.valid & ZIP_STAT_MTIME) ? static_cast<int64_t>(st.mtime) : 0;
        // One byte more than it claims: an entry that holds more than its stated size is
        // caught without unpacking the rest of it.
        file.bytes.resize(static_cast<size_t>(st.size) + 1);
        size_t got = 0;
        // zip_fread may deliver less than asked. For a stated 20 bytes the buffer has 21, and a
        // total of 19 or 21 fails the comparison after the loop.
        while (got < file.bytes.size()) {
            const zip_int64_t n =
                zip_fread(f.get(), file.bytes.data() + got, file.bytes.size() - got);
            if (n < 0) throw refuse("is damaged (" + std::string(zip_file_strerror(f.get())) + ")");
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != st.size) throw refuse("does not hold its stated size");
        file.bytes.resize(got);
        files.push_back(std::move(file));
    }
    return files;
}

PrivateTempFolder::PrivateTempFolder(const std::string& prefix) {
    // mkdtemp overwrites the six X in place, so the template must end in them and be writable;
    // afterwards it holds the folder's real name.
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700.
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary folder: " + SystemErrorText(errno));
    path_ = tmpl;
}

PrivateTempFolder::~PrivateTempFolder() {
    // The error_code form is needed because an exception leaving a destructor would end the
    // program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ExtractExchangeFiles(std::span<const ExchangeFile> files,
                          const std::filesystem::path& folder) {
    for (const ExchangeFile& f : files) {
        // An absolute name would replace `folder` in the join below, and one with ".." would lead
        // out of it.
        if (!KnownEntryName(f.name)) throw std::runtime_error("refused file name " + f.name);
        const std::filesystem::path path = folder / f.name;
        // O_EXCL makes an existing file or link of that name an error instead of writing into it.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error(path.string() + ": " + SystemErrorText(errno));
        size_t done = 0;
        while (done < f.bytes.size()) {
            const ssize_t n = ::write(fd, f.bytes.data() + done, f.bytes.size() - done);
            // A signal before any byte was written is no failure; after a short write the loop
            // goes on from `done`.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Saved first, as close may change errno.
                const int e = errno;
                ::close(fd);
                throw std::runtime_error(path.string() + ": " + SystemErrorText(e));
            }
            done += static_cast<size_t>(n);
        }
        // Set after the last write, which would otherwise renew the time. With 0 the file keeps
        // the time of writing, and a failure to set it is ignored.
        if (f.mtime > 0) {
            timespec times[2];
            times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(f.mtime);
            times[0].tv_nsec = times[1].tv_nsec = 0;
            ::futimens(fd, times);
        }
        // Some file systems report a write error only on close.
        if (::close(fd) != 0)
            throw std::runtime_error(path.string() + ": " + SystemErrorText(errno));
    }
}

}  // namespace vl
