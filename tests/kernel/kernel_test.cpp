// The kernel: selection, option words and rights, suspend and resume, playback events, MIDI
// and microphone routing, setups with the recording threshold, storing results, closing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "base/files.h"
#include "core/kernel/microphone_port.h"
#include "setup/setup_file.h"
#include "sound/mic_file_capture.h"
#include "sound/midi_texts.h"
#include "store/login.h"
#include "store/user_store.h"
#include "tests/kernel/kernel_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace vl;

// Drives a headless kernel through its window's actions and checks exercises, timers, settings,
// messages and stored results. The plain fixture has no user store; KernelMidi adds a selected
// exercise with MIDI input on, and KernelFiles adds a store, a fixed clock and a setup file on
// disk. Message boxes are answered from messages.answers, which a test must fill before the action
// that asks, and are recorded in messages.entries. Most tests select an exercise, answer some
// questions, trigger an action and then compare the kernel's state with what the store holds.
class Kernel : public vltest::KernelFixture {};

TEST_F(Kernel, SelectingTheActiveExerciseDoesNothing) {
    Select(1);
    // The first selection writes to the log, so it is cleared to leave room for the second one
    // alone.
    W().ClearLog();
    K().SelectExercise(1);
    EXPECT_TRUE(W().Log().empty());
}

TEST_F(Kernel, SelectionSetsTheFamilyItemsAndRunsTheExercise) {
    Select(3);
    EXPECT_EQ(K().ActiveExercise(), 3);
    EXPECT_EQ(K().Active()->ActiveState, kRunning);
    EXPECT_TRUE(W().ActionChecked(ActionId::Action_Ex3_IntvComp));
    EXPECT_EQ(W().Label(LabelId::Label_ExerciseName), "Interval comparison");
    EXPECT_TRUE(W().PanelInMainWindow());
    EXPECT_TRUE(W().ActionVisible(ActionId::Action_Playstyle_Harm));
    EXPECT_FALSE(W().ActionVisible(ActionId::Menub_PlayToneOnClick));  // no tone answers
    EXPECT_FALSE(W().ActionVisible(ActionId::Action_MetronomeVisible));
    // Interval comparison withdraws the answer buttons, MIDI input and the microphone.
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_AnswerInput_Buttons));
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_AnswerInput_MidiIn));
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_AnswerInput_Piano));
    EXPECT_EQ(Settings().Get(setting::kLastExercise), 3);

    K().SelectExercise(0);
    EXPECT_EQ(K().Exercise(3)->ActiveState, kInactive);
    EXPECT_TRUE(W().ExerciseMenuShown());
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_ResetResults));
}

TEST_F(Kernel, ReservedExerciseLeavesItsSlotEmpty) {
    Select(1);
    K().SelectExercise(4);
    EXPECT_EQ(K().ActiveExercise(), 4);
    EXPECT_EQ(K().Active(), nullptr);
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_TRUE(W().ActionVisible(ActionId::Action_MetronomeVisible));  // a rhythm exercise
    EXPECT_FALSE(W().ActionVisible(ActionId::Action_Ex4_RhythmImit));
    W().Trigger(ActionId::Action_ExCtrl_NewQuestion);  // nothing to ask
    K().SelectExercise(5);                             // rhythm reading has its slot
    EXPECT_NE(dynamic_cast<TRhythmReading*>(K().Active()), nullptr);
}

// Leaving the menu in the customized mode opens the setup of the exercise just entered; a
// switch between exercises, another mode or a disabled setup command (the tutor remembered as
// on) does not.
TEST_F(Kernel, LeavingTheMenuForACustomizedExerciseRunsTheSetupCommand) {
    bool custom = true;
    std::vector<int> opened;  // the active exercise each time the command ran
    K().customSetupChosen = [&] { return custom; };
    K().exerciseSetupCommand = [&] {
        EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExSetup));
        opened.push_back(K().ActiveExercise());
    };
    // Choosing the customized mode in the menu forgets the tutor.
    Settings().SetOn(setting::kTutorWasOn, false);
    Select(2);
    Select(1);
    K().SelectExercise(0);
    custom = false;
    Select(3);
    K().SelectExercise(0);
    custom = true;
    Settings().SetOn(setting::kTutorWasOn, true);
    Select(1);
    K().SelectExercise(0);
    Settings().SetOn(setting::kTutorWasOn, false);
    Select(3);
    EXPECT_EQ(opened, (std::vector<int>{2, 3}));
}

TEST_F(Kernel, CallbackForAnotherExerciseIsReportedAndDropped) {
    Select(1);
    K().HandleExerciseCallback(2, 7);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, "Error: callback to a non-active exercise:2  value=7");
    // Number 255 is no exercise but carries the beat, packed into one value: 3 in the low byte and
    // 4 in the next, 1027 in all.
    K().HandleExerciseCallback(255, 3 | 4 << 8);
    EXPECT_EQ(W().Beat(), (std::pair<int, int>{3, 4}));
}

