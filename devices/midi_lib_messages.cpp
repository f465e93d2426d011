#include "devices/midi_lib_messages.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace vl {

namespace {

std::mutex gMutex;
std::string gLast;

void Remember(const char* text) {
    std::lock_guard lock(gMutex);
    gLast = text ? text : "";
}

void FluidLog(int level, const char* message, void*) {
    if (level <= FLUID_WARN) Remember(message);
}

void AlsaError(const char*, int, const char*, int err, const char* fmt, ...) {
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    std::string text = buffer;
    if (err) text += std::string(": ") + snd_strerror(err);
    Remember(text.c_str());
}

}  // namespace

void SilenceAudioLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, &FluidLog, nullptr);
        snd_lib_error_set_handler(&AlsaError);
    });
}

std::string LastAudioLibraryMessage() {
    std::lock_guard lock(gMutex);
    return gLast;
}

}  // namespace vl
