// The renderer of the rhythm commands (see rhythm_render.h); the commands are in cmd_rhythm.cpp.
#include <stdexcept>

#include "devices/wav_render.h"
#include "rhythm/midi_rhythm_output.h"
#include "sound/midi_out.h"
#include "sound/midi_single_port.h"
#include "tool/rhythm_render.h"

namespace vltool {

// Renders a rhythm to a WAV file without a real MIDI device. The render supplies both the player's
// clock and the output port, queue fills the rhythm output, and Run drives the player before
// WriteWav stores the sound. A render or output that cannot be opened throws before queue is
// called.
RhythmRenderResult RenderRhythm(const std::string& wav, int tempo,
                                const std::function<void(vl::RhythmOutput&)>& queue) {
    vl::WavRender render;
    if (const std::optional<std::string> error = render.Open())
        throw std::runtime_error("cannot render: " + *error);
    vl::MidiBufferPlayer player(render.Clock(), vl::WavRender::PlayerOptions());
    vl::SinglePortOutSystem system("WAV render", render.Port());
    vl::TMidiOut out(system, player, nullptr);
    if (!out.ChangeDevice(1)) throw std::runtime_error("cannot open the WAV render output");
    player.SetTempo(tempo);
    player.SetMetronomeSound(true);
    out.Stop();
    vl::MidiRhythmOutput rhythmOut(out);
    queue(rhythmOut);
    rhythmOut.Play();
    render.Run(player);
    render.WriteWav(wav);
    // The cast keeps the fraction: 66150 frames at 44100 per second give 1.5.
    return {static_cast<double>(render.Frames()) / render.SampleRate(), render.SampleRate()};
}

}  // namespace vltool