TEST_F(Kernel, EveryUserHasTheSameRights) {
    EXPECT_TRUE(K().StartupDone());
    EXPECT_TRUE(K().MayEditSetups() && K().MayOpenTutor() && K().MaySaveSetupData() &&
                K().MayChangeSettings() && K().MayViewResults() && K().TutorVisible() &&
                K().MayImportExport());
    EXPECT_FALSE(K().IsTeacher() || K().MayEditTutor());
    EXPECT_FALSE(W().ActionVisible(ActionId::Action_UsersStatistics));
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_LoadExSetup));
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_SaveExSetup));  // nothing changed yet
}

TEST_F(Kernel, OptionWordsDecideTheItemsAndTheirValues) {
    Select(1);
    // Options the setup takes away from the user use the setup's values.
    UseSetup([](tExSetupV5& s) {
        tExOptionWords w = s.Options(1);
        // Clearing an allowed bit takes the choice from the user, and the forced bit then decides
        // the value. Auto-new keeps its forced bit and ends up on; play-on-click loses both bits
        // and ends up off.
        w.AllowedOptions &= ~(opt::kAutoNew | opt::kPlayToneOnClick);
        w.ForcedOptions &= ~opt::kPlayToneOnClick;
        w.OptionValues1 = tExOptionWords::WithByte(w.OptionValues1, 2, 3);  // three plays
        w.OptionValues1 = tExOptionWords::WithByte(w.OptionValues1, 3, 7);  // auto-new delay
        w.OptionValues2 = tExOptionWords::WithByte(w.OptionValues2, 1, 6);  // 6 s to answer
        s.SetOptions(1, w);
    });
    TExerciseBaseClass& ex = *K().Active();
    EXPECT_FALSE(W().ActionEnabled(ActionId::Menub_AutoNew_Always));
    EXPECT_TRUE(ex.AutoNew);  // forced on
    // The delay of 7 seconds becomes 7000 ms plus 1.
    EXPECT_EQ(W().TimerInterval(TimerId::AutoNewQuestTimer), 7001);
    EXPECT_FALSE(W().ActionChecked(ActionId::Menub_PlayToneOnClick));
    EXPECT_FALSE(W().ActionEnabled(ActionId::Menub_PlayToneOnClick));
    EXPECT_EQ(ex.PlayLimit, 3);
    // With the number of plays fixed by the setup, the user can no longer pick another one.
    EXPECT_FALSE(W().ActionEnabled(ActionId::Menub_PlayQuestionOnce));
    EXPECT_TRUE(ex.TimeLimitOn);
    EXPECT_EQ(K().TimeLimitSeconds(), 6);
    EXPECT_TRUE(W().ActionChecked(ActionId::Menub_AnswerTimeLimit_6));
}

TEST_F(Kernel, ScreenInputsSetTheViewFlagsAndAreStoredPerExercise) {
    Select(1, 0x08);
    TExerciseBaseClass& ex = *K().Active();
    EXPECT_TRUE(ex.WinState.ViewFlags & view::kStaff);
    EXPECT_FALSE(ex.WinState.ViewFlags & view::kAnswerButtons);
    W().Trigger(ActionId::Action_AnswerInput_Guitar);
    W().Trigger(ActionId::Action_AnswerInput_Buttons);
    EXPECT_EQ(Settings().Get(setting::kAnswerInput[0]), 0x0D);
    EXPECT_TRUE(ex.WinState.ViewFlags & view::kGuitar);
    EXPECT_TRUE(ex.WinState.ViewFlags & view::kAnswerButtons);
    EXPECT_EQ(W().ShownViewFlags(), ex.WinState.ViewFlags);
    EXPECT_TRUE(K().GuitarOnly());
}

TEST_F(Kernel, SuspendAndResumeKeepTheRunningState) {
    Select(1, 0x01, true);
    TExerciseBaseClass& ex = *K().Active();
    ASSERT_TRUE(W().TimerRunning(TimerId::AutoNewQuestTimer));
    ASSERT_TRUE(ex.TimingRuns());
    SuspendRecord r;
    K().SuspendExercise(r);
    EXPECT_TRUE(r.autoNewRan);
    EXPECT_TRUE(r.timingRan);
    EXPECT_EQ(r.exercise, 1);
    EXPECT_EQ(ex.ActiveState, kSuspended);
    EXPECT_FALSE(ex.TimingRuns());
    EXPECT_FALSE(W().TimerRunning(TimerId::AutoNewQuestTimer));
    K().ResumeExercise(r);
    EXPECT_EQ(ex.ActiveState, kRunning);
    EXPECT_TRUE(ex.TimingRuns());
    EXPECT_TRUE(W().TimerRunning(TimerId::AutoNewQuestTimer));
}

