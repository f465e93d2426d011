// Rhythm reading through the headless kernel: the player's marks on the manual clock count the
// bars, taps come as MIDI note-ons, Ctrl presses and microphone claps at chosen moments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "setup/note_values.h"
#include "tests/kernel/kernel_fixture.h"

namespace vltest {
namespace {

using namespace vl;

constexpr int64_t kMs = 1'000'000;

class RhythmReading : public KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        Start(1, true);
    }
    // Exercise 5 with a 4/4 rhythm of quarters over `bars` bars at tempo 90, MIDI input on.
    void Start(int bars, bool withMetronome, bool leadIn = false) {
        Settings().SetOn(setting::kClapRhythmWithMetronome, withMetronome);
        Settings().SetOn(setting::kPlayLeadIn, leadIn);
        Select(exercise::kRhythmReading);
        UseSetup([bars](tExSetupV5& s) {
            tRhythmExSetup& r = s.RhythmEx(exercise::kRhythmReading);
            TimeSignatureSet none{};
            r.SetTimeSignatures(none);
            r.SetTimeSignature(kFourFour, true);
            for (int n = 1; n <= 23; ++n)
                r.SetNoteEntry(n, false);
            r.SetNoteEntry(1, true);
            r.SetBars(bars);
            r.SetRests(false);
            r.SetTies(false);
            r.SetSpeed(90);
            r.SetStrictness(1);
        });
        if (!W().ActionChecked(ActionId::Action_AnswerInput_MidiIn)) {
            W().Trigger(ActionId::Action_AnswerInput_MidiIn);
            K().ApplyExerciseOptions();
        }
    }
    TRhythmReading& R() { return dynamic_cast<TRhythmReading&>(*K().Active()); }
    tClapRhythm& Rhythm() { return R().ClapRhythm(); }
    int64_t Now() { return h->Clock().MonotonicNs(); }
    // Plays on until moment `ns`, handing every mark that falls due to the kernel.
    void RunTo(int64_t ns) {
        if (ns > Now()) h->PlayToEnd((ns - Now()) / kMs);
        if (ns > Now()) h->Clock().SetMonotonicNs(ns);
    }
    // A new question with the given rhythm, the attempt started for it.
    void AskWith(int bars, std::vector<WrittenNote> notes) {
        R().NewQuestion();
        Rhythm().SetRhythm(kFourFour, notes);
        ASSERT_EQ(Rhythm().Bars(), bars);
        R().PlayQuestion();
        ASSERT_TRUE(R().RecordClaps);
    }
    static std::vector<WrittenNote> Quarters(int n) {
        return std::vector<WrittenNote>(static_cast<size_t>(n), WrittenNote{kQuarterNote});
    }
    // Plays through waiting bars until the metronome's bar line sets the start reference.
    int64_t WaitForReference() {
        const int64_t before = Rhythm().StartReferenceNs();
        for (int i = 0; i < 2000 && Rhythm().StartReferenceNs() == before; ++i)
            RunTo(Now() + 5 * kMs);
        EXPECT_NE(Rhythm().StartReferenceNs(), before);
        return Rhythm().StartReferenceNs();
    }
    void Tap(int64_t at, int velocity = 100) {
        RunTo(at);
        Midi(0x99, 38, velocity);
        RunTo(at + 60 * kMs);
        Midi(0x89, 38, 0);
    }
    // Taps every note of part 0 at its onset after `reference`, `lateMs` late on note `late`.
    void TapRhythm(int64_t reference, int late = -1, int lateMs = 0) {
        for (int i = 0; i < Rhythm().NoteCount(); ++i)
            if (Rhythm().Note(i).IsPlayable(i))
                Tap(reference + (Rhythm().Note(i).Onset + (i == late ? lateMs : 0)) * kMs);
    }
};

