#include "store/results_file.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vl {
namespace {

constexpr size_t kHeader = TFileResultHeaderV5::kSize;
constexpr size_t kDetail = TFileResultExtV5::kSize;
constexpr uint64_t kNone = UINT64_MAX;
constexpr size_t kWindowBytes = 1 << 20;

uint64_t BlockLength(uint16_t count) {
    return kHeader + kDetail * uint64_t{count};
}

// A readable block starts at `pos`: a possible count, all its bytes present, and the checksum.
bool GoodBlockAt(ByteWindow& w, uint64_t pos) {
    const uint8_t* h = w.At(pos, kHeader);
    if (!h) return false;
    uint16_t count = LoadLE<uint16_t>(h + TFileResultHeaderV5::kCount);
    if (count > kMaxResultDetails) return false;
    uint64_t len = BlockLength(count);
    if (pos + len > w.Size()) return false;
    const uint8_t* p = w.At(pos, static_cast<size_t>(len));
    uint32_t stored = LoadLE<uint32_t>(p + TFileResultHeaderV5::kChecksum);
    return stored ==
           ResultBlockChecksum(std::span(p, kHeader),
                               std::span(p + kHeader, static_cast<size_t>(len) - kHeader));
}

// The next readable block at or after `from`, remembering the last search: every offset
// between a search's start and its result has been ruled out already.
class NextGoodFinder {
  public:
    explicit NextGoodFinder(ByteWindow& w) : w_(w) {}
    uint64_t From(uint64_t from) {
        if (from >= searchedFrom_ && (found_ == kNone || from <= found_)) return found_;
        searchedFrom_ = from;
        found_ = kNone;
        for (uint64_t p = from; p + kHeader <= w_.Size(); ++p) {
            if (GoodBlockAt(w_, p)) {
                found_ = p;
                break;
            }
        }
        return found_;
    }