// ---- MIDI input ----

class KernelMidi : public Kernel {
  protected:
    void SetUp() override {
        Kernel::SetUp();
        Settings().SetOn(setting::kShowFirstTone, false);
        Select(1);
        W().Trigger(ActionId::Action_AnswerInput_MidiIn);
    }
};

TEST_F(KernelMidi, NoteOnWithoutVelocityIsANoteOffAndKeysAreTransposedAndClamped) {
    EXPECT_EQ(W().Lamp(), MidiInLamp::Green);
    Midi(0x90, 60, 100);
    EXPECT_EQ(K().MidiIn().HeldCount(), 1);
    Midi(0x90, 60, 0);
    EXPECT_EQ(K().MidiIn().HeldCount(), 0);
    EXPECT_EQ(W().Lamp(), MidiInLamp::Lime);
    W().AdvanceMs(150);
    EXPECT_EQ(W().Lamp(), MidiInLamp::Green);

    Settings().Set(setting::kMidiInTransposition, int16_t{36});
    Midi(0x90, 100, 100);
    EXPECT_EQ(K().MidiIn().HeldKey(0), 127);
    Settings().Set(setting::kMidiInTransposition, int16_t{-36});
    Midi(0x90, 10, 100);
    EXPECT_EQ(K().MidiIn().HeldKey(0), 0);
}

TEST_F(KernelMidi, TheChordEditorsTargetTakesTheTransposedNotesInsteadOfTheExercise) {
    std::vector<uint32_t> taken;
    K().chordEditorMidiIn = [&](uint32_t m) { taken.push_back(m); };
    Ask();
    // The editor takes the input over, as the setup window does while the exercise is away.
    K().MidiIn().StopMidiIn();
    K().MidiIn().StartMidiIn(tKelKernel::kChordEditorMidiTarget);
    ASSERT_EQ(K().MidiIn().Target(), tKelKernel::kChordEditorMidiTarget);
    Settings().Set(setting::kMidiInTransposition, int16_t{12});
    Midi(0x90, 52, 100);
    Midi(0x90, 52, 0);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], 0x90u | 64u << 8 | 100u << 16);
    EXPECT_EQ(taken[1] & 0xFFFFu, 0x80u | 64u << 8);  // a note-on without velocity, as note-off
    EXPECT_TRUE(Tones().AnswerTones.empty());
}

TEST_F(KernelMidi, RemoteKeyRunsItsCommandOnlyOnNoteOn) {
    W().Trigger(ActionId::Action_MIDIremote);
    // The question is played to its end first, so the rise in PlayCount comes from the remote key.
    Ask();
    tExTonesID& t = Tones();
    // Entry 2 of the defaults: key 38 on any channel repeats the question.
    const int plays = t.PlayCount;
    // 0x93 is a note-on on the fourth channel; the remote entry takes it from there too.
    Midi(0x93, 38, 100);
    EXPECT_EQ(t.PlayCount, plays + 1);
    EXPECT_TRUE(t.AnswerTones.empty());  // a command, not an answer
    h->PlayToEnd();
    // The release must be swallowed like the press. Otherwise it would repeat the question again
    // or reach the exercise as input.
    Midi(0x83, 38, 0);
    EXPECT_EQ(t.PlayCount, plays + 1);
    EXPECT_TRUE(t.AnswerTones.empty());  // its note-off is neither
    // Other keys are answers.
    Midi(0x90, 60, 100);
    EXPECT_EQ(t.AnswerCount(), 1);
    // Entry 4: key 41 evaluates.
    Midi(0x90, 41, 100);
    // Evaluating works on the answer tone just played, so the key order matters here.
    EXPECT_TRUE(t.Answered);
}

// ---- the microphone ----

TEST_F(Kernel, MicrophonePitchesGoToTheExerciseThatOpenedIt) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    Settings().SetOn(setting::kShowFirstTone, false);
    Select(1);
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    ASSERT_EQ(mic.user, 1);
    Ask();
    Settings().Set(setting::kMicTransposition, int16_t{12});
    h->Deliver(mic.Sing(52, -7, 164.8));
    EXPECT_EQ(Tones().HoverTone.pitch, 64);
    EXPECT_EQ(Tones().HoverSource, kHoverMicrophone);
    EXPECT_EQ(W().Pitch(), (std::pair<int, int>{-7, 64}));
    h->Deliver(MakeMicLevelEvent(true, 40));
    EXPECT_EQ(W().Level(), 40);
    h->Deliver(mic.Sing(0));
    EXPECT_EQ(Tones().HoverTone.pitch, 0);

    // Switching exercises closes it; a microphone that refuses unchecks the action.
    K().SelectExercise(0);
    EXPECT_EQ(mic.user, 0);
    mic.refuse = true;
    Select(1);
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    EXPECT_FALSE(W().ActionChecked(ActionId::Action_AnswerInput_Microphone));
}