// One bar clapped with the waiting metronome: the bar line after the waiting bars starts the
// clock, and the end of the bar the claps were in evaluates the attempt (no counted bars).
TEST_F(RhythmReading, OneBarWithMetronomeIsEvaluatedAtTheEndOfTheClappedBar) {
    AskWith(1, Quarters(4));
    RunTo(Now() + 3000 * kMs);  // a waiting bar or more without a clap
    EXPECT_FALSE(R().Answered);
    EXPECT_FALSE(Rhythm().ClapsBegun);
    const int64_t reference = WaitForReference();
    TapRhythm(reference);
    EXPECT_TRUE(R().RecordClaps);
    const int64_t barEnd = Rhythm().StartReferenceNs();  // unchanged by the taps
    EXPECT_EQ(barEnd, reference);
    // The next bar line of the metronome ends the attempt.
    int64_t answeredAt = 0;
    for (int i = 0; i < 1000 && !R().Answered; ++i) {
        RunTo(Now() + 5 * kMs);
        if (R().Answered) answeredAt = Now();
    }
    ASSERT_TRUE(R().Answered);
    const int barMs = static_cast<int>((answeredAt - reference) / kMs);
    EXPECT_GT(barMs, Rhythm().RhythmEndMs() - 700);  // after the last quarter's onset
    EXPECT_LT(barMs, Rhythm().RhythmEndMs() + 100);  // at the bar line, not a bar later
    EXPECT_EQ(R().LastScore, 100);
    EXPECT_EQ(R().ClapPosition, -1);
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_ExCtrl_Stop));
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Button3));
}

// Without the metronome nothing runs until the first clap; a rhythm that begins with an eighth
// rest takes the first clap as its second note, so the clock starts an eighth (336 ms at tempo
// 90) earlier, and the attempt ends by itself after the rhythm's bars.
TEST_F(RhythmReading, FreeStartAfterALeadingEighthRestStartsTheClockAnEighthEarlier) {
    Start(2, false);
    std::vector<WrittenNote> notes{{kEighthNote, kPlainNote, true}, {kEighthNote}};
    for (const WrittenNote& q : Quarters(3))
        notes.push_back(q);
    for (const WrittenNote& q : Quarters(4))
        notes.push_back(q);
    AskWith(2, notes);
    RunTo(Now() + 5000 * kMs);
    EXPECT_FALSE(Rhythm().ClapsBegun);
    EXPECT_FALSE(R().Answered);

    const int64_t first = Now() + 123 * kMs;
    Tap(first);
    EXPECT_EQ(Rhythm().StartReferenceNs(), first - 336 * kMs);
    EXPECT_EQ(Rhythm().Clap(1).Time, 336);
    EXPECT_EQ(R().ClapPosition, 0);
    const int64_t reference = Rhythm().StartReferenceNs();
    for (int i = 2; i < Rhythm().NoteCount(); ++i)
        Tap(reference + Rhythm().Note(i).Onset * kMs);
    h->PlayToEnd();
    ASSERT_TRUE(R().Answered);
    EXPECT_EQ(R().LastScore, 100);
    EXPECT_EQ(R().QuestionCount, 1);
}

// The score against the pass percentage decides whether the attempt counts as correct. Two
// bars with the metronome: the bars after the one the claps began in are counted to the end.
TEST_F(RhythmReading, AScoreCountsAsCorrectFromThePassPercentageOn) {
    Start(2, true);
    struct Case {
        int pass;
        bool correct;
    };
    for (const Case c : {Case{90, true}, Case{97, true}, Case{98, false}}) {
        SCOPED_TRACE(c.pass);
        Settings().Set(setting::kPassPercentage, static_cast<uint8_t>(c.pass));
        AskWith(2, Quarters(8));
        const int64_t reference = WaitForReference();
        TapRhythm(reference, 2, 100);  // the third of eight quarters 100 ms late
        for (int i = 0; i < 1000 && !R().Answered; ++i)
            RunTo(Now() + 5 * kMs);
        ASSERT_TRUE(R().Answered);
        EXPECT_EQ(R().LastScore, 97);
        EXPECT_EQ(R().LastCorrect, c.correct);
    }
    EXPECT_EQ(R().QuestionCount, 3);
    EXPECT_EQ(R().Score, 3 * 97);
}

