#include "store/results_file.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The raw CRC-32 register update (no start value, no final complement) and what it makes of
// a register when n zero bytes follow. The update is linear over GF(2) in the register and the
// bytes together, so for any bytes x:
//   R(c, x) = Z_n(c) ^ R(0, x),   n = |x|,
// and with the running prefix P[i] = R(0, bytes 0..i) of a stretch,
//   R(0, bytes a..b) = P[b] ^ Z_(b-a)(P[a]).
// That gives the checksum of a block at any offset from two prefixes and two table look-ups
// of Z, instead of a pass over its bytes.
class CrcAlgebra {
  public:
    static const CrcAlgebra& Get() {
        static const CrcAlgebra a;
        return a;
    }
    uint32_t Step(uint32_t c, uint8_t b) const { return (c >> 8) ^ byte_[(c ^ b) & 0xFF]; }
    // Z_n for the header's checked bytes (n = 290).
    uint32_t ZeroHeader(uint32_t c) const { return Apply(header_, c); }
    // Z_n for `count` detail records (n = 56 x count, count 1..kMaxResultDetails).
    uint32_t ZeroDetails(int count, uint32_t c) const { return Apply(details_[count], c); }

  private:
    using Table = std::array<std::array<uint32_t, 256>, 4>;
    using Columns = std::array<uint32_t, 32>;  // the images of the 32 single bits

    CrcAlgebra() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            byte_[i] = c;
        }
        auto zeros = [this](size_t n) {
            Columns m;
            for (int bit = 0; bit < 32; ++bit) {
                uint32_t c = 1u << bit;
                for (size_t k = 0; k < n; ++k)
                    c = Step(c, 0);
                m[bit] = c;
            }
            return m;
        };
        header_ = MakeTable(zeros(TFileResultHeaderV5::kChecksum));
        const Columns one = zeros(kDetail);
        Columns m = one;
        details_.resize(kMaxResultDetails + 1);
        for (int count = 1; count <= kMaxResultDetails; ++count) {
            details_[count] = MakeTable(m);
            Columns next;  // one more record: Z_56 after the present map
            for (int bit = 0; bit < 32; ++bit)
                next[bit] = Times(one, m[bit]);
            m = next;
        }
    }
    static uint32_t Times(const Columns& m, uint32_t v) {
        uint32_t r = 0;
        for (int bit = 0; v; ++bit, v >>= 1)
            if (v & 1) r ^= m[bit];
        return r;
    }
    static Table MakeTable(const Columns& m) {
        Table t;
        for (int k = 0; k < 4; ++k) {
            t[k][0] = 0;
            for (uint32_t v = 1; v < 256; ++v) {
                const int low = std::countr_zero(v);
                t[k][v] = t[k][v & (v - 1)] ^ m[8 * k + low];
            }
        }
        return t;
    }
    static uint32_t Apply(const Table& t, uint32_t c) {
        return t[0][c & 0xFF] ^ t[1][(c >> 8) & 0xFF] ^ t[2][(c >> 16) & 0xFF] ^ t[3][c >> 24];
    }

    std::array<uint32_t, 256> byte_;
    Table header_;
    std::vector<Table> details_;
};

// The next readable block at or after `from`, remembering the last search: every offset
// between a search's start and its result has been ruled out already. The search reads the
// bytes once, in pieces, keeping the running CRC register at every offset of the piece; the
// checksum of a block at any offset then follows from those in constant time. A match is
// confirmed with the block's own checksum.
class NextGoodFinder {
  public:
    explicit NextGoodFinder(ByteWindow& w) : w_(w) {}
    uint64_t From(uint64_t from) {
        if (from >= searchedFrom_ && (found_ == kNone || from <= found_)) return found_;
        searchedFrom_ = from;
        found_ = kNone;
        const uint64_t size = w_.Size();
        for (uint64_t start = from; start + kHeader <= size; start += kPiece) {
            const uint64_t candidates = std::min<uint64_t>(kPiece, size - kHeader + 1 - start);
            const uint64_t reach = std::min<uint64_t>(size - start, candidates + kLongest);
            const uint64_t p =
                Search(start, static_cast<size_t>(candidates), static_cast<size_t>(reach));
            if (p != kNone) {
                found_ = p;
                break;
            }
        }
        return found_;
    }

