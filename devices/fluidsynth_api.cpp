/*
 * Opens the FluidSynth shared library once per process and turns its exported functions into a
 * table of pointers. FluidSynth() and FluidSynthError() both go through Load(), so whichever is
 * called first does the opening and the other reads the same stored result. A failure is stored as
 * well and is not tried again. FluidSynthInProcess() stands apart: it looks only at what is loaded
 * and opens nothing.
 */
#include "devices/fluidsynth_api.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "devices/midi_lib_messages.h"

namespace vl {

namespace {

// While ok is false, api may be partly filled, so FluidSynth() checks ok before it hands the table
// out. Each way Load() can fail sets error.
struct Loaded {
    FluidSynthApi api{};
    bool ok = false;
    std::string error;
};

template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& fn, std::string& missing) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    // Only the first absent name is kept: with both fluid_synth_cc and fluid_synth_process absent,
    // the message names fluid_synth_cc.
    if (!fn && missing.empty()) missing = name;
    return fn != nullptr;
}

const Loaded& Load() {
    static Loaded loaded;
    static std::once_flag once;
    // Callers on other threads wait here until the first one is through, so none of them sees a
    // half-filled table.
    std::call_once(once, [] {
        const std::string name = FluidSynthLibraryName();
        // Global, so that libjack, which comes with it, is found by the code that quietens it.
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!h) {
            const char* why = dlerror();
            loaded.error = "FluidSynth cannot be loaded (" + name + ")" +
                           (why ? std::string(": ") + why : std::string());
            return;
        }
        FluidSynthApi& a = loaded.api;
        std::string missing;
        Resolve(h, "new_fluid_settings", a.newSettings, missing);
        Resolve(h, "delete_fluid_settings", a.deleteSettings, missing);
        Resolve(h, "fluid_settings_setnum", a.settingsSetnum, missing);
        Resolve(h, "fluid_settings_setint", a.settingsSetint, missing);
        Resolve(h, "fluid_settings_setstr", a.settingsSetstr, missing);
        Resolve(h, "new_fluid_synth", a.newSynth, missing);
        Resolve(h, "delete_fluid_synth", a.deleteSynth, missing);
        Resolve(h, "fluid_synth_sfload", a.sfload, missing);
        Resolve(h, "fluid_synth_noteon", a.noteon, missing);
        Resolve(h, "fluid_synth_noteoff", a.noteoff, missing);
        Resolve(h, "fluid_synth_key_pressure", a.keyPressure, missing);
        Resolve(h, "fluid_synth_cc", a.cc, missing);
        Resolve(h, "fluid_synth_program_change", a.programChange, missing);
        Resolve(h, "fluid_synth_channel_pressure", a.channelPressure, missing);
        Resolve(h, "fluid_synth_pitch_bend", a.pitchBend, missing);
        Resolve(h, "fluid_synth_process", a.process, missing);
        Resolve(h, "new_fluid_audio_driver2", a.newAudioDriver2, missing);
        Resolve(h, "delete_fluid_audio_driver", a.deleteAudioDriver, missing);
        Resolve(h, "fluid_set_log_function", a.setLogFunction, missing);
        if (!missing.empty()) {
            // The library stays open: it may be the one linked into the process.
            loaded.error = "FluidSynth (" + name + ") lacks " + missing;
            return;
        }
        loaded.ok = true;
        // Gets the table as an argument, because calling FluidSynth() from here would re-enter the
        // call_once that is still running.
        InstallFluidSynthLog(a);
    });
    return loaded;
}

}  // namespace

std::string FluidSynthLibraryName() {
    const char* name = std::getenv("VL_FLUIDSYNTH_LIBRARY");
    // A variable set to an empty string counts as unset.
    return name && *name ? name : "libfluidsynth.so.3";
}

const FluidSynthApi* FluidSynth() {
    const Loaded& l = Load();
    return l.ok ? &l.api : nullptr;
}

std::string FluidSynthError() {
    const Loaded& l = Load();
    return l.ok ? std::string() : l.error;
}

bool FluidSynthInProcess() {
    // A symbol lookup among the loaded objects; a dlopen with RTLD_NOLOAD would search the
    // library path on every call until the library is there.
    return dlsym(RTLD_DEFAULT, "fluid_set_log_function") != nullptr;
}

}  // namespace vl
