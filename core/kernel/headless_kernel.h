// The kernel without a screen or devices, for the tests and the command-line tool: the headless
// window, a manual clock, a seeded random source, a settings record of its own, and a MIDI
// output that records what it is given (or any port the caller supplies, such as a WAV render).
// PlayToEnd runs the player on the manual clock and hands its marks to the kernel, so a whole
// question cycle runs in microseconds.
#pragma once

#include <array>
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

// A microphone without a device. It takes every owner unless told to refuse, and its four pitch
// buffers hold what a test sings into them: Sing fills the next buffer and returns the event a
// capture posts for it, which the kernel reads back through ReadPitch as it drains its queue.
// A buffer sung into again since its event gives no note, as a refilled buffer does.
class HeadlessMicrophone : public MicrophoneControl {
  public:
    bool StartMicrophone(int owner) override;
    void StopMicrophone() override { user = kMicOwnerNone; }
    int MicUser() const override { return user; }
    MicPitchReading ReadPitch(const MicPitchEvent& event) override;
    void ExpectClicks(bool on, int64_t offsetNs) override {
        expectingClicks = on;
        clickOffsetNs = offsetNs;
    }
    // Where a test drives the player itself; a device's capture would queue them instead.
    void ClickDue(int64_t dueNs) override {
        if (expectingClicks) expectedClicks.push_back(dueNs + clickOffsetNs);
    }

    UiEvent Sing(int note, int cents = 0, double frequency = 0, int64_t timeNs = 0);

    int user = kMicOwnerNone;
    bool refuse = false;
    bool expectingClicks = false;
    int64_t clickOffsetNs = 0;
    std::vector<int64_t> expectedClicks;  // the moments the clap detector would be told

  private:
    struct Buffer {
        uint32_t fill = 0;
        MicPitchReading reading;
    };
    std::array<Buffer, 4> buffers_{};
    int next_ = 0;
    uint32_t fills_ = 0;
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
        // The loaded course and the lesson flow; null: no tutor.
        TutorCourse* tutor = nullptr;
        TutorFlow* tutorFlow = nullptr;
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
    // Posts an event into the kernel's queue, as a device thread does, and lets the kernel
    // drain it.
    void Deliver(const UiEvent& event);

  private:
    ManualClock* clock_;
    std::function<void(MidiBufferPlayer&)> runPlayer_;
};

}  // namespace vl
