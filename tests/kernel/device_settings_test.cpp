// The settings reaching the devices: the instrument transposition on everything the exercises
// sound, the devices of this computer reopened by name (a missing one giving way to the first),
// the output volume and the rhythm switches there and back, MIDI input without a device, and
// the user's own catalogue entries kept in Chord.da5.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/kernel/device_settings.h"
#include "sound/midi_texts.h"
#include "store/login.h"
#include "store/records.h"
#include "store/user_store.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/sound_out/fake_midi_system.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vl;

// Checks what stored settings do once they reach the MIDI devices, with a headless kernel, a fake
// input system and an output port that keeps what it is sent. Most tests fill the settings record,
// let the kernel apply it or open the devices, then read the port, the window or the output's
// configuration; CollectDeviceSettings takes the way back into the record. The kernel holds only a
// pointer to inputs_, which stays valid because the base TearDown drops the kernel before the
// members of this class go.
class DeviceSettings : public vltest::KernelFixture {
  protected:
    void WithInputs(std::vector<MidiPortInfo> inputs) {
        inputs_.inputs = std::move(inputs);
        HeadlessKernel::Options o;
        o.inSystem = &inputs_;
        Make(o);
    }
    // The names go in as input, output, but the status texts come back with the output's first.
    std::vector<std::string> Open(const std::string& input, const std::string& output = "") {
        return OpenStoredDevices(K(), MidiDeviceNames{input, output});
    }
    vltest::FakeMidiInSystem inputs_;
};

TEST_F(DeviceSettings, ATransposedQuestionSoundsTransposed) {
    // Zero shows that question and sound agree without a shift; the other two cover both signs.
    for (int t : {0, -2, 3}) {
        SCOPED_TRACE(t);
        Make({});
        Settings().Set(setting::kTransposition, static_cast<int8_t>(t));
        K().ApplyProgramSettings();
        Select(1);
        // Drops what selecting the exercise sent, so that only the question's notes are compared
        // below.
        h->port.Take();
        Ask();
        std::vector<int> heard;
        for (const auto& [key, ms] : NoteOns())
            heard.push_back(key);
        std::vector<int> asked = Pitches(Tones().QuestionTones);
        for (int& p : asked)
            p += t;
        // Sorted because only the keys matter here, not their order; a key that sounds twice still
        // has to appear twice in both lists.
        std::sort(heard.begin(), heard.end());
        std::sort(asked.begin(), asked.end());
        // Two empty lists would be equal, and the comparison would pass without a single tone
        // played.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(heard, asked);

        // A tone sounded at once (a click on the piano) and its release: the same sounding key.
        K().Player().NoteOnNow(60, false);
        // The release has to be shifted like the note-on, or the tone would hang: with t = -2 both
        // must carry key 58, not 60.
        K().Player().NoteOffNow(60);
        std::vector<std::pair<int, int>> now;
        // A negative due time marks a message sent at once; NoteOns() of the fixture takes the
        // scheduled ones instead. The mask strips the channel from the status byte.
        for (const auto& s : h->port.Take())
            if (s.dueNs < 0) now.emplace_back(s.message & 0xF0, MidiData1(s.message));
        EXPECT_EQ(now, (std::vector<std::pair<int, int>>{{0x90, 60 + t}, {0x80, 60 + t}}));
    }
}

TEST_F(DeviceSettings, TheStoredInputDeviceIsReopenedByName) {
    // The stored device is the second one, so falling back to the first would not pass as finding
    // it by name.
    WithInputs({{"Keys A", 20}, {"Keys B", 24}});
    EXPECT_TRUE(Open("Keys B").empty());
    EXPECT_TRUE(K().MidiIn().Opened());
    EXPECT_EQ(inputs_.openName, "Keys B");
    EXPECT_FALSE(inputs_.started);  // input runs only when switched on
    EXPECT_EQ(ChosenDeviceNames(K()).input, "Keys B");
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(DeviceSettings, AMissingStoredDeviceGivesWayToTheFirstWithAStatusText) {
    WithInputs({{"Keys A", 20}, {"Keys B", 24}});
    const auto status = Open("Keys C", "Gone synth");
    // Stops here on a wrong count, since the lines below index both texts.
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[0],
              "The MIDI output device \"Gone synth\" was not found; \"Headless "
              "output\" plays instead.");
    EXPECT_EQ(status[1],
              "The MIDI input device \"Keys C\" was not found; \"Keys A\" is used instead.");
    EXPECT_TRUE(K().MidiOut().Opened());
    EXPECT_EQ(inputs_.openName, "Keys A");
    EXPECT_TRUE(messages.entries.empty());  // the status bar tells it, no box
    // The choice stays for the day the keyboard is back.
    EXPECT_EQ(ChosenDeviceNames(K()).input, "Keys C");
    EXPECT_EQ(ChosenDeviceNames(K()).output, "Gone synth");

    // With no input at all there is nothing to give way to: one text, and the input stays closed.
    WithInputs({});
    const auto none = Open("Keys C");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0], "The MIDI input device \"Keys C\" was not found. There is no other to use.");
    EXPECT_FALSE(K().MidiIn().Opened());
}

