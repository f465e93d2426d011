// TMidiOut: the MIDI output object the kernel owns. It lists and opens the output devices and
// offers the musical operations of the exercises (tones as a chord or arpeggio, single notes,
// metronome clicks, program changes, volume, all notes off, immediate notes for the on-screen
// instruments), queued on the player's tracks.
//
// Every playback follows the same order: Stop (which also empties both tracks), queue with
// PlayTones, PlayNote, AddClick, QueueProgramChange or the player's PutEvent, then Play.
// While no device is open every operation does nothing, silently.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "music/chord_data.h"
#include "music/tones.h"
#include "sound/midi_port.h"
#include "sound/player.h"
#include "sound/ui_events.h"

namespace vl {

class RandomSource;

// One sound of the settings: channel 0-15, General MIDI program, note-on velocity, note number.
struct tMidiSound {
    uint16_t Channel = 0;
    uint16_t Instrument = 0;
    uint16_t Attack = 100;
    uint16_t Tone = 60;
};

enum PlayStyleKind : int {
    psSimultaneous = 0,  // all note-ons, a half note, all note-offs
    psArpUp = 1,         // each tone a quarter note, sounding for 622 of its 672 ticks
    psArpDown = 2,
    psNone = 3,       // nothing
    psSequence = 4,   // each tone for its own duration
    psArpUpHeld = 5,  // each tone enters a quarter note after the last, all held to the end
    psArpDownHeld = 6,
};

// What PlayTones reads of a question tone: its MIDI note, its loudness step (3 = normal) and
// its duration in ticks.
struct PlayedTone {
    int note = 0;
    int loudness = 3;
    int durationTicks = kTicksPerQuarter;
};

// The settings the MIDI output reads, with the defaults of a new user.
struct MidiOutConfig {
    tMidiSound piano{0, 0, 95, 60};
    tMidiSound guitar{1, 24, 95, 60};
    tMidiSound metronome{9, 0, 110, 37};        // the other beats
    tMidiSound metronomeAccent{9, 0, 125, 56};  // the first beat of a bar
    std::array<tMidiSound, 2> rhythmSounds{{{9, 0, 110, 39}, {8, 0, 110, 60}}};
    int rhythmSound = 0;
    int transposition = 0;         // semitones added to every tone PlayTones plays
    bool guitarOctaveDown = true;  // the guitar sounds an octave below its notation
    bool sendProgramChange = true;
    uint16_t syncDelayMs = 0;  // 0..600: sound-card delay of the synchronisation marks
    uint16_t volume = 61440;   // 0..65535
    std::string deviceName;    // empty: the first entry of the list
};

// One entry of a device list.
struct TDeviceElement {
    int32_t DeviceId = 0;
    std::string Name;
    bool SupportsVolume = false;
    bool SupportsLRVolume = false;
    bool Placeholder = false;  // the single entry that stands for no device
};
constexpr int kMaxDeviceEntries = 50;

// "(" + interface text 102 + ")": the name of the entry that stands for no device.
std::string NoDeviceName();

class TMidiOut {
  public:
    // Lists the devices at once. `poster` receives the player's synchronisation marks; it must
    // not lock or allocate (UiEventQueue).
    TMidiOut(MidiOutSystem& system, MidiBufferPlayer& player, UiEventPoster* poster);
    ~TMidiOut();
    TMidiOut(const TMidiOut&) = delete;
    TMidiOut& operator=(const TMidiOut&) = delete;

    MidiOutConfig& Config() { return config_; }
    const MidiOutConfig& Config() const { return config_; }
    MidiBufferPlayer& Player() { return player_; }

    // Reads the list anew; a system that cannot list its devices is said so and counts as one
    // without devices (the list is then the no-device entry).
    void ListDevices();
    int Count() const { return static_cast<int>(devices_.size()); }
    // Entry 1..Count.
    const TDeviceElement& Device(int index) const { return devices_.at(index - 1); }
    int SelectedIndex() const { return selected_; }
    bool Opened() const { return port_ != nullptr; }

    // Opens entry 1..Count (the placeholder opens nothing and succeeds).
    [[nodiscard]] bool ChangeDevice(int index);
    // The first entry of that exact name; an empty name takes entry 1. The list is read again
    // first, so a device that came back (with a new client number) is found.
    [[nodiscard]] bool ChangeDevice(const std::string& name);

    // Queues tones[first..last] on track 1.
    void PlayTones(std::span<const PlayedTone> tones, int first, int last, int style,
                   bool guitarSound);
    // The same for question tone records; `ticksOfNoteValue` gives the duration of a record's
    // note value (only psSequence reads durations; without it every tone is a quarter note).
    void PlayTones(std::span<const tToneRec> tones, int first, int last, int style,
                   bool guitarSound, int (*ticksOfNoteValue)(int noteValue) = nullptr);
    // Checks the chosen device: at tempo 150, progression 11, 13 or 15 of the catalogue on a
    // random tonic 60..79, chord after chord with the piano sound, each chord in the closed
    // voicing nearest the chord before it.
    void PlayTestSound(const tChordData& catalog, RandomSource& random);
    void PlayNote(int channel, int note, int velocity, int program, int durationTicks,
                  bool stopFirst, bool startAfter);
    // One click on track 2, preceded by a synchronisation mark for the visual metronome
    // (addressee 255) when syncCode is above 0.
    void AddClick(uint16_t durationTicks, uint8_t accentDrop, bool silent, const tMidiSound& sound,
                  uint16_t syncCode);
    void QueueProgramChange(int program, int channel);
    void Play();
    void Stop();

    void NoteOnNow(const tMidiSound& sound);
    void NoteOffNow(int note);
    void AllNotesOff();
    void ResetAllControllers();
    // Sets the output's volume by controller 7 on every channel, or, when `volumeLine` takes it
    // (an output with a level of its own: the built-in synthesizer's gain), through that line
    // with the channels at full volume.
    void SetVolume(uint16_t volume);
    uint16_t Volume() const { return volume_; }
    std::function<bool(uint16_t volume)> volumeLine;
    void ProgramChangeNow(int program, int channel);

    // Reports of the device threads: kEvMidiDeviceGone (output), kEvSynthStatus and
    // kEvPlayerProblem. Returns whether the event was one of these.
    bool HandleUiEvent(const UiEvent& event);
    // Whether a silent synthesizer (no audio output, no soundfont) is reported in a message
    // box: off at start-up, where the kernel has the status bar tell it instead; on while the
    // user picks a device.
    void SetSynthStatusBoxes(bool on) { synthStatusBoxes_ = on; }
    bool SynthStatusBoxes() const { return synthStatusBoxes_; }

  private:
    void Close();
    void Send(uint32_t message);

    MidiOutSystem& system_;
    MidiBufferPlayer& player_;
    UiEventPoster* poster_;
    MidiOutConfig config_;
    std::vector<TDeviceElement> devices_;
    std::unique_ptr<MidiOutPort> port_;
    int selected_ = 0;
    std::string openName_;  // the open device, found again by name after the list changed
    int32_t openId_ = 0;
    uint8_t lastChannel_ = 0;
    uint16_t volume_ = 0;
    bool synthStatusBoxes_ = false;
};

}  // namespace vl