// A MIDI note-on is a clap with its velocity (the tap sounds with it), the note-off ends it; the
// Ctrl key taps as well.
TEST_F(RhythmReading, MidiNotesAndTheCtrlKeyClapAndRelease) {
    Start(1, false);
    AskWith(1, Quarters(4));
    h->port.Take();
    Midi(0x99, 38, 77);
    EXPECT_TRUE(R().Clapping);
    ASSERT_EQ(Rhythm().ClapCount(), 1);
    EXPECT_FALSE(Rhythm().HasRelease(1));
    bool sounded = false;
    for (const auto& s : h->port.Take())
        if ((s.message & 0xF0) == 0x90 && MidiData2(s.message) == 77 && s.dueNs < 0) sounded = true;
    EXPECT_TRUE(sounded) << "the tap sounds at once with the pad's velocity";
    RunTo(Now() + 80 * kMs);
    Midi(0x89, 38, 0);
    EXPECT_FALSE(R().Clapping);
    EXPECT_TRUE(Rhythm().HasRelease(1));
    EXPECT_EQ(Rhythm().Clap(1).Release - Rhythm().Clap(1).Time, 80);

    RunTo(Now() + 200 * kMs);
    Midi(0x99, 38, 0);  // velocity 0: a note-off, no clap
    EXPECT_EQ(Rhythm().ClapCount(), 1);
    EXPECT_TRUE(W().Key(keys::kControl, true));
    EXPECT_EQ(Rhythm().ClapCount(), 2);
    EXPECT_TRUE(R().Clapping);
    RunTo(Now() + 50 * kMs);
    W().KeyUp(keys::kControl);
    EXPECT_FALSE(R().Clapping);
    EXPECT_EQ(Rhythm().Clap(2).Release - Rhythm().Clap(2).Time, 50);
}

// A microphone clap is recorded at the moment its first sample was captured, however late the
// event is handled, and makes no tap sound of its own.
TEST_F(RhythmReading, AMicrophoneClapKeepsItsCaptureTime) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    Start(1, false);
    mic.user = exercise::kRhythmReading;
    AskWith(1, Quarters(4));
    RunTo(Now() + 1000 * kMs);
    const int64_t captured = Now();
    RunTo(captured + 40 * kMs);  // the event is handled 40 ms after the capture
    h->port.Take();
    h->Deliver(MakeMicClapEvent(captured));
    ASSERT_EQ(Rhythm().ClapCount(), 1);
    EXPECT_EQ(Rhythm().StartReferenceNs(), captured);
    EXPECT_EQ(Rhythm().Clap(1).Time, 0);
    for (const auto& sent : h->port.Take())
        EXPECT_FALSE((sent.message & 0xF0) == 0x90 && sent.dueNs < 0) << "no tap sound";
    h->Deliver(MakeMicClapEvent(captured + 672 * kMs));
    ASSERT_EQ(Rhythm().ClapCount(), 2);
    EXPECT_EQ(Rhythm().Clap(2).Time, 672);
}

// Clapped into the microphone, its clap detector is told of every metronome click of the
// attempt (the waiting bars and the lead-in) as heard the sync delay and the microphone's
// latency after the click's moment on the player; clapped on a key, and after the attempt,
// it is told of none.
TEST_F(RhythmReading, TheMicrophoneIsToldWhenEachMetronomeClickWillBeHeard) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    Settings().SetSyncroDelay(30);
    K().ApplyProgramSettings();
    for (bool microphone : {true, false}) {
        SCOPED_TRACE(microphone ? "microphone" : "keys");
        Start(1, true, true);
        if (W().ActionChecked(ActionId::Action_AnswerInput_Microphone) != microphone) {
            W().Trigger(ActionId::Action_AnswerInput_Microphone);
            K().ApplyExerciseOptions();
        }
        ASSERT_EQ(W().ActionChecked(ActionId::Action_AnswerInput_Microphone), microphone);
        R().Latency.Set(TapSource::kMicrophone, 20);
        mic.expectedClicks.clear();
        h->port.Take();
        AskWith(1, Quarters(4));
        RunTo(Now() + 2500 * kMs);  // the waiting bars: clicks and no clap
        std::vector<int64_t> heard;
        for (const auto& sent : h->port.Take())
            if ((sent.message & 0xF0) == 0x90 && MidiData2(sent.message) > 0 && sent.dueNs >= 0)
                heard.push_back(sent.dueNs + (30 + 20) * kMs);
        ASSERT_GE(heard.size(), 4u);
        if (microphone)
            EXPECT_EQ(mic.expectedClicks, heard);
        else
            EXPECT_TRUE(mic.expectedClicks.empty());
        R().Stop(true, false);
        EXPECT_FALSE(mic.expectingClicks);
    }
}

