/*
 * Records one thread as the UI thread and passes the names of functions called elsewhere to a
 * replaceable handler.
 */
#include "base/thread_check.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vl {

namespace {

// A default-constructed id belongs to no running thread, so it means none is recorded.
std::atomic<std::thread::id> uiThread{};

void AbortOffUiThread(const char* function) {
    std::fprintf(stderr, "%s called off the UI thread\n", function);
    std::abort();
}

std::atomic<UiThreadFailureHandler> failureHandler{&AbortOffUiThread};

}  // namespace

void MarkUiThread() {
    uiThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool OnUiThread() {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id recorded = uiThread.load(std::memory_order_relaxed);
    // If another thread records itself first, the exchange fails and loads that thread's id into
    // recorded, which the last comparison then uses.
    if (recorded == std::thread::id{} &&
        uiThread.compare_exchange_strong(recorded, self, std::memory_order_relaxed))
        return true;
    return recorded == self;
}

void UiThreadViolation(const char* function) {
    failureHandler.load()(function);
}

UiThreadFailureHandler SetUiThreadFailureHandler(UiThreadFailureHandler handler) {
    return failureHandler.exchange(handler ? handler : &AbortOffUiThread);
}

void ForgetUiThread() {
    uiThread.store(std::thread::id{}, std::memory_order_relaxed);
}

}  // namespace vl
