// The results file of one user (ResNNN.da5): result blocks, each a 294-byte header and its
// detail records, in order of storage. Reading checks every block's checksum and bounds its
// detail count, so that a damaged block is kept and marked but never shifts the blocks behind
// it, and the remains of an interrupted append at the end are recognised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "store/data_file.h"
#include "store/records.h"

namespace vl {

enum class BlockDamage : uint8_t {
    None,
    // Header and details are in place but the checksum does not match them.
    BadChecksum,
    // The detail count is impossible (too large, or runs into the next readable block): the
    // stretch up to the next readable block is kept as it is.
    ImpossibleCount,
};
const char* BlockDamageName(BlockDamage d);

// One block of the result list.
struct TResultInfo {
    TFileResultHeaderV5 header;
    std::vector<TFileResultExtV5> details;
    // The stored bytes of a block whose structure could not be read, written back unchanged.
    std::vector<uint8_t> raw;
    uint64_t fileOffset = 0;
    int16_t attempts = 1;
    // 0 imported with a wrong checksum, 1 converted or imported intact, 2 loaded or stored here.
    uint8_t origin = 2;
    BlockDamage damage = BlockDamage::None;

    bool ChecksumOk() const { return damage == BlockDamage::None; }
    // Whether its fields can be believed enough to count it in views and statistics.
    bool Readable() const { return damage != BlockDamage::ImpossibleCount; }
    std::string Key() const { return ResultKey(header.Exercise(), header.Start()); }
    // The bytes this block occupies in the file.
    size_t StoredSize() const;
    void AppendStoredBytes(std::vector<uint8_t>& out) const;
};

// A stretch of the file: a block, or damaged bytes.
struct ScannedStretch {
    uint64_t offset = 0;
    uint64_t length = 0;
    BlockDamage damage = BlockDamage::None;
};

struct ResultsScan {
    uint64_t size = 0;
    // Where the remains of an interrupted append begin; equals `size` when there are none.
    uint64_t tailOffset = 0;
    size_t blocks = 0;  // every stretch before the tail, damaged or not
    std::vector<ScannedStretch> damaged;
    bool HasTruncatedTail() const { return tailOffset < size; }
    bool Clean() const { return damaged.empty() && !HasTruncatedTail(); }
};

// Random access to the bytes of a file through a window.
class ByteWindow {
  public:
    virtual ~ByteWindow() = default;
    virtual uint64_t Size() const = 0;
    // `len` bytes at `offset`, valid until the next call; nullptr when they are not all there.
    virtual const uint8_t* At(uint64_t offset, size_t len) = 0;
};

class MemoryWindow : public ByteWindow {
  public:
    explicit MemoryWindow(std::span<const uint8_t> data) : data_(data) {}
    uint64_t Size() const override { return data_.size(); }
    const uint8_t* At(uint64_t offset, size_t len) override;

  private:
    std::span<const uint8_t> data_;
};

// Reads an open file in pieces of a megabyte, so a large file never sits in memory whole.
class FileWindow : public ByteWindow {
  public:
    explicit FileWindow(const DataFile& file);
    uint64_t Size() const override { return size_; }
    const uint8_t* At(uint64_t offset, size_t len) override;

  private:
    const DataFile& file_;
    uint64_t size_;
    std::vector<uint8_t> buf_;
    uint64_t bufStart_ = 0;
    size_t bufLen_ = 0;
};

// Walks the blocks in file order and calls `each` for every block and damaged stretch before
// the tail (the window can read it there).
ResultsScan ScanResults(ByteWindow& window,
                        const std::function<void(const ScannedStretch&, ByteWindow&)>& each = {});

struct LoadedResults {
    std::vector<TResultInfo> blocks;
    ResultsScan scan;
};
LoadedResults ParseResults(ByteWindow& window);
LoadedResults ParseResults(std::span<const uint8_t> bytes);
// Reads an open results file.
LoadedResults ReadResults(const DataFile& file);

// Fills in the count and checksum of a block to be stored.
void SealResultBlock(TFileResultHeaderV5& header, std::span<const TFileResultExtV5> details);

// Appends a sealed block to a results file opened for writing: the remains of an interrupted
// append are cut off first so the new block starts where a reader expects one. Throws FileError.
void AppendResultBlockToFile(DataFile& file, const TFileResultHeaderV5& header,
                             std::span<const TFileResultExtV5> details);

// The file content made of these blocks.
std::vector<uint8_t> SerializeResults(std::span<const TResultInfo> blocks);

}  // namespace vl
