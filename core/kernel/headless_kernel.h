// The kernel without a screen or devices, for the tests and the command-line tool: the headless
// window, a manual clock, a seeded random source, a settings record of its own, and a MIDI
// output that records what it is given (or any port the caller supplies, such as a WAV render).
// PlayToEnd runs the player on the manual clock and hands its marks to the kernel, so a whole
// question cycle runs in microseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "core/kernel/headless_window.h"
#include "core/kernel/kernel.h"
#include "sound/midi_recording.h"
#include "sound/midi_single_port.h"

namespace vl {

// A MIDI input system without devices; the kernel's MIDI input is fed through its event queue.
class NoMidiInSystem : public MidiInSystem {
  public:
    std::vector<MidiPortInfo> ListInputs() override { return {}; }
    MidiInOpen OpenInput(const MidiPortInfo&, UiEventPoster&) override {
        return MidiInOpen::Failed("no MIDI input here");
    }
};

class HeadlessKernel {
  public:
    struct Options {
        uint64_t seed = 1;
        // The output the kernel plays on; null: the recording port of the harness.
        MidiOutPort* port = nullptr;
        // The clock the player runs on; null: the harness's manual clock.
        ManualClock* clock = nullptr;
        MidiBufferPlayer::Options playerOptions{};
        // Runs the player until its playback is over (a WAV render); null: stepping the manual
        // clock from one due moment to the next.
        std::function<void(MidiBufferPlayer&)> runPlayer;
        UserStore* store = nullptr;
        MicrophoneControl* microphone = nullptr;
        // The MIDI inputs; null: none (input is fed through the event queue).
        MidiInSystem* inSystem = nullptr;
        std::filesystem::path personalFolder;
    };

    HeadlessKernel() : HeadlessKernel(Options{}) {}
    explicit HeadlessKernel(Options options);
    ~HeadlessKernel();

    HeadlessWindow window;
    ManualClock ownClock;
    SeededRandom random;
    ProgramSettings settings;
    RecordingMidiPort port;
    std::unique_ptr<SinglePortOutSystem> outSystem;
    NoMidiInSystem inSystem;
    std::unique_ptr<tKelKernel> kernel;

    tKelKernel& K() { return *kernel; }
    ManualClock& Clock() { return *clock_; }

    // Plays what the player holds to its end, handing every mark to the kernel (the question
    // becomes answerable, the end of playback stops it). Returns the playing time in ms.
    int64_t PlayToEnd(int64_t limitMs = 600'000);
    // A MIDI message as the input device would post it, handled at once.
    void SendMidi(uint32_t message);

  private:
    ManualClock* clock_;
    std::function<void(MidiBufferPlayer&)> runPlayer_;
};

}  // namespace vl