TEST_F(DeviceSettings, MidiInputSwitchedOnWithoutADeviceSaysSo) {
    WithInputs({});
    Open("");
    Select(1);
    W().Trigger(ActionId::Action_AnswerInput_MidiIn);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, Text(kTextNoMidiInput));
    // The switch stays on although no device runs, so the next trigger turns it off and must not
    // add a second message.
    EXPECT_TRUE(W().ActionChecked(ActionId::Action_AnswerInput_MidiIn));
    W().Trigger(ActionId::Action_AnswerInput_MidiIn);  // off: nothing to say
    EXPECT_EQ(messages.entries.size(), 1u);

    // With a keyboard it simply runs.
    messages.entries.clear();
    WithInputs({{"Keys A", 20}});
    Open("Keys A");
    Select(1);
    W().Trigger(ActionId::Action_AnswerInput_MidiIn);
    EXPECT_TRUE(inputs_.started);
    EXPECT_TRUE(messages.entries.empty());
}

TEST_F(DeviceSettings, VolumeAndRhythmSoundsGoToTheOutputAndComeBack) {
    Settings().Set(setting::kMidiOutVolume, uint16_t{40960});
    Settings().Set(setting::kRhythmSounds[7], uint16_t{72});  // the tap set's tone
    K().ApplyProgramSettings();
    h->port.Take();
    Open("");
    int volumes = 0;
    for (const auto& s : h->port.Take())
        if ((s.message & 0xF0) == 0xB0 && MidiData1(s.message) == 7) {
            // The 16-bit setting is scaled to the 7 bits of a MIDI controller: 40960 / 512 = 80.
            // Controller 7 is the channel volume.
            EXPECT_EQ(MidiData2(s.message), 80);
            ++volumes;
        }
    // One volume message for each of the 16 MIDI channels. The port was emptied after the settings
    // were applied, so these come from opening the devices.
    EXPECT_EQ(volumes, 16);
    EXPECT_EQ(K().MidiOut().Config().rhythmSounds[1].Tone, 72);
    // Setting 7 belongs to the second set; the first must keep its own tone.
    EXPECT_EQ(K().MidiOut().Config().rhythmSounds[0].Tone, 39);

    // Differs from the 40960 stored above, so a record that was not updated would show.
    K().MidiOut().SetVolume(8192);
    CollectDeviceSettings(K());
    EXPECT_EQ(Settings().Get(setting::kMidiOutVolume), 8192);
}

TEST_F(DeviceSettings, RhythmSwitchesAreCheckedFromTheRecordAndCollectedBack) {
    for (Field<uint8_t> f : {setting::kMetronomeVisible, setting::kPlayRhythmWithMetronome,
                             setting::kClapRhythmWithMetronome, setting::kAutoShowRhythm})
        Settings().SetOn(f, true);
    Settings().SetOn(setting::kPlayLeadIn, false);
    K().ApplyProgramSettings();
    EXPECT_TRUE(W().ActionChecked(ActionId::Action_MetronomeVisible));
    EXPECT_TRUE(W().ActionChecked(ActionId::Menub_PlayRhythmwithmetronome));
    EXPECT_FALSE(W().ActionChecked(ActionId::Menub_PlayLeadIn));
    // One switch is turned on and one off in the window, while the clap switch is left alone and
    // must come back as it was.
    W().SetActionChecked(ActionId::Menub_PlayLeadIn, true);
    W().SetActionChecked(ActionId::Menub_AutoShowRhythm, false);
    CollectDeviceSettings(K());
    EXPECT_EQ(Settings().Get(setting::kPlayLeadIn), 1);
    EXPECT_EQ(Settings().Get(setting::kAutoShowRhythm), 0);
    EXPECT_EQ(Settings().Get(setting::kClapRhythmWithMetronome), 1);
}

TEST_F(DeviceSettings, TheUsersOwnChordsAreSavedWhenChangedAndLoadedAtStart) {
    vltest::TempDir dir;
    UserStore store(dir / "Data");
    ASSERT_TRUE(store.ChooseStartupUser(LoginInfo{"tester", "Tess Ter"}));
    const int entry = CustomNameSlots(1).first;
    LoadCustomCatalog(K(), store);
    tChordData& catalog = K().WorkingCatalog();
    // The slot must start empty, or the tone count found at the end would not prove that it came
    // from the file.
    ASSERT_EQ(catalog.ToneCount(CatalogSection::Chords, entry), 0);
    catalog.SetToneCount(CatalogSection::Chords, entry, 3);
    catalog.SetName(CatalogSection::Chords, entry, "my chord");

    // Unchanged (as far as the program knows) nothing is written.
    const auto file = dir / "Data" / "Chord.da5";
    // A file that does not exist counts as size 0, so the comparisons hold whether or not it is
    // there yet.
    auto size = [&file] {
        std::error_code ec;
        return std::filesystem::exists(file, ec) ? std::filesystem::file_size(file, ec) : 0;
    };
    const auto before = size();
    // Editing the catalogue directly does not raise the changed flag; saving then succeeds without
    // writing.
    ASSERT_TRUE(SaveCustomCatalog(K(), store));
    EXPECT_EQ(size(), before);
    // The flag alone makes the same call write, and the save clears it again.
    K().SetSetupDataChanged(true);
    ASSERT_TRUE(SaveCustomCatalog(K(), store));
    EXPECT_FALSE(K().SetupDataChanged());
    EXPECT_GT(size(), before);

    // A new kernel and a second store on the same folder share no memory with the first pair, so
    // the chord can only come from disk.
    Make({});
    UserStore again(dir / "Data");
    LoadCustomCatalog(K(), again);
    EXPECT_EQ(K().WorkingCatalog().ToneCount(CatalogSection::Chords, entry), 3);
    EXPECT_EQ(K().WorkingCatalog().Name(CatalogSection::Chords, entry), "my chord");
}

}  // namespace