  private:
    static constexpr uint64_t kPiece = 256 * 1024;
    static constexpr uint64_t kLongest = kHeader + kDetail * kMaxResultDetails;

    // The first readable block among the `candidates` offsets from `start`; `reach` bytes
    // from `start` are available.
    uint64_t Search(uint64_t start, size_t candidates, size_t reach) {
        const CrcAlgebra& crc = CrcAlgebra::Get();
        const uint8_t* b = w_.At(start, reach);
        if (!b) return kNone;
        prefix_.resize(reach + 1);
        prefix_[0] = 0;
        for (size_t i = 0; i < reach; ++i)
            prefix_[i + 1] = crc.Step(prefix_[i], b[i]);
        // Crc32 of the header's bytes: its start value 0xFFFFFFFF carried over them, then
        // complemented.
        const uint32_t startOverHeader = crc.ZeroHeader(0xFFFFFFFFu);
        for (size_t i = 0; i < candidates; ++i) {
            const uint16_t count = LoadLE<uint16_t>(b + i + TFileResultHeaderV5::kCount);
            if (count > kMaxResultDetails) continue;
            const size_t len = static_cast<size_t>(BlockLength(count));
            if (i + len > reach) continue;  // runs past the end of the file
            const size_t h = i + TFileResultHeaderV5::kChecksum;
            uint32_t sum = ~(startOverHeader ^ prefix_[h] ^ crc.ZeroHeader(prefix_[i]));
            if (count > 0)  // Z(sum) ^ Z(P[d]) ^ P[end], with Z linear
                sum = crc.ZeroDetails(count, sum ^ prefix_[i + kHeader]) ^ prefix_[i + len];
            if (sum != LoadLE<uint32_t>(b + h)) continue;
            if (GoodBlockAt(w_, start + i)) return start + i;
            b = w_.At(start, reach);  // the check may have moved the window
            if (!b) return kNone;
        }
        return kNone;
    }

    ByteWindow& w_;
    uint64_t searchedFrom_ = kNone;
    uint64_t found_ = kNone;
    std::vector<uint32_t> prefix_;
};

// Whether the declared lengths of the headers from `pos` on lead exactly to `target`: then the
// stretch is a row of blocks whose counts can be believed, only their checksums are wrong. A
// row longer than kChainSteps is taken at its word.
//
// The scan asks this for every block of such a row in turn, each time with the same target,
// so the row is walked once and remembered: the answer for the block at index k follows from
// where the walk ended (index E, reaching the target or failing): the walk from k sees that
// end when E - k < kChainSteps, and else takes the row at its word.
class ChainChecker {
  public:
    explicit ChainChecker(ByteWindow& w) : w_(w) {}
    bool Reaches(uint64_t pos, uint64_t target) {
        if (target != target_ || chain_.empty() || pos < chain_.front() || pos > chain_.back() ||
            !std::binary_search(chain_.begin(), chain_.end(), pos))
            Walk(pos, target);
        const size_t k = static_cast<size_t>(std::lower_bound(chain_.begin(), chain_.end(), pos) -
                                             chain_.begin());
        const size_t end = chain_.size() - 1;  // the walk's last position is its end
        return end - k < kChainSteps ? reached_ : true;
    }

  private:
    static constexpr size_t kChainSteps = 4096;

    void Walk(uint64_t pos, uint64_t target) {
        target_ = target;
        chain_.clear();
        for (;;) {
            chain_.push_back(pos);
            if (pos == target) {
                reached_ = true;
                return;
            }
            const uint8_t* h = w_.At(pos, kHeader);
            if (pos > target || !h) break;
            const uint16_t count = LoadLE<uint16_t>(h + TFileResultHeaderV5::kCount);
            if (count > kMaxResultDetails) break;
            pos += BlockLength(count);
        }
        reached_ = false;
    }

    ByteWindow& w_;
    uint64_t target_ = kNone;
    std::vector<uint64_t> chain_;  // the positions of the row, the last one where it ended
    bool reached_ = false;
};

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
    ChainChecker chain(w);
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
        if (fits && (q == kNone || chain.Reaches(pos, q))) {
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
