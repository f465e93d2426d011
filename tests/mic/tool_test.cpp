// The analyze commands of virandole-tool: output lines and failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "sound/mic_wav.h"
#include "tests/mic/mic_signals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

using vltest::RunTool;
using vltest::ToolRun;

class ToolTest : public ::testing::Test {
  protected:
    std::string Write(const char* name, const MonoSound& s) {
        const fs::path p = dir_ / name;
        WriteWav16(p, s);
        return p.string();
    }
    vltest::TempDir tmp_{"vl_mic_tool"};
    // dir_ refers into tmp_, so tmp_ has to stay declared before it: members are initialised in
    // the order of their declaration.
    const fs::path& dir_ = tmp_.path();
};

TEST_F(ToolTest, AnalyzePitchPrintsOneLinePerWindow) {
    MonoSound s = vltest::Silence(22050, 0.3);
    vltest::Mix(s, vltest::Sine(452, 22050, 0.8, -12), 0.3);
    const ToolRun r = RunTool("analyze pitch " + Write("tone.wav", s));
    ASSERT_EQ(r.code, 0);
    std::istringstream in(r.out);
    long ms;
    int midi, cents, lines = 0;
    std::vector<int> notes;
    while (in >> ms >> midi >> cents) {
        ++lines;
        // The times fit windows of 2048 samples at 11025 Hz, although the recording is at 22050
        // Hz: window 1 ends at 186 ms, window 2 at 372 ms, window 5 at 929 ms.
        EXPECT_EQ(ms, std::lround(lines * 2048 * 1000.0 / 11025));  // end of the window
        notes.push_back(midi);
        // The tone begins at 300 ms, inside window 2, so cents are checked only in windows 4 and
        // 5, well after the onset. 452 Hz lies about 46.6 cents above 440 Hz, and 46 is printed.
        if (ms > 600) {
            EXPECT_EQ(cents, 46);
        }
    }
    // The recording lasts 1.1 s and a sixth window would end at 1115 ms, so the unfinished rest
    // gives no line. Stopping here on a wrong count also keeps front() and back() off an empty
    // vector.
    ASSERT_EQ(lines, 5);
    EXPECT_EQ(notes.front(), 0);  // silence
    EXPECT_EQ(notes.back(), 69);

    const ToolRun large = RunTool("analyze pitch " + Write("tone.wav", s) + " --window 4096");
    EXPECT_EQ(large.code, 0);
    // tone.wav exists by now, so code 2 comes from the option value here and from the absent file
    // in the last call.
    EXPECT_EQ(RunTool("analyze pitch " + dir_.string() + "/tone.wav --window 1000").code, 2);
    EXPECT_EQ(RunTool("analyze pitch " + dir_.string() + "/tone.wav --sensitivity 7").code, 2);
    EXPECT_EQ(RunTool("analyze pitch " + dir_.string() + "/missing.wav").code, 2);
}

TEST_F(ToolTest, AnalyzeClapsAndLevel) {
    MonoSound s = vltest::Silence(44100, 1.0);
    vltest::Mix(s, vltest::Clap(44100, -6), 0.25);
    vltest::Mix(s, vltest::Clap(44100, -6, 3), 0.70);
    const std::string path = Write("claps.wav", s);
    const ToolRun r = RunTool("analyze claps " + path);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "250\n700\n");
    EXPECT_EQ(RunTool("analyze claps " + path + " --sensitivity 10").code, 2);
    // Told that a metronome clicks at 0.25 s, the detector takes the sound there for the
    // metronome's first click, not for a clap.
    const fs::path clicks = dir_ / "clicks.txt";
    std::FILE* f = std::fopen(clicks.string().c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("# the metronome\n\n0.2500  # the first click\n", f);
    std::fclose(f);
    const ToolRun told = RunTool("analyze claps " + path + " --clicks " + clicks.string());
    ASSERT_EQ(told.code, 0) << told.err;
    EXPECT_EQ(told.out, "700\n");
    f = std::fopen(clicks.string().c_str(), "w");
    ASSERT_TRUE(f);
    // The second line has a unit after the number. The message must name the file and the line,
    // counted from 1.
    std::fputs("0.25\n0.5s\n", f);
    std::fclose(f);
    const ToolRun bad = RunTool("analyze claps " + path + " --clicks " + clicks.string());
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("clicks.txt:2: not a moment in seconds: 0.5s"), std::string::npos)
        << bad.err;
    EXPECT_EQ(RunTool("analyze claps " + path + " --clicks " + dir_.string() + "/none.txt").code,
              2);

    const ToolRun level = RunTool("analyze level " + path + " --mode clap");
    ASSERT_EQ(level.code, 0);
    EXPECT_EQ(level.out.substr(0, 4), "0 1\n");
    // Without --mode the lines follow the pitch windows, so one has the end of the first window,
    // 186 ms.
    const ToolRun pitchLevel = RunTool("analyze level " + path);
    ASSERT_EQ(pitchLevel.code, 0);
    EXPECT_NE(pitchLevel.out.find("186 "), std::string::npos);
}

}  // namespace
}  // namespace vl
