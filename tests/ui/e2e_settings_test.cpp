// The real program under Xvfb: the program settings dialog opened from the Options menu, a
// language and a MIDI setting changed and taken with OK (the settings file holds them), another
// change cancelled (it does not); "MIDI devices" opens the dialog on its device page; the
// microphone wizard run to its end; and an interval question answered by singing into the
// microphone (WAV files through the scripted capture device). Screenshots of the dialog's
// pages, the wizard's pages and the tuner go to $VL_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "sound/mic_wav.h"
#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::ShellQuote;

// RunScript with a program of the test's own (in a folder with its own language files).
vltest::ToolRun RunProgram(const vltest::TempDir& home, const std::filesystem::path& program,
                           const std::string& script, int timeoutSeconds,
                           const std::string& extraEnv) {
    vltest::SwitchOffConfigWizard(home);
    const auto scriptFile = home / "script.txt";
    std::ofstream(scriptFile) << script;
    const std::string env = "HOME=" + ShellQuote(home.path().string()) +
                            " XDG_CONFIG_HOME=" + ShellQuote((home / ".config").string()) +
                            " XDG_DATA_HOME=" + ShellQuote((home / "data").string()) +
                            " XDG_RUNTIME_DIR=" + ShellQuote(home.path().string()) +
                            " QT_QPA_PLATFORM=xcb " + extraEnv;
    return vltest::RunCommand(env + " timeout " + std::to_string(timeoutSeconds) +
                              " xvfb-run -a -s '-screen 0 1280x900x24' " +
                              ShellQuote(program.string()) + " --test-script " +
                              ShellQuote(scriptFile.string()) + " --test-log " +
                              ShellQuote((home / "log.jsonl").string()));
}

std::vector<QJsonObject> ReadLog(const std::filesystem::path& file) {
    std::vector<QJsonObject> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return out;
}

QJsonObject Settings(const vltest::TempDir& home, int user) {
    const std::string shared = (home / "data" / "Virandole" / "Shared").string();
    const vltest::ToolRun show = vltest::RunTool(
        "settings show --json --user " + std::to_string(user) + " --data " + ShellQuote(shared));
    EXPECT_EQ(show.code, 0) << show.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(show.out)).object();
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
    for (size_t at; (at = s.find(what)) != std::string::npos;)
        s.replace(at, what.size(), with);
    return s;
}

// A sung tone: a fundamental with falling harmonics and a slight vibrato, 2.4 s with soft
// edges, then 0.6 s of silence, at 11025 Hz.
vl::MonoSound SungTone(int note) {
    vl::MonoSound s;
    s.rate = 11025;
    const double f = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    const int n = int(2.4 * s.rate), gap = int(0.6 * s.rate);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / s.rate;
        phase += 2 * M_PI * f * (1 + 0.004 * std::sin(2 * M_PI * 5 * t)) / s.rate;
        const double edge = std::min({1.0, t / 0.05, (n - i) / (0.05 * s.rate)});
        const double v = std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase);
        s.samples.push_back(float(0.25 * edge * v));
    }
    s.samples.insert(s.samples.end(), size_t(gap), 0.0f);
    return s;
}

const char* kScript = R"(wait-menu
action Menub_Programsettings
wait-modal TProgramSettings
modal-screenshot {shots}/settings-environment.png
modal-page 1
modal-screenshot {shots}/settings-devices.png
modal-page 2
modal-screenshot {shots}/settings-instruments.png
modal-page 3
modal-screenshot {shots}/settings-remote.png
modal-page 4
modal-screenshot {shots}/settings-microphone.png
modal-page 0
modal-select ListBox_Language {language}
modal-page 1
modal-value SpinEdit_MidiInTransposition 7
modal-page 2
modal-value SpinEdit_Channel_Piano 16
modal-page 3
modal-value CheckBox_RemoteOn 1
modal-value SpinEdit_RemoteChannel 20
modal-click Button_OK
wait-no-modal
action Menub_MidiDevices
wait-modal TProgramSettings
log-modal-page devices
modal-value SpinEdit_MidiInTransposition -5
modal-page 4
modal-value TrackBar_PitchSensitivity 6
modal-click Button_Cancel
wait-no-modal
action Menub_ShowGuitarTuner
wait-modal TGuitarTuner
mic-play {tones}/tone-45.wav
wait 1500
modal-screenshot {shots}/guitar-tuner.png
modal-key Escape
wait-no-modal
action Action_MicrophoneTuneWiz
wait-modal TMicrophoneWizard
modal-screenshot {shots}/mic-wizard-1.png
modal-click Button_Next
modal-screenshot {shots}/mic-wizard-2.png
modal-click Button_Next
mic-play {tones}/tone-69.wav
wait 1500
log-modal-text Label6
modal-screenshot {shots}/mic-wizard-3.png
modal-click Button_Next
modal-screenshot {shots}/mic-wizard-4.png
modal-click Button_Next
modal-screenshot {shots}/mic-wizard-5.png
modal-click Button_Next
modal-screenshot {shots}/mic-wizard-6.png
modal-click Button_Next
wait-no-modal
menu-mode 103
menu-exercise 2
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 2
action Menub_ShowFirstTone
action Action_AnswerInput_Microphone
new-question
wait-answerable
answer-sing {tones}
wait-answered
log sung
close
)";

