/*
 * Turns musical requests into MIDI messages that are either queued on a borrowed player or sent
 * straight to the open port. ChangeDevice turns a list entry into an owned port and lends it to
 * the player, and Close takes it back before the port is destroyed. Tones and single notes go to
 * track 1 and clicks to track 2 as messages separated by delays, so the order of the PutEvent
 * calls is the timing; Play then starts the player. The immediate methods bypass the queue and use
 * the same port. HandleUiEvent closes the port when its device disappears and reports device,
 * synthesizer and player problems.
 */
#include "sound/midi_out.h"

#include <algorithm>
#include <exception>

#include "base/messages.h"
#include "base/texts.h"
#include "sound/midi_texts.h"

namespace vl {

std::string NoDeviceName() {
    return "(" + Text(kTextNoDevice) + ")";
}

TMidiOut::TMidiOut(MidiOutSystem& system, MidiBufferPlayer& player, UiEventPoster* poster)
    : system_(system), player_(player), poster_(poster) {
    ListDevices();
}

TMidiOut::~TMidiOut() {
    Close();
}

void TMidiOut::ListDevices() {
    devices_.clear();
    std::vector<MidiPortInfo> outputs;
    try {
        outputs = system_.ListOutputs();
    } catch (const std::exception& e) {
        // The list is then that of a system without devices.
        ShowMidiMessage("Error listing MIDI-out devices", e.what());
    }
    for (const MidiPortInfo& p : outputs) {
        if (static_cast<int>(devices_.size()) >= kMaxDeviceEntries) break;
        devices_.push_back({p.id, p.name, p.supportsVolume, p.supportsLRVolume, false});
    }
    // The placeholder is added to an empty list alone, so Count() is at least 1 and entry 1 can be
    // chosen without any device.
    if (devices_.empty()) devices_.push_back({0, NoDeviceName(), false, false, true});
}

void TMidiOut::Close() {
    if (!port_) return;
    // The player lets go of the port before it goes away.
    player_.InitPlayer(nullptr, poster_);
    port_.reset();
}

// The old port is closed before the new one is opened, so a failed change leaves no output open.
// An opening that fails without an error text returns false with no message.
bool TMidiOut::ChangeDevice(int index) {
    if (index < 1 || index > Count() || index > kMaxDeviceEntries) return false;
    try {
        Close();
        // Set before the opening is tried, so the selection stays on this entry even when the
        // device cannot be opened.
        selected_ = index;
        const TDeviceElement& d = Device(index);
        if (d.Placeholder) return true;
        MidiOutOpen opened = system_.OpenOutput(
            MidiPortInfo{d.Name, d.DeviceId, d.SupportsVolume, d.SupportsLRVolume});
        port_ = std::move(opened.port);
        if (!port_) {
            if (!opened.error.empty())
                ShowMidiMessage(CannotOpenText(kTextCannotOpenMidiOut, d.Name, opened.error));
            return false;
        }
        // Name and id are copied because the list may be read anew while the port stays open; both
        // are still needed to find the entry again and to recognise a device-gone report.
        openName_ = d.Name;
        openId_ = d.DeviceId;
        player_.InitPlayer(port_.get(), poster_);
        player_.SetSyncDelay(config_.syncDelayMs);
        return true;
    } catch (const std::exception& e) {
        Close();
        ShowMidiMessage("ChangeDevice exception: Error opening MIDI out", e.what());
        return false;
    }
}

// The name must not be a reference into the device list, because ListDevices clears that list
// before the name is compared.
bool TMidiOut::ChangeDevice(const std::string& name) {
    if (name.empty()) return ChangeDevice(1);
    ListDevices();
    for (int i = 1; i <= Count(); ++i)
        if (Device(i).Name == name) return ChangeDevice(i);
    // Not there: whatever is open stays open; in the list read anew its entry may have moved.
    if (Opened()) {
        // Counting down lets the lowest matching entry win when several devices share the name.
        for (int i = Count(); i >= 1; --i)
            if (Device(i).Name == openName_) selected_ = i;
    }
    return false;
}

void TMidiOut::Send(uint32_t message) {
    if (port_) port_->SendNow(message);
}

void TMidiOut::PlayTones(std::span<const PlayedTone> tones, int first, int last, int style,
                         bool guitarSound) {
    if (!Opened() || first < 0 || first > last) return;
    // An empty span makes last -1, so the next test returns before tones[first] is read.
    last = std::min(last, static_cast<int>(tones.size()) - 1);
    // A note of 0 in the first tone cancels the whole call.
    if (first > last || tones[first].note == 0) return;

    const tMidiSound& sound = guitarSound ? config_.guitar : config_.piano;
    int octave = guitarSound && config_.guitarOctaveDown ? -12 : 0;
    int attack = std::max<int>(sound.Attack, 15);
    int channel = sound.Channel & 0x0F;
    // On and off both take the note from here, so a transposed tone is ended by the number that
    // started it. Guitar note 64 with transposition 2 gives 64 - 12 + 2 = 54.
    auto noteOf = [&](int i) {
        return std::clamp(tones[i].note + octave + config_.transposition, 1, 127);
    };
    auto on = [&](int i) {
        // Loudness 3 plays the attack itself and each step changes it by 10: attack 95 gives 95 at
        // loudness 3, 115 at 5, and 127 instead of 135 at 7.
        int velocity = std::clamp(attack - 30 + 10 * tones[i].loudness, 0, 127);
        player_.PutEvent(1, static_cast<int32_t>(PackMidi(0x90 + channel, noteOf(i), velocity)), 0,
                         pkMidi);
    };
    auto off = [&](int i) {
        player_.PutEvent(1, static_cast<int32_t>(PackMidi(0x80 + channel, noteOf(i), 0)), 0,
                         pkMidi);
    };
    auto delay = [&](int ticks) { player_.PutEvent(1, std::max(ticks, 0), 0, pkDelay); };

    bool down = style == psArpDown || style == psArpDownHeld;
    // Direction changes just the visiting order, so each arpeggio style shares its code with its
    // downward twin.
    auto forEach = [&](auto&& f) {
        if (down) {
            for (int i = last; i >= first; --i)
                f(i);
        } else {
            for (int i = first; i <= last; ++i)
                f(i);
        }
    };
    switch (style) {
        case psSimultaneous:
            // No delay stands between the note-ons, so the chord starts together.
            forEach(on);
            delay(2 * kTicksPerQuarter);
            forEach(off);
            break;
        case psArpUp:
        case psArpDown:
            forEach([&](int i) {
                on(i);
                // 622 ticks of sound and 50 of silence make the 672 of a quarter note.
                delay(622);
                off(i);
                delay(50);
            });
            break;
        case psSequence:
            // A tone shorter than the 50-tick gap sounds for no time rather than for less.
            forEach([&](int i) {
                on(i);
                delay(tones[i].durationTicks - 50);
                off(i);
                delay(50);
            });
            break;
        case psArpUpHeld:
        case psArpDownHeld:
            forEach([&](int i) {
                on(i);
                delay(622);
            });
            // The extra delay lets the last tone ring on before the common end: three tones enter
            // at 0, 622 and 1244, and all stop at 2488.
            delay(622);
            forEach(off);
            break;
        default:
            break;
    }
}

void TMidiOut::PlayTones(std::span<const tToneRec> tones, int first, int last, int style,
                         bool guitarSound, int (*ticksOfNoteValue)(int noteValue)) {
    std::vector<PlayedTone> played;
    // The whole span is converted, not just first..last, so the indices mean the same in both
    // overloads.
    played.reserve(tones.size());
    for (const tToneRec& t : tones)
        played.push_back({t.pitch, t.loudness,
                          ticksOfNoteValue ? ticksOfNoteValue(t.noteValue) : kTicksPerQuarter});
    PlayTones(played, first, last, style, guitarSound);
}

void TMidiOut::PlayNote(int channel, int note, int velocity, int program, int durationTicks,
                        bool stopFirst, bool startAfter) {
    // Stop comes before the queueing because it empties the tracks; without it the note is
    // appended to what is already queued.
    if (stopFirst) Stop();
    if (!Opened()) return;
    channel &= 0x0F;
    // A program outside 0..127, such as -1, leaves the channel's present instrument alone.
    if (program >= 0 && program <= 127) QueueProgramChange(program, channel);
    player_.PutEvent(1, static_cast<int32_t>(PackMidi(0x90 + channel, note, velocity)), 0, pkMidi);
    player_.PutEvent(1, std::max(durationTicks, 0), 0, pkDelay);
    player_.PutEvent(1, static_cast<int32_t>(PackMidi(0x80 + channel, note, 0)), 0, pkMidi);
    if (startAfter) Play();
}

void TMidiOut::AddClick(uint16_t durationTicks, uint8_t accentDrop, bool silent,
                        const tMidiSound& sound, uint16_t syncCode) {
    if (!Opened()) return;
    // The mark is queued ahead of the note and its delay, so it belongs to the start of the click;
    // a silent click still sends it.
    if (syncCode > 0) player_.PutEvent(2, 255, syncCode, pkSync);
    // A silent click keeps its full duration, so the beats after it stay in time.
    if (silent) {
        player_.PutEvent(2, durationTicks, 0, pkDelay);
        return;
    }
    int channel = sound.Channel & 0x0F;
    // Each accent step takes 10 off the velocity: attack 110 with a drop of 2 gives 90.
    int velocity = std::clamp(static_cast<int>(sound.Attack) - 10 * accentDrop, 0, 127);
    player_.PutEvent(2, static_cast<int32_t>(PackMidi(0x90 + channel, sound.Tone, velocity)), 0,
                     pkMidi);
    player_.PutEvent(2, durationTicks, 0, pkDelay);
    player_.PutEvent(2, static_cast<int32_t>(PackMidi(0x80 + channel, sound.Tone, 0)), 0, pkMidi);
}

// Queued on track 1 like the tones, so it affects the notes queued after it.
void TMidiOut::QueueProgramChange(int program, int channel) {
    if (!Opened()) return;
    player_.PutEvent(1, static_cast<int32_t>(PackMidi(0xC0 + (channel & 0x0F), program & 0x7F, 0)),
                     0, pkMidi);
}

void TMidiOut::Play() {
    if (Opened()) player_.StartPlaying();
}

void TMidiOut::Stop() {
    if (!Opened()) return;
    // The player stops first; note-offs still waiting in the queue are then lost, and AllNotesOff
    // ends the notes they belonged to.
    player_.StopPlaying();
    AllNotesOff();
}

void TMidiOut::NoteOnNow(const tMidiSound& sound) {
    if (!Opened()) return;
    // NoteOffNow takes no channel and uses this one, so a note must be ended before another is
    // started on a different channel.
    lastChannel_ = static_cast<uint8_t>(sound.Channel & 0x0F);
    Send(PackMidi(0x90 + lastChannel_, sound.Tone, sound.Attack));
}

void TMidiOut::NoteOffNow(int note) {
    if (Opened()) Send(PackMidi(0x80 + lastChannel_, note, 0));
}

void TMidiOut::AllNotesOff() {
    if (!Opened()) return;
    for (int ch = 0; ch < 16; ++ch)
        Send(PackMidi(0xB0 + ch, 123, 0));
}

void TMidiOut::ResetAllControllers() {
    if (!Opened()) return;
    for (int ch = 0; ch < 16; ++ch) {
        // Sent directly rather than through Send, which drops the result; the first failure ends
        // the loop, so the user sees one message and not up to sixteen.
        if (!port_->SendNow(PackMidi(0xB0 + ch, 121, 0))) {
            ShowMidiMessage(port_->ErrorText().substr(0, 200));
            return;
        }
    }
}

void TMidiOut::SetVolume(uint16_t volume) {
    // Kept even with no device open, so Volume() reports the last value asked for. Without a
    // volume line the 16-bit value is reduced to 7 bits: 61440 becomes 120 and 65535 becomes 127.
    volume_ = volume;
    if (!Opened()) return;
    // With a level of its own the channels play at full volume and the line sets the level.
    int value = volumeLine && volumeLine(volume) ? 127 : (volume >> 9) & 127;
    for (int ch = 0; ch < 16; ++ch)
        Send(PackMidi(0xB0 + ch, 7, value));
}

void TMidiOut::ProgramChangeNow(int program, int channel) {
    if (Opened()) Send(PackMidi(0xC0 + (channel & 0x0F), program & 0x7F, 0));
}

bool TMidiOut::HandleUiEvent(const UiEvent& event) {
    switch (event.type) {
        case kEvMidiDeviceGone: {
            const MidiDeviceGoneEvent gone = AsMidiDeviceGone(event);
            // A report about an input is left unhandled here, so the caller can offer it to the
            // MIDI input.
            if (gone.direction != kMidiOutput) return false;
            // Reported once: after closing, a repeated report finds nothing open.
            if (Opened() && openId_ == gone.deviceId) {
                Close();
                ShowMidiMessage(FormatText(Text(kTextMidiOutGone), {openName_}));
            }
            return true;
        }
        case kEvSynthStatus: {
            // At start-up the kernel has the status bar say it; a box only for a device the
            // user picked.
            if (!synthStatusBoxes_) return true;
            const int status = AsSynthStatus(event).status;
            if (status == kSynthNoAudio) ShowMidiMessage(Text(kTextNoAudioOutput));
            if (status == kSynthNoSoundfont) ShowMidiMessage(Text(kTextNoSoundfont));
            return true;
        }
        case kEvPlayerProblem:
            // Other player problems also count as handled, but show nothing.
            if (AsPlayerProblem(event).problem == kPlayerSyncOverrun)
                ShowErrorBox(kSyncOverrunText);
            return true;
        default:
            return false;
    }
}

}  // namespace vl
