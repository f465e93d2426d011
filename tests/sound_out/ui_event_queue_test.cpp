// The hand-over of events from other threads to the UI thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/thread_check.h"
#include "sound/player.h"
#include "sound/ui_event_queue.h"

namespace {

// Three producers push numbered events through a small queue while the test thread waits and
// drains, then a four-place queue is overfilled. The last test records which calls a replaced
// failure handler reports once the UI thread is marked.
TEST(UiEventQueue, KeepsEachProducersOrderAcrossThreads) {
    vl::UiEventQueue queue(256);
    constexpr int kProducers = 3, kEach = 3000;
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&queue, p] {
            for (int i = 0; i < kEach; ++i) {
                // A refused try is repeated, so 9000 events pass through 256 places and Dropped()
                // must still be 0.
                while (!queue.TryPost(vl::UiEvent{vl::kEvMidiInData, p, i, 0}))
                    std::this_thread::yield();
            }
        });
    }
    // Index expected next from each producer; producers may interleave freely. If 2 follows 0,
    // inOrder turns false for good.
    std::vector<int64_t> next(kProducers, 0);
    int received = 0;
    bool inOrder = true;
    while (received < kProducers * kEach) {
        queue.Wait(1000);
        received += static_cast<int>(queue.Drain([&](const vl::UiEvent& e) {
            inOrder &= e.param2 == next[static_cast<size_t>(e.param1)];
            next[static_cast<size_t>(e.param1)] = e.param2 + 1;
        }));
    }
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(queue.Dropped(), 0u);
    // A producer's wake-up may come after its event was taken: one empty drain, then quiet.
    EXPECT_EQ(queue.Drain({}), 0u);
    EXPECT_FALSE(queue.Wait(0));
}

TEST(UiEventQueue, AFullQueueDropsAndCountsInsteadOfBlocking) {
    vl::UiEventQueue queue(4);
    for (int i = 0; i < 6; ++i)
        queue.Post(vl::UiEvent{vl::kEvPlayerSync, i, 0, 0});
    EXPECT_EQ(queue.Dropped(), 2u);
    std::vector<int64_t> got;
    queue.Drain([&](const vl::UiEvent& e) { got.push_back(e.param1); });
    // The newest events, 4 and 5, are the ones refused; those already queued stay.
    EXPECT_EQ(got, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(queue.TryPost(vl::UiEvent{vl::kEvPlayerSync, 9, 0, 0}));  // room again
}

// Debug builds catch the UI thread's entry points called from elsewhere: draining the queue
// and filling the player.
TEST(UiThreadEntryPoints, CallsFromAnotherThreadAreCaughtInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled away with NDEBUG";
#else
    // Static so that the handler, a lambda without captures, can reach it; cleared because it
    // outlives a repeated run.
    static std::vector<std::string> caught;
    caught.clear();
    const vl::UiThreadFailureHandler previous =
        vl::SetUiThreadFailureHandler([](const char* function) { caught.push_back(function); });
    vl::MarkUiThread();
    vl::UiEventQueue queue;
    vl::ManualClock clock;
    vl::MidiBufferPlayer player(clock);
    queue.Drain(nullptr);
    player.PutEvent(1, 10, 0, vl::pkDelay);
    EXPECT_TRUE(caught.empty());
    // Joined within the statement, so caught is complete before it is read.
    std::thread([&] {
        queue.Drain(nullptr);
        player.PutEvent(1, 10, 0, vl::pkDelay);
    }).join();
    EXPECT_EQ(caught, (std::vector<std::string>{"Drain", "PutEvent"}));
    // Puts the previous handler back for later tests.
    vl::SetUiThreadFailureHandler(previous);
    vl::ForgetUiThread();
#endif
}

}  // namespace