// The program's path for a sung tone: a microphone fed with a test sound posts its pitch
// buffers into the kernel's queue, and the kernel reads them back through the microphone port
// as it drains.
class KernelMicrophone : public Kernel {
  protected:
    // A sine at E above middle C (MIDI 64), a second long.
    static MonoSound SungE() {
        MonoSound s{kMicRate, {}};
        for (int i = 0; i < kMicRate; ++i)
            s.samples.push_back(
                static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * 329.63 * i / kMicRate)));
        return s;
    }
    struct ToKernel : UiEventPoster {
        void Post(const UiEvent& e) override {
            if (queue) queue->Post(e);
        }
        UiEventQueue* queue = nullptr;
    };
    void SetUp() override {
        Kernel::SetUp();
        mic.SetCpuSpeedProbe(nullptr);
        mic.ApplyConfig({});
        HeadlessKernel::Options o;
        o.microphone = &port;
        Make(o);
        poster.queue = &K().Events();
    }
    ToKernel poster;
    SoundFileCapture capture{SungE()};
    Microphone mic{capture, poster};
    MicrophonePort port{mic};
};

TEST_F(KernelMicrophone, ASungToneReachesTheExerciseThroughTheQueue) {
    Settings().SetOn(setting::kShowFirstTone, false);
    Select(1);
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    ASSERT_EQ(mic.MicUser(), 1);
    Ask();
    while (capture.PushBlock())
        K().DrainEvents();
    EXPECT_EQ(W().Pitch().second, 64);
    EXPECT_EQ(Tones().HoverTone.pitch, 64);
    EXPECT_EQ(Tones().HoverSource, kHoverMicrophone);
    EXPECT_GT(W().Level(), 0);  // the meter value of the analysis came through the queue too
}