// The sustain pedal is the remote control: pressed (any value from 64) it stops a running
// attempt, and with nothing to stop it asks a new question. Held values that repeat do not act
// again.
TEST_F(RhythmReading, TheSustainPedalStopsOrAsksANewQuestion) {
    AskWith(1, Quarters(4));
    ASSERT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Stop));
    Midi(0xB0, 64, 100);  // a half-pedal value still counts as pressed
    EXPECT_FALSE(R().RecordClaps);
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_ExCtrl_Stop));
    EXPECT_FALSE(h->K().MidiPlayer().Playing());
    Midi(0xB0, 64, 110);  // still held: nothing new
    EXPECT_FALSE(R().RecordClaps);
    Midi(0xB0, 64, 0);
    EXPECT_FALSE(R().RecordClaps);
    Midi(0xB0, 64, 127);  // nothing to stop: a new question, waiting for claps
    EXPECT_TRUE(R().RecordClaps);
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Stop));
    EXPECT_FALSE(R().Answered);
}

// Playing back the claps of an attempt without claps does nothing (no playback is started that
// would never end); with claps it plays and ends by itself.
TEST_F(RhythmReading, PlayingBackNoClapsDoesNothing) {
    AskWith(1, Quarters(4));
    R().EvaluateAttempt();
    ASSERT_TRUE(R().Answered);
    EXPECT_EQ(Rhythm().ClapCount(), 0);
    ASSERT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Button3));
    W().Trigger(ActionId::Action_ExCtrl_Button3);
    EXPECT_FALSE(R().PlayingBack);
    EXPECT_FALSE(h->K().MidiPlayer().Playing());
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_ExCtrl_Stop));
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_NewQuestion));

    AskWith(1, Quarters(4));
    const int64_t reference = WaitForReference();
    TapRhythm(reference);
    for (int i = 0; i < 1000 && !R().Answered; ++i)
        RunTo(Now() + 5 * kMs);
    ASSERT_TRUE(R().Answered);
    W().Trigger(ActionId::Action_ExCtrl_Button3);
    EXPECT_TRUE(R().PlayingBack);
    EXPECT_TRUE(R().PlayingAnswer);
    EXPECT_LT(h->PlayToEnd(60'000), 60'000);
    EXPECT_FALSE(R().PlayingBack);
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Button3));
}

// Playing the rhythm: after the lead-in bar each bar is underlined in turn, and the end of the
// last bar stops the playback with the buttons as they were.
TEST_F(RhythmReading, PlayingTheRhythmUnderlinesEachBarAndEndsByItself) {
    Start(2, true, true);
    AskWith(2, Quarters(8));
    R().EvaluateAttempt();  // the rhythm can be heard once the attempt is judged
    ASSERT_FALSE(R().RecordClaps);
    ASSERT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Button4));
    W().ClearLog();
    W().Trigger(ActionId::Action_ExCtrl_Button4);
    EXPECT_TRUE(R().PlayingBack);
    EXPECT_FALSE(R().PlayingAnswer);
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_Stop));
    EXPECT_LT(h->PlayToEnd(60'000), 60'000);
    std::vector<std::string> marks;
    for (const std::string& line : W().Log())
        if (line.rfind("MarkBar", 0) == 0) marks.push_back(line);
    EXPECT_EQ(marks,
              (std::vector<std::string>{"MarkBar 1", "MarkBar 2", "MarkBar 3", "MarkBar 0"}));
    EXPECT_FALSE(R().PlayingBack);
    EXPECT_EQ(R().ClapPosition, -1);
    EXPECT_FALSE(W().ActionEnabled(ActionId::Action_ExCtrl_Stop));
    EXPECT_TRUE(W().ActionEnabled(ActionId::Action_ExCtrl_RepeatQuestion));
}

