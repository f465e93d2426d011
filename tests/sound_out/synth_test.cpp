// The synthesizer engine: where timestamped messages take effect, what a stop drops, the
// mapping of the monotonic clock to its sample clock, and the built-in synthesizer's live path
// and silent forms.
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "devices/builtin_synth.h"
#include "devices/midi_lib_messages.h"
#include "devices/synth_engine.h"
#include "sound/midi_recording.h"
#include "sound/player.h"
#include "sound/ui_event_queue.h"
#include "tests/support/soundfonts.h"
#include "tests/support/temp_dir.h"

// libinstpatch, which FluidSynth asks whether a file is a soundfont, keeps 16 bytes of a file
// it could not identify; that is theirs to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:ipatch_file_identify_open\n";
}

namespace {

constexpr int kRate = 44100;

// The smallest soundfont at hand loads fastest; these tests are about timing, not timbre.
std::string SmallSoundfont() {
    std::string small;
    for (const std::string& soundfont : vltest::GmSoundfonts())
        if (small.empty() ||
            std::filesystem::file_size(soundfont) < std::filesystem::file_size(small))
            small = soundfont;
    return small;
}
int64_t FrameNs(int64_t frame) {
    return frame * 1'000'000'000 / kRate;
}

struct TracedEngine {
    vl::SynthEngine engine;
    int64_t due[64] = {}, applied[64] = {};
    vl::SynthApplyTrace trace;
    std::vector<float> left, right;