// Which owner of the microphone sees what arrives through the queue: claps animate only for
// the clap owners, the meter stays off for the wizard, a pitch is shown to any owner.
TEST_F(Kernel, MicrophoneEventsReachTheWindowByOwner) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    struct Case {
        int owner;
        bool clapAnimates, levelShown, pitchShown;
    };
    const Case cases[] = {
        {kMicOwnerNone, false, false, false},       {4, true, true, true},
        {kMicOwnerWizardPitch, false, false, true}, {kMicOwnerWizardClaps, false, false, true},
        {kMicOwnerTuner, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        mic.user = c.owner;
        W().StopTimer(TimerId::Timer_ClapAni);
        W().SetInputLevel(-1);
        W().ShowPitch(99, 99);
        h->Deliver(MakeMicClapEvent(1'500'000'000));
        h->Deliver(MakeMicLevelEvent(false, 30));
        h->Deliver(mic.Sing(57, 12));
        EXPECT_EQ(W().TimerRunning(TimerId::Timer_ClapAni), c.clapAnimates);
        EXPECT_EQ(W().Level(), c.levelShown ? 30 : -1);
        EXPECT_EQ(W().Pitch(), c.pitchShown ? std::pair(12, 57) : std::pair(99, 99));
    }
}

// The microphone's services get their owners' results: the wizard its tone, claps and level,
// the tuner its readings with the frequency; the wizard runs before the first microphone
// answer until it has been completed.
TEST_F(Kernel, TheWizardAndTheTunerGetTheirOwnersResults) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    std::vector<std::string> got;
    K().wizardPitch = [&](int n, int c, double) {
        got.push_back("wp" + std::to_string(n) + "/" + std::to_string(c));
    };
    K().wizardClap = [&] { got.push_back("wc"); };
    K().wizardLevel = [&](int l) { got.push_back("wl" + std::to_string(l)); };
    K().tunerPitch = [&](int n, int, double f) {
        got.push_back("t" + std::to_string(n) + "@" + std::to_string(int(f)));
    };
    for (int owner :
         {int(kMicOwnerWizardPitch), int(kMicOwnerWizardClaps), int(kMicOwnerTuner), 1}) {
        mic.user = owner;
        h->Deliver(MakeMicClapEvent(1'500'000'000));
        h->Deliver(MakeMicLevelEvent(false, 30));
        h->Deliver(mic.Sing(57, 12, 221.0));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"wl30", "wp57/12", "wc", "wl30", "t57@221"}));

    int wizards = 0;
    K().microphoneWizard = [&] {
        ++wizards;
        Settings().SetOn(setting::kMicWizardDone, true);
    };
    mic.user = 0;
    Select(1);
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(mic.user, 1);
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    EXPECT_EQ(wizards, 1);
}

// While the settings dialog is open it takes the MIDI messages of target 15 and the marks of
// addressee 254; closed, neither reaches it.
TEST_F(Kernel, TheSettingsDialogGetsTarget15AndMark254WhileOpen) {
    std::vector<uint32_t> midi;
    std::vector<int> marks;
    K().settingsMidiIn = [&](uint32_t m) { midi.push_back(m); };
    K().settingsSyncMark = [&](int c) { marks.push_back(c); };
    K().MidiIn().SetTarget(kMidiInTargetSettings);
    Midi(0x93, 69, 80);
    K().HandleExerciseCallback(254, 1);
    EXPECT_TRUE(midi.empty());
    EXPECT_TRUE(marks.empty());
    K().SetSettingsDialogOpen(true);
    Midi(0x93, 69, 80);
    K().HandleExerciseCallback(254, 2);
    ASSERT_EQ(midi.size(), 1u);
    EXPECT_EQ(midi[0] & 0xFFFF, 0x4593u);
    EXPECT_EQ(marks, std::vector<int>{2});
    K().SetSettingsDialogOpen(false);
}

// A silent synthesizer is told once: in the status bar at start-up, in a box (and only there)
// while the user picks a device.
TEST_F(Kernel, SynthesizerFailureIsReportedOnce) {
    h->Deliver(MakeSynthStatusEvent(kSynthReady));
    EXPECT_TRUE(W().DeviceNotes().empty());
    h->Deliver(MakeSynthStatusEvent(kSynthNoAudio));
    h->Deliver(MakeSynthStatusEvent(kSynthNoSoundfont));
    EXPECT_EQ(W().DeviceNotes(),
              (std::vector<std::string>{
                  "No audio output was found. The built-in synthesizer stays silent.",
                  Text(kTextNoSoundfont)}));
    EXPECT_TRUE(messages.entries.empty());

    K().MidiOut().SetSynthStatusBoxes(true);
    h->Deliver(MakeSynthStatusEvent(kSynthNoAudio));
    EXPECT_EQ(W().DeviceNotes().size(), 2u);
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_NE(messages.entries[0].text.find("No audio output"), std::string::npos);
}

// ---- setups and the recording threshold ----

class KernelFiles : public Kernel {
  protected:
    // The base has already built a kernel without a store; Make replaces it with one that has the
    // store and the personal folder. The user must be chosen before that, as results and settings
    // belong to a user.
    void SetUp() override {
        Kernel::SetUp();
        store = std::make_unique<UserStore>(dir / "Data");
        ASSERT_TRUE(store->ChooseStartupUser(LoginInfo{"tester", "Tess Ter"}));
        HeadlessKernel::Options o;
        o.store = store.get();
        o.personalFolder = dir.path();
        Make(o);
        // A fixed time gives the stored results a start that does not depend on the day of the
        // test.
        h->Clock().SetNow(EncodeDateTime({2025, 3, 1, 10, 0, 0, 0}));
        setupFile = (dir / "other.kel").string();
        tExSetupV5 other = DefaultSetup();
        // Item 3 marks this setup, so a test can tell whether the file was loaded or the current
        // setup stayed.
        other.ToneEx(1).SetItem(3, true);
        ASSERT_TRUE(WriteSetupFile(setupFile, other, false));
    }
    // Asks, plays to the end and clicks the first answer button. Whether that is right does not
    // matter, since the tests count questions.
    void Answer(int questions) {
        for (int q = 0; q < questions; ++q) {
            Ask();
            W().ClickAnswerButton(1);
        }
    }
    vltest::TempDir dir;
    // TearDown drops the kernel before these members are destroyed, so the plain store pointer it
    // was given stays valid throughout its life.
    std::unique_ptr<UserStore> store;
    std::string setupFile;
};

TEST_F(KernelFiles, LoadingASetupAsksAboutResultsFromFiveAnsweredQuestions) {
    Select(1);
    // Four answers are one below the threshold: they are dropped without a question and nothing is
    // stored.
    Answer(4);
    ASSERT_TRUE(K().LoadExerciseSetup(setupFile, false));
    EXPECT_TRUE(messages.entries.empty());
    EXPECT_EQ(K().Active()->QuestionCount, 0);  // reset with the new setup
    EXPECT_TRUE(K().CurrentSetup().ToneEx(1).Item(3));
    EXPECT_EQ(W().MainCaption(), "Virandole Lumen - other.kel");

    // The count was reset to 0 by the load, so five new answers are needed to reach the threshold.
    Answer(5);
    messages.answers = {MsgResult::Yes};
    ASSERT_TRUE(K().LoadExerciseSetup(setupFile, false));
    ASSERT_EQ(messages.entries.size(), 1u);
    EXPECT_EQ(messages.entries[0].text, InterfaceText(98));
    ASSERT_TRUE(store->LoadResults(0));
    ASSERT_EQ(store->Results().size(), 1u);
    EXPECT_EQ(store->Results()[0].header.Questions(), 5);
}

TEST_F(KernelFiles, AnUnreadableSetupLeavesTheCurrentOneUnlessLoadedSilently) {
    Select(1);
    const tExSetupV5 before = K().CurrentSetup();
    const std::string missing = (dir / "missing.kel").string();
    EXPECT_FALSE(K().LoadExerciseSetup(missing, false));
    EXPECT_TRUE(K().CurrentSetup() == before);
    // The silent load still returns false but puts the default setup in place, so a caller cannot
    // take false to mean that nothing changed.
    EXPECT_FALSE(K().LoadExerciseSetup(missing, true));
    EXPECT_TRUE(K().CurrentSetup() == DefaultSetup());
    EXPECT_EQ(W().MainCaption(), "Virandole Lumen - Custom setup");
}

TEST_F(KernelFiles, StoredResultCarriesTheRunAndItsItemCounts) {
    Select(1);
    h->Clock().AdvanceMs(1000);
    Answer(6);
    TExerciseBaseClass& ex = *K().Active();
    const double start = ex.StartTime;
    K().StoreResults(1, false, true);  // a preview stores nothing
    // A start below 1.0 marks a pending result that has not been filled.
    EXPECT_LT(K().PendingResult(1).header.Start(), 1.0);
    EXPECT_EQ(K().PendingResult(1).origin, 1);
    ASSERT_TRUE(store->LoadResults(0));
    EXPECT_TRUE(store->Results().empty());

    // The same call with the last argument false writes the run to the store.
    K().StoreResults(1, false, false);
    ASSERT_TRUE(store->LoadResults(0));
    ASSERT_EQ(store->Results().size(), 1u);
    const TFileResultHeaderV5& hd = store->Results()[0].header;
    EXPECT_EQ(hd.UserId(), store->CurrentUser()->Record().Id());
    EXPECT_EQ(hd.Exercise(), 1);
    EXPECT_DOUBLE_EQ(hd.Start(), start);
    EXPECT_GT(hd.Duration(), 0);
    EXPECT_EQ(hd.Questions(), 6);
    EXPECT_EQ(hd.Score(), ex.Score);
    EXPECT_EQ(hd.LessonTitle(), "Custom setup");
    const auto& t = Tones();
    // The two counts must add up to the six questions, so no other item was asked.
    EXPECT_EQ(hd.ItemAsked(1) + hd.ItemAsked(2), 6);
    EXPECT_EQ(hd.ItemAsked(1), t.ItemRecs[1].Asked);
    EXPECT_EQ(hd.ItemCorrect(1), t.ItemRecs[1].Correct);
    // Details are kept for user-defined items, and none was asked here.
    EXPECT_TRUE(store->Results()[0].details.empty());
}

TEST_F(KernelFiles, UserDefinedItemsAreStoredAsDetails) {
    // Three tones five semitones apart, put into a catalogue slot the user may define.
    K().WorkingCatalog().SetTones(
        CatalogSection::Chords, 30,
        std::vector<tToneDef>{{60, 0, 0, 0}, {65, 0, 0, 0}, {70, 1, 0, 0}});
    K().WorkingCatalog().SetName(CatalogSection::Chords, 30, "quartal chord");
    Select(1);
    // Item 30 is the one item left on, so all three questions must ask it.
    UseSetup([](tExSetupV5& s) {
        for (int i = 1; i <= 120; ++i)
            s.ToneEx(1).SetItem(i, i == 30);
    });
    Answer(3);
    TFileResultHeaderV5 hd;
    std::vector<TFileResultExtV5> details;
    ASSERT_TRUE(K().BuildResult(1, false, hd, details));
    // One record per item and not per question: three questions give a single record with a count
    // of 3.
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].Name(), "quartal chord");
    EXPECT_EQ(details[0].Asked(), 3);
}