// Each input's measured latency is taken off its taps: the user taps every note that late on
// the metronome's clock and the attempt is still exact; without the latency the same taps are
// late. The lamp of the clap pad is lit while a tap is held.
TEST_F(RhythmReading, TheLatencyOfEachInputIsTakenOffItsTaps) {
    struct Case {
        TapSource source;
        int latencyMs;
    };
    TapLatencies latencies;
    for (const Case c : {Case{TapSource::kKeyboard, 60}, Case{TapSource::kMouse, 75},
                         Case{TapSource::kMidi, 90}, Case{TapSource::kMicrophone, 55}})
        latencies.Set(c.source, c.latencyMs);
    for (const Case c : {Case{TapSource::kKeyboard, 60}, Case{TapSource::kMouse, 75},
                         Case{TapSource::kMidi, 90}, Case{TapSource::kMicrophone, 55}}) {
        for (bool calibrated : {true, false}) {
            SCOPED_TRACE(static_cast<int>(c.source) * 10 + calibrated);
            K().SetTapLatencies(calibrated ? latencies : TapLatencies{});
            AskWith(1, Quarters(4));
            const int64_t reference = WaitForReference();
            for (int i = 0; i < 4; ++i) {
                const int64_t at = reference + (Rhythm().Note(i).Onset + c.latencyMs) * kMs;
                RunTo(at);
                switch (c.source) {
                    case TapSource::kMidi:
                        Midi(0x99, 38, 90);
                        break;
                    case TapSource::kMicrophone:
                        R().Clap(true, at, 0);
                        break;
                    default:
                        K().Tap(c.source, true, at);
                }
                EXPECT_TRUE(W().ClapLampLit());
                RunTo(at + 50 * kMs);
                if (c.source == TapSource::kMidi)
                    Midi(0x89, 38, 0);
                else if (c.source != TapSource::kMicrophone)
                    K().Tap(c.source, false, at + 50 * kMs);
                else
                    R().EndClap(true, 0);
                EXPECT_FALSE(W().ClapLampLit());
            }
            for (int i = 0; i < 1000 && !R().Answered; ++i)
                RunTo(Now() + 5 * kMs);
            ASSERT_TRUE(R().Answered);
            ASSERT_EQ(Rhythm().ClapCount(), 4);
            EXPECT_EQ(Rhythm().Clap(2).Time - Rhythm().Note(1).Onset, calibrated ? 0 : c.latencyMs);
            if (calibrated)
                EXPECT_EQ(R().LastScore, 100);
            else
                EXPECT_LT(R().LastScore, 100);
        }
    }
}

