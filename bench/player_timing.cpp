// player_timing: how steady the timed player is on this machine.
//
// Plays 2000 events 5 ms apart at tempo 90 (1000 short notes on 15 channels) through the
// player's own thread into the built-in synthesizer, which a real-time null sink renders at the
// pace of a sound card, once on an idle machine and once while a second thread keeps the other
// core busy. Prints the player thread's wake-up lateness, the events handed to the port after
// their moment, and each note's onset in the synthesizer's output against its due time (in
// samples). Each MIDI channel sounds on a stereo pair of its own, so onsets do not overlap.
//
// Usage: player_timing [--soundfont FILE]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "devices/builtin_synth.h"
#include "devices/synth_engine.h"
#include "devices/synth_null_sink.h"
#include "sound/player.h"

namespace {

constexpr int kNotes = 1000;  // 2000 events: note-on and note-off, 5 ms apart
constexpr int kGroups = 16;
constexpr int kSeconds = 13;
constexpr int kRate = 44100;
constexpr int kProgram = 115;  // woodblock: a sharp attack that dies away quickly

int Channel(int note) {
    int c = note % 15;
    return c >= 9 ? c + 1 : c;  // channel 9 (10 to musicians) is the drum kit
}

struct Percentiles {
    double p50 = 0, p99 = 0, max = 0;
    size_t n = 0;
};

Percentiles Of(std::vector<double> v) {
    Percentiles p;
    p.n = v.size();
    if (v.empty()) return p;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
    };
    p.p50 = at(0.5);
    p.p99 = at(0.99);
    p.max = v.back();
    return p;
}

// First sample from `from` on whose level exceeds `threshold`; -1 when none before `to`.
int64_t FirstAbove(const std::vector<float>& pair, int64_t from, int64_t to, float threshold) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, static_cast<int64_t>(pair.size()));
    for (int64_t i = from; i < to; ++i)
        if (std::fabs(pair[static_cast<size_t>(i)]) > threshold) return i;
    return -1;
}

