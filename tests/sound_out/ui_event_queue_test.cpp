// The hand-over of events from other threads to the UI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <thread>
#include <vector>

#include "sound/ui_event_queue.h"

namespace {

// Events posted from other threads pass through a bounded queue to one consumer, which takes them
// either by calling Wait and Drain itself or through a pump that runs a handler inside the Qt
// event loop. TryPost reports a full queue so the sender can retry, whereas Post gives the event
// up and adds to the Dropped count.
TEST(UiEventQueue, KeepsEachProducersOrderAcrossThreads) {
    vl::UiEventQueue queue(256);
    constexpr int kProducers = 3, kEach = 3000;
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&queue, p] {
            for (int i = 0; i < kEach; ++i) {
                while (!queue.TryPost(vl::UiEvent{vl::kEvMidiInData, p, i, 0}))
                    std::this_thread::yield();
            }
        });
    }
    std::vector<int64_t> next(kProducers, 0);
    int received = 0;
    bool inOrder = true;
    // Draining must come before the joins: 9000 events go through a queue made for 256, so
    // producers spin in TryPost until room appears.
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
    // Refused TryPost calls that were retried don't count as drops.
    EXPECT_EQ(queue.Dropped(), 0u);
    // A producer's wake-up may come after its event was taken: one empty drain, then quiet.
    EXPECT_EQ(queue.Drain({}), 0u);
    EXPECT_FALSE(queue.Wait(0));
}

TEST(UiEventQueue, AFullQueueDropsAndCountsInsteadOfBlocking) {
    vl::UiEventQueue queue(4);
    for (int i = 0; i < 6; ++i)
        queue.Post(vl::UiEvent{vl::kEvPlayerSync, i, 0, 0});
    // With room for 4, events 0 to 3 stay and the later 4 and 5 are lost.
    EXPECT_EQ(queue.Dropped(), 2u);
    std::vector<int64_t> got;
    queue.Drain([&](const vl::UiEvent& e) { got.push_back(e.param1); });
    EXPECT_EQ(got, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(queue.TryPost(vl::UiEvent{vl::kEvPlayerSync, 9, 0, 0}));  // room again
}

TEST(UiEventPump, DeliversOnTheEventLoopThread) {
    // QCoreApplication keeps a reference to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "sound_out_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    vl::UiEventQueue queue;
    std::vector<int64_t> got;
    std::thread::id deliveredOn;
    vl::UiEventPump pump(queue, [&](const vl::UiEvent& e) {
        got.push_back(e.param1);
        deliveredOn = std::this_thread::get_id();
        if (got.size() == 3) QCoreApplication::quit();
    });
    std::thread producer([&queue] {
        for (int i = 1; i <= 3; ++i)
            queue.Post(vl::UiEvent{vl::kEvPlayerSync, i, 255, 0});
    });
    // Ends the loop with 1 if the third event never arrives, so a result of 0 means the handler
    // quit it.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    int rc = QCoreApplication::exec();
    producer.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

}  // namespace
