// Reading results files: damaged blocks are kept in place, the remains of an interrupted append
// are recognised, and appends and deletions keep every block that was there.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/files.h"
#include "store/results_file.h"
#include "store_fixture.h"

namespace vl {
namespace {

using vltest::StoreTest;

// A file of sealed blocks; returns the offsets where each block begins.
struct Built {
    // The whole file image, headers and details in file order.
    std::vector<uint8_t> bytes;
    // Entry i is the start of block i; tests add a field's offset to it to damage exactly that
    // field.
    std::vector<size_t> offsets;
};

// The number in each pair is how many details the block gets. They are numbered from 0 and named
// "Type 0", "Type 1" and so on.
Built BuildFile(const std::vector<std::pair<TFileResultHeaderV5, int>>& blocks) {
    Built out;
    // Each header is copied because sealing changes it, and the list passed in is const.
    for (auto [h, details] : blocks) {
        std::vector<TFileResultExtV5> d;
        for (int i = 0; i < details; ++i)
            d.push_back(
                TFileResultExtV5::Make(static_cast<uint16_t>(i), 3, "Type " + std::to_string(i)));
        // Sealing must come before the bytes are copied, otherwise the file would hold a header
        // whose checksum does not match.
        SealResultBlock(h, d);
        out.offsets.push_back(out.bytes.size());
        out.bytes.insert(out.bytes.end(), h.b.begin(), h.b.end());
        for (auto& x : d)
            out.bytes.insert(out.bytes.end(), x.b.begin(), x.b.end());
    }
    return out;
}

// Damaged blocks are included with whatever score their bytes now give, so the result shows both
// the order of the blocks and altered values.
std::vector<int> Scores(const LoadedResults& r) {
    std::vector<int> s;
    for (const auto& b : r.blocks)
        s.push_back(b.header.Score());
    return s;
}

class ResultsFileTest : public StoreTest {
  protected:
    // Each score equals the block's position counted from 1, so a block can be recognised after
    // parsing. The detail counts 0, 2, 0, 1, 0 put blocks of different lengths next to each other,
    // which makes a wrongly computed length show up in the offsets behind it.
    Built five = BuildFile({{Run(7, 1, Day(2025, 1, 1), 1, 10), 0},
                            {Run(7, 2, Day(2025, 1, 2), 2, 10), 2},
                            {Run(7, 1, Day(2025, 1, 3), 3, 10), 0},
                            {Run(7, 5, Day(2025, 1, 4), 4, 10), 1},
                            {Run(7, 1, Day(2025, 1, 5), 5, 10), 0}});
};

TEST_F(ResultsFileTest, ACleanFileLoadsEveryBlockInOrder) {
    LoadedResults r = ParseResults(five.bytes);
    EXPECT_TRUE(r.scan.Clean());
    EXPECT_EQ(Scores(r), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.blocks[1].details.size(), 2u);
    EXPECT_EQ(r.blocks[1].details[1].Name(), "Type 1");
    EXPECT_EQ(r.blocks[3].fileOffset, five.offsets[3]);
    // Writing the parsed blocks back must reproduce the input byte for byte, since rewriting a
    // file relies on it.
    EXPECT_EQ(SerializeResults(r.blocks), five.bytes);
}

TEST_F(ResultsFileTest, DamageIsMarkedWhereItIsAndNeverShiftsTheBlocksBehind) {
    struct Case {
        const char* what;
        // The offsets count from the start of a block: 136 is in the score, 288 and 289 are the
        // low and high byte of the detail count, and the details begin at 294. Setting byte 289 to
        // 0x90 turns a count of 0 into 36864. A changed score or detail leaves the length known
        // and only breaks the checksum; a changed count makes the length itself unusable.
        std::function<void(std::vector<uint8_t>&)> damage;
        // One entry per block of the file, so a block that is lost, split or added fails the
        // comparison as well.
        std::vector<BlockDamage> expected;
    } cases[] = {
        {"a flipped score bit",
         [&](auto& b) { b[five.offsets[1] + 136] ^= 0x40; },
         {BlockDamage::None, BlockDamage::BadChecksum, BlockDamage::None, BlockDamage::None,
          BlockDamage::None}},
        {"a flipped detail byte",
         [&](auto& b) { b[five.offsets[1] + 294 + 60] ^= 1; },
         {BlockDamage::None, BlockDamage::BadChecksum, BlockDamage::None, BlockDamage::None,
          BlockDamage::None}},
        {"a count grown into the next block",
         [&](auto& b) { b[five.offsets[2] + 288] = 3; },
         {BlockDamage::None, BlockDamage::None, BlockDamage::ImpossibleCount, BlockDamage::None,
          BlockDamage::None}},
        {"an impossible count",
         [&](auto& b) { b[five.offsets[0] + 289] = 0x90; },
         {BlockDamage::ImpossibleCount, BlockDamage::None, BlockDamage::None, BlockDamage::None,
          BlockDamage::None}},
        {"a count shrunk below its details",
         [&](auto& b) { b[five.offsets[1] + 288] = 1; },
         {BlockDamage::None, BlockDamage::ImpossibleCount, BlockDamage::None, BlockDamage::None,
          BlockDamage::None}},
        {"an impossible count in the last block",
         [&](auto& b) { b[five.offsets[4] + 289] = 0xFF; },
         {BlockDamage::None, BlockDamage::None, BlockDamage::None, BlockDamage::None,
          BlockDamage::ImpossibleCount}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = five.bytes;
        c.damage(bytes);
        LoadedResults r = ParseResults(bytes);
        std::vector<BlockDamage> got;
        for (const auto& b : r.blocks)
            got.push_back(b.damage);
        EXPECT_EQ(got, c.expected) << c.what;
        // Even an impossible count in the last block is damage and not an interrupted append. The
        // difference matters because an append cuts off a truncated tail but keeps damaged blocks.
        EXPECT_FALSE(r.scan.HasTruncatedTail()) << c.what;
        for (size_t i = 0; i < r.blocks.size(); ++i) {
            // The score and offset of the intact blocks show that the reader found its place again
            // right behind the damage.
            if (r.blocks[i].damage == BlockDamage::None) {
                EXPECT_EQ(r.blocks[i].header.Score(), static_cast<int>(i + 1)) << c.what;
                EXPECT_EQ(r.blocks[i].fileOffset, five.offsets[i]) << c.what;
            }
        }
        // Written back, the damaged bytes stay exactly as they were.
        EXPECT_EQ(SerializeResults(r.blocks), bytes) << c.what;
    }
}

TEST_F(ResultsFileTest, GarbageBetweenBlocksIsKeptAsOneDamagedStretch) {
    std::vector<uint8_t> bytes = five.bytes;
    // The garbage goes in front of the third block and is shorter than a block header.
    bytes.insert(bytes.begin() + static_cast<long>(five.offsets[2]), 37, 0xAB);
    LoadedResults r = ParseResults(bytes);
    ASSERT_EQ(r.blocks.size(), 6u);
    EXPECT_EQ(r.blocks[2].damage, BlockDamage::ImpossibleCount);
    EXPECT_EQ(r.blocks[2].raw.size(), 37u);
    // The stretch takes up index 2 of its own, so the block with score 3 moves from index 2 to 3.
    EXPECT_EQ(r.blocks[3].header.Score(), 3);
    EXPECT_EQ(SerializeResults(r.blocks), bytes);
}

// After damage the reader searches for the next readable block at every offset. Long stretches
// of several kinds (longer than the pieces the search reads at once) lie in front of blocks
// with no, some and the most details: each block is found exactly where it is.
TEST_F(ResultsFileTest, TheNextReadableBlockIsFoundBehindLongDamagedStretches) {
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(20);
    auto fill = [&](int kind, size_t n) {
        std::vector<uint8_t> g(n);
        for (auto& x : g) {
            switch (kind) {
                case 0:  // zero-filled
                    x = 0;
                    break;
                case 1:  // noise
                    x = static_cast<uint8_t>(random());
                    break;
                default:  // small numbers everywhere: every offset has a possible count
                    x = static_cast<uint8_t>(&x - g.data()) % 2 ? 0 : random() % 121;
            }
        }
        return g;
    };
    Built blocks = BuildFile({{Run(7, 1, Day(2025, 3, 1), 11, 10), 0},
                              {Run(7, 2, Day(2025, 3, 2), 12, 10), 1},
                              {Run(7, 1, Day(2025, 3, 3), 13, 10), kMaxResultDetails},
                              {Run(7, 5, Day(2025, 3, 4), 14, 10), 7}});
    for (int kind = 0; kind < 3; ++kind) {
        // 293 is one byte less than a header; the two longest stretches go past 262144 bytes.
        for (size_t stretch : {size_t{1}, size_t{293}, size_t{262144 + 7}, size_t{300001}}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << ", stretch " << stretch);
            std::vector<uint8_t> bytes;
            std::vector<size_t> planted;  // where each block lands
            for (size_t i = 0; i < blocks.offsets.size(); ++i) {
                // Every block gets a stretch in front of it, the first one too, so the search has
                // to start at offset 0 and again after each block.
                const auto g = fill(kind, stretch);
                bytes.insert(bytes.end(), g.begin(), g.end());
                // Taken after the stretch is added and before the block, so this is the block's
                // own start.
                planted.push_back(bytes.size());
                const size_t end =
                    i + 1 < blocks.offsets.size() ? blocks.offsets[i + 1] : blocks.bytes.size();
                bytes.insert(bytes.end(),
                             blocks.bytes.begin() + static_cast<long>(blocks.offsets[i]),
                             blocks.bytes.begin() + static_cast<long>(end));
            }
            LoadedResults r = ParseResults(bytes);
            // The stretches appear in the list as damaged blocks too, so only entries with a good
            // checksum are compared with the planted offsets.
            std::vector<size_t> found;
            for (const auto& b : r.blocks)
                if (b.ChecksumOk()) found.push_back(b.fileOffset);
            EXPECT_EQ(found, planted);
            EXPECT_FALSE(r.scan.HasTruncatedTail());
            EXPECT_EQ(SerializeResults(r.blocks), bytes);
        }
    }
}

TEST_F(ResultsFileTest, AnAppendCutShortAtAnyByteLeavesEveryEarlierBlockAndIsRecognised) {
    Built six = BuildFile({{Run(7, 2, Day(2025, 2, 1), 9, 10), 3}});
    // A cut of 0 adds nothing and must not be taken for a truncated tail; the largest cut lacks
    // only the last byte of the block.
    for (size_t cut = 0; cut < six.bytes.size(); ++cut) {
        std::vector<uint8_t> bytes = five.bytes;
        bytes.insert(bytes.end(), six.bytes.begin(), six.bytes.begin() + static_cast<long>(cut));
        LoadedResults r = ParseResults(bytes);
        ASSERT_EQ(Scores(r), (std::vector<int>{1, 2, 3, 4, 5})) << "cut at " << cut;
        EXPECT_TRUE(r.scan.damaged.empty()) << cut;
        EXPECT_EQ(r.scan.HasTruncatedTail(), cut > 0) << cut;
        // The tail begins where the last whole block ends, which is where the file has to be cut
        // to remove the remains.
        EXPECT_EQ(r.scan.tailOffset, five.bytes.size()) << cut;
    }
}

TEST_F(ResultsFileTest, AppendingAfterAnInterruptedAppendCutsOnlyItsRemains) {
    UserStore store(data);
    auto path = store.ResultsFileName(7);
    Built six = BuildFile({{Run(7, 2, Day(2025, 2, 1), 9, 10), 3}});
    std::vector<uint8_t> bytes = five.bytes;
    // 400 bytes hold the complete 294-byte header and 106 bytes of details, so the header
    // announces more than the file contains.
    bytes.insert(bytes.end(), six.bytes.begin(), six.bytes.begin() + 400);
    WriteFileAtomic(path, bytes);

    TFileResultHeaderV5 next = Run(7, 3, Day(2025, 2, 2), 6, 10);
    // The remains have to go before the new block is written; left in place, they would stand
    // between it and the five good blocks.
    ASSERT_TRUE(store.AppendResultBlock(next, {}));
    ASSERT_TRUE(store.LoadResults(7));
    EXPECT_TRUE(store.LastScan().Clean());
    ASSERT_EQ(store.Results().size(), 6u);
    EXPECT_EQ(store.Results()[5].header.Score(), 6);
    // Removing the remains of an interrupted append is not reported to the user, unlike damage.
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(ResultsFileTest, AppendingAfterADamagedBlockKeepsIt) {
    UserStore store(data);
    std::vector<uint8_t> bytes = five.bytes;
    bytes[five.offsets[4] + 289] = 0xFF;  // the last block's count is impossible
    WriteFileAtomic(store.ResultsFileName(7), bytes);
    // The damaged block is last in the file, just where a truncated tail would be, yet its bytes
    // must survive and the new block goes behind them.
    ASSERT_TRUE(store.AppendResultBlock(Run(7, 3, Day(2025, 2, 2), 6, 10), {}));
    LoadedResults r = ParseResults(ReadWholeFile(store.ResultsFileName(7)));
    EXPECT_EQ(r.blocks.size(), 6u);
    EXPECT_EQ(r.blocks[4].damage, BlockDamage::ImpossibleCount);
    EXPECT_EQ(r.blocks[5].header.Score(), 6);
}

TEST_F(ResultsFileTest, LoadingReportsDamageOnceAndKeepsTheMarkedBlocks) {
    UserStore store(data);
    std::vector<uint8_t> bytes = five.bytes;
    bytes[five.offsets[1] + 136] ^= 1;
    WriteFileAtomic(store.ResultsFileName(7), bytes);
    ASSERT_TRUE(store.LoadResults(7));
    ASSERT_EQ(store.Results().size(), 5u);
    // The damaged block stays in the list at its place, so callers have to check ChecksumOk before
    // using its values.
    EXPECT_FALSE(store.Results()[1].ChecksumOk());
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("Res007.da5"), std::string::npos);
    EXPECT_NE(messages.entries[0].text.find("1 with a bad checksum"), std::string::npos);
    // Loading the same damaged file again succeeds but adds no second message.
    ASSERT_TRUE(store.LoadResults(7));
    EXPECT_EQ(messages.entries.size(), 1u);
}

TEST_F(ResultsFileTest, DeleteBeforeRemovesWholeDaysDeadBlocksAndTheTruncatedTail) {
    UserStore store(data);
    // The user number 0 is what makes this block dead. Its date lies months after the limit, so
    // its removal cannot be due to the date.
    TFileResultHeaderV5 dead = Run(0, 1, Day(2025, 6, 1), 7, 10);
    Built file = BuildFile({{Run(7, 1, Day(2025, 1, 1, 8), 1, 10), 0},
                            {Run(7, 1, Day(2025, 1, 2, 23, 59), 2, 10), 2},  // on the day itself
                            {Run(7, 1, Day(2025, 1, 3, 0, 1), 3, 10), 1},
                            {dead, 0},
                            {Run(7, 1, Day(2025, 1, 4), 4, 10), 0}});
    file.bytes[file.offsets[4] + 136] ^= 1;  // damaged, but after the day: kept
    Built tail = BuildFile({{Run(7, 1, Day(2025, 1, 5), 5, 10), 1}});
    file.bytes.insert(file.bytes.end(), tail.bytes.begin(), tail.bytes.begin() + 300);
    WriteFileAtomic(store.ResultsFileName(7), file.bytes);

    // The limit is given as midnight, yet the run at 23:59 of that day goes as well: the day
    // counts as a whole. The run one minute after the next midnight stays.
    auto removed = store.DeleteResultsBefore(7, Day(2025, 1, 2, 0, 0));
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(*removed, 4);  // two by date, the dead block, the truncated tail
    LoadedResults r = ParseResults(ReadWholeFile(store.ResultsFileName(7)));
    // The kept block with the flipped bit still reads 4 ^ 1 = 5, so the rewrite copied its bytes
    // without repairing or resealing them.
    EXPECT_EQ(Scores(r), (std::vector<int>{3, 4 ^ 1}));
    EXPECT_EQ(r.blocks[1].damage, BlockDamage::BadChecksum);
    EXPECT_FALSE(r.scan.HasTruncatedTail());
    // No temporary file of the rewrite may be left beside the results file.
    EXPECT_TRUE(StaleReplaceTemps(store.ResultsFileName(7)).empty());
}

TEST_F(ResultsFileTest, AppendAddsToTheLoadedListOfThatUserOnly) {
    UserStore store(data);
    // A user without a results file loads successfully with an empty list.
    ASSERT_TRUE(store.LoadResults(7));
    EXPECT_TRUE(store.Results().empty());
    ASSERT_TRUE(store.AppendResultBlock(Run(7, 1, Day(2025, 1, 1), 1, 10), {}));
    // The loaded list belongs to user 7, so this run goes only to the file of user 8.
    ASSERT_TRUE(store.AppendResultBlock(Run(8, 1, Day(2025, 1, 1), 2, 10), {}));
    ASSERT_EQ(store.Results().size(), 1u);
    EXPECT_TRUE(store.Results()[0].ChecksumOk());
    // The block added to the list carries the same checksum as the one on disk, so the list needs
    // no reload after an append.
    EXPECT_EQ(store.Results()[0].header.Checksum(),
              ParseResults(ReadWholeFile(store.ResultsFileName(7))).blocks[0].header.Checksum());
    EXPECT_TRUE(std::filesystem::exists(data / "Results" / "Res008.da5"));
}

TEST_F(ResultsFileTest, RewriteRefusesAListOfAnotherUser) {
    UserStore store(data);
    ASSERT_TRUE(store.AppendResultBlock(Run(7, 1, Day(2025, 1, 1), 1, 10), {}));
    ASSERT_TRUE(store.LoadResults(8));
    // The loaded list is that of user 8 and is empty; writing it to the file of user 7 would erase
    // the stored run.
    EXPECT_FALSE(store.RewriteResults(7));
    EXPECT_EQ(ParseResults(ReadWholeFile(store.ResultsFileName(7))).blocks.size(), 1u);
    ASSERT_TRUE(store.LoadResults(7));
    // The same run twice is written as two blocks, since a rewrite does not drop duplicates.
    store.Results().push_back(store.Results()[0]);
    EXPECT_TRUE(store.RewriteResults(7));
    EXPECT_EQ(ParseResults(ReadWholeFile(store.ResultsFileName(7))).blocks.size(), 2u);
}

}  // namespace
}  // namespace vl
