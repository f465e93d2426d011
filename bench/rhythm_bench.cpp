// Times the rhythm engine on its largest cases and prints the figures.
//
//   build/bench/rhythm_bench
//
// Generation of the largest rhythm (12 bars of 4/2 in thirty-seconds, 768 notes) and of
// typical ones, and the evaluation of a full clap record (770 taps) against it: both run on
// the UI thread, so they must stay well below a frame.
#include <chrono>
#include <cstdio>

#include "base/clock.h"
#include "base/random.h"
#include "rhythm/clap_rhythm.h"

namespace {

template <class F>
double MicrosecondsPerRun(int runs, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    const std::chrono::duration<double, std::micro> d = std::chrono::steady_clock::now() - start;
    return d.count() / runs;
}

vl::RhythmOptions Options(int signature, std::initializer_list<int> entries, int bars) {
    vl::RhythmOptions o;
    o.signatures.set(signature);
    for (int e : entries)
        o.entries.set(e);
    o.bars = bars;
    o.rests = o.ties = true;
    return o;
}

}  // namespace

int main() {
    vl::ManualClock clock;
    vl::SeededRandom random(1);
    vl::tClapRhythm rhythm(clock, random);

    rhythm.PrepareRhythm(Options(8, {6}, 12));
    const double largest = MicrosecondsPerRun(200, [&] { rhythm.GenerateRhythm(); });
    std::printf("generate 12 bars of 4/2 in thirty-seconds (%d notes): %.1f us\n",
                rhythm.NoteCount(), largest);

    rhythm.PrepareRhythm(Options(4, {3, 4, 5, 9, 14, 16, 20, 23}, 4));
    const double typical = MicrosecondsPerRun(2000, [&] { rhythm.GenerateRhythm(); });
    std::printf("generate 4 bars of 4/4 from 8 entries (%d notes): %.1f us\n", rhythm.NoteCount(),
                typical);

    rhythm.PrepareRhythm(Options(8, {6}, 12));
    rhythm.GenerateRhythm();
    rhythm.SetTempo(300);
    rhythm.EvaluateLength = true;
    const double evaluate = MicrosecondsPerRun(200, [&] {
        rhythm.ResetClaps();
        rhythm.RecordClap(true, 1'000'000'000);
        for (int k = 0; k < vl::tClapRhythm::kMaxClaps; ++k) {
            const int64_t t =
                1'000'000'000 + static_cast<int64_t>(rhythm.Note(k % 768).Onset) * 1'000'000;
            rhythm.RecordClap(false, t + 3'000'000);
            rhythm.RecordRelease(t + 10'000'000);
        }
        std::string verdict;
        rhythm.Evaluate(70, verdict);
    });
    std::printf("record 770 taps and evaluate them against 768 notes: %.1f us\n", evaluate);
    return 0;
}
