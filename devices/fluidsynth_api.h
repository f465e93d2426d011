// FluidSynth, opened on first use rather than linked: the library and the sound servers it
// brings (PulseAudio, JACK, SDL, glib, ...) are half of the program's libraries, and loading them
// at launch held the first window back. The synthesizer's loader thread opens it; a machine
// without the library gets the same "no synthesizer" path as one without a soundfont.
#pragma once

#include <fluidsynth.h>

#include <string>

namespace vl {

// The FluidSynth functions this program calls, resolved from one shared library.
struct FluidSynthApi {
    decltype(&::new_fluid_settings) newSettings;
    decltype(&::delete_fluid_settings) deleteSettings;
    decltype(&::fluid_settings_setnum) settingsSetnum;
    decltype(&::fluid_settings_setint) settingsSetint;
    decltype(&::fluid_settings_setstr) settingsSetstr;
    decltype(&::new_fluid_synth) newSynth;
    decltype(&::delete_fluid_synth) deleteSynth;
    decltype(&::fluid_synth_sfload) sfload;
    decltype(&::fluid_synth_noteon) noteon;
    decltype(&::fluid_synth_noteoff) noteoff;
    decltype(&::fluid_synth_key_pressure) keyPressure;
    decltype(&::fluid_synth_cc) cc;
    decltype(&::fluid_synth_program_change) programChange;
    decltype(&::fluid_synth_channel_pressure) channelPressure;
    decltype(&::fluid_synth_pitch_bend) pitchBend;
    decltype(&::fluid_synth_process) process;
    decltype(&::new_fluid_audio_driver2) newAudioDriver2;
    decltype(&::delete_fluid_audio_driver) deleteAudioDriver;
    decltype(&::fluid_set_log_function) setLogFunction;
};

// The library's file name ("libfluidsynth.so.3"; VL_FLUIDSYNTH_LIBRARY names another one).
std::string FluidSynthLibraryName();

// Opens the library on the first call (the calls after it return at once) and installs the
// quiet log handlers; nullptr when it or one of its functions is missing.
const FluidSynthApi* FluidSynth();
// Why FluidSynth() gives nullptr (empty when it does not).
std::string FluidSynthError();

// Whether the library is in the process already (opened by us or linked by someone else),
// without opening it.
bool FluidSynthInProcess();

}  // namespace vl
