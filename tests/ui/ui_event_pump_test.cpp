// The pump that hands the kernel's events over in the Qt event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <memory>
#include <thread>
#include <vector>

#include "ui/ui_event_pump.h"

namespace {

TEST(UiEventPump, DeliversOnTheEventLoopThread) {
    // The windows' tests of this program may have made the application already.
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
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
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    int rc = QCoreApplication::exec();
    producer.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(got, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

}  // namespace
