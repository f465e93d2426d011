// A program on the kernel, the exercises and the sound models alone: a headless kernel takes a
// MIDI key and a sung tone through its event queue. Exits 0 when both arrived.
#include <cstdio>

#include "core/kernel/headless_kernel.h"

int main() {
    vl::HeadlessMicrophone mic;
    vl::HeadlessKernel::Options options;
    options.microphone = &mic;
    vl::HeadlessKernel h(options);
    mic.user = vl::kMicOwnerTuner;
    h.Deliver(mic.Sing(64, -5));
    if (h.window.Pitch() != std::pair<int, int>{-5, 64}) {
        std::fprintf(stderr, "the sung tone did not arrive\n");
        return 1;
    }
    h.SendMidi(vl::PackMidi(0x90, 60, 100));
    if (h.window.Lamp() != vl::MidiInLamp::Lime) {
        std::fprintf(stderr, "the MIDI key did not arrive\n");
        return 1;
    }
    return 0;
}