TEST(EndToEndSettings, TheDialogsChoicesAreStoredOkAndCancelAndASungAnswerCounts) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    vltest::TempDir home("vl_e2e_settings");
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);
    // The program runs from a folder of its own whose language folder holds a second language
    // to choose (a copy of the English file).
    const std::filesystem::path prog = home / "prog";
    const std::filesystem::path share = prog / "share" / "virandole";
    std::filesystem::create_directories(prog / "bin");
    std::filesystem::create_directories(share / "Language");
    std::error_code ec;
    std::filesystem::create_hard_link(std::string(VL_BIN_DIR) + "/virandole",
                                      prog / "bin" / "virandole", ec);
    if (ec)
        std::filesystem::copy_file(std::string(VL_BIN_DIR) + "/virandole",
                                   prog / "bin" / "virandole");
    const std::filesystem::path built =
        std::filesystem::path(VL_BIN_DIR).parent_path() / "share" / "virandole";
    for (const auto& e : std::filesystem::directory_iterator(built / "Language"))
        std::filesystem::copy_file(e.path(), share / "Language" / e.path().filename());
    std::filesystem::copy_file(share / "Language" / "English.lan",
                               share / "Language" / "Nederlands.lan");
    std::filesystem::create_directory_symlink(std::filesystem::canonical(built / "Media"),
                                              share / "Media");
    const std::filesystem::path tones = home / "tones";
    std::filesystem::create_directories(tones);
    for (int note = 36; note <= 96; ++note)
        vl::WriteWav16(tones / ("tone-" + std::to_string(note) + ".wav"), SungTone(note));

    std::string script = Replace(kScript, "{shots}", shots);
    script = Replace(script, "{tones}", tones.string());
    script = Replace(script, "{language}", "Nederlands");
    const vltest::ToolRun program = RunProgram(home, prog / "bin" / "virandole", script, 240,
                                               "VL_TEST_MICROPHONE=wav VL_NO_MIXER=1");
    EXPECT_EQ(program.code, 0) << program.out << program.err;

    const std::vector<QJsonObject> log = ReadLog(home / "log.jsonl");
    bool closed = false, sung = false, devicesPage = false;
    int shotsSaved = 0, noMixer = 0, languageNote = 0;
    std::string wizardTone;
    for (const QJsonObject& o : log) {
        EXPECT_FALSE(o.contains("error")) << o["error"].toString().toStdString();
        if (o.contains("closing")) closed = true;
        if (o.contains("screenshot") && o["saved"].toBool()) ++shotsSaved;
        if (o["modalPage"].toString() == "devices") devicesPage = o["page"].toInt() == 1;
        if (o["message"].toString().startsWith("No mixer device")) ++noMixer;
        // The wizard's tone page names the tone it hears: A above middle C.
        if (o["label"].toString() == "Label6") wizardTone = o["text"].toString().toStdString();
        if (o["message"].toString().startsWith("The new language takes effect")) ++languageNote;
        if (o["name"].toString() == "sung") {
            sung = true;
            // The sung tones are the question's: the verdict is right.
            EXPECT_EQ(o["correctTotal"].toString(), "1 of 1 correct")
                << QJsonDocument(o).toJson().toStdString();
            EXPECT_EQ(o["answerTones"].toString(), o["questionTones"].toString());
        }
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(sung);
    EXPECT_TRUE(devicesPage);
    EXPECT_EQ(wizardTone, "A3");
    EXPECT_EQ(shotsSaved, 12);
    // Without a mixer the user is told once.
    EXPECT_EQ(noMixer, 1);
    // The new language is said to take effect at the next start.
    EXPECT_EQ(languageNote, 1);

    // The current user's record (user 2, made at the first start) holds what OK took, and
    // nothing of what was cancelled.
    const QJsonObject s = Settings(home, 2);
    EXPECT_EQ(s["language"].toString(), "Nederlands");
    EXPECT_EQ(s["midi_in_transposition"].toInt(), 7);
    EXPECT_EQ(s["piano_sound"].toArray()[0].toInt(), 15);
    EXPECT_EQ(s["midi_remote_on"].toInt(), 1);
    EXPECT_EQ(s["pitch_sensitivity"].toInt(), 3);
    EXPECT_EQ(s["mic_wizard_done"].toInt(), 1);
}

}  // namespace
