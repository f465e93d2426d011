#include "devices/midi_lib_messages.h"

#include "devices/fluidsynth_api.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vl {

namespace {

// Per thread, so that recording needs no lock, and of fixed size, so that it never allocates;
// a longer message is cut short.
thread_local bool tRecording = false;
thread_local char tLast[512];

void Remember(const char* text) {
    std::snprintf(tLast, sizeof tLast, "%s", text ? text : "");
}

void FluidLog(int level, const char* message, void*) {
    if (!tRecording) return;
    if (level <= FLUID_WARN) Remember(message);
}

void AlsaError(const char*, int, const char*, int err, const char* fmt, ...) {
    if (!tRecording) return;
    char buffer[sizeof tLast];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (err && n >= 0 && static_cast<size_t>(n) < sizeof buffer)
        std::snprintf(buffer + n, sizeof buffer - n, ": %s", snd_strerror(err));
    Remember(buffer);
}

void QuietJack(const char*) {}

}  // namespace

void SilenceAudioLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&AlsaError); });
    // FluidSynth gets its handlers as it is opened; one linked in by someone else gets them
    // here, without this opening it.
    if (FluidSynthInProcess()) FluidSynth();
}

void InstallFluidSynthLog(const FluidSynthApi& fluid) {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid.setLogFunction(level, &FluidLog, nullptr);
}

void QuietenAudioLibraries() {
    SilenceAudioLibraryMessages();
    // libjack comes with PortAudio or FluidSynth when they were built with JACK; it is looked
    // up rather than linked so that libraries without JACK work too.
    using SetFn = void (*)(void (*)(const char*));
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
        if (auto fn = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, name))) fn(QuietJack);
    }
    setenv("JACK_NO_START_SERVER", "1", 0);
}

AudioLibraryMessageScope::AudioLibraryMessageScope() : outer_(!tRecording) {
    if (outer_) tLast[0] = '\0';
    tRecording = true;
}

AudioLibraryMessageScope::~AudioLibraryMessageScope() {
    if (outer_) tRecording = false;
}

std::string LastAudioLibraryMessage() {
    return tLast;
}

}  // namespace vl
