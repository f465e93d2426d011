// Times a full repaint of each display at the exercise window's sizes, at 100% and 200%, and a
// hit test; prints the median and the slowest of the runs in milliseconds. A repaint happens
// on the UI thread after every change of the shown tones, so it must stay far below 50 ms.
//
//   QT_QPA_PLATFORM=offscreen build/bench/display_render_bench [RUNS]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "display/guitar_view.h"
#include "display/piano_view.h"
#include "display/staff_tone_data.h"
#include "display/staff_view.h"

namespace {

using Clock = std::chrono::steady_clock;

void Report(const char* what, int runs, const std::function<void()>& work) {
    work();  // the first run builds the glyph outlines and font caches
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %7.3f ms   slowest %7.3f ms\n", what, ms[ms.size() / 2], ms.back());
}

vl::tToneRec Tone(int pitch, int state, int spelling = 0) {
    vl::tToneRec r;
    r.pitch = int8_t(pitch);
    r.spelling = int8_t(spelling);
    r.displayState = uint8_t(state);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 50;
    QApplication app(argc, argv);

    vl::SheetView staff;
    staff.resize(693, 300);
    staff.SetClefLayout(vl::kGrandSplit);
    staff.SetKey(-3, vl::kMajor);
    staff.SetShowKeySignature(true);
    staff.SetStackedChords(true);
    std::vector<vl::tToneRec> chords;
    for (int c = 0; c < 4; ++c)
        for (int p : {48, 55, 63, 67, 72})
            chords.push_back(Tone(p + c, 2 + c % 2, c % 2));
    for (size_t i = 4; i < chords.size(); i += 5)
        vl::SetStaffBarLine(chords[i], 1);
    staff.SetTones(chords);
    staff.SetEnteredNote(vl::tToneDef{74, 0, 0, 0}, 3, true, true);

    vl::PianoView piano;
    piano.resize(22 * 30 + 39, 214);
    piano.SetTones(chords);
    piano.SetHoverPitch(62);

    vl::GuitarView guitar;
    guitar.resize(713, 172);
    std::vector<vl::tToneRec> fretted = chords;
    for (vl::tToneRec& t : fretted)
        vl::AssignString(t, 0);
    guitar.SetTones(fretted);

    Report("staff repaint 100%", runs, [&] { staff.Render(1.0); });
    Report("staff repaint 200%", runs, [&] { staff.Render(2.0); });
    Report("staff layout (set tones)", runs, [&] { staff.SetTones(chords); });
    Report("piano repaint 100%", runs, [&] { piano.Render(1.0); });
    Report("piano repaint 200%", runs, [&] { piano.Render(2.0); });
    Report("guitar repaint 100%", runs, [&] { guitar.Render(1.0); });
    Report("guitar repaint 200%", runs, [&] { guitar.Render(2.0); });
    Report("1000 piano hit tests", runs, [&] {
        const vl::PianoGeometry& g = piano.Geometry();
        int sum = 0;
        for (int x = 0; x < 1000; ++x)
            sum += g.KeyAt(x % g.KeyBox.w, 100).value_or(0);
        if (sum == 42) std::puts("");
    });
    return 0;
}