    TracedEngine() {
        trace.dueFrame = due;
        trace.appliedFrame = applied;
        trace.capacity = 64;
        engine.SetApplyTrace(&trace);
        vl::SynthEngine::Options o;
        o.soundfont = SmallSoundfont();
        o.effects = false;
        const std::optional<std::string> error = engine.Load(o);
        EXPECT_FALSE(error) << *error;
    }
    void RenderOffline(int frames) {
        size_t at = left.size();
        left.resize(at + static_cast<size_t>(frames));
        right.resize(at + static_cast<size_t>(frames));
        float* out[2] = {left.data() + at, right.data() + at};
        engine.RenderOffline(frames, out, 2);
    }
    int64_t FirstSound() const {
        for (size_t i = 0; i < left.size(); ++i)
            if (std::abs(left[i]) > 1e-6f || std::abs(right[i]) > 1e-6f)
                return static_cast<int64_t>(i);
        return -1;
    }
};

TEST(SynthEngine, AMessageTakesEffectAtTheBlockNearestItsMoment) {
    struct Case {
        int64_t dueFrame, appliedFrame;
    };
    for (const Case& c : {Case{990, 960}, Case{1000, 1024}, Case{1024, 1024}, Case{5000, 4992}}) {
        TracedEngine t;
        t.engine.PushScheduled(vl::PackMidi(0x90, 60, 100), FrameNs(c.dueFrame));
        t.RenderOffline(400 * 64 + 17);  // buffers of any length keep the block grid
        ASSERT_EQ(t.trace.count.load(), 1u);
        EXPECT_EQ(t.applied[0], c.appliedFrame) << "due " << c.dueFrame;
        EXPECT_NEAR(static_cast<double>(t.due[0]), static_cast<double>(c.dueFrame), 1);
        // Silence before, sound from that block on.
        int64_t first = t.FirstSound();
        EXPECT_GE(first, c.appliedFrame);
        EXPECT_LT(first, c.appliedFrame + vl::SynthEngine::kBlockFrames);
    }
}

TEST(SynthEngine, CancelDropsTheScheduledButNotTheImmediate) {
    TracedEngine t;
    t.engine.PushScheduled(vl::PackMidi(0x90, 60, 100), FrameNs(2000));
    t.engine.CancelScheduled();
    t.engine.PushImmediate(vl::PackMidi(0x90, 64, 100));
    t.engine.PushScheduled(vl::PackMidi(0x90, 67, 100), FrameNs(3000));  // after the stop
    t.RenderOffline(6000);
    ASSERT_EQ(t.trace.count.load(), 2u);
    EXPECT_EQ(t.applied[0], 0);
    EXPECT_EQ(t.applied[1], 3008);
}

TEST(SynthEngine, TheOutputGainScalesEverySampleFromTheNextBlockOn) {
    // Two engines play the same note; one at a quarter of the gain.
    TracedEngine full, quiet;
    quiet.engine.SetOutputGain(0.25f);
    for (TracedEngine* t : {&full, &quiet}) {
        ASSERT_TRUE(t->engine.PushImmediate(vl::PackMidi(0x90, 60, 100)));
        t->RenderOffline(8192);
    }
    double sumFull = 0, sumQuiet = 0;
    for (size_t i = 0; i < full.left.size(); ++i) {
        sumFull += std::abs(full.left[i]);
        sumQuiet += std::abs(quiet.left[i]);
    }
    ASSERT_GT(sumFull, 1.0);
    EXPECT_NEAR(sumQuiet / sumFull, 0.25, 0.001);
}

TEST(SynthEngine, RealtimeMappingFollowsTheEarliestCallbackAndKeepsWaitingMessagesSpaced) {
    TracedEngine t;
    const int64_t t0 = 50'000'000'000;
    // Two notes queued while the soundfont was loading, 100 ms apart, both overdue when the
    // first callback comes: they keep their spacing from then on.
    t.engine.PushScheduled(vl::PackMidi(0x90, 60, 100), t0 - 400'000'000);
    t.engine.PushScheduled(vl::PackMidi(0x90, 62, 100), t0 - 300'000'000);
    std::vector<float> l(256), r(256);
    float* out[2] = {l.data(), r.data()};
    int64_t frames = 0;
    for (int period = 0; period < 260; ++period) {
        // Callbacks come on time or up to 3 ms late, never early.
        int64_t late = (period * 7919) % 3'000'000;
        // After a second of quiet, a note for 50 ms after the on-time moment of period 200 is
        // no longer shifted.
        if (period == 200)
            t.engine.PushScheduled(vl::PackMidi(0x90, 64, 100), t0 + FrameNs(frames) + 50'000'000);
        t.engine.RenderRealtime(256, out, 2, t0 + FrameNs(frames) + late);
        frames += 256;
    }
    ASSERT_EQ(t.trace.count.load(), 3u);
    EXPECT_EQ(t.applied[0], 0);
    EXPECT_NEAR(static_cast<double>(t.applied[1]), 4410, 32);
    EXPECT_NEAR(static_cast<double>(t.applied[2]), 200 * 256 + 2205, 32);
}

TEST(SynthEngine, AStallFollowedByQuickCallbacksMovesNothingButLostTimeIsTakenOver) {
    struct Case {
        const char* what;
        bool deviceLostTime;  // after the stall the callbacks stay 120 ms late
        int pushPeriod;       // when a note is sent
        int64_t shiftNs;      // the true time of frame 0, after t0
    };
    for (const Case& c : {Case{"the sink catches up", false, 53, 0},
                          Case{"the device ran dry", true, 250, 120'000'000}}) {
        TracedEngine t;
        const int64_t t0 = 10'000'000'000;
        std::vector<float> l(256), r(256);
        float* out[2] = {l.data(), r.data()};
        int64_t frames = 0, late = 0;
        int64_t dueNs = 0;
        for (int period = 0; period < 300; ++period) {
            int64_t onTime = t0 + FrameNs(frames);
            if (period == 50) late = 120'000'000;  // a stall
            int64_t now = onTime + late;
            // Catching up: callbacks come back to back until on time again.
            if (!c.deviceLostTime && late > 0)
                late = std::max<int64_t>(0, late - FrameNs(256) + 100'000);
            if (period == c.pushPeriod) {
                dueNs = now + 50'000'000;
                t.engine.PushScheduled(vl::PackMidi(0x90, 60, 100), dueNs);
            }
            t.engine.RenderRealtime(256, out, 2, now);
            frames += 256;
        }
        ASSERT_EQ(t.trace.count.load(), 1u) << c.what;
        // The note sounds at its moment on the true sample clock.
        int64_t expected = (dueNs - t0 - c.shiftNs) * kRate / 1'000'000'000;
        EXPECT_NEAR(static_cast<double>(t.applied[0]), static_cast<double>(expected), 32) << c.what;
    }
}

TEST(SynthEngine, RefusesWhatIsNotASoundfont) {
    vltest::TempDir dir;
    const std::filesystem::path fake = dir / "not_a_soundfont.sf2";
    { std::ofstream(fake) << "RIFF\x10\0\0\0WAVEfmt but no soundfont"; }
    vl::SynthEngine engine;
    vl::SynthEngine::Options o;
    o.soundfont = fake.string();
    const std::optional<std::string> error = engine.Load(o);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(fake.string()), std::string::npos);
    EXPECT_FALSE(engine.Loaded());
    EXPECT_TRUE(engine.PushImmediate(vl::PackMidi(0x90, 60, 1)));  // still takes messages
}

// FluidSynth and ALSA report from any thread, an audio driver's rendering thread too: what they
// say is kept only on a thread inside a scope, for the start-up code that explains a failure.
TEST(AudioLibraryMessages, AreKeptOnlyOnAThreadInsideAScope) {
    vl::SilenceAudioLibraryMessages();
    {
        vl::AudioLibraryMessageScope scope;
        EXPECT_EQ(vl::LastAudioLibraryMessage(), "");
        fluid_log(FLUID_WARN, "inside %d", 1);
        EXPECT_EQ(vl::LastAudioLibraryMessage(), "inside 1");
        snd_pcm_t* pcm = nullptr;
        EXPECT_LT(snd_pcm_open(&pcm, "vl_no_such_pcm", SND_PCM_STREAM_PLAYBACK, 0), 0);
        EXPECT_NE(vl::LastAudioLibraryMessage().find("vl_no_such_pcm"), std::string::npos)
            << vl::LastAudioLibraryMessage();
        std::string elsewhere = "unread";
        std::thread([&] {
            fluid_log(FLUID_ERR, "from another thread");
            elsewhere = vl::LastAudioLibraryMessage();
        }).join();
        EXPECT_EQ(elsewhere, "");
        EXPECT_NE(vl::LastAudioLibraryMessage().find("vl_no_such_pcm"), std::string::npos);
    }
    fluid_log(FLUID_ERR, "after the scope");
    EXPECT_NE(vl::LastAudioLibraryMessage().find("vl_no_such_pcm"), std::string::npos);
}

TEST(AudioLibraryMessages, AWarningWhileRenderingIsNotKept) {
    TracedEngine t;
    // A program of a bank the soundfont lacks: FluidSynth warns as the renderer applies it.
    auto askForAMissingInstrument = [&](int program) {
        t.engine.PushImmediate(vl::PackMidi(0xB0, 0, 120));
        t.engine.PushImmediate(vl::PackMidi(0xC0, program, 0));
    };
    askForAMissingInstrument(5);
    std::string onRenderer = "unread";
    std::thread([&] {
        t.RenderOffline(256);
        onRenderer = vl::LastAudioLibraryMessage();
    }).join();
    EXPECT_EQ(onRenderer, "");
    // The same inside a scope is kept: the warning did come.
    vl::AudioLibraryMessageScope scope;
    askForAMissingInstrument(6);
    t.RenderOffline(256);
    EXPECT_NE(vl::LastAudioLibraryMessage().find("prog=6"), std::string::npos)
        << vl::LastAudioLibraryMessage();
}

// The live path: the player's thread hands notes ahead to the built-in synthesizer, which a
// real-time null sink renders at the pace of a sound card.
TEST(BuiltinSynth, PlaysLiveThroughTheRealtimeNullSink) {
    vl::UiEventQueue events;
    vl::BuiltinSynth::Options options;
    options.soundfont = SmallSoundfont();
    options.drivers = {"null"};
    vl::BuiltinSynth synth(options, &events);
    ASSERT_TRUE(synth.Available());
    int64_t due[16], applied[16];
    vl::SynthApplyTrace trace;
    trace.dueFrame = due;
    trace.appliedFrame = applied;
    trace.capacity = 16;
    synth.Engine().SetApplyTrace(&trace);

    auto port = synth.OpenPort();  // starts loading; notes queued now wait for it
    vl::SystemClock clock;
    vl::MidiBufferPlayer player(clock);
    player.InitPlayer(port.get(), &events);
    player.StartThread();
    player.SetTempo(900);  // a tick is 0.1 ms
    for (int i = 0; i < 5; ++i) {
        player.PutEvent(1, static_cast<int32_t>(vl::PackMidi(0x90, 60 + i, 90)), 0, vl::pkMidi);
        player.PutEvent(1, 500, 0, vl::pkDelay);  // 50 ms
    }
    player.StartPlaying();
    ASSERT_TRUE(synth.WaitLoaded(30'000));
    EXPECT_EQ(synth.Status(), vl::kSynthReady);
    EXPECT_EQ(synth.Detail(), "null");
    // The null sink renders in real time, so the notes take effect 50 ms apart on the clock;
    // the engine's trace is read as the sink fills it (2 s at most).
    for (int i = 0; i < 200 && trace.count.load() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    player.StopThread();
    ASSERT_EQ(trace.count.load(), 5u);
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(applied[i], applied[i - 1]);
    bool statusPosted = false;
    events.Drain([&](const vl::UiEvent& e) {
        statusPosted |= e.type == vl::kEvSynthStatus && e.param1 == vl::kSynthReady;
    });
    EXPECT_TRUE(statusPosted);
}

// The program opens its port before its window shows and has the soundfont read after: a
// deferred synthesizer loads nothing until told, then loads for the port opened before.
TEST(BuiltinSynth, DeferredLoadingWaitsForLoadDeferred) {
    vl::RecordingUiPoster events;
    vl::BuiltinSynth::Options options;
    options.soundfont = SmallSoundfont();
    options.drivers = {"null"};
    options.deferLoading = true;
    vl::BuiltinSynth synth(options, &events);
    auto port = synth.OpenPort();
    EXPECT_FALSE(synth.WaitLoaded(300));
    EXPECT_EQ(synth.Status(), vl::BuiltinSynth::kLoading);
    EXPECT_TRUE(events.Take().empty());
    synth.LoadDeferred();
    ASSERT_TRUE(synth.WaitLoaded(30'000));
    EXPECT_EQ(synth.Status(), vl::kSynthReady);
    EXPECT_EQ(events.Take().size(), 1u);
}

// A soundfont named by the user is used or refused, never replaced by an installed one.
TEST(BuiltinSynth, ANamedFileThatIsNoSoundfontIsRefusedAndNamed) {
    vltest::TempDir dir;
    const std::filesystem::path fake = dir / "not_a_soundfont.sf2";
    { std::ofstream(fake) << "RIFF\x10\0\0\0WAVEfmt but no soundfont"; }
    for (const std::filesystem::path& named : {fake, dir / "missing.sf2"}) {
        SCOPED_TRACE(named.string());
        vl::RecordingUiPoster events;
        vl::BuiltinSynth::Options options;
        options.soundfont = named.string();
        options.drivers = {"null"};
        vl::BuiltinSynth synth(options, &events);
        EXPECT_TRUE(synth.Available());  // listed, so that choosing it tells what is wrong
        synth.StartLoading();
        ASSERT_TRUE(synth.WaitLoaded(30'000));
        EXPECT_EQ(synth.Status(), vl::kSynthNoSoundfont);
        EXPECT_NE(synth.Detail().find(named.string()), std::string::npos) << synth.Detail();
        auto posted = events.Take();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].param1, vl::kSynthNoSoundfont);
    }
}

// No audio device: loading still ends, says so once, and the port swallows what it is sent.
TEST(BuiltinSynth, WithoutAnAudioDeviceItSaysSoAndStaysSilent) {
    vltest::TempDir home("vl_noaudio");
    {
        std::ofstream rc(home / ".asoundrc");
        rc << "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n";
    }
    const std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    snd_config_update_free_global();
    struct RestoreHome {
        const std::string& old;
        ~RestoreHome() {
            setenv("HOME", old.c_str(), 1);
            snd_config_update_free_global();
        }
    } restoreHome{oldHome};

    vl::RecordingUiPoster events;
    vl::BuiltinSynth::Options options;
    options.soundfont = SmallSoundfont();
    options.drivers = {"alsa"};
    vl::BuiltinSynth synth(options, &events);
    auto port = synth.OpenPort();
    ASSERT_TRUE(synth.WaitLoaded(30'000));
    EXPECT_EQ(synth.Status(), vl::kSynthNoAudio);
    EXPECT_NE(synth.Detail().find("alsa"), std::string::npos);
    auto posted = events.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, vl::kEvSynthStatus);
    EXPECT_EQ(posted[0].param1, vl::kSynthNoAudio);
    for (int i = 0; i < 20000; ++i)
        port->SendAt(vl::PackMidi(0x90, 60, 90), i);
    EXPECT_GT(synth.Engine().Dropped(), 0u);  // a full queue drops, it never blocks
}

}  // namespace

namespace {

// The installation's soundfont choice: its files come first, in its order, then the built-in
// ones; the search variable of the tests still replaces the whole list.
TEST(SoundfontChoice, TheInstallationsListComesBeforeTheBuiltInFiles) {
    const char* search = std::getenv("VL_SOUNDFONT_SEARCH");
    const std::string saved = search ? search : "";
    unsetenv("VL_SOUNDFONT_SEARCH");

    vltest::TempDir dir("vl_sf_choice");
    // A file that passes for a soundfont: a RIFF form "sfbk".
    const auto fake = dir / "Mine.sf2";
    std::ofstream(fake, std::ios::binary) << std::string("RIFF\x04\x00\x00\x00sfbk", 12);
    const auto list = dir / "soundfonts";
    std::ofstream(list) << "# the installation's choice\n\n  " << (dir / "missing.sf2").string()
                        << "  \r\n"
                        << fake.string() << "\n/usr/share/sounds/sf2/TimGM6mb.sf2\n";
    const std::vector<std::string> choice = vl::ReadSoundfontChoice(list);
    ASSERT_EQ(choice.size(), 3u);
    EXPECT_EQ(choice[0], (dir / "missing.sf2").string());
    EXPECT_EQ(choice[1], fake.string());
    EXPECT_TRUE(vl::ReadSoundfontChoice(dir / "none").empty());

    vl::UseSoundfontChoice(choice);
    const std::vector<std::string> all = vl::GmSoundfontCandidates();
    ASSERT_GE(all.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3), choice);
    EXPECT_EQ(std::count(all.begin(), all.end(), "/usr/share/sounds/sf2/TimGM6mb.sf2"), 1);
    EXPECT_EQ(all[3], "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    // The first of them that is a soundfont; a soundfont asked for by name still wins.
    EXPECT_EQ(vl::FindGmSoundfont(), fake.string());
    EXPECT_EQ(vl::FindGmSoundfont(fake.string()), fake.string());

    setenv("VL_SOUNDFONT_SEARCH", (dir / "missing.sf2").string().c_str(), 1);
    EXPECT_EQ(vl::GmSoundfontCandidates(),
              std::vector<std::string>{(dir / "missing.sf2").string()});
    EXPECT_EQ(vl::FindGmSoundfont(), "");

    vl::UseSoundfontChoice({});
    if (search)
        setenv("VL_SOUNDFONT_SEARCH", saved.c_str(), 1);
    else
        unsetenv("VL_SOUNDFONT_SEARCH");
}

}  // namespace