// A user 30 ms late with a spread of 5 ms: the measurement finds the 30 ms, and with it taken
// off the same user's attempt at strict judging (exact within 20 ms) is exact; without it the
// taps are late.
TEST_F(RhythmReading, AfterMeasuringTheLatencyTheSameTapsScoreFull) {
    UseSetup([](tExSetupV5& s) { s.RhythmEx(exercise::kRhythmReading).SetStrictness(2); });
    const int jitter[] = {-5, 5, 0, 3, -3, 5, -5, 1, -1, 4, -4, 2, -2, 5, -5, 0};
    std::vector<double> taps;
    for (int i = 0; i < 16; ++i)
        taps.push_back(i * 500.0 + 30 + jitter[i]);
    const TapCalibration c = CalibrateTaps(taps, 120);
    EXPECT_NEAR(c.offsetMs, 30, 2);
    for (bool calibrated : {false, true}) {
        SCOPED_TRACE(calibrated);
        TapLatencies l;
        if (calibrated) l.Set(TapSource::kKeyboard, int(std::lround(c.offsetMs)));
        K().SetTapLatencies(l);
        AskWith(1, Quarters(4));
        const int64_t reference = WaitForReference();
        for (int i = 0; i < 4; ++i) {
            const int64_t at = reference + (Rhythm().Note(i).Onset + 30 + jitter[i]) * kMs;
            RunTo(at);
            K().Tap(TapSource::kKeyboard, true, at);
            K().Tap(TapSource::kKeyboard, false, at + 40 * kMs);
        }
        for (int i = 0; i < 1000 && !R().Answered; ++i)
            RunTo(Now() + 5 * kMs);
        ASSERT_TRUE(R().Answered);
        if (calibrated)
            EXPECT_EQ(R().LastScore, 100);
        else
            EXPECT_LT(R().LastScore, 100);
    }
}

// While the latency is measured, MIDI and microphone taps go to the measurement and not to the
// exercise, and the clicks to tap along to come 500 ms apart from the moment reported.
TEST_F(RhythmReading, TheMeasurementHearsEveryInputAndGetsEvenClicks) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    Start(1, false);
    mic.user = exercise::kRhythmReading;
    AskWith(1, Quarters(4));
    std::vector<std::pair<TapSource, bool>> heard;
    K().tapProbe = [&](TapSource s, bool pressed, int64_t) { heard.emplace_back(s, pressed); };
    Midi(0x99, 38, 100);
    Midi(0x89, 38, 0);
    h->Deliver(MakeMicClapEvent(Now()));
    EXPECT_EQ(heard, (std::vector<std::pair<TapSource, bool>>{{TapSource::kMidi, true},
                                                              {TapSource::kMidi, false},
                                                              {TapSource::kMicrophone, true}}));
    EXPECT_EQ(Rhythm().ClapCount(), 0);

    R().Stop(true, false);
    Settings().SetSyncroDelay(30);
    K().ApplyProgramSettings();
    h->port.Take();
    const int64_t start = Now();
    const int64_t first = K().PlayClicks(16);
    EXPECT_EQ(first - start, (20 + 30) * kMs);
    h->PlayToEnd();
    std::vector<int64_t> clicks;
    for (const auto& sent : h->port.Take())
        if ((sent.message & 0xF0) == 0x90 && MidiData2(sent.message) > 0 && sent.dueNs >= 0)
            clicks.push_back(sent.dueNs);
    ASSERT_EQ(clicks.size(), 16u);
    EXPECT_EQ(clicks.front(), first - 30 * kMs);  // heard the sync delay after it is sent
    for (size_t i = 1; i < clicks.size(); ++i)
        EXPECT_EQ(clicks[i] - clicks[i - 1], 500 * kMs) << i;
    K().EndClicks();
    EXPECT_FALSE(K().MidiPlayer().Playing());
    K().tapProbe = nullptr;
    Midi(0x99, 38, 100);
    EXPECT_TRUE(R().Clapping);  // the exercise has its taps again
}

