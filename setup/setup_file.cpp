/*
 * Reads setup files of versions 2, 4 and 5 into a version 5 record and writes version 5 or 4
 * files. Reading runs from ReadSetupFile through LoadSetupFile, which resolves the name and
 * fetches the bytes, to ParseSetupFile, which picks the version by header and chains the
 * conversions. Failures travel back as a status with a detail text, and ReadSetupFile alone turns
 * them into message boxes. Writing resolves the name the same way, builds all bytes in memory and
 * then hands them to one atomic write.
 */
#include "setup/setup_file.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fstream>

#include "base/files.h"
#include "base/messages.h"
#include "base/paths.h"
#include "base/texts.h"

namespace vl {

namespace {

constexpr size_t kHeaderSize = 16;

SetupFileContents Fail(SetupReadStatus status, int version, std::string detail) {
    SetupFileContents c;
    c.status = status;
    c.version = version;
    c.detail = std::move(detail);
    return c;
}

SetupFileContents Success(int version, const tExSetupV5& setup) {
    SetupFileContents c;
    c.status = SetupReadStatus::Ok;
    c.version = version;
    c.setup = setup;
    return c;
}

std::string Quoted(std::string_view cp1252) {
    return "\"" + Cp1252ToUtf8(cp1252) + "\"";
}

}  // namespace

// The 16-byte minimum covers the header's length byte plus 15 characters, so the load below cannot
// run past the span. A recognised version is reported even when the size check then fails.
SetupFileContents ParseSetupFile(std::span<const uint8_t> bytes, uint64_t fileSize) {
    if (bytes.size() < kHeaderSize)
        return Fail(
            SetupReadStatus::NotSetup, 0,
            "the file has " + std::to_string(bytes.size()) + " bytes, too few for a setup file");
    // Headers are compared as short strings: length byte and characters.
    const auto header = ShortString<15>::Load(bytes.data());
    const std::string_view text = header.bytes();

    if (text == kSetupHeaderV5) {
        if (bytes.size() < tExSetupV5::kSize)
            return Fail(SetupReadStatus::NotSetup, 5,
                        "a version 5 setup file has " + std::to_string(tExSetupV5::kSize) +
                            " bytes, this one " + std::to_string(bytes.size()));
        // FromBytes accepts exactly one record length, so anything behind the record has to be cut
        // off here.
        return Success(5, tExSetupV5::FromBytes(bytes.first(tExSetupV5::kSize)));
    }
    if (text == kSetupHeaderV4) {
        if (bytes.size() < tExSetupV4::kSize)
            return Fail(SetupReadStatus::NotSetup, 4,
                        "a version 4 setup file has " + std::to_string(tExSetupV4::kSize) +
                            " bytes, this one " + std::to_string(bytes.size()));
        return Success(4, ConvertSetupV4ToV5(tExSetupV4::FromBytes(bytes)));
    }
    // Unlike versions 4 and 5, which tolerate extra bytes at the end, version 2 needs an exact
    // length. Comparing bytes.size() with fileSize also rejects a file of the right length that
    // was only partly read.
    if (text == kSetupHeaderV2) {
        if ((fileSize != tExSetupV2::kSize && fileSize != tExSetupV2::kLongFileSize) ||
            bytes.size() != fileSize)
            return Fail(SetupReadStatus::NotSetup, 2,
                        "a version 2 setup file has 386 or 388 bytes, this one " +
                            std::to_string(fileSize));
        return Success(2, ConvertSetupV4ToV5(ConvertSetupV2ToV4(tExSetupV2::FromFile(bytes))));
    }
    return Fail(SetupReadStatus::NotSetup, 0, "unknown setup header " + Quoted(text));
}

std::optional<std::filesystem::path> ResolveSetupFileName(
    const std::string& name, const std::filesystem::path& commonFolder) {
    // Without the common-folder marker a name is used as it stands, even when no common folder is
    // set; with the marker an empty folder gives nullopt.
    if (name.empty()) return std::nullopt;
    if (name.find(kCommonMarker) == std::string::npos) return std::filesystem::path(name);
    if (commonFolder.empty()) return std::nullopt;
    return ResolveCommonPath(name, commonFolder);
}

SetupFileContents LoadSetupFile(const std::string& name, const SetupFileContext& context) {
    const auto path = ResolveSetupFileName(name, context.commonFolder);
    if (!path) return Fail(SetupReadStatus::NotFound, 0, "no such setup file: " + name);
    try {
        std::ifstream in(*path, std::ios::binary);
        if (!in.is_open())
            return Fail(SetupReadStatus::NotFound, 0,
                        "cannot open " + path->string() + ": " + SystemErrorText(errno));
        // Set only after the open check, so that a failed open gives NotFound instead of an
        // exception. With badbit alone a short read does not throw; a real input error does and
        // becomes ReadError below.
        in.exceptions(std::ios::badbit);
        in.seekg(0, std::ios::end);
        const auto end = in.tellg();
        // tellg reports failure as -1, which the cast to unsigned would turn into an enormous
        // size.
        if (end < 0) throw FileError("cannot find the size of " + path->string());
        const auto fileSize = static_cast<uint64_t>(end);
        in.seekg(0, std::ios::beg);
        // A setup file is at most 1579 bytes long; nothing behind that is read.
        std::vector<uint8_t> bytes(std::min<uint64_t>(fileSize, tExSetupV5::kSize));
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Drops the zero bytes behind a short read, so that the parser's length checks see what
        // really arrived.
        bytes.resize(static_cast<size_t>(in.gcount()));
        return ParseSetupFile(bytes, fileSize);
    } catch (const std::exception& e) {
        return Fail(SetupReadStatus::ReadError, 0, e.what());
    }
}

// r is assigned in the Ok case alone, which is what keeps the caller's setup intact on failure.
bool ReadSetupFile(const std::string& name, bool quiet, tExSetupV5& r,
                   const SetupFileContext& context) {
    if (name.empty()) return false;
    SetupFileContents c = LoadSetupFile(name, context);
    switch (c.status) {
        case SetupReadStatus::Ok:
            r = c.setup;
            return true;
        case SetupReadStatus::NotFound:
            if (!quiet)
                ShowMessageBox("Error", "File does not exist:", name, MsgButtons::Ok,
                               MsgIcon::Error);
            return false;
        case SetupReadStatus::NotSetup:
            if (!quiet)
                ShowMessageBox(InterfaceText(kTextSetupCaption),
                               InterfaceText(kTextSetupNotReadable), "", MsgButtons::Ok,
                               MsgIcon::Warning);
            return false;
        case SetupReadStatus::ReadError:
            ShowErrorBox("Error loading file", c.detail);
            return false;
    }
    return false;
}

std::vector<uint8_t> SetupFileBytes(const tExSetupV5& r, bool older,
                                    const V4RhythmSettings& rhythmSettings) {
    if (older) {
        const tExSetupV4 v4 = ConvertSetupV5ToV4(r, rhythmSettings);
        return std::vector<uint8_t>(v4.Bytes().begin(), v4.Bytes().end());
    }
    return std::vector<uint8_t>(r.Bytes().begin(), r.Bytes().end());
}

bool WriteSetupFile(const std::string& name, const tExSetupV5& r, bool older,
                    const SetupFileContext& context, std::string* error) {
    const auto path = ResolveSetupFileName(name, context.commonFolder);
    if (!path) {
        if (error) *error = name.empty() ? "no file name" : "cannot place " + name;
        return false;
    }
    try {
        // The bytes are built inside the try block as well, so an exception from the conversion
        // also ends up in `error`.
        WriteFileAtomic(*path, SetupFileBytes(r, older, context.rhythmSettings));
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace vl
