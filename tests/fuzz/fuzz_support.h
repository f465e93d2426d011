// Shared by the fuzz harnesses: a quiet message sink, a scratch folder of this process for the
// readers that take a path, and the split of one input into several files.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "base/messages.h"

namespace vl::fuzz {

// Answers every box with its cautious choice (Cancel, No, OK) without printing.
class QuietSink : public MessageSink {
  public:
    MsgResult Show(const std::string&, const std::string&, MsgButtons buttons, MsgIcon) override {
        switch (buttons) {
            case MsgButtons::Ok:
                return MsgResult::Ok;
            case MsgButtons::YesNo:
                return MsgResult::No;
            default:
                return MsgResult::Cancel;
        }
    }
};

inline void Quiet() {
    static QuietSink sink;
    SetMessageSink(&sink);
}

// An empty folder of this process (below $TMPDIR, removed at exit), emptied on every call.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("vl-fuzz-" + std::to_string(::getpid()));
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("vl-fuzz-" + std::to_string(::getpid())),
                ec);
        });
        return d;
    }();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteBytes(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Several files in one input: each is a 32-bit little-endian length and its bytes; a length
// beyond the rest takes the rest, missing files are empty.
inline std::vector<std::vector<uint8_t>> SplitFiles(const uint8_t* data, size_t size,
                                                    size_t count) {
    std::vector<std::vector<uint8_t>> files(count);
    size_t pos = 0;
    for (auto& f : files) {
        if (size - pos < 4) break;
        uint32_t len = uint32_t{data[pos]} | uint32_t{data[pos + 1]} << 8 |
                       uint32_t{data[pos + 2]} << 16 | uint32_t{data[pos + 3]} << 24;
        pos += 4;
        len = static_cast<uint32_t>(std::min<size_t>(len, size - pos));
        f.assign(data + pos, data + pos + len);
        pos += len;
    }
    return files;
}

inline std::vector<uint8_t> JoinFiles(const std::vector<std::vector<uint8_t>>& files) {
    std::vector<uint8_t> out;
    for (const auto& f : files) {
        const auto len = static_cast<uint32_t>(f.size());
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(len >> (8 * k)));
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

// A broken promise of a reader: stops the run so libFuzzer keeps the input.
#define VL_FUZZ_CHECK(cond)                                                               \
    do {                                                                                  \
        if (!(cond)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                 \
        }                                                                                 \
    } while (0)

}  // namespace vl::fuzz
