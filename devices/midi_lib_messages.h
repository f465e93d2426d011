// FluidSynth and ALSA print their complaints to stderr on their own (a machine without sound
// hardware gets a page of them). We keep them quiet and take their last error as the detail of
// our own message instead.
#pragma once

#include <string>

namespace vl {

// Installs quiet handlers for FluidSynth's log and ALSA's library errors; safe to call often.
void SilenceAudioLibraryMessages();
// The last error or warning FluidSynth or ALSA reported, empty when none.
std::string LastAudioLibraryMessage();

}  // namespace vl