TEST_F(KernelFiles, ClosingStoresOnYesAndSavesTheModifiedAutosaveWithoutAsking) {
    Select(1);
    Answer(5);
    tExSetupV5 edited = K().CurrentSetup();
    edited.ToneEx(1).SetItem(4, true);
    K().SetupChanged(edited);
    EXPECT_TRUE(K().SetupModified());
    messages.answers = {MsgResult::Yes};
    EXPECT_TRUE(K().CanClose());
    ASSERT_EQ(messages.entries.size(), 1u);  // only the results question
    EXPECT_TRUE(std::filesystem::exists(dir / kAutosaveName));
    ASSERT_TRUE(store->LoadResults(0));
    EXPECT_EQ(store->Results().size(), 1u);

    // Cancel keeps the program open.
    Answer(5);
    messages.answers = {MsgResult::Cancel};
    EXPECT_FALSE(K().CanClose());
}

TEST_F(KernelFiles, ARunThatCannotBeStoredKeepsItsAnswersAndTheProgramOpen) {
    Select(1);
    Answer(5);
    // A folder where the results file belongs: every attempt to store fails.
    const auto results = store->ResultsFileName(store->CurrentUser()->Record().Id());
    // A directory at this path cannot be opened as a file for writing, so storing fails for as
    // long as it stands there.
    std::filesystem::create_directories(results);
    // Clears the record and queues new answers, so each attempt is judged on its own boxes.
    auto answer = [&](std::vector<MsgResult> a) {
        messages.entries.clear();
        messages.answers = std::move(a);
    };
    answer({MsgResult::Yes});
    // The user agreed to store, but the store failed; closing now would lose the five answers.
    EXPECT_FALSE(K().CanClose());
    EXPECT_EQ(K().Active()->QuestionCount, 5);
    EXPECT_GE(messages.entries.size(), 2u);  // the question and the failure
    answer({MsgResult::Yes});
    W().Trigger(ActionId::Action_ResetResults);
    // Resetting is called off for the same reason: the count stays at 5 instead of going to 0.
    EXPECT_EQ(K().Active()->QuestionCount, 5);
    answer({MsgResult::Yes});
    EXPECT_FALSE(K().LoadExerciseSetup(setupFile, false));
    EXPECT_EQ(K().Active()->QuestionCount, 5);
    // The results are dealt with before the new setup is put in place, so a failure leaves both
    // the run and the setup as they were.
    EXPECT_FALSE(K().CurrentSetup().ToneEx(1).Item(3));  // the current setup stays

    // Once the results can be stored, the same answers go into the file.
    std::filesystem::remove(results);
    answer({MsgResult::Yes});
    EXPECT_TRUE(K().CanClose());
    ASSERT_TRUE(store->LoadResults(0));
    // One result and not four: the three failed attempts left nothing behind.
    ASSERT_EQ(store->Results().size(), 1u);
    EXPECT_EQ(store->Results()[0].header.Questions(), 5);
}

