#include "sound/midi_in.h"

#include <algorithm>
#include <exception>

#include "base/messages.h"
#include "base/texts.h"
#include "sound/midi_texts.h"

namespace vl {

TMidiIn::TMidiIn(MidiInSystem& system, UiEventPoster& poster) : system_(system), poster_(poster) {
    ListDevices();
}

TMidiIn::~TMidiIn() {
    Close();
}

void TMidiIn::ListDevices() {
    devices_.clear();
    std::vector<MidiPortInfo> inputs;
    try {
        inputs = system_.ListInputs();
    } catch (const std::exception& e) {
        // The list is then that of a system without devices.
        ShowMidiMessage("Error listing MIDI-in devices", e.what());
    }
    // Room stays for the no-device entry: at most 49 entries come from the system.
    for (const MidiPortInfo& p : inputs) {
        if (static_cast<int>(devices_.size()) >= kMaxDeviceEntries - 1) break;
        devices_.push_back({p.id, p.name, false, false, false});
    }
    if (hasNoDeviceEntry_) devices_.push_back({0, NoDeviceName(), false, false, true});
}

void TMidiIn::AddNoDeviceEntry() {
    // Once: the output may be opened again (a user change) without a second such entry.
    if (hasNoDeviceEntry_) return;
    hasNoDeviceEntry_ = true;
    devices_.push_back({0, NoDeviceName(), false, false, true});
}

void TMidiIn::Close() {
    if (port_) port_->SetStarted(false);
    port_.reset();
    started_ = false;
}

bool TMidiIn::ChangeDevice(int index) {
    if (index < 1 || index > Count()) return false;
    try {
        Close();
        const TDeviceElement& d = Device(index);
        if (d.Placeholder) return true;
        deviceId_ = d.DeviceId;
        MidiInOpen opened = system_.OpenInput(MidiPortInfo{d.Name, d.DeviceId}, poster_);
        port_ = std::move(opened.port);
        if (!port_) {
            if (!opened.error.empty())
                ShowMidiMessage(CannotOpenText(kTextCannotOpenMidiIn, d.Name, opened.error));
            return false;
        }
        openName_ = d.Name;
        return true;
    } catch (const std::exception& e) {
        Close();
        ShowMidiMessage("ChangeDevice exception: Error opening MIDI in", e.what());
        return false;
    }
}

bool TMidiIn::ChangeDevice(const std::string& name) {
    if (name.empty()) return ChangeDevice(1);
    ListDevices();
    for (int i = 1; i <= Count(); ++i)
        if (Device(i).Name == name) return ChangeDevice(i);
    return false;
}

void TMidiIn::Start() {
    if (!Opened() || started_) return;
    port_->SetStarted(true);
    started_ = true;
}

void TMidiIn::Stop() {
    if (!Opened() || !started_) return;
    port_->SetStarted(false);
    started_ = false;
}

bool TMidiIn::StartMidiIn(int target) {
    // A device that cannot be opened leaves the input stopped, which Started() tells.
    if (!Opened()) static_cast<void>(ChangeDevice(config_.deviceName));
    target_ = target;
    Start();
    return Started();
}

void TMidiIn::StopMidiIn() {
    Stop();
    target_ = kMidiInTargetNone;
}

void TMidiIn::HeldKeyDown(int key) {
    // A full list keeps what it holds: 128 keys down at once leave no room for another.
    if (heldCount_ >= kMaxHeldKeys) return;
    auto k = static_cast<uint8_t>(std::clamp(key, 0, 127));
    int i = heldCount_;
    while (i > 0 && heldKeys_[static_cast<size_t>(i - 1)] > k) {
        heldKeys_[static_cast<size_t>(i)] = heldKeys_[static_cast<size_t>(i - 1)];
        --i;
    }
    heldKeys_[static_cast<size_t>(i)] = k;
    ++heldCount_;
}

void TMidiIn::HeldKeyUp(int key) {
    if (heldCount_ > 0) --heldCount_;
    // Searching only the first HeldCount entries drops the last one when the key is not among
    // the others, so the count follows key-downs minus key-ups.
    for (int i = 0; i < heldCount_; ++i) {
        if (heldKeys_[static_cast<size_t>(i)] == key) {
            for (int j = i; j < heldCount_; ++j)
                heldKeys_[static_cast<size_t>(j)] = heldKeys_[static_cast<size_t>(j + 1)];
            break;
        }
    }
}

bool TMidiIn::ControllerChange(int controller, int value) {
    if (controller < 0 || controller > 127) return false;
    auto c = static_cast<size_t>(controller);
    if (value < 64) {
        controllers_.reset(c);
        return false;
    }
    bool switchedOn = !controllers_.test(c);
    controllers_.set(c);
    return switchedOn;
}

bool TMidiIn::HandleUiEvent(const UiEvent& event) {
    if (event.type != kEvMidiDeviceGone) return false;
    const MidiDeviceGoneEvent gone = AsMidiDeviceGone(event);
    if (gone.direction != kMidiInput) return false;
    if (Opened() && deviceId_ == gone.deviceId) {
        Close();
        ShowMidiMessage(FormatText(Text(kTextMidiInGone), {openName_}));
    }
    return true;
}

}  // namespace vl
