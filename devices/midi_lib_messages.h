// FluidSynth, ALSA and JACK print their complaints to stderr on their own (a machine without
// sound hardware gets a page of them). We keep them quiet and take their last error as the
// detail of our own message instead.
//
// The libraries report from whichever thread meets the problem, an audio driver's rendering
// thread too ("Instrument not found" on a program change, voices running out), and nothing may
// lock or allocate there. So a message is kept only on a thread that holds an
// AudioLibraryMessageScope, around the loading and start-up calls whose failure we explain;
// on every other thread the handlers return at once.
#pragma once

#include <string>

namespace vl {

struct FluidSynthApi;

// Installs quiet handlers for FluidSynth's log (once the library is in the process) and ALSA's
// library errors; safe to call often. It does not open FluidSynth.
void SilenceAudioLibraryMessages();

// Installs the quiet handlers in FluidSynth's log (done as the library is opened).
void InstallFluidSynthLog(const FluidSynthApi& fluid);

// SilenceAudioLibraryMessages, and libjack's messages silenced too (when libjack is in the
// process), and JACK kept from starting a server of its own. Called before PortAudio starts or
// FluidSynth tries its JACK driver; any number of times.
void QuietenAudioLibraries();

// While one lives, the messages the libraries report on this thread are kept for
// LastAudioLibraryMessage. The outermost scope of a thread starts with no message; nested
// scopes keep what the outer one holds.
class AudioLibraryMessageScope {
  public:
    AudioLibraryMessageScope();
    ~AudioLibraryMessageScope();
    AudioLibraryMessageScope(const AudioLibraryMessageScope&) = delete;
    AudioLibraryMessageScope& operator=(const AudioLibraryMessageScope&) = delete;

  private:
    bool outer_;
};

// The last error or warning FluidSynth or ALSA reported on this thread while a scope was
// open; empty when none.
std::string LastAudioLibraryMessage();

}  // namespace vl
