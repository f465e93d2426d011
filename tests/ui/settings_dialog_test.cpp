// The program settings dialog's values from and into the record, the dialog's controls, remote
// keys learned from MIDI input, the guitar tuner's sensitivity, needle and drawing, and the
// microphone wizard's pages, sliders and clap marks.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <vector>

#include "core/language/language_loader.h"
#include "settings/settings_record.h"
#include "tests/support/qt_app.h"
#include "ui/guitar_tuner.h"
#include "ui/mic_wizard.h"
#include "ui/settings_dialog.h"
#include "ui/settings_dialog_model.h"

namespace vl {
namespace {

// Loads the English texts once per process: the function-local static is initialised on the first
// call and later calls only check its result. ASSERT_TRUE returns from this function alone, so
// after a failed load the calling test still runs on.
void Texts() {
    vltest::TestApp();
    static bool loaded = LoadLanguageFile(VL_SOURCE_DIR "/Language/English.lan", kAllTextGroups);
    ASSERT_TRUE(loaded);
}

// Passes the record's own stored volumes in as the current ones, so that taking the values back
// has no volume change to write. The second argument picks the rhythm sound set: 0 here, 1 in the
// volume test below.
SettingsDialogValues Loaded(const SettingsRecord& r) {
    return LoadDialogValues(r, 0, r.Get(setting::kMidiOutVolume), r.Get(setting::kWaveVolume), "In",
                            "Out");
}

// ---- the values and the record ----

TEST(SettingsDialogValues, ShownAndTakenBackUnchangedEveryByteStaysEvenOutOfRange) {
    SettingsRecord r = DefaultSettingsBlock();
    // Values the dialog cannot show as they are: they stay unless the user changes them.
    r.Set(setting::kFontSize, int32_t{500});
    r.Set(setting::kSyncroDelay, uint16_t{43});
    r.Set(setting::kAutoInsertTime, uint16_t{1700});
    r.Set(setting::kPianoSound[0], uint16_t{22});
    r.Set(setting::kMidiRemote[0], uint32_t{0x00240FF0 | 0x30});
    r.Set(setting::kClapSounds[0], "NotThere.wav");
    // The copy has to be made before TakeDialogValues, which writes into r; the comparison then
    // covers the record as a whole rather than the fields set above.
    const SettingsRecord before = r;
    TakeDialogValues(Loaded(r), r);
    EXPECT_TRUE(r == before);
}

TEST(SettingsDialogValues, ChannelsAreStoredZeroBasedAndRangesClamped) {
    SettingsRecord r = DefaultSettingsBlock();
    SettingsDialogValues v = Loaded(r);
    // Sound channels are stored from 0 and shown from 1: the stored 0 of the piano reads 1 here,
    // and 16 set below is stored as 15.
    EXPECT_EQ(v.piano.channel, 1);
    EXPECT_EQ(v.rhythm.channel, 10);
    EXPECT_EQ(v.rhythm.instrument, kDrumKitEntry);  // channel 10 shows the drum kit
    EXPECT_EQ(v.remote[0].channel, 16);
    v.piano.channel = 16;
    // Out of range by four: cut to 16 first, then stored as 15 like the piano's channel.
    v.guitar.channel = 20;
    // Remote channels are not shifted by one: 20 is cut to 16 and reads back as 16.
    v.remote[0].channel = 20;
    v.remote[1].value = 300;
    v.remote[2].type = 9;
    v.passPercentage = 0;
    v.syncDelay = 603;
    TakeDialogValues(v, r);
    EXPECT_EQ(r.Get(setting::kPianoSound[0]), 15);
    EXPECT_EQ(r.Get(setting::kGuitarSound[0]), 15);
    // MidiRemote counts the entries from 1, the dialog's remote array from 0, so entry 1 is
    // remote[0].
    EXPECT_EQ(r.MidiRemote(1).channel, 16);
    EXPECT_EQ(r.MidiRemote(2).value, 127);
    EXPECT_EQ(r.MidiRemote(3).type, 2);
    EXPECT_EQ(r.Get(setting::kPassPercentage), 1);
    // 603 is above the largest delay and comes back as 600, just as the pass percentage of 0 above
    // is raised to 1.
    EXPECT_EQ(r.SyncroDelay(), 600);
    // The drum kit is not a program: the rhythm set keeps its stored instrument.
    EXPECT_EQ(r.Get(setting::kRhythmSounds[1]), 0);
}

TEST(SettingsDialogValues, VolumesAreShownDividedBy256AndStoredTimes256) {
    SettingsRecord r = DefaultSettingsBlock();
    // The two volumes are arguments and need not match the record. Division by 256 drops the
    // remainder: 40000 / 256 = 156.25 gives 156, and 1000 / 256 = 3.9 gives 3.
    SettingsDialogValues v = LoadDialogValues(r, 1, 40000, 1000, "", "");
    EXPECT_EQ(v.outputVolume, 156);
    EXPECT_EQ(v.waveVolume, 3);
    EXPECT_EQ(v.rhythm.channel, 9);  // tap set: stored channel 8
    v.outputVolume = 100;
    v.transpositionIndex = 14;  // 12 - 14 = -2 semitones
    TakeDialogValues(v, r);
    // 100 x 256 = 25600.
    EXPECT_EQ(r.Get(setting::kMidiOutVolume), 25600);
    EXPECT_EQ(r.Get(setting::kTransposition), -2);
}

TEST(SettingsDialogValues, WhatOkMustApplyIsFoundByComparison) {
    const SettingsRecord r = DefaultSettingsBlock();
    const SettingsDialogValues a = Loaded(r);
    EXPECT_FALSE(CompareDialogValues(a, a).language);
    struct Case {
        // Each case pairs a change with the flag it must raise. The lambdas capture nothing, so
        // they convert to plain function pointers, and the pointer to member lets one loop read a
        // different flag for each case.
        void (*change)(SettingsDialogValues&);
        bool SettingsChanges::*flag;
    } cases[] = {
        {[](SettingsDialogValues& v) { v.language = "Deutsch"; }, &SettingsChanges::language},
        {[](SettingsDialogValues& v) { v.fontSize = 12; }, &SettingsChanges::font},
        {[](SettingsDialogValues& v) { v.fontCharset = 238; }, &SettingsChanges::font},
        {[](SettingsDialogValues& v) { v.clapSensitivity = 7; }, &SettingsChanges::microphone},
        {[](SettingsDialogValues& v) { v.largeWindow = true; }, &SettingsChanges::microphone},
        {[](SettingsDialogValues& v) { v.resetTips = true; }, &SettingsChanges::tips},
        {[](SettingsDialogValues& v) { v.midiOut = "Other"; }, &SettingsChanges::devices},
        {[](SettingsDialogValues& v) { v.syncDelay = 40; }, &SettingsChanges::syncDelay},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the flag can only come from this one change and not
        // from an earlier one.
        SettingsDialogValues b = a;
        c.change(b);
        const SettingsChanges ch = CompareDialogValues(a, b);
        EXPECT_TRUE(ch.*c.flag);
        // The same flag must stay clear for equal values, which shows that it is not simply set
        // all the time.
        EXPECT_FALSE(CompareDialogValues(a, a).*c.flag);
    }
}

// ---- the dialog ----

SettingsDialogLists Lists() {
    // Fixed lists keep the tests independent of the languages, waves and devices of the machine.
    // Later checks rely on their content: "Deutsch" is row 0, and the default record's TapClap.wav
    // is not among the waves.
    SettingsDialogLists l;
    l.languages = {"Deutsch", "English"};
    l.waves = {"Correct.wav", "Wrong.wav"};
    l.midiInputs = {"(no device)", "Keys"};
    l.midiOutputs = {"Built-in synthesizer", "External"};
    l.transpositions = TranspositionEntries();
    return l;
}

TEST(SettingsDialog, ShowsTheValuesAndGivesThemBackWithTheUsersChanges) {
    Texts();
    TProgramSettings d;
    // The lists are filled before Load, because Load selects entries in them by name.
    d.SetLists(Lists());
    SettingsRecord r = DefaultSettingsBlock();
    r.Set(setting::kLanguage, "Klingon");  // no such file: English is selected
    const SettingsDialogValues v = LoadDialogValues(r, 0, 61440, 0, "Keys", "External");
    d.Load(v);
    EXPECT_EQ(d.findChild<QListWidget*>("ListBox_Language")->currentItem()->text(), "English");
    EXPECT_EQ(d.findChild<QComboBox*>("ComboBox_MidiIn")->currentText(), "Keys");
    // The stored clap wave is kept although the media folder lacks it.
    EXPECT_EQ(d.findChild<QComboBox*>("ComboBox_ClapWave")->currentText(), "TapClap.wav");
    // The default rhythm channel is 10, which shows the drum kit, so there is no instrument to
    // choose. Moving the channel to 3 further down enables the box again.
    EXPECT_FALSE(d.findChild<QComboBox*>("ComboBox_Instrument_Rhythm")->isEnabled());
    SettingsDialogValues back = d.Values();
    EXPECT_EQ(back.language, "English");
    back.language = v.language;
    EXPECT_EQ(back.remote[3].value, v.remote[3].value);
    EXPECT_EQ(back.piano, v.piano);
    EXPECT_EQ(back.rhythm, v.rhythm);
    EXPECT_EQ(back.clapWave, v.clapWave);

    // Row 0 is "Deutsch" in the order Lists() gives.
    d.findChild<QListWidget*>("ListBox_Language")->setCurrentRow(0);
    d.findChild<QSpinBox*>("SpinEdit_Channel_Piano")->setValue(16);
    d.findChild<QSpinBox*>("SpinEdit_Channel_Rhythm")->setValue(3);
    EXPECT_TRUE(d.findChild<QComboBox*>("ComboBox_Instrument_Rhythm")->isEnabled());
    back = d.Values();
    EXPECT_EQ(back.language, "Deutsch");
    EXPECT_EQ(back.piano.channel, 16);
    // The values read from the controls go the same way back as in the tests above: channel 16 on
    // screen becomes 15 in the record.
    TakeDialogValues(back, r);
    EXPECT_EQ(r.Get(setting::kPianoSound[0]), 15);
    EXPECT_EQ(r.Language(), "Deutsch");

    // The devices page opens for "MIDI devices".
    d.ShowPage(kPageDevices);
    EXPECT_EQ(d.Page(), kPageDevices);
    // Entry i stands for 12 - i semitones, so the list runs downwards: index 12 is 0 and index 14
    // is -2. The index, not the semitone count, is what the dialog values carry.
    EXPECT_EQ(TranspositionEntries().size(), 39);
    EXPECT_TRUE(TranspositionEntries()[12].startsWith("0 (C)"));
    EXPECT_TRUE(TranspositionEntries()[14].startsWith("-2 (B"));
}

TEST(SettingsDialog, ARemoteKeyIsLearnedFromTheNextNoteOnControllerOrProgramChange) {
    Texts();
    TProgramSettings d;
    d.SetLists(Lists());
    SettingsRecord r = DefaultSettingsBlock();
    d.Load(Loaded(r));
    auto* list = d.findChild<QListWidget*>("CheckListBox_Remote");
    auto* learn = d.findChild<QPushButton*>("Button_RemoteLearn");
    // Without Learn nothing changes.
    d.RemoteMidiIn(0x00407093);
    // The message was a note-on for key 0x70 = 112, yet the first entry keeps its default of 36
    // because Learn was not pressed.
    EXPECT_EQ(d.Values().remote[0].value, 36);
    // A learned message goes into the selected row, so the row is chosen before Learn is pressed.
    list->setCurrentRow(2);
    learn->setChecked(true);
    // The message word holds the status in its lowest byte and the two data bytes above it: 0x83
    // is a note-off on channel 4, 0x45 is key 69. Learn stays armed after it.
    d.RemoteMidiIn(0x00004583);  // a note-off is no command
    EXPECT_TRUE(d.Learning());
    d.RemoteMidiIn(0x00504593);  // note-on, channel 4, key 69
    // An accepted message ends learning, which is why Learn is pressed again for the next entry.
    EXPECT_FALSE(d.Learning());
    MidiRemoteEntry e = d.Values().remote[2];
    // The channel is the low half of the status byte, counted from 0: 0x93 gives 3 for channel 4.
    EXPECT_EQ(e.channel, 3);
    EXPECT_EQ(e.type, 0);
    EXPECT_EQ(e.value, 69);
    EXPECT_TRUE(e.enabled);
    list->setCurrentRow(4);
    learn->setChecked(true);
    // Status 0xB0 is a controller on channel 1, here controller 0x1F with value 0, so it is passed
    // over and the pedal below is the one learned.
    d.RemoteMidiIn(0x00001FB0);  // a controller switched off does not count
    d.RemoteMidiIn(0x007F40B0);  // sustain pedal down, channel 1
    e = d.Values().remote[4];
    // Type 1 is a controller and type 0, as above, a note. The value is the controller's number,
    // 0x40 = 64, not the position 0x7F it was moved to.
    EXPECT_EQ(e.type, 1);
    EXPECT_EQ(e.value, 64);
    EXPECT_EQ(e.channel, 0);
    // The entry learned before is still there.
    EXPECT_EQ(d.Values().remote[2].value, 69);
}

TEST(SettingsDialog, TheSyncTestRunsPassAfterPassUntilStopped) {
    Texts();
    TProgramSettings d;
    d.SetLists(Lists());
    d.Load(Loaded(DefaultSettingsBlock()));
    std::vector<std::pair<int, bool>> passes;
    int stops = 0;
    // The handlers write into locals of this test by reference. Each pass is noted with the delay
    // it was given and whether it was the first since the start.
    d.syncPass = [&](int delay, bool first) { passes.push_back({delay, first}); };
    d.syncStop = [&] { ++stops; };
    d.findChild<QSpinBox*>("SpinEdit_SyncDelay")->setValue(40);
    auto* begin = d.findChild<QPushButton*>("Button_SyncBegin");
    // The one button both starts and stops the test; the second click below ends it.
    begin->click();
    EXPECT_TRUE(d.SyncTestRunning());
    d.SyncMark(1);
    EXPECT_GE(d.MeasuredSyncDelay(), 0);
    // Mark 2 while the test runs leads to the next pass, with the same delay of 40 but no longer
    // flagged as the first.
    d.SyncMark(2);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], std::make_pair(40, true));
    EXPECT_EQ(passes[1], std::make_pair(40, false));
    begin->click();
    EXPECT_FALSE(d.SyncTestRunning());
    // A mark that arrives after the stop must not start another pass, so the count stays at two.
    d.SyncMark(2);
    EXPECT_EQ(passes.size(), 2u);
    EXPECT_EQ(stops, 1);
}