// A stored latency beyond what any input has is a tap on the wrong click: it is limited.
TEST(TapLatencies, AreLimitedAndCorrectTheirOwnInputOnly) {
    TapLatencies l;
    l.Set(TapSource::kMouse, 5000);
    l.Set(TapSource::kMidi, -5000);
    EXPECT_EQ(l.Of(TapSource::kMouse), TapLatencies::kLimitMs);
    EXPECT_EQ(l.Of(TapSource::kMidi), -TapLatencies::kLimitMs);
    EXPECT_EQ(l.Correct(TapSource::kMouse, 1'000'000'000), 600'000'000);
    EXPECT_EQ(l.Correct(TapSource::kKeyboard, 1'000'000'000), 1'000'000'000);
}

// The time limit runs from the start of the attempt until the first clap; running out before
// any clap judges the attempt as missed.
TEST_F(RhythmReading, TheTimeLimitEndsWithTheFirstClapOrJudgesAnAttemptWithoutClaps) {
    Start(1, false);
    R().TimeLimitOn = true;
    AskWith(1, Quarters(4));
    EXPECT_TRUE(W().TimerRunning(TimerId::QuestionTimeLimitTimer));
    K().Tap(TapSource::kKeyboard, true, 0);
    EXPECT_FALSE(W().TimerRunning(TimerId::QuestionTimeLimitTimer));
    K().Tap(TapSource::kKeyboard, false, 0);
    R().TimeOut();  // a stale tick after the first clap changes nothing
    EXPECT_FALSE(R().Answered);

    AskWith(1, Quarters(4));
    EXPECT_TRUE(W().TimerRunning(TimerId::QuestionTimeLimitTimer));
    R().TimeOut();
    ASSERT_TRUE(R().Answered);
    EXPECT_EQ(R().LastScore, 0);
    EXPECT_FALSE(R().RecordClaps);
}

// "Clap the same rhythm again" is offered after the verdict only when the setup allows it; the
// new attempt keeps the rhythm.
TEST_F(RhythmReading, TheSameRhythmIsClappedAgainOnlyWhenAllowed) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        AskWith(1, Quarters(4));
        if (allowed)
            R().AllowedOptions |= 1u << 10;
        else
            R().AllowedOptions &= ~(1u << 10);
        R().EvaluateAttempt();
        EXPECT_EQ(W().ActionEnabled(ActionId::Action_ExCtrl_RepeatQuestion), allowed);
        if (!allowed) continue;
        const std::vector<tRhythmNote> before(Rhythm().Notes(0).begin(), Rhythm().Notes(0).end());
        W().Trigger(ActionId::Action_ExCtrl_RepeatQuestion);
        EXPECT_TRUE(R().RecordClaps);
        EXPECT_FALSE(R().Answered);
        ASSERT_EQ(Rhythm().NoteCount(), int(before.size()));
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(Rhythm().Note(int(i)).Duration, before[i].Duration);
    }
}

// Judging note lengths switches the microphone off (it hears no releases); the metronome sound
// switch reaches the player.
TEST_F(RhythmReading, NoteLengthsTurnTheMicrophoneOffAndTheMetronomeSoundToggles) {
    HeadlessMicrophone mic;
    HeadlessKernel::Options o;
    o.microphone = &mic;
    Make(o);
    Start(1, false);
    W().SetActionEnabled(ActionId::Action_AnswerInput_Microphone, true);
    W().Trigger(ActionId::Action_AnswerInput_Microphone);
    ASSERT_EQ(mic.user, exercise::kRhythmReading);
    Settings().SetOn(setting::kEvaluateNoteLength, false);
    W().SetActionChecked(ActionId::Menub_EvaluateNoteLength, false);
    W().Trigger(ActionId::Menub_EvaluateNoteLength);
    EXPECT_TRUE(Settings().On(setting::kEvaluateNoteLength));
    EXPECT_TRUE(W().ActionChecked(ActionId::Menub_EvaluateNoteLength));
    EXPECT_FALSE(W().ActionChecked(ActionId::Action_AnswerInput_Microphone));
    EXPECT_EQ(mic.user, kMicOwnerNone);
    AskWith(1, Quarters(4));
    EXPECT_TRUE(Rhythm().EvaluateLength);

    const bool sound = K().MidiPlayer().MetronomeSound();
    W().SetActionChecked(ActionId::Action_MetronomeSound, sound);
    W().Trigger(ActionId::Action_MetronomeSound);
    EXPECT_EQ(K().MidiPlayer().MetronomeSound(), !sound);
    EXPECT_EQ(Settings().On(setting::kMetronomeSound), !sound);
    W().Trigger(ActionId::Action_MetronomeSound);
    EXPECT_EQ(K().MidiPlayer().MetronomeSound(), sound);
}

}  // namespace
}  // namespace vltest
