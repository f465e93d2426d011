// A device system of one output that someone else owns: how the WAV render sink (and any other
// single port) is offered to TMidiOut.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sound/midi_port.h"

namespace vl {

class SinglePortOutSystem : public MidiOutSystem {
  public:
    SinglePortOutSystem(std::string name, MidiOutPort& port)
        : name_(std::move(name)), port_(port) {}

    std::vector<MidiPortInfo> ListOutputs() override { return {MidiPortInfo{name_, 1}}; }
    MidiOutOpen OpenOutput(const MidiPortInfo&) override {
        return {std::make_unique<Forward>(port_), {}};
    }

  private:
    // Passes everything to the shared port; closing it leaves the shared port alone.
    class Forward : public MidiOutPort {
      public:
        explicit Forward(MidiOutPort& to) : to_(to) {}
        bool SendNow(uint32_t m) override { return to_.SendNow(m); }
        void SendAt(uint32_t m, int64_t dueNs) override { to_.SendAt(m, dueNs); }
        void CancelPending() override { to_.CancelPending(); }
        std::string ErrorText() const override { return to_.ErrorText(); }

      private:
        MidiOutPort& to_;
    };
    std::string name_;
    MidiOutPort& port_;
};

}  // namespace vl