// ---- the guitar tuner ----

TEST(GuitarTuner, ListensThreeStepsStricterAndPutsTheStoredValuesBack) {
    // Three less than the stored value, but not below 0: 5 gives 2, while 2 and 0 both give 0.
    EXPECT_EQ(TunerPitchSensitivity(2), 0);
    EXPECT_EQ(TunerPitchSensitivity(5), 2);
    EXPECT_EQ(TunerPitchSensitivity(0), 0);
    std::vector<std::vector<int>> calls;  // clap, pitch, large
    std::vector<int> owners;
    bool stopped = false;
    TunerMicrophone mic;
    mic.setSensitivity = [&](int c, int p, bool l) { calls.push_back({c, p, l ? 1 : 0}); };
    mic.start = [&](int owner) {
        owners.push_back(owner);
        return true;
    };
    mic.stop = [&] { stopped = true; };
    // Pitch 2 meets the lower limit of 0, pitch 5 takes the plain subtraction to 2.
    for (int pitch : {2, 5}) {
        calls.clear();
        int during = -1;
        // The callback stands in for the tuner window. It runs between the two setSensitivity
        // calls, so the last call seen from inside it holds the stricter value.
        RunGuitarTuner(mic, {4, pitch, true}, [&] {
            during = calls.back()[1];
            return 1;
        });
        EXPECT_EQ(during, pitch == 2 ? 0 : 2);
        // Exactly two calls: the stricter values before the window and the stored ones after it.
        // The size is asserted first because calls[1] is read next.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1], (std::vector<int>{4, pitch, 1}));
        EXPECT_TRUE(stopped);
    }
    EXPECT_EQ(owners, (std::vector<int>{22, 22}));
    // A failing window still puts them back.
    calls.clear();
    // The lambda only throws, so its return type is written out; without it the type would be
    // deduced as void, where a result is wanted.
    EXPECT_THROW(RunGuitarTuner(mic, {4, 5, false}, []() -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
    // The exception reaches the caller only after the stored values are back, here with the large
    // window off.
    EXPECT_EQ(calls.back(), (std::vector<int>{4, 5, 0}));
}

TEST(GuitarTuner, TheNeedleIsUprightAtZeroAndSwingsAbout45DegreesAtFiftyCents) {
    // The needle turns about (144, 194) and is 184 long, so upright it ends at y = 194 - 184 = 10.
    EXPECT_EQ(TunerNeedleEnd(0), QPoint(144, 10));
    const QPoint plus = TunerNeedleEnd(50), minus = TunerNeedleEnd(-50);
    // a = 0.785 rad: sin 0.7071 x 184 = 130.1, cos 0.7072 x 184 = 130.1.
    EXPECT_EQ(plus, QPoint(144 + 130, 194 - 130));
    // Positive cents lean right and negative ones left by the same amount. Y grows downwards, so
    // the height is subtracted in both.
    EXPECT_EQ(minus, QPoint(144 - 130, 194 - 130));
}

TEST(GuitarTuner, ANoteOf35OrBelowDrawsOnlyTheMeter) {
    Texts();
    TGuitarTuner tuner;
    // The meter without a reading is the reference; whole images are compared, so anything drawn
    // for note 35 would show.
    const QImage empty = tuner.RenderMeter();
    tuner.ShowTunerPitch(35, 20, 61.7);
    EXPECT_EQ(tuner.RenderMeter(), empty);
    tuner.ShowTunerPitch(40, 20, 83.0);
    const QImage reading = tuner.RenderMeter();
    EXPECT_NE(reading, empty);
    // The red needle ends where it should.
    const QPoint tip = TunerNeedleEnd(20) + QPoint(0, 2);
    // The sample lies two pixels below the computed end, and only a red above 150 is asked for, so
    // the check does not hang on an exact colour.
    EXPECT_GT(qRed(reading.pixel(tip)), 150);
    EXPECT_EQ(tuner.Note(), 40);
    EXPECT_EQ(tuner.Cents(), 20);
}

// ---- the microphone wizard ----

struct WizardLog {
    std::vector<int> owners;  // starts; 0 for a stop
    std::vector<std::pair<int, int>> sensitivities;
    // The callbacks keep a pointer to this log, so the log must outlive the wizard that holds
    // them. The tests declare the log first, which destroys it last.
    WizardMicrophone Mic() {
        WizardMicrophone m;
        m.start = [this](int o) {
            owners.push_back(o);
            return true;
        };
        m.stop = [this] { owners.push_back(0); };
        // Reports an open microphone at all times, even after a stop.
        m.isOpen = [] { return true; };
        m.setSensitivity = [this](int c, int p, bool) { sensitivities.push_back({c, p}); };
        return m;
    }
};

TEST(MicWizard, SixPagesWithTheClapPageOnClapCaptureAndBackToPitches) {
    Texts();
    SettingsRecord r = DefaultSettingsBlock();
    WizardLog log;
    TMicrophoneWizard w(r, log.Mic(), TranspositionEntries());
    auto* next = w.findChild<QPushButton*>("Button_Next");
    auto* back = w.findChild<QPushButton*>("Button_Back");
    auto* step = w.findChild<QLabel*>("Label19");
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(step->text(), "Step 1 of 6");
    EXPECT_EQ(next->text(), "&Next >");
    // Five steps lead from page 0 to page 5, the last one, where Next turns into Finish.
    for (int i = 0; i < 5; ++i)
        w.Next();
    EXPECT_EQ(w.PageIndex(), 5);
    EXPECT_EQ(next->text(), "&Finish");
    EXPECT_EQ(step->text(), "Step 6 of 6");
    // Entering the clap page stops the microphone and starts it again as owner 21. Going back
    // stops it once more and restarts it as 20, the owner for pitches; the pages before it cause
    // no restart.
    EXPECT_EQ(log.owners, (std::vector<int>{0, 21}));
    w.Back();
    EXPECT_EQ(w.PageIndex(), 4);
    EXPECT_EQ(log.owners, (std::vector<int>{0, 21, 0, 20}));
    // No button hides a desktop mixer that is not there.
    EXPECT_TRUE(w.findChild<QPushButton*>("Button1")->isHidden());
}

TEST(MicWizard, SlidersStoreTheirMaximumMinusPositionAndApplyAtOnce) {
    Texts();
    SettingsRecord r = DefaultSettingsBlock();
    WizardLog log;
    TMicrophoneWizard w(r, log.Mic(), TranspositionEntries());
    auto* pitch = w.findChild<QSlider*>("TrackBar2");
    auto* clap = w.findChild<QSlider*>("TrackBar3");
    // Loading the stored values applies nothing.
    EXPECT_TRUE(log.sensitivities.empty());
    // The sliders run against the stored value: a pitch sensitivity of 3 sits at 6 - 3 = 3, a clap
    // sensitivity of 2 at 9 - 2 = 7.
    EXPECT_EQ(pitch->value(), 6 - 3);
    EXPECT_EQ(clap->value(), 9 - 2);
    pitch->setValue(1);
    clap->setValue(0);
    // The same subtraction on the way back: 6 - 1 = 5 for pitch and 9 - 0 = 9 for clap.
    EXPECT_EQ(r.Get(setting::kPitchSensitivity), 5);
    EXPECT_EQ(r.Get(setting::kClapSensitivity), 9);
    // Moving one slider applies both sensitivities, so the last call carries the new clap value
    // together with the pitch set before it.
    EXPECT_EQ(log.sensitivities.back(), std::make_pair(9, 5));
    w.findChild<QComboBox*>("ComboBox2")->setCurrentIndex(15);
    // The list counts down from 12: index 15 is 12 - 15 = -3. The microphone's own transposition
    // below is stored as it is shown.
    EXPECT_EQ(r.Get(setting::kTransposition), -3);
    w.findChild<QSpinBox*>("UpDown20")->setValue(-12);
    EXPECT_EQ(r.Get(setting::kMicTransposition), -12);
}

TEST(MicWizard, ClapMarksMoveOneStepAndWrapFromTheEighthToTheFirst) {
    Texts();
    EXPECT_EQ(NextClapStep(6), 7);
    EXPECT_EQ(NextClapStep(7), 0);
    SettingsRecord r = DefaultSettingsBlock();
    WizardLog log;
    TMicrophoneWizard w(r, log.Mic(), TranspositionEntries());
    std::vector<int> steps;
    // Nine steps for eight marks, so the run passes the wrap from 7 to 0 and ends on step 1.
    for (int i = 0; i < 9; ++i) {
        w.AdvanceClapMarker();
        steps.push_back(w.ClapStep());
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    // Steps count from 0 and the shapes from 1, so step 1 lights Shape2, and the mark left behind
    // must not keep that colour.
    const QColor lit = w.findChild<QFrame*>("Shape2")->palette().color(QPalette::Window);
    EXPECT_EQ(lit, QColor(0x75, 0xEA, 0x68));
    EXPECT_NE(w.findChild<QFrame*>("Shape1")->palette().color(QPalette::Window), lit);
    w.ShowWizardPitch(69, 3, 441.2);
    EXPECT_EQ(w.ToneShown(), "A3");
    EXPECT_EQ(w.findChild<QLabel*>("Label14")->text(), "A3");
    EXPECT_EQ(w.findChild<QLabel*>("Label7")->text(), "441.2 Hz");
    // A pitch of 0 means that no tone is heard, which clears the name to a dash.
    w.ShowWizardPitch(0, 0, 0);
    EXPECT_EQ(w.ToneShown(), "-");
}

TEST(MicWizard, FinishingMarksItDoneCancellingKeepsTheValuesButNotTheMark) {
    Texts();
    for (bool finish : {false, true}) {
        SettingsRecord r = DefaultSettingsBlock();
        WizardLog log;
        WizardMicrophone mic = log.Mic();
        TMicrophoneWizard w(r, mic, TranspositionEntries());
        // RunMicrophoneWizard blocks in the dialog's own event loop, so the input is queued
        // beforehand; the timer fires once that loop runs.
        QTimer::singleShot(0, &w, [&] {
            w.findChild<QSlider*>("TrackBar2")->setValue(0);
            if (finish) {
                // Five steps reach the last page and the sixth is Finish.
                for (int i = 0; i < 6; ++i)
                    w.Next();
            } else {
                w.reject();
            }
        });
        EXPECT_EQ(RunMicrophoneWizard(w, r, mic), finish);
        EXPECT_EQ(r.On(setting::kMicWizardDone), finish);
        // The slider at 0 stores 6 - 0 = 6 at once, so the value stays after a cancel too; only
        // the done mark depends on finishing.
        EXPECT_EQ(r.Get(setting::kPitchSensitivity), 6);
        // Either way the microphone is started as owner 20 first and stopped at the end.
        EXPECT_EQ(log.owners.front(), 20);
        EXPECT_EQ(log.owners.back(), 0);
    }
}

TEST(MicWizard, TheSoundSettingsButtonStartsTheFirstDesktopMixerFound) {
    // The callback looks a program name up and returns its path. An empty string means it is not
    // installed, and with no mixer at all there is no result.
    EXPECT_FALSE(FindSoundSettingsProgram([](const QString&) { return QString(); }));
    const auto found = FindSoundSettingsProgram([](const QString& name) {
        return name == "gnome-control-center" ? "/usr/bin/" + name : QString();
    });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->program, "/usr/bin/gnome-control-center");
    // The settings program gets an argument that opens its sound page directly.
    EXPECT_EQ(found->arguments, QStringList{"sound"});
}

}  // namespace
}  // namespace vl
