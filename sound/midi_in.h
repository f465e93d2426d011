// TMidiIn: the MIDI input object the kernel owns, and the input state the kernel's routing of
// incoming messages keeps: the input target, the held keys and the controller switches.
//
// An open, started device posts every incoming short message as kEvMidiInData: param1 is the
// packed message (status in bits 0-7, data in 8-15 and 16-23), timeNs its moment of arrival on
// the monotonic clock. Everything here runs on the UI thread.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/midi_out.h"
#include "sound/midi_port.h"
#include "sound/ui_events.h"

namespace vl {

// Who receives MIDI input: 0 none, 1..12 that exercise, 15 the settings dialog (learning a
// remote key), 16 the chord editor.
enum MidiInTarget : int {
    kMidiInTargetNone = 0,
    kMidiInTargetSettings = 15,
    kMidiInTargetChordEditor = 16,
};

struct MidiInConfig {
    std::string deviceName;  // the device of the settings; empty: the first entry
};

constexpr int kMaxHeldKeys = 128;

class TMidiIn {
  public:
    // Lists the devices at once; input goes to `poster` (the UI thread's queue).
    TMidiIn(MidiInSystem& system, UiEventPoster& poster);
    ~TMidiIn();
    TMidiIn(const TMidiIn&) = delete;
    TMidiIn& operator=(const TMidiIn&) = delete;

    MidiInConfig& Config() { return config_; }

    // Reads the list anew; a system that cannot list its devices is said so and counts as one
    // without devices.
    void ListDevices();
    // Appends the entry that stands for no input; the list read anew keeps it at its end.
    void AddNoDeviceEntry();
    int Count() const { return static_cast<int>(devices_.size()); }
    const TDeviceElement& Device(int index) const { return devices_.at(index - 1); }
    int DeviceId() const { return deviceId_; }
    bool Opened() const { return port_ != nullptr; }
    bool Started() const { return started_; }

    [[nodiscard]] bool ChangeDevice(int index);
    // The first entry of that exact name (an empty name: entry 1), after reading the list
    // again so that a device that came back is found.
    [[nodiscard]] bool ChangeDevice(const std::string& name);
    void Start();
    void Stop();
    // Opens the settings' device when none is open, sets the target and starts. Whether input
    // runs now (Started()): false, without a message, when the stored device is not there (a
    // keyboard unplugged) or the no-device entry is chosen.
    bool StartMidiIn(int target);
    void StopMidiIn();

    int Target() const { return target_; }
    void SetTarget(int target) { target_ = target; }

    // The held keys, lowest first; the same key may be held more than once.
    int HeldCount() const { return heldCount_; }
    int HeldKey(int i) const { return heldKeys_[static_cast<size_t>(i)]; }
    void ClearHeldKeys() { heldCount_ = 0; }
    void HeldKeyDown(int key);
    void HeldKeyUp(int key);
    // Whether this change switched the controller on (value 64 or more after less than 64).
    bool ControllerChange(int controller, int value);

    // kEvMidiDeviceGone for inputs: the open device is closed and reported once.
    bool HandleUiEvent(const UiEvent& event);

  private:
    void Close();

    MidiInSystem& system_;
    UiEventPoster& poster_;
    MidiInConfig config_;
    std::vector<TDeviceElement> devices_;
    bool hasNoDeviceEntry_ = false;
    std::unique_ptr<MidiInPort> port_;
    int32_t deviceId_ = 0;
    std::string openName_;
    bool started_ = false;

    int target_ = kMidiInTargetNone;
    uint8_t heldCount_ = 0;
    std::array<uint8_t, kMaxHeldKeys> heldKeys_{};
    std::bitset<128> controllers_;
};

}  // namespace vl
