// The program settings between the record and the MIDI devices: what the output plays with
// (sounds, transposition, rhythm sounds, volume, sync delay), the devices of this computer opened
// by name at start-up, the rhythm switches of the menus, the user's own catalogue entries, and
// what goes back into the record and this computer's values at shutdown.
#pragma once

#include <string>
#include <vector>

#include "settings/registry.h"
#include "settings/settings_record.h"
#include "sound/midi_in.h"
#include "sound/midi_out.h"

namespace vl {

class tKelKernel;
class ExerciseWindow;
class UserStore;

// The record's sounds, instrument transposition, rhythm sounds, output volume and sound card
// delay into the output's configuration.
void MidiOutConfigFromSettings(const SettingsRecord& s, MidiOutConfig& c);

// The check marks of the rhythm switches from the record: metronome visible and sound, play
// and clap the rhythm with the metronome, the lead-in and showing the rhythm at once.
void ApplyRhythmSwitches(const SettingsRecord& s, ExerciseWindow& w);
// The same check marks back into the record.
void CollectRhythmSwitches(const ExerciseWindow& w, SettingsRecord& s);

// Start-up: opens the MIDI output and input devices named for this computer and sets the
// output volume of the record. A named device that is not there gives way to the first of its
// list, and the user is told so in the returned texts (for the status bar; empty when every
// device is the one stored). The stored names stay the choice (a keyboard unplugged today is
// taken again when it is back).
std::vector<std::string> OpenStoredDevices(tKelKernel& k, const MidiDeviceNames& names);
// The device names to keep for this computer: the ones chosen, whether or not they are there.
MidiDeviceNames ChosenDeviceNames(tKelKernel& k);

// Starts MIDI input for the target (StartMidiIn). Switched on by the user (`fromUser`) when it
// cannot run, the user is told why: no MIDI input device, or the stored one gone, in which case
// the first device is used instead. A device that refused to open has said so when opening.
// Returns whether input runs.
bool StartMidiInput(TMidiIn& in, int target, bool fromUser);

// Shutdown (before the record is saved): the output volume and the rhythm switches back into
// the record.
void CollectDeviceSettings(tKelKernel& k);

// The user's own chords, inversions, scales and progressions (Chord.da5) into the working
// catalogue; at shutdown written back when the catalogue's user entries were changed and the
// user may save them. SaveCustomCatalog returns false when writing failed (the store has said
// why).
void LoadCustomCatalog(tKelKernel& k, UserStore& store);
bool SaveCustomCatalog(tKelKernel& k, UserStore& store);

}  // namespace vl