// The soundfont's own attack: for each pitch used, how many samples after the block where a
// note-on took effect the detector finds it, rendered offline where nothing can be late.
std::vector<int64_t> AttackOffsets(const std::string& soundfont) {
    vl::SynthEngine engine;
    vl::SynthEngine::Options o;
    o.soundfont = soundfont;
    o.effects = false;
    if (const std::optional<std::string> error = engine.Load(o)) {
        std::fprintf(stderr, "player_timing: %s\n", error->c_str());
        std::exit(2);
    }
    engine.PushImmediate(vl::PackMidi(0xC0, kProgram, 0));
    constexpr int64_t kSpacing = 64 * 400;  // block-aligned, 0.58 s apart
    for (int p = 0; p < 24; ++p)
        engine.PushScheduled(vl::PackMidi(0x90, 60 + p, 110),
                             (p + 1) * kSpacing * 1'000'000'000LL / kRate);
    std::vector<float> left(static_cast<size_t>(26 * kSpacing)), right(left.size());
    for (size_t at = 0; at < left.size(); at += 64) {
        float* out[2] = {left.data() + at, right.data() + at};
        engine.RenderOffline(64, out, 2);
    }
    std::vector<int64_t> offsets(24, 0);
    for (int p = 0; p < 24; ++p) {
        int64_t due = (p + 1) * kSpacing;
        offsets[static_cast<size_t>(p)] = FirstAbove(left, due, due + 4410, 0.002f) - due;
    }
    return offsets;
}

struct RunResult {
    Percentiles wakeUs, onsetErr;
    uint64_t late = 0;
    size_t notesFound = 0;
    int64_t onsetBias = 0;
};

RunResult Run(const std::string& soundfont, const std::vector<int64_t>& attack, bool loaded) {
    RunResult r;
    vl::SynthEngine engine;
    vl::SynthEngine::Options o;
    o.soundfont = soundfont;
    o.audioGroups = kGroups;
    o.effects = false;
    if (const std::optional<std::string> error = engine.Load(o)) {
        std::fprintf(stderr, "player_timing: %s\n", error->c_str());
        std::exit(2);
    }
    std::vector<int64_t> dueFrame(kNotes), appliedFrame(kNotes);
    vl::SynthApplyTrace trace;
    trace.dueFrame = dueFrame.data();
    trace.appliedFrame = appliedFrame.data();
    trace.capacity = kNotes;
    engine.SetApplyTrace(&trace);

    // The left channel of every stereo pair, as the sound card would have played it.
    std::vector<std::vector<float>> pairs(kGroups, std::vector<float>(kSeconds * kRate, 0.0f));
    vl::RealtimeNullSink sink(engine, 256);
    sink.SetTap([&pairs](float* const* out, int nout, int frames, int64_t first) {
        for (int p = 0; p < kGroups && 2 * p < nout; ++p) {
            auto& dst = pairs[static_cast<size_t>(p)];
            if (first + frames > static_cast<int64_t>(dst.size())) continue;
            std::memcpy(dst.data() + first, out[2 * p],
                        sizeof(float) * static_cast<size_t>(frames));
        }
    });
    for (int c = 0; c < 16; ++c)
        engine.PushImmediate(vl::PackMidi(0xC0 + c, kProgram, 0));
    sink.Start();

    std::atomic<bool> stopLoad{false};
    std::thread load;
    if (loaded) {
        load = std::thread([&stopLoad] {
            volatile uint64_t x = 0;
            while (!stopLoad.load(std::memory_order_relaxed))
                x = x + 1;
        });
    }

    vl::SystemClock clock;
    vl::MidiBufferPlayer player(clock);
    vl::SynthPort port(engine);
    std::vector<int64_t> late(100000);
    vl::PlayerWakeStats wake;
    wake.lateNs = late.data();
    wake.capacity = late.size();
    player.SetWakeStats(&wake);
    player.InitPlayer(&port, nullptr);
    player.StartThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the sink settles
    for (int i = 0; i < kNotes; ++i) {
        int c = Channel(i);
        player.PutEvent(1, static_cast<int32_t>(vl::PackMidi(0x90 + c, 60 + i % 24, 110)), 0,
                        vl::pkMidi);
        player.PutEvent(1, 5, 0, vl::pkDelay);
        player.PutEvent(1, static_cast<int32_t>(vl::PackMidi(0x80 + c, 60 + i % 24, 0)), 0,
                        vl::pkMidi);
        player.PutEvent(1, 5, 0, vl::pkDelay);
    }
    player.StartPlaying();
    while (player.Playing())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.StopThread();
    stopLoad.store(true);
    if (load.joinable()) load.join();
    sink.Stop();

    std::vector<double> wakeUs;
    for (size_t i = 0; i < wake.count.load(); ++i)
        wakeUs.push_back(static_cast<double>(late[i]) / 1000.0);
    r.wakeUs = Of(wakeUs);
    r.late = player.LateEvents();

    // Onset of note k: the first sample on its pair above a small level, searched from 10 ms
    // before its due frame (the previous note on that pair sounded 150 ms earlier).
    std::vector<double> errors;
    size_t n = std::min<size_t>(trace.count.load(), kNotes);
    std::vector<int64_t> signedErr;
    for (size_t k = 0; k < n; ++k) {
        const auto& pair = pairs[static_cast<size_t>(Channel(static_cast<int>(k)) % kGroups)];
        int64_t due = dueFrame[k];
        int64_t onset = FirstAbove(pair, due - 441, due + 4410, 0.002f);
        if (onset < 0) continue;
        signedErr.push_back(onset - due - attack[k % 24]);
    }
    r.notesFound = signedErr.size();
    for (int64_t e : signedErr)
        errors.push_back(std::fabs(static_cast<double>(e)));
    r.onsetErr = Of(errors);
    return r;
}

void Print(const char* label, const RunResult& r) {
    std::printf("%-7s wake-up lateness us: p50 %.0f  p99 %.0f  max %.0f  (%zu wake-ups)\n", label,
                r.wakeUs.p50, r.wakeUs.p99, r.wakeUs.max, r.wakeUs.n);
    std::printf("%-7s events handed to the port after their moment: %llu of 2000\n", label,
                static_cast<unsigned long long>(r.late));
    std::printf(
        "%-7s synth onset error samples: p50 %.0f  p99 %.0f  max %.0f  (%zu of %d notes found)\n",
        label, r.onsetErr.p50, r.onsetErr.p99, r.onsetErr.max, r.notesFound, kNotes);
}

}  // namespace

int main(int argc, char** argv) {
    std::string soundfont;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--soundfont") soundfont = argv[i + 1];
    soundfont = vl::FindGmSoundfont(soundfont);
    if (soundfont.empty()) {
        std::fprintf(stderr, "player_timing: no General MIDI soundfont installed\n");
        return 2;
    }
    std::printf("player_timing: 2000 events 5 ms apart at tempo 90, lead %lld ms, %s\n",
                static_cast<long long>(vl::MidiBufferPlayer::Options{}.leadNs / 1'000'000),
                soundfont.c_str());
    std::vector<int64_t> attack = AttackOffsets(soundfont);
    std::printf("(the soundfont's own attack, subtracted below: %lld..%lld samples)\n",
                static_cast<long long>(*std::min_element(attack.begin(), attack.end())),
                static_cast<long long>(*std::max_element(attack.begin(), attack.end())));
    Print("idle", Run(soundfont, attack, false));
    Print("loaded", Run(soundfont, attack, true));
    return 0;
}
