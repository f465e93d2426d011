// The check of UI-thread-only entry points. This file turns the check on whatever the build
// type, so the mechanism is tested in every build; whether the entry points carry it is tested
// beside them (tests/sound_out) in builds without NDEBUG.
#undef NDEBUG
#include "base/thread_check.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> violations;

void RecordViolation(const char* function) {
    violations.push_back(function);
}

void UiOnly() {
    VL_ASSERT_UI_THREAD();
}

void OnAnotherThread(void (*f)()) {
    std::thread(f).join();
}

TEST(UiThreadCheck, TheFirstCheckedThreadOwnsTheEntryPoints) {
    violations.clear();
    vl::ForgetUiThread();
    const vl::UiThreadFailureHandler previous = vl::SetUiThreadFailureHandler(&RecordViolation);
    UiOnly();  // the first checked call: this thread becomes the UI thread
    OnAnotherThread(UiOnly);
    UiOnly();
    EXPECT_EQ(violations, std::vector<std::string>{"UiOnly"});

    // Marked at start-up: the mark wins over whoever calls first.
    violations.clear();
    vl::ForgetUiThread();
    OnAnotherThread(vl::MarkUiThread);
    UiOnly();
    EXPECT_EQ(violations, std::vector<std::string>{"UiOnly"});

    vl::SetUiThreadFailureHandler(previous);
    vl::ForgetUiThread();
}

TEST(UiThreadCheckDeathTest, ByDefaultACallOffTheUiThreadAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            vl::SetUiThreadFailureHandler(nullptr);
            vl::MarkUiThread();
            OnAnotherThread(UiOnly);
        },
        "UiOnly called off the UI thread");
}

}  // namespace
