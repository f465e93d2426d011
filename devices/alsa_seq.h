// The ALSA sequencer: the MIDI output and input ports of other programs and of hardware, by
// name. The program is one sequencer client ("Virandole Lumen") with an output port, an input
// port and a real-time queue. Output messages are scheduled on the queue at their moment;
// incoming messages are stamped by the queue at their arrival. A thread reads the input and the
// system's announcements, so a device that goes away while open is reported (kEvMidiDeviceGone)
// once. The thread stops through a wake-up descriptor.
//
// A machine without /dev/snd/seq has no sequencer: Open fails and the lists stay empty.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sound/midi_port.h"
#include "sound/ui_events.h"

typedef struct _snd_seq snd_seq_t;

namespace vl {

class AlsaSequencer {
  public:
    // `deviceEvents` receives kEvMidiDeviceGone (may be null).
    explicit AlsaSequencer(UiEventPoster* deviceEvents);
    ~AlsaSequencer();
    AlsaSequencer(const AlsaSequencer&) = delete;
    AlsaSequencer& operator=(const AlsaSequencer&) = delete;

    // Opens the client, its ports and queue and starts the reading thread; the reason when it
    // cannot (nothing when it is open).
    [[nodiscard]] std::optional<std::string> Open();
    bool IsOpen() const { return seq_ != nullptr; }

    // Ports of other clients that take (outputs) or give (inputs) MIDI. id = client * 256 +
    // port; names carry no client numbers, and equal names are told apart by " (2)", " (3)".
    std::vector<MidiPortInfo> ListOutputs();
    std::vector<MidiPortInfo> ListInputs();

    // One output and one input can be open at a time (the program opens one of each).
    MidiOutOpen OpenOutput(const MidiPortInfo& info);
    MidiInOpen OpenInput(const MidiPortInfo& info, UiEventPoster& poster);

  private:
    class OutPort;
    class InPort;
    std::vector<MidiPortInfo> List(unsigned capsWanted);
    void ReadLoop();
    void HandleEvent(const void* event);
    void Close();

    UiEventPoster* deviceEvents_;
    snd_seq_t* seq_ = nullptr;
    int clientId_ = -1;
    int outPort_ = -1;
    int inPort_ = -1;
    int queue_ = -1;
    int64_t queueOriginNs_ = 0;  // the monotonic time of the queue's time 0

    // Shared with the reading thread. Addresses are client * 256 + port, -1 for none.
    std::atomic<int> outputAddr_{-1};
    std::atomic<int> inputAddr_{-1};
    std::atomic<bool> inputStarted_{false};
    std::atomic<UiEventPoster*> inputPoster_{nullptr};

    std::thread reader_;
    int wakeFd_ = -1;
};

}  // namespace vl
