// play tones / play metronome (and play test): queue a playback through TMidiOut, then play it
// on a device or render it to a WAV file.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "devices/midi_devices.h"
#include "devices/wav_render.h"
#include "music/catalog.h"
#include "sound/midi_out.h"
#include "sound/midi_single_port.h"
#include "sound/ui_event_queue.h"
#include "tool/command.h"

namespace {

// One playback of the tool: either rendered offline into a WAV file, or played live on a MIDI
// output device (the built-in synthesizer unless --device names another).
class ToolPlayback {
  public:
    // Sets up one of two chains. With --render, the player runs on the clock of the WAV renderer
    // and sends to its port; otherwise it runs on the system clock in its own thread and sends to
    // a device. In both, out_ is built last, because it takes references to the port system and
    // the player. A failure throws, so a finished object is ready for queueing.
    ToolPlayback(const vltool::Args& a, const std::string& device)
        : renderPath_(a.get("--render")) {
        std::string soundfont = a.get("--soundfont", "");
        if (renderPath_) {
            vl::SynthEngine::Options options;
            options.soundfont = soundfont;
            render_ = std::make_unique<vl::WavRender>(options);
            if (const std::optional<std::string> error = render_->Open())
                throw std::runtime_error("cannot render: " + *error);
            // No thread is started on this path: Run hands the player to the renderer, which
            // drives it. The sound is therefore not tied to real time.
            player_ = std::make_unique<vl::MidiBufferPlayer>(render_->Clock(),
                                                             vl::WavRender::PlayerOptions());
            single_ = std::make_unique<vl::SinglePortOutSystem>("WAV render", render_->Port());
            out_ = std::make_unique<vl::TMidiOut>(*single_, *player_, &events_);
            if (!out_->ChangeDevice(1))
                throw std::runtime_error("cannot open the WAV render output");
            return;
        }
        vl::DeviceMidiSystem::Options options;
        options.synth.soundfont = soundfont;
        devices_ = std::make_unique<vl::DeviceMidiSystem>(options, &events_);
        player_ = std::make_unique<vl::MidiBufferPlayer>(clock_);
        player_->StartThread();
        out_ = std::make_unique<vl::TMidiOut>(*devices_, *player_, &events_);
        // An empty name leaves the choice of device to ChangeDevice, hence the two messages: one
        // says that none could be opened, the other names the device asked for.
        if (!out_->ChangeDevice(device))
            throw std::runtime_error(device.empty() ? "no MIDI output device can be opened"
                                                    : "no MIDI output device \"" + device + "\"");
        // The name is read back from the selected device, since the argument may have been empty.
        // It decides whether the synthesizer is checked and is printed by Run.
        deviceName_ = out_->Device(out_->SelectedIndex()).Name;
        if (deviceName_ == vl::kBuiltinSynthName) {
            vl::BuiltinSynth& synth = devices_->Synth();
            // The status is judged right after this, so loading has to be waited for first.
            synth.WaitLoaded(30'000);
            if (synth.Status() == vl::kSynthNoSoundfont)
                throw std::runtime_error("no General MIDI soundfont: " + synth.Detail());
            if (synth.Status() != vl::kSynthReady)
                throw std::runtime_error("no audio output: " + synth.Detail());
        }
    }
    // The player thread is stopped before the members are destroyed. Otherwise it could still be
    // running while out_, which goes before player_, is being taken down.
    ~ToolPlayback() {
        if (player_) player_->StopThread();
    }

    vl::TMidiOut& Out() { return *out_; }

    // Plays or renders what was queued; prints one line saying what happened.
    void Run() {
        // Play comes first on both paths; the commands have only filled the queue until now. When
        // rendering, the length printed is frames divided by sample rate: 88200 frames at 44100 Hz
        // give 2.000 s.
        out_->Play();
        if (render_) {
            render_->Run(*player_);
            render_->WriteWav(*renderPath_);
            std::printf("rendered %s: %.3f s at %d Hz\n", renderPath_->c_str(),
                        static_cast<double>(render_->Frames()) / render_->SampleRate(),
                        render_->SampleRate());
            return;
        }
        // Waits for the pending syncs too, not just for the end of playing. The queue is drained
        // on each round with an empty handler, as the tool has no display to update from the
        // events.
        while (player_->Playing() || player_->SyncsPending()) {
            events_.Wait(50);
            events_.Drain({});
        }
        // The last notes ring out before the synthesizer goes away.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::printf("played on %s\n", deviceName_.c_str());
    }

  private:
    std::optional<std::string> renderPath_;
    // Members are destroyed in reverse order of declaration. The queue and the clock stand before
    // the objects that are given their address or reference, and out_ stands after the player and
    // the port systems it refers to, so each outlives its user. Keep this order when adding
    // members.
    vl::UiEventQueue events_;
    vl::SystemClock clock_;
    std::unique_ptr<vl::WavRender> render_;
    std::unique_ptr<vl::SinglePortOutSystem> single_;
    std::unique_ptr<vl::DeviceMidiSystem> devices_;
    std::unique_ptr<vl::MidiBufferPlayer> player_;
    std::unique_ptr<vl::TMidiOut> out_;
    std::string deviceName_;
};

int Tempo(const vltool::Args& a) {
    return static_cast<int>(a.getInt("--tempo", 90, 1, 1000));
}

vltool::ToolCommand playTones(
    "play tones",
    "PITCH... [--style 0..6] [--tempo T] [--render OUT.wav] [--device NAME] [--soundfont SF2]", {},
    [](const vltool::Args& a) {
        // There is no upper limit on the pitches, but the list must not be empty: the last index
        // passed to PlayTones is the count minus 1.
        if (a.positional().empty()) throw vltool::UsageError("at least one PITCH is needed");
        std::vector<vl::PlayedTone> tones;
        for (size_t i = 0; i < a.positional().size(); ++i)
            tones.push_back({a.intAt(i, "PITCH", 1, 127), 3, vl::kTicksPerQuarter});
        int style = static_cast<int>(a.getInt("--style", vl::psSimultaneous, 0, 6));
        ToolPlayback playback(a, a.get("--device", ""));
        vl::TMidiOut& out = playback.Out();
        out.Player().SetTempo(Tempo(a));
        out.Stop();
        const vl::tMidiSound& piano = out.Config().piano;
        // The program change is queued ahead of the tones, since in MIDI it affects only notes
        // that follow it on the channel.
        if (out.Config().sendProgramChange) out.QueueProgramChange(piano.Instrument, piano.Channel);
        out.PlayTones(tones, 0, static_cast<int>(tones.size()) - 1, style, false);
        playback.Run();
        return 0;
    });

vltool::ToolCommand playTest(
    "play test", "[--seed S] [--render OUT.wav] [--soundfont SF2]", {}, [](const vltool::Args& a) {
        a.expectAtMost(0);
        ToolPlayback playback(a, "");
        std::optional<vl::SeededRandom> seeded;
        // The presence of --seed is tested separately because 0 is a valid seed; the default
        // inside getInt does not come into play.
        if (a.get("--seed"))
            seeded.emplace(static_cast<uint64_t>(a.getInt("--seed", 0, 0, INT64_MAX)));
        // The two sources have different types, so one is cast to the common base to let the
        // conditional yield a reference. That reference may point into seeded, which must live as
        // long as it is used.
        vl::RandomSource& random =
            seeded ? static_cast<vl::RandomSource&>(*seeded) : vl::DefaultRandom();
        playback.Out().PlayTestSound(vl::BuiltInCatalog(), random);
        playback.Run();
        return 0;
    });

vltool::ToolCommand playMetronome(
    "play metronome", "--beats N --bars B [--tempo T] [--render OUT.wav] [--soundfont SF2]", {},
    [](const vltool::Args& a) {
        a.expectAtMost(0);
        // Both options are required, so the defaults 4 and 1 in the next calls are not reached.
        if (!a.get("--beats") || !a.get("--bars"))
            throw vltool::UsageError("--beats and --bars are needed");
        // The limit of 15 keeps the beat within the four low bits of the code built below. Beat 3
        // of a bar of 4 gives 3 | (4 << 8), which is 1027.
        int beats = static_cast<int>(a.getInt("--beats", 4, 1, 15));
        int bars = static_cast<int>(a.getInt("--bars", 1, 1, 100));
        ToolPlayback playback(a, "");
        vl::TMidiOut& out = playback.Out();
        out.Player().SetTempo(Tempo(a));
        out.Player().SetMetronomeSound(true);
        out.Stop();
        for (int bar = 0; bar < bars; ++bar) {
            for (int beat = 1; beat <= beats; ++beat) {
                // The visual metronome's code: the beat in bits 0-3, the beats of a bar in 8-15.
                auto code = static_cast<uint16_t>(beat | (beats << 8));
                // The first beat of each bar gets the accent sound. Every click lasts one quarter,
                // so 2 bars of 4 beats queue 8 clicks of kTicksPerQuarter ticks.
                const vl::tMidiSound& sound =
                    beat == 1 ? out.Config().metronomeAccent : out.Config().metronome;
                out.AddClick(vl::kTicksPerQuarter, 0, false, sound, code);
            }
        }
        playback.Run();
        return 0;
    });

}  // namespace
