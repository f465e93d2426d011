// Device systems for tests: outputs and inputs that can be added, removed, refused, and that
// record what reaches them.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "sound/midi_port.h"
#include "sound/midi_recording.h"

namespace vltest {

// A test changes outputs, refuse and listError between calls to play plugging, unplugging and
// failure; the next listing or opening sees the change at once.
class FakeMidiOutSystem : public vl::MidiOutSystem {
  public:
    std::vector<vl::MidiPortInfo> outputs;
    std::map<std::string, std::string> refuse;  // name -> reason
    const vl::Clock* clock = nullptr;
    int opens = 0;
    vl::RecordingMidiPort* lastPort = nullptr;  // valid while that port is open
    std::string listError;                      // listing throws this when set

    std::vector<vl::MidiPortInfo> ListOutputs() override {
        if (!listError.empty()) throw std::runtime_error(listError);
        return outputs;
    }
    vl::MidiOutOpen OpenOutput(const vl::MidiPortInfo& info) override {
        // Refusals are looked up first and by name alone, so the given reason wins even over a
        // device missing from outputs.
        if (auto it = refuse.find(info.name); it != refuse.end())
            return vl::MidiOutOpen::Failed(it->second);
        // Name and id must both match. An entry from an old listing therefore fails once the
        // device is back under another id.
        bool known = false;
        for (const auto& o : outputs)
            known |= o.name == info.name && o.id == info.id;
        if (!known) return vl::MidiOutOpen::Failed("no such device");
        ++opens;
        auto port = std::make_unique<vl::RecordingMidiPort>(clock);
        // Taken before the move, which leaves port empty. The caller owns the port; lastPort just
        // observes it.
        lastPort = port.get();
        return {std::move(port), {}};
    }
};

// Writes its state through a pointer into the system that opened it, so that system has to outlive
// the port. Destruction clears the flag: a closed port does not read as started.
class FakeMidiInPort : public vl::MidiInPort {
  public:
    explicit FakeMidiInPort(bool* started) : started_(started) {}
    ~FakeMidiInPort() override { *started_ = false; }
    void SetStarted(bool started) override { *started_ = started; }

  private:
    bool* started_;
};

class FakeMidiInSystem : public vl::MidiInSystem {
  public:
    std::vector<vl::MidiPortInfo> inputs;
    int opens = 0;
    bool started = false;  // of the open port
    std::string openName;
    std::string listError;  // listing throws this when set

    std::vector<vl::MidiPortInfo> ListInputs() override {
        if (!listError.empty()) throw std::runtime_error(listError);
        return inputs;
    }
    // The poster is ignored: this fake port delivers no events by itself.
    vl::MidiInOpen OpenInput(const vl::MidiPortInfo& info, vl::UiEventPoster&) override {
        for (const auto& i : inputs) {
            if (i.name == info.name && i.id == info.id) {
                ++opens;
                openName = info.name;
                return {std::make_unique<FakeMidiInPort>(&started), {}};
            }
        }
        return vl::MidiInOpen::Failed("no such device");
    }
};

}  // namespace vltest
