// Renders one tone of the built-in synthesizer's General MIDI sounds to a WAV file, for the
// microphone's evaluation set (make_set.py --synth-cmd / --click-cmd).
//
//   mic_render --program P --note N --seconds S --out OUT.wav [--drum] [--velocity V]
//              [--soundfont SF2]
//
// --drum plays the note on the percussion channel (37 side stick, 56 cowbell, 76 wood block).
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/mic_wav.h"

namespace {

void Quiet(int, const char*, void*) {}

// Returns the value behind the first match. A name that comes last has no value behind it and
// yields the fallback.
std::string Arg(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (name == argv[i]) return argv[i + 1];
    return fallback;
}

bool Flag(int argc, char** argv, const std::string& name) {
    for (int i = 1; i < argc; ++i)
        if (name == argv[i]) return true;
    return false;
}

// The first existing file wins. With none the path is empty, and main stops when loading the
// soundfont fails.
std::string DefaultSoundfont() {
    for (const char* p :
         {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/default-GM.sf2"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string out = Arg(argc, argv, "--out", "");
    if (out.empty()) {
        std::fprintf(stderr,
                     "usage: mic_render --program P --note N --seconds S --out OUT.wav "
                     "[--drum] [--velocity V] [--soundfont SF2]\n");
        return 2;
    }
    // atoi and atof turn text that is no number into 0, so a mistyped value is rendered as 0 and
    // not reported.
    const int program = std::atoi(Arg(argc, argv, "--program", "0").c_str());
    const int note = std::atoi(Arg(argc, argv, "--note", "60").c_str());
    const int velocity = std::atoi(Arg(argc, argv, "--velocity", "100").c_str());
    const double seconds = std::atof(Arg(argc, argv, "--seconds", "1.6").c_str());
    const bool drum = Flag(argc, argv, "--drum");
    const std::string soundfont = Arg(argc, argv, "--soundfont", DefaultSoundfont());
    // Silences the library at each of its log levels, leaving this tool's own messages on stderr.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, Quiet, nullptr);

    const int rate = 44100;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (fluid_synth_sfload(synth, soundfont.c_str(), 1) == FLUID_FAILED) {
        std::fprintf(stderr, "mic_render: cannot load soundfont %s\n", soundfont.c_str());
        return 2;
    }
    const int channel = drum ? 9 : 0;
    // Channels count from 0, so 9 is the percussion channel; it keeps its drum kit because no
    // program change is sent there.
    if (!drum) fluid_synth_program_change(synth, channel, program);
    fluid_synth_noteon(synth, channel, note, velocity);
    vl::MonoSound sound{double(rate), {}};
    const int total = static_cast<int>(seconds * rate);
    // A melodic note is released 50 ms (2205 samples) before the end. A drum gets off = total, so
    // it rings until the last block at least.
    const int off = drum ? total : total - rate / 20;  // the release fits in the length
    std::vector<float> left(256), right(256);
    for (int done = 0; done < total; done += 256) {
        // The note-off goes out at the start of the block that contains it. For 1.6 s, total is
        // 70560 and off is 68355, so it is sent at sample 68352, three samples early.
        if (done <= off && off < done + 256) fluid_synth_noteoff(synth, channel, note);
        fluid_synth_write_float(synth, 256, left.data(), 0, 1, right.data(), 0, 1);
        // The synthesizer renders whole blocks of 256; the second condition drops what lies beyond
        // total in the last one. Both sides are averaged to mono.
        for (int k = 0; k < 256 && done + k < total; ++k)
            sound.samples.push_back(0.5f * (left[k] + right[k]));
    }
    // The synthesizer uses the settings object, so it has to be deleted first.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    vl::WriteWav16(out, sound);
    return 0;
}
