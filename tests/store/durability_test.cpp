// Two running copies writing at once, and a crash at every step of a write.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/files.h"
#include "file_size_limit.h"
#include "store/results_file.h"
#include "store_fixture.h"

namespace vl {
namespace {

using vltest::FileSizeLimit;
using vltest::StoreTest;

// Forks children either to write at the same time as each other or to die at a named step of a
// write, then reads the files back in the parent. CrashAt installs a hook that leaves with status
// 42 at the wanted step, and the parent checks that status before it judges the file. AppendScores
// and LoadedScores are the usual way in and out: scores written as blocks come back in file order.
// The remaining tests stay in one process and use a size limit, held locks or the hook itself to
// disturb a write.
class DurabilityTest : public StoreTest {
  protected:
    // Runs `body` in a child process and returns its exit status.
    static int InChild(const std::function<void()>& body) {
        // The child works on a copy of the test's memory, so hooks and policies it sets never
        // reach the parent. It leaves through _exit, which runs no exit handlers or destructors
        // inherited from the test program.
        pid_t pid = ::fork();
        if (pid == 0) {
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal gives 100, which differs from both a normal end (0) and the
        // planned crash (42).
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    // Runs `op` in a child that dies without any cleanup when it reaches `step`.
    static int CrashAt(const std::string& step, const std::function<void()>& op) {
        return InChild([&] {
            SetCrashPointHook([step](std::string_view at) {
                if (at == step) ::_exit(42);
            });
            // Getting past this call means the step was never reached; the child then returns 0
            // and the caller's check for 42 fails.
            op();
            ::_exit(0);
        });
    }
    std::vector<int> LoadedScores(int user) {
        UserStore store(data);
        LoadedResults r = ParseResults(ReadWholeFile(store.ResultsFileName(user)));
        EXPECT_TRUE(r.scan.damaged.empty());
        std::vector<int> s;
        for (const auto& b : r.blocks)
            s.push_back(b.header.Score());
        return s;
    }
    // The n-th score of a call is dated n January 2025, and each call starts again at day 1. A
    // failed assertion leaves only this helper, not the calling test.
    void AppendScores(int user, std::initializer_list<int> scores) {
        UserStore store(data);
        int day = 1;
        for (int s : scores)
            ASSERT_TRUE(store.AppendResultBlock(
                Run(static_cast<uint16_t>(user), 1, Day(2025, 1, day++), s, 100), {}));
    }
};

TEST_F(DurabilityTest, TwoProcessesAppendingToOneFileLoseNothing) {
    constexpr int kEach = 120;
    std::vector<pid_t> children;
    for (int k = 1; k <= 2; ++k) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // Set after the fork, so it holds for this child alone.
            DataFileRetryPolicy() = DataFileRetry{100000, 1, {}};
            UserStore store(data);
            for (int i = 0; i < kEach; ++i) {
                // Blocks carry 0, 1 or 2 details in turn, so their lengths differ and a mixed-up
                // write would show when parsed.
                std::vector<TFileResultExtV5> details(static_cast<size_t>(i % 3),
                                                      TFileResultExtV5::Make(1, 2, "Custom"));
                // The score names writer and index: writer 2 at i = 5 stores 2005. kEach must stay
                // below 1000 for this to be reversible.
                if (!store.AppendResultBlock(
                        Run(7, 1, Day(2025, 1, 1) + i / 1440.0, k * 1000 + i, 10), details))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    // Both writers must have ended well before the file is read, or the count of blocks would mean
    // nothing.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    UserStore store(data);
    LoadedResults r = ParseResults(ReadWholeFile(store.ResultsFileName(7)));
    EXPECT_TRUE(r.scan.Clean());
    ASSERT_EQ(r.blocks.size(), 2u * kEach);
    int next[3] = {0, 0, 0};
    for (const auto& b : r.blocks) {
        // Undoes the numbering: 2005 gives k = 2 and i = 5, and such a block must hold 5 % 3 = 2
        // details.
        int k = b.header.Score() / 1000, i = b.header.Score() % 1000;
        ASSERT_TRUE(k == 1 || k == 2);
        EXPECT_EQ(i, next[k]++) << "each writer's blocks arrive whole and in order";
        EXPECT_EQ(b.details.size(), static_cast<size_t>(i % 3));
    }
}

TEST_F(DurabilityTest, ACrashInsideAnAppendLeavesEveryEarlierBlock) {
    AppendScores(7, {1, 2, 3});
    ASSERT_EQ(CrashAt("append:half-written", [&] { AppendScores(7, {4}); }), 42);
    UserStore store(data);
    LoadedResults r = ParseResults(ReadWholeFile(store.ResultsFileName(7)));
    // The half block counts as a cut-off tail, and the three blocks before it still parse.
    EXPECT_TRUE(r.scan.HasTruncatedTail());
    EXPECT_EQ(r.blocks.size(), 3u);
    // Appending over a torn tail must not leave 4's remains between 3 and 5, since LoadedScores
    // also fails on damaged blocks.
    AppendScores(7, {5});
    EXPECT_EQ(LoadedScores(7), (std::vector<int>{1, 2, 3, 5}));
}

TEST_F(DurabilityTest, AFailedAppendLeavesNoPartOfItsBlock) {
    AppendScores(7, {1, 2, 3});
    UserStore store(data);
    const auto path = store.ResultsFileName(7);
    const auto before = ReadWholeFile(path);
    // The disk takes the first half of the block (294 bytes) and a little more, then no more.
    for (rlim_t room : {100, 200}) {
        SCOPED_TRACE(room);
        // Both limits end inside the new block, so the write starts and then fails partway.
        FileSizeLimit limit(before.size() + room);
        messages.entries.clear();
        EXPECT_FALSE(store.AppendResultBlock(Run(7, 1, Day(2025, 1, 9), 4, 100), {}));
        limit.Lift();
        // Compared byte by byte, because a leftover piece could escape a check of the parsed
        // blocks alone.
        EXPECT_EQ(ReadWholeFile(path), before);
        EXPECT_EQ(messages.entries.size(), 1u);
    }
    AppendScores(7, {5});
    EXPECT_EQ(LoadedScores(7), (std::vector<int>{1, 2, 3, 5}));
}

TEST_F(DurabilityTest, ACrashAtEveryStepOfARewriteLeavesTheOldOrTheNewFile) {
    const char* steps[] = {"replace:temp-created", "replace:temp-half-written",
                           "replace:temp-written", "replace:temp-synced", "replace:renamed"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // Every step starts from the same four blocks; otherwise the deletion of the round before
        // would show in this one.
        std::filesystem::remove_all(data);
        AppendScores(7, {1, 2, 3, 4});  // days 1..4 of January
        int rc = CrashAt(step, [&] {
            UserStore store(data);
            // The cutoff day itself is deleted too: with 2 January, scores 1 and 2 go and 3 and 4
            // stay.
            store.DeleteResultsBefore(7, Day(2025, 1, 2));
        });
        ASSERT_EQ(rc, 42);
        // The rename is the moment of change: a crash at any earlier step leaves the old file in
        // full.
        bool renamed = std::string(step) == "replace:renamed";
        std::vector<int> expected = renamed ? std::vector<int>{3, 4} : std::vector<int>{1, 2, 3, 4};
        EXPECT_EQ(LoadedScores(7), expected);
        UserStore store(data);
        // Before the rename the crash leaves a temporary file behind; after it, the temporary has
        // become the results file.
        EXPECT_EQ(StaleReplaceTemps(store.ResultsFileName(7)).empty(), renamed);
        // The next write clears what the crash left and does its work.
        auto removed = store.DeleteResultsBefore(7, Day(2025, 1, 3));
        ASSERT_TRUE(removed.has_value());
        // Up to 3 January, the new file {3, 4} loses one block and the old file {1, 2, 3, 4} loses
        // three.
        EXPECT_EQ(*removed, renamed ? 1 : 3);
        EXPECT_EQ(LoadedScores(7), std::vector<int>{4});
        EXPECT_TRUE(StaleReplaceTemps(store.ResultsFileName(7)).empty());
    }
}

TEST_F(DurabilityTest, ACrashWhileSavingAUserKeepsTheUsersFileWhole) {
    UserStore setup(data);
    TFileUserV5 a = DefaultUserRecord(), b = DefaultUserRecord();
    a.SetId(2);
    a.SetUserName("anna");
    b.SetId(3);
    b.SetUserName("ben");
    ASSERT_TRUE(setup.SaveUser(a, true));
    ASSERT_TRUE(setup.SaveUser(b, true));
    // The order matters: the half-written round expects an empty full name, which the renamed
    // round then changes for good.
    for (const char* step : {"replace:temp-half-written", "replace:renamed"}) {
        SCOPED_TRACE(step);
        TFileUserV5 changed = a;
        changed.SetFullName(step);
        ASSERT_EQ(CrashAt(step, [&] { UserStore(data).SaveUser(changed, true); }), 42);
        UserStore store(data);
        auto bytes = ReadWholeFile(store.UsersFile());
        // Still two records of 1256 bytes: saving an existing user replaces the record and adds
        // none.
        ASSERT_EQ(bytes.size(), 2u * 1256u);
        auto first = LoadRecord<TFileUserV5>(bytes.data());
        auto second = LoadRecord<TFileUserV5>(bytes.data() + 1256);
        EXPECT_TRUE(first.CrcOk() && second.CrcOk());
        EXPECT_EQ(first.FullName(), std::string(step) == "replace:renamed" ? step : "");
        EXPECT_EQ(second.UserName(), "ben");
    }
}

TEST_F(DurabilityTest, ABusyFileIsRetriedThenTheUserChoosesRetryOrCancel) {
    UserStore store(data);
    // The lock counts even against the same process, so this handle makes the store's own append
    // find the file busy.
    auto holder = OpenDataFileForWrite(store.ResultsFileName(7), "test");
    ASSERT_TRUE(holder);
    // Cancel: nothing is written and the failure is reported with the two choices.
    messages.answers = {MsgResult::Cancel};
    EXPECT_FALSE(store.AppendResultBlock(Run(7, 1, Day(2025, 1, 1), 1, 10), {}));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].buttons, MsgButtons::RetryCancel);
    EXPECT_EQ(messages.entries[0].caption, "Error");
    EXPECT_NE(messages.entries[0].text.find("Could not store the results."), std::string::npos);
    EXPECT_NE(messages.entries[0].text.find("in use"), std::string::npos);

    // Retry after the other writer has finished: the append goes through.
    messages.entries.clear();
    messages.answers = {MsgResult::Retry};
    int waits = 0;
    // Called between tries; the third call closes the holder. The one message expected below means
    // the first round of tries has to give up before that.
    DataFileRetryPolicy().wait = [&](int) {
        if (++waits == 3) holder.reset();
    };
    EXPECT_TRUE(store.AppendResultBlock(Run(7, 1, Day(2025, 1, 1), 1, 10), {}));
    EXPECT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(LoadedScores(7), std::vector<int>{1});
}

TEST_F(DurabilityTest, ReadersShareButWaitForAWriter) {
    auto path = data / "Users.da5";
    auto r1 = OpenDataFileForRead(path);
    auto r2 = OpenDataFileForRead(path);
    EXPECT_TRUE(r1 && r2);
    EXPECT_FALSE(OpenDataFileForWrite(path, "w"));  // the readers hold it (Cancel answered)
    r1.reset();
    r2.reset();
    // Drops what the refused write reported, so that the count below covers the refused read
    // alone.
    messages.entries.clear();
    auto w = OpenDataFileForWrite(path, "w");
    ASSERT_TRUE(w);
    EXPECT_FALSE(OpenDataFileForRead(path));
    EXPECT_EQ(messages.entries.size(), 1u);
}

TEST_F(DurabilityTest, AFileReplacedBetweenOpeningAndLockingIsOpenedAgain) {
    AppendScores(7, {1});
    UserStore store(data);
    auto path = store.ResultsFileName(7);
    bool replaced = false;
    // Another writer replaces the file after this one opened it but before it got the lock.
    SetCrashPointHook([&](std::string_view step) {
        // Opening the file below passes this same step and calls the hook again; the flag, set
        // beforehand, stops the recursion.
        if (step != "open:before-lock" || replaced) return;
        replaced = true;
        auto other = OpenDataFileForWrite(path, "other");
        ASSERT_TRUE(other);
        std::vector<uint8_t> bytes = other->ReadAll();
        TFileResultHeaderV5 h = Run(7, 1, Day(2025, 1, 9), 2, 100);
        // The block is built by hand here, so it must be sealed before it is written or
        // LoadedScores would find it damaged.
        SealResultBlock(h, {});
        bytes.insert(bytes.end(), h.b.begin(), h.b.end());
        other->Replace(bytes);
    });
    AppendScores(7, {3});
    EXPECT_TRUE(replaced);
    // Had the append gone to the file it opened first, 3 would be lost with it. The order is that
    // of writing, not of dates: 2 is dated 9 January and 3 is dated 1 January.
    EXPECT_EQ(LoadedScores(7), (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace vl
