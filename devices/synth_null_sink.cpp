/*
 * Drives the synthesizer's real-time rendering from a thread that sleeps until each period is due
 * on the monotonic clock. Start lays out the buffers and launches Run, which clears them, renders
 * and calls the tap; Stop ends the loop after the current period and joins. The engine has to
 * outlive the thread.
 */
#include "devices/synth_null_sink.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>

#include "devices/synth_engine.h"

namespace vl {

RealtimeNullSink::RealtimeNullSink(SynthEngine& engine, int periodFrames)
    : engine_(engine), periodFrames_(std::max(periodFrames, 64)) {}

RealtimeNullSink::~RealtimeNullSink() {
    Stop();
}

void RealtimeNullSink::Start() {
    if (thread_.joinable()) return;
    // The output count is read here and the sample rate once in Run, so the engine must be loaded
    // before for its options to count.
    int nout = 2 * engine_.AudioGroups();
    storage_.assign(static_cast<size_t>(nout * periodFrames_), 0.0f);
    buffers_.resize(static_cast<size_t>(nout));
    for (int i = 0; i < nout; ++i)
        buffers_[static_cast<size_t>(i)] = storage_.data() + static_cast<size_t>(i * periodFrames_);
    quit_.store(false);
    thread_ = std::thread([this] { Run(); });
}

void RealtimeNullSink::Stop() {
    if (!thread_.joinable()) return;
    quit_.store(true);
    thread_.join();
}

void RealtimeNullSink::Run() {
    // Lets the kernel delay this thread's timers by only 1 ns for grouping, so wake-ups stay close
    // to the due time.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const int64_t rate = engine_.SampleRate();
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    const int64_t startNs = start.tv_sec * 1'000'000'000LL + start.tv_nsec;
    // Due times are computed from the total frame count, so rounding does not add up: at 44100 Hz
    // periods of 256 frames fall at 5804988 ns, then 11609977 ns.
    int64_t frame = 0;
    int nout = static_cast<int>(buffers_.size());
    while (!quit_.load(std::memory_order_acquire)) {
        // Period k starts when the card would have played k periods; a late wake-up renders at
        // once, as a card's callback after an underrun would.
        int64_t dueNs = startNs + frame * 1'000'000'000LL / rate;
        timespec due{static_cast<time_t>(dueNs / 1'000'000'000LL),
                     static_cast<long>(dueNs % 1'000'000'000LL)};
        // A signal can end the sleep early; the absolute deadline lets it resume without growing
        // longer.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fill(storage_.begin(), storage_.end(), 0.0f);
        engine_.RenderRealtime(periodFrames_, buffers_.data(), nout,
                               now.tv_sec * 1'000'000'000LL + now.tv_nsec);
        if (tap_) tap_(buffers_.data(), nout, periodFrames_, frame);
        frame += periodFrames_;
    }
}

}  // namespace vl
