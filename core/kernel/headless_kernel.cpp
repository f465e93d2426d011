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
    // PlayToEnd services the player itself, which keeps playback in step with the manual clock.
    deps.playerThread = false;
    deps.store = options.store;
    deps.microphone = options.microphone;
    deps.personalFolder = options.personalFolder;
    deps.tutor = options.tutor;
    deps.tutorFlow = options.tutorFlow;
    kernel = std::make_unique<tKelKernel>(settings, deps);
    window.SetInput(kernel.get());
    kernel->CreateExercises();
    kernel->OpenMidiOutput();
    kernel->LoadProgramSettings(false);
    kernel->ApplyUserRights();
    kernel->SelectExercise(0);
}

HeadlessKernel::~HeadlessKernel() {
    // The window lets go of the kernel first, so it never holds a pointer to a destroyed one.
    window.SetInput(nullptr);
    kernel.reset();
}

int64_t HeadlessKernel::PlayToEnd(int64_t limitMs) {
    MidiBufferPlayer& player = kernel->MidiPlayer();
    const int64_t start = clock_->MonotonicNs();
    // A supplied runner ignores limitMs, and the time returned counts only what it advances on
    // clock_.
    if (runPlayer_) {
        runPlayer_(player);
        kernel->DrainEvents();
    } else {
        const int64_t limit = start + limitMs * 1'000'000;
        // With now at 5 ms, a next of 5.2 ms moves the clock to 6 ms and one of 40 ms moves it to
        // 40 ms. The minimum step guarantees progress even when next is already past.
        for (;;) {
            const int64_t now = clock_->MonotonicNs();
            const int64_t next = player.Service(now);
            kernel->DrainEvents();
            // Tested after draining, because the kernel's handling of a mark can change whether
            // the player still plays.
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
    Deliver(MakeMidiInEvent(message, clock_->MonotonicNs()));
}

void HeadlessKernel::Deliver(const UiEvent& event) {
    kernel->Events().Post(event);
    kernel->DrainEvents();
}

bool HeadlessMicrophone::StartMicrophone(int owner) {
    if (refuse) return false;
    user = owner;
    return true;
}

MicPitchReading HeadlessMicrophone::ReadPitch(const MicPitchEvent& event) {
    if (event.buffer < 0 || event.buffer >= static_cast<int>(buffers_.size())) return {};
    const Buffer& b = buffers_[static_cast<size_t>(event.buffer)];
    if (b.fill == 0 || b.fill != event.fill) return {};
    return b.reading;
}

UiEvent HeadlessMicrophone::Sing(int note, int cents, double frequency, int64_t timeNs) {
    const int index = next_;
    next_ = (next_ + 1) % static_cast<int>(buffers_.size());
    // Counting starts at 1, so fill 0 marks a buffer never used. The fifth call refills buffer 0
    // with fill 5, and the first event, carrying fill 1, then reads back empty.
    buffers_[static_cast<size_t>(index)] = {++fills_, {note, cents, frequency}};
    return MakeMicPitchEvent(index, fills_, timeNs);
}

}  // namespace vl
