#include "core/kernel/headless_kernel.h"

#include <algorithm>

namespace vl {

HeadlessKernel::HeadlessKernel(Options options)
    : random(options.seed),
      clock_(options.clock ? options.clock : &ownClock),
      runPlayer_(std::move(options.runPlayer)) {
    window.SetLogging(true);
    outSystem = std::make_unique<SinglePortOutSystem>("Headless output",
                                                      options.port ? *options.port : port);
    KernelDeps deps;
    deps.window = &window;
    deps.midiOut = outSystem.get();
    deps.midiIn = options.inSystem ? options.inSystem : &inSystem;
    deps.clock = clock_;
    deps.random = &random;
    deps.playerOptions = options.playerOptions;
    deps.playerThread = false;
    deps.store = options.store;
    deps.microphone = options.microphone;
    deps.personalFolder = options.personalFolder;
    kernel = std::make_unique<tKelKernel>(settings, deps);
    window.SetInput(kernel.get());
    kernel->CreateExercises();
    kernel->OpenMidiOutput();
    kernel->LoadProgramSettings(false);
    kernel->ApplyUserRights();
    kernel->SelectExercise(0);
}

HeadlessKernel::~HeadlessKernel() {
    window.SetInput(nullptr);
    kernel.reset();
}

int64_t HeadlessKernel::PlayToEnd(int64_t limitMs) {
    MidiBufferPlayer& player = kernel->MidiPlayer();
    const int64_t start = clock_->MonotonicNs();
    if (runPlayer_) {
        runPlayer_(player);
        kernel->DrainEvents();
    } else {
        const int64_t limit = start + limitMs * 1'000'000;
        for (;;) {
            const int64_t now = clock_->MonotonicNs();
            const int64_t next = player.Service(now);
            kernel->DrainEvents();
            if (!player.Playing() && !player.SyncsPending()) break;
            if (now >= limit) break;
            // On to the next due moment, at least a millisecond on.
            clock_->SetMonotonicNs(std::max(now + 1'000'000, std::min(next, limit)));
        }
    }
    kernel->DrainEvents();
    return (clock_->MonotonicNs() - start) / 1'000'000;
}

void HeadlessKernel::SendMidi(uint32_t message) {
    kernel->Events().Post(UiEvent{kEvMidiInData, message, 0, clock_->MonotonicNs()});
    kernel->DrainEvents();
}

}  // namespace vl
