// Rendering a rhythm playback through the built-in synthesizer into a WAV file, for the rhythm
// commands. Kept apart from them: the sound headers and the setup's note values each name the
// ticks of a quarter note, so no file sees both.
#pragma once

#include <functional>
#include <string>

#include "rhythm/rhythm_output.h"

namespace vltool {

struct RhythmRenderResult {
    double seconds = 0;
    int sampleRate = 0;
};

// Queues what `queue` puts on the output at `tempo`, plays it offline and writes `wav`.
// Throws std::runtime_error when the synthesizer cannot be loaded.
RhythmRenderResult RenderRhythm(const std::string& wav, int tempo,
                                const std::function<void(vl::RhythmOutput&)>& queue);

}  // namespace vltool
