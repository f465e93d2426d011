// analyze pitch|claps|level: a recording fed through the microphone's own buffers and
// analysis, exactly as a capture device at the file's rate would feed them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sound/mic_file_capture.h"
#include "sound/microphone.h"
#include "tool/command.h"

namespace {

// Feeds a WAV file through the microphone code and prints one line for each pitch, clap or meter
// event. A Session joins the capture, the microphone and an event queue; each command applies its
// configuration first and then calls Run, which pushes a block, drains the queue into the
// command's handler and repeats until the file ends. Pitch events carry only a buffer number and a
// time, so the handler goes back to the same microphone to analyse that buffer.
class QueuePoster : public vl::UiEventPoster {
  public:
    void Post(const vl::UiEvent& event) override { events.push_back(event); }
    std::deque<vl::UiEvent> events;
};

struct Session {
    QueuePoster poster;
    vl::SoundFileCapture capture;
    vl::Microphone mic;

    explicit Session(const std::string& path)
        : capture(vl::ReadWavMono(path)), mic(capture, poster) {
        mic.SetCpuSpeedProbe(nullptr);
    }

    // Plays the whole file to `owner`, handing every event to `handle` as the UI thread would.
    // Expected metronome clicks (ns, ascending) are told to the microphone kClickLeadNs before
    // they are due, as the program tells them when it hands the clicks to the synthesizer.
    void Run(int owner, const std::function<void(const vl::UiEvent&)>& handle,
             const std::vector<int64_t>& clicks = {}) {
        constexpr int64_t kClickLeadNs = 150'000'000;
        if (!mic.StartMicrophone(owner)) throw std::runtime_error("the file cannot be analysed");
        size_t told = 0;
        for (;;) {
            while (told < clicks.size() && clicks[told] <= capture.NextBlockNs() + kClickLeadNs)
                mic.ExpectClick(clicks[told++]);
            if (!capture.PushBlock()) break;
            while (!poster.events.empty()) {
                const vl::UiEvent e = poster.events.front();
                poster.events.pop_front();
                handle(e);
            }
        }
        mic.StopMicrophone();
    }
};

// Click moments in seconds, one a line (blank lines and lines from # on are left out), as ns in
// ascending order.
std::vector<int64_t> ReadClickTimes(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::vector<int64_t> ns;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = line.substr(0, line.find('#'));
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        char* end = nullptr;
        const double seconds = std::strtod(text.c_str(), &end);
        if (end == text.c_str() ||
            text.find_first_not_of(" \t\r", end - text.c_str()) != std::string::npos ||
            !std::isfinite(seconds))
            throw std::runtime_error(path + ":" + std::to_string(number) +
                                     ": not a moment in seconds: " + text);
        ns.push_back(std::llround(seconds * 1e9));
    }
    std::sort(ns.begin(), ns.end());
    return ns;
}

long long EndOfSampleMs(int64_t lastSampleNs) {
    // Adds one sample period, so the time is the end of the last sample and not its start. At 8000
    // Hz a period is 125000 ns, so 99900000 ns becomes 100.025 ms and gives 100.
    return std::llround((lastSampleNs + 1e9 / vl::kMicRate) / 1e6);
}

vltool::ToolCommand analyzePitch(
    "analyze pitch",
    "FILE.wav [--sensitivity 0..6] [--window 2048|4096] [--harmonics 0|1|2] [--reference HZ] "
    "[--detail]",
    {"--detail"}, [](const vltool::Args& a) {
        a.expectAtMost(1);
        Session s(a.at(0, "FILE.wav"));
        vl::MicConfig config;
        config.pitchSensitivity = static_cast<int>(a.getInt("--sensitivity", 3, 0, 6));
        const long long window = a.getInt("--window", 2048, 2048, 4096);
        if (window != 2048 && window != 4096)
            throw vltool::UsageError("--window must be 2048 or 4096");
        config.largeWindow = window == 4096;
        config.harmonicChoice = static_cast<int>(a.getInt("--harmonics", 0, 0, 2));
        config.referencePitchTenths = static_cast<int>(a.getInt("--reference", 440, 430, 450) * 10);
        s.mic.ApplyConfig(config);
        const bool detail = a.flag("--detail");
        s.Run(1, [&](const vl::UiEvent& e) {
            if (e.type != vl::kEvMicPitch) return;
            const vl::MicPitchEvent pitch = vl::AsMicPitch(e);
            const vl::PitchResult r = s.mic.AnalyzePitchBuffer(pitch.buffer);
            std::printf("%lld %d %d", EndOfSampleMs(pitch.timeNs), r.midi, r.cents);
            if (detail)
                std::printf(" f=%.2f clarity=%.3f dbfs=%.1f harmonic=%.2f period=%.2f", r.frequency,
                            r.clarity, r.rmsDbfs, r.harmonicHz, r.periodHz);
            std::printf("\n");
        });
        return 0;
    });

// --clicks: the moments (s from the file's start) the metronome's clicks are expected at, as
// the rhythm exercise tells them.
vltool::ToolCommand analyzeClaps(
    "analyze claps", "FILE.wav [--sensitivity 0..9] [--clicks TIMES.txt]", {},
    [](const vltool::Args& a) {
        a.expectAtMost(1);
        Session s(a.at(0, "FILE.wav"));
        vl::MicConfig config;
        config.clapSensitivity = static_cast<int>(a.getInt("--sensitivity", 2, 0, 9));
        s.mic.ApplyConfig(config);
        const auto clicksFile = a.get("--clicks");
        const std::vector<int64_t> clicks =
            clicksFile ? ReadClickTimes(*clicksFile) : std::vector<int64_t>{};
        s.Run(
            5,
            [&](const vl::UiEvent& e) {
                if (e.type != vl::kEvMicClap) return;
                std::printf("%lld\n", std::llround(vl::AsMicClap(e).timeNs / 1e6));
            },
            clicks);
        return 0;
    });

vltool::ToolCommand analyzeLevel(
    "analyze level", "FILE.wav [--mode pitch|clap]", {}, [](const vltool::Args& a) {
        a.expectAtMost(1);
        Session s(a.at(0, "FILE.wav"));
        const std::string mode = a.get("--mode", "pitch");
        if (mode != "pitch" && mode != "clap")
            throw vltool::UsageError("--mode must be pitch or clap");
        s.mic.ApplyConfig({});
        // Clap-mode meter values carry no moment of their own: they come with every eighth
        // clap buffer, so their time is counted in buffers.
        long long clapBuffers = 0;
        s.Run(mode == "pitch" ? 1 : 5, [&](const vl::UiEvent& e) {
            if (e.type == vl::kEvMicPitch) {
                const vl::MicPitchEvent pitch = vl::AsMicPitch(e);
                const vl::PitchResult r = s.mic.AnalyzePitchBuffer(pitch.buffer);
                std::printf("%lld %d\n", EndOfSampleMs(pitch.timeNs), r.level);
            } else if (e.type == vl::kEvMicLevel && !vl::AsMicLevel(e).pitchMode) {
                std::printf("%lld %d\n", std::llround(clapBuffers * 128 * 1000.0 / vl::kMicRate),
                            vl::AsMicLevel(e).level);
                clapBuffers += 8;
            }
        });
        return 0;
    });

}  // namespace