TEST_F(KernelFiles, AFailedSaveOfTheChangedSetupLetsTheUserChoose) {
    Select(1);
    tExSetupV5 edited = K().CurrentSetup();
    edited.ToneEx(1).SetItem(4, true);
    K().SetupChanged(edited);
    // The autosave cannot be written: a folder stands in its place.
    std::filesystem::create_directories(dir / kAutosaveName);
    // The failure is shown, then the question: saving again fails again.
    messages.answers = {MsgResult::Ok, MsgResult::Yes, MsgResult::Ok};
    EXPECT_FALSE(K().CanClose());
    ASSERT_EQ(messages.entries.size(), 3u);
    EXPECT_EQ(messages.entries[1].buttons, MsgButtons::YesNoCancel);
    EXPECT_TRUE(K().SetupModified());
    messages.entries.clear();
    messages.answers = {MsgResult::Ok, MsgResult::No};  // drop the changes
    EXPECT_TRUE(K().CanClose());
    EXPECT_EQ(messages.entries.size(), 2u);
}

TEST_F(KernelFiles, SavingInTheOlderFormatCarriesTheRhythmSwitchesOfTheMenus) {
    const std::string old = (dir / "old.kel").string();
    for (bool show : {false, true}) {
        // The menus hold the switches; the settings learn them only at shutdown.
        W().SetActionChecked(ActionId::Menub_AutoShowRhythm, show);
        W().SetActionChecked(ActionId::Menub_PlayRhythmwithmetronome, !show);
        ASSERT_TRUE(K().SaveExerciseSetup(old, false, true));
        const auto bytes = ReadWholeFile(old);
        ASSERT_EQ(bytes.size(), tExSetupV4::kSize);
        const tExSetupV4 v4 = tExSetupV4::FromBytes(bytes);
        for (int ex : {4, 5, 6}) {
            EXPECT_EQ(v4.Block(ex)[tRhythmExSetupV4::kAutoShowRhythm], show ? 1 : 0) << ex;
            EXPECT_EQ(v4.Block(ex)[tRhythmExSetupV4::kPlayWithMetronome], show ? 0 : 1) << ex;
        }
        EXPECT_EQ(K().SetupFileName(), old);
    }
    ASSERT_TRUE(K().SaveExerciseSetup(old, false));
    EXPECT_EQ(std::filesystem::file_size(old), tExSetupV5::kSize);
}

TEST_F(KernelFiles, AnOlderFormatSaveThatDropsPartOfTheSetupLeavesItChanged) {
    const std::string old = (dir / "old.kel").string();
    // Entry 70 chosen in chord identification: the older format has no place for it.
    tExSetupV5 edited = K().Setup();
    edited.ToneEx(1).SetItem(70, true);
    K().SetupChanged(edited);
    ASSERT_TRUE(K().SaveExerciseSetup(old, false, true));
    EXPECT_EQ(K().SetupFileName(), old);
    EXPECT_TRUE(K().SetupModified());
    EXPECT_TRUE(K().Setup().ToneEx(1).Item(70));
    // In the current format the file holds it all.
    ASSERT_TRUE(K().SaveExerciseSetup(old, false));
    EXPECT_FALSE(K().SetupModified());
}