  private:
    ByteWindow& w_;
    uint64_t searchedFrom_ = kNone;
    uint64_t found_ = kNone;
};

// Whether the declared lengths of the headers from `pos` on lead exactly to `target`: then the
// stretch is a row of blocks whose counts can be believed, only their checksums are wrong.
bool ChainReaches(ByteWindow& w, uint64_t pos, uint64_t target) {
    for (int steps = 0; steps < 4096; ++steps) {
        if (pos == target) return true;
        const uint8_t* h = w.At(pos, kHeader);
        if (pos > target || !h) return false;
        uint16_t count = LoadLE<uint16_t>(h + TFileResultHeaderV5::kCount);
        if (count > kMaxResultDetails) return false;
        pos += BlockLength(count);
    }
    return true;  // a very long row of damaged blocks: take the first at its word
}

// The list of a large file is tens of megabytes written once from start to end; on huge pages
// filling it does not stop at every 4 KiB page (which costs more than the reading itself).
void AdviseHugePages(void* p, size_t bytes) {
    constexpr uintptr_t kHuge = 2u << 20;
    if (bytes < 2 * kHuge) return;
    uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

const char* BlockDamageName(BlockDamage d) {
    switch (d) {
        case BlockDamage::None:
            return "ok";
        case BlockDamage::BadChecksum:
            return "bad checksum";
        case BlockDamage::ImpossibleCount:
            return "impossible count";
    }
    return "?";
}

size_t TResultInfo::StoredSize() const {
    return raw.empty() ? kHeader + kDetail * details.size() : raw.size();
}

void TResultInfo::AppendStoredBytes(std::vector<uint8_t>& out) const {
    if (!raw.empty()) {
        out.insert(out.end(), raw.begin(), raw.end());
        return;
    }
    out.insert(out.end(), header.b.begin(), header.b.end());
    for (const auto& d : details)
        out.insert(out.end(), d.b.begin(), d.b.end());
}

const uint8_t* MemoryWindow::At(uint64_t offset, size_t len) {
    if (offset > data_.size() || len > data_.size() - offset) return nullptr;
    return data_.data() + offset;
}

FileWindow::FileWindow(const DataFile& file) : file_(file), size_(file.Size()) {}

const uint8_t* FileWindow::At(uint64_t offset, size_t len) {
    if (offset > size_ || len > size_ - offset) return nullptr;
    if (offset >= bufStart_ && offset + len <= bufStart_ + bufLen_) {
        return buf_.data() + (offset - bufStart_);
    }
    size_t want = std::max(len, kWindowBytes);
    want = static_cast<size_t>(std::min<uint64_t>(want, size_ - offset));
    if (buf_.size() < want) buf_.resize(want);
    bufStart_ = offset;
    bufLen_ = file_.ReadAt(offset, std::span(buf_.data(), want));
    if (bufLen_ < len) return nullptr;  // the file shrank under a reader without a lock
    return buf_.data();
}

ResultsScan ScanResults(ByteWindow& w,
                        const std::function<void(const ScannedStretch&, ByteWindow&)>& each) {
    ResultsScan scan;
    scan.size = w.Size();
    scan.tailOffset = scan.size;
    NextGoodFinder next(w);
    auto emit = [&](uint64_t off, uint64_t len, BlockDamage d) {
        ScannedStretch s{off, len, d};
        ++scan.blocks;
        if (d != BlockDamage::None) scan.damaged.push_back(s);
        if (each) each(s, w);
    };
    uint64_t pos = 0;
    while (pos < scan.size) {
        const uint8_t* h = w.At(pos, kHeader);
        if (!h) {  // fewer bytes than a header: an append cut short
            scan.tailOffset = pos;
            break;
        }
        uint16_t count = LoadLE<uint16_t>(h + TFileResultHeaderV5::kCount);
        uint64_t len = BlockLength(count);
        bool fits = count <= kMaxResultDetails && pos + len <= scan.size;
        if (fits && GoodBlockAt(w, pos)) {
            emit(pos, len, BlockDamage::None);
            pos += len;
            continue;
        }
        uint64_t q = next.From(pos + 1);
        if (fits && (q == kNone || ChainReaches(w, pos, q))) {
            // Its own length is believable and leads on to the next readable block.
            emit(pos, len, BlockDamage::BadChecksum);
            pos += len;
        } else if (q != kNone) {
            emit(pos, q - pos, BlockDamage::ImpossibleCount);
            pos = q;
        } else if (count <= kMaxResultDetails) {
            // A believable header whose details run past the end, and nothing readable behind:
            // the remains of an interrupted append.
            scan.tailOffset = pos;
            break;
        } else {
            emit(pos, scan.size - pos, BlockDamage::ImpossibleCount);
            pos = scan.size;
        }
    }
    return scan;
}

LoadedResults ParseResults(ByteWindow& w) {
    LoadedResults out;
    out.blocks.reserve(static_cast<size_t>(w.Size() / kHeader));
    AdviseHugePages(out.blocks.data(), out.blocks.capacity() * sizeof(TResultInfo));
    out.scan = ScanResults(w, [&](const ScannedStretch& s, ByteWindow& win) {
        TResultInfo& r = out.blocks.emplace_back();
        r.fileOffset = s.offset;
        r.damage = s.damage;
        if (s.damage == BlockDamage::ImpossibleCount) {
            r.raw.resize(static_cast<size_t>(s.length));
            for (uint64_t done = 0; done < s.length;) {
                size_t piece =
                    static_cast<size_t>(std::min<uint64_t>(s.length - done, kWindowBytes));
                std::memcpy(r.raw.data() + done, win.At(s.offset + done, piece), piece);
                done += piece;
            }
            std::memcpy(r.header.b.data(), r.raw.data(), std::min(r.raw.size(), kHeader));
            return;
        }
        const uint8_t* p = win.At(s.offset, static_cast<size_t>(s.length));
        std::memcpy(r.header.b.data(), p, kHeader);
        size_t count = (static_cast<size_t>(s.length) - kHeader) / kDetail;
        r.details.resize(count);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(r.details[i].b.data(), p + kHeader + i * kDetail, kDetail);
    });
    return out;
}

LoadedResults ParseResults(std::span<const uint8_t> bytes) {
    MemoryWindow w(bytes);
    return ParseResults(w);
}

LoadedResults ReadResults(const DataFile& file) {
    FileWindow w(file);
    return ParseResults(w);
}

void SealResultBlock(TFileResultHeaderV5& header, std::span<const TFileResultExtV5> details) {
    header.SetCount(static_cast<uint16_t>(details.size()));
    header.SetChecksum(ResultBlockChecksum(header, details));
}

void AppendResultBlockToFile(DataFile& file, const TFileResultHeaderV5& header,
                             std::span<const TFileResultExtV5> details) {
    FileWindow w(file);
    ResultsScan scan = ScanResults(w);
    if (scan.HasTruncatedTail()) file.Truncate(scan.tailOffset);
    std::vector<uint8_t> bytes;
    bytes.reserve(kHeader + kDetail * details.size());
    bytes.insert(bytes.end(), header.b.begin(), header.b.end());
    for (const auto& d : details)
        bytes.insert(bytes.end(), d.b.begin(), d.b.end());
    file.Append(bytes);
}

std::vector<uint8_t> SerializeResults(std::span<const TResultInfo> blocks) {
    size_t total = 0;
    for (const auto& b : blocks)
        total += b.StoredSize();
    std::vector<uint8_t> out;
    out.reserve(total);
    for (const auto& b : blocks)
        b.AppendStoredBytes(out);
    return out;
}

}  // namespace vl