TEST_F(KernelFiles, ResetResultsAsksThenStartsTheExerciseAfresh) {
    Select(1);
    // Two answers are below the threshold of five, yet an explicit reset still asks.
    Answer(2);
    messages.answers = {MsgResult::No};
    W().Trigger(ActionId::Action_ResetResults);
    EXPECT_EQ(messages.entries.size(), 1u);
    // No refuses the storing but not the reset, so the count goes to 0 and the file stays empty.
    EXPECT_EQ(K().Active()->QuestionCount, 0);
    ASSERT_TRUE(store->LoadResults(0));
    EXPECT_TRUE(store->Results().empty());
}

}  // namespace

namespace {

using namespace vl;

class KernelSettings : public vltest::KernelFixture {};

// Every run of actions hands each of its actions to its handler with the action's place in the
// run: the first and the last of a run, and what lies between, land where they belong.
TEST_F(KernelSettings, EachActionOfARunReachesItsHandlerWithItsPlace) {
    struct Case {
        ActionId action;
        std::function<void()> check;
    };
    const Case cases[] = {
        {ActionId::Menub_AnswerTimeLimit_15,
         [this] { EXPECT_EQ(Settings().Get(setting::kAnswerTimeLimit), 15); }},
        {ActionId::Menub_AnswerTimeLimit_60,
         [this] { EXPECT_EQ(Settings().Get(setting::kAnswerTimeLimit), 60); }},
        {ActionId::Menub_NoteIDRelative,
         [this] { EXPECT_EQ(Settings().Get(setting::kNoteIdentification[0]), 2); }},
        {ActionId::Menub_PlayQuestion2times,
         [this] { EXPECT_EQ(Settings().Get(setting::kPlayLimit), 2); }},
        {ActionId::Menub_AutoAnswer_CorrectCount,
         [this] { EXPECT_EQ(Settings().Get(setting::kAutoAnswerChoice), 2); }},
        {ActionId::Menub_Tonenaming_FixedDo,
         [this] { EXPECT_EQ(Settings().Get(setting::kToneNaming), 1); }},
        {ActionId::Action_Clef_F,
         [this] { EXPECT_EQ(Settings().Get(setting::kClefChoice[0]), 4); }},
        {ActionId::Menub_AutoNew_IfCorrect,
         [this] {
             EXPECT_TRUE(Settings().On(setting::kAutoNewQuestion));
             EXPECT_TRUE(Settings().On(setting::kAutoNewOnlyIfCorrect));
         }},
        {ActionId::Menub_Showkeyname,
         [this] {
             EXPECT_NE(Settings().On(setting::kShowKeyName),
                       DefaultSettingsBlock().On(setting::kShowKeyName));
             EXPECT_EQ(Settings().On(setting::kShowKeySignature),
                       DefaultSettingsBlock().On(setting::kShowKeySignature));
         }},
        {ActionId::Action_Note_Sharp, [this] { EXPECT_EQ(K().NoteAccidental(), 1); }},
        {ActionId::Action_Note_Doublesharp, [this] { EXPECT_EQ(K().NoteAccidental(), 2); }},
        {ActionId::Action_Note_half, [this] { EXPECT_EQ(K().SelectedNoteTool(), 2); }},
        {ActionId::Action_Ex3_IntvComp, [this] { EXPECT_EQ(K().ActiveExercise(), 3); }},
        {ActionId::Action_Overview, [this] { EXPECT_EQ(K().ActiveExercise(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ActionName(c.action)));
        Make({});
        Select(1);
        K().ActionExecuted(c.action);
        c.check();
    }
}

TEST_F(KernelSettings, SettingsAreSavedOnCloseAndLoadedForTheUser) {
    vltest::TempDir dir;
    UserStore store(dir / "Data");
    ASSERT_TRUE(store.ChooseStartupUser(LoginInfo{"keeper", "Kee Per"}));
    HeadlessKernel::Options o;
    o.store = &store;
    o.personalFolder = dir.path();
    Make(o);
    Select(1);
    W().Trigger(ActionId::Menub_PlayQuestion3times);
    W().Spin(SpinId::TempoMenu, 96);
    EXPECT_EQ(K().MidiPlayer().Tempo(), 96);
    EXPECT_EQ(W().SpinValue(SpinId::TempoToolbar), 96);
    EXPECT_TRUE(K().CanClose());

    Make(o);  // the next start of the program
    EXPECT_EQ(Settings().Get(setting::kPlayLimit), 3);
    EXPECT_EQ(Settings().Tempo(), 96);
    EXPECT_EQ(K().MidiPlayer().Tempo(), 96);
    EXPECT_EQ(Settings().Get(setting::kLastExercise), 1);
}

}  // namespace
