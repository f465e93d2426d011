/*
 * Runs an exercise in which the user claps a rhythm shown on the staff and gets a percentage for
 * it. NewRhythm generates the notes, and PlayQuestion sets a time reference, queues metronome bars
 * and arms recording. MidiIn and Tap pass corrected times to Clap and EndClap, while marks from
 * the player reach PlaybackEvent, which advances the bar position and leads to EvaluateAttempt.
 * RecordClaps tells whether an attempt is open and Answered whether it was judged; buttons,
 * drawing and Stop depend on both. Button3 and Button4 replay the claps and the rhythm.
 */
#include "exercises/rhythm/rhythm_reading.h"

#include <algorithm>

#include "base/texts.h"
#include "exercises/base/exercise_texts.h"
#include "sound/midi_out.h"

namespace vl {

namespace {

// Interface texts of the exercise.
constexpr int kTextClapAfterLeadIn = 820;
constexpr int kTextPlayingRhythm = 831;
constexpr int kTextPlayingClaps = 832;
constexpr int kTextPressClap = 1006;
constexpr int kTextStartClapping = 1007;  // control button 1
constexpr int kTextPlayClaps = 1008;      // control button 2
constexpr int kTextPlayRhythm = 1010;     // control button 3

// Bit of AllowedOptions: the same rhythm may be clapped again after the verdict.
constexpr uint32_t kClapAgainAllowed = 1u << 10;

// The sustain pedal's controller.
constexpr int kSustainController = 64;

// An unknown text number gives an empty string, which ApplyTexts takes as "keep the caption".
std::string Text(int n) {
    return InterfaceTextOr(n, "");
}

}  // namespace

TRhythmReading::TRhythmReading(ExerciseHost& host, RhythmOutput* output, Clock& clock)
    : tClapExercise(host),
      output_(output),
      clock_(clock),
      rhythm_(clock, host.Random()),
      recorder_(rhythm_) {
    Rhythm = &recorder_;
    WinState.Buttons[1].ImageIndex = 7;
    WinState.Buttons[2].ImageIndex = 4;
    WinState.Buttons[3].ImageIndex = 3;
    // 129 is view::kClapPad (1) plus view::kStaff (128).
    WinState.ViewFlags = 129;
    // ClapPosition counts bars from 0 and is -1 while none is running; MarkBar counts from 1,
    // hence the "+ 1" in its calls.
    ClapPosition = -1;
    rhythm_.SetOutput(output_);
}

bool TRhythmReading::ClapWithMetronome() const {
    return On(setting::kClapRhythmWithMetronome);
}

bool TRhythmReading::LeadIn() const {
    return On(setting::kPlayLeadIn);
}

int64_t TRhythmReading::SyncDelayNs() const {
    // Milliseconds become nanoseconds. The value is widened first because a 32-bit product would
    // overflow from 2148 ms on.
    return static_cast<int64_t>(host_.Settings().SyncroDelay()) * 1'000'000;
}

// Gives the ticks of a rest before the first note. A rest filling the whole first bar yields 0,
// because PlaybackEvent accounts for it in whole bars.
int TRhythmReading::LeadingRestTicks() const {
    if (rhythm_.NoteCount() == 0) return 0;
    const tRhythmNote& first = rhythm_.Note(0);
    if (!first.IsRest || rhythm_.StartsWithBarRest()) return 0;
    return first.PlayDuration;
}

// Copies the user's options into the rhythm. It runs at the start of each attempt or playback, so
// an option changed in between takes effect at the next start.
void TRhythmReading::SetPlaySwitches() {
    rhythm_.PlaySwitches.playWithMetronome = On(setting::kPlayRhythmWithMetronome);
    rhythm_.PlaySwitches.clapWithMetronome = ClapWithMetronome();
    rhythm_.PlaySwitches.leadIn = LeadIn();
    rhythm_.EvaluateLength = On(setting::kEvaluateNoteLength);
    rhythm_.SetNotationSpacing(host_.Settings().Get(setting::kRhythmSpacing));
}

void TRhythmReading::RepaintMetronome() {
    if (IsActive()) Win().RepaintMetronome();
}

void TRhythmReading::MarkBar(int bar) {
    if (IsActive()) Win().MarkBar(bar);
}

void TRhythmReading::ShowRhythm() {
    rhythm_.SetNotationSpacing(host_.Settings().Get(setting::kRhythmSpacing));
    // The attempt is drawn only once Answered is set, so callers update that flag before calling
    // this.
    if (IsActive()) Win().ShowRhythm(&rhythm_, Answered);
}

// ---- setup, reset, questions ----

void TRhythmReading::ApplyTexts() {
    TExerciseBaseClass::ApplyTexts();
    const int texts[] = {kTextStartClapping, kTextPlayClaps, kTextPlayRhythm};
    for (int i = 1; i <= 3; ++i) {
        const std::string t = Text(texts[i - 1]);
        if (!t.empty()) WinState.Buttons[size_t(i)].Caption = t;
        if (IsActive())
            Win().SetActionCaption(ControlAction(i), WinState.Buttons[size_t(i)].Caption);
    }
}

// The setup must be in the rhythm before NewRhythm generates from it. The new rhythm is only
// shown; recording waits for PlayQuestion.
void TRhythmReading::ApplySetup() {
    const tRhythmExSetup& s = host_.Setup().RhythmEx(exercise::kRhythmReading);
    rhythm_.PrepareRhythm(s);
    rhythm_.SetTempo(s.Speed());
    const tExOptionWords words = s.Options();
    AllowedOptions = words.AllowedOptions;
    ForcedOptions = words.ForcedOptions;
    OptionValues1 = words.OptionValues1;
    OptionValues2 = words.OptionValues2;
    TExerciseBaseClass::ApplySetup();
    NewRhythm();
}

void TRhythmReading::Reset(bool clearStatistics) {
    TExerciseBaseClass::Reset(clearStatistics);
    SetButtonEnabled(0, true);
    for (int i = 1; i <= 4; ++i)
        SetButtonEnabled(i, false);
    SetInfoText(InterfaceText(txt::kPressNewQuestion));
    // No rhythm and no claps until the next question.
    rhythm_.PrepareRhythm(host_.Setup().RhythmEx(exercise::kRhythmReading));
    rhythm_.ResetClaps();
    // Cleared before ShowRhythm, which reads Answered, and so that a late playback mark finds no
    // open attempt to judge.
    Clapping = Answered = LastCorrect = RecordClaps = false;
    LastScore = 100;
    ShowRhythm();
}

void TRhythmReading::NewRhythm() {
    rhythm_.GenerateRhythm();
    Answered = false;
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, true);
    for (int i = 2; i <= 4; ++i)
        SetButtonEnabled(i, false);
    SetInfoText(Text(kTextPressClap));
    // The verdict of the last rhythm does not belong to this one.
    SetInfoIcon(kIconNone);
    rhythm_.ResetClaps();
    ShowRhythm();
}

void TRhythmReading::NewQuestion() {
    NewRhythm();
    PlayQuestion();
}

// Opens an attempt at the current rhythm, also when it is clapped again. The rhythm itself is not
// played. Without notes it returns before changing anything.
void TRhythmReading::PlayQuestion() {
    if (rhythm_.NoteCount() == 0) return;
    Win().StopTimer(TimerId::AutoNewQuestTimer);
    Answered = false;
    rhythm_.ResetClaps();
    ShowRhythm();
    for (int i = 0; i <= 3; ++i)
        SetButtonEnabled(i, false);
    PlayingBack = false;
    host_.Player().Stop();
    rhythm_.ClapsBegun = false;
    rhythm_.LeadInPlaying = false;
    SetPlaySwitches();

    // The reference follows what the user hears.
    rhythm_.RecordClap(true, clock_.MonotonicNs() + SyncDelayNs());
    // Clapped into the microphone, the metronome's clicks are heard by it too: its clap
    // detector learns when (the output's delay and the microphone's latency after the
    // player's moment) so that it takes none of them for a clap.
    const bool microphone = Win().ActionChecked(ActionId::Action_AnswerInput_Microphone);
    host_.ExpectClicksAtMicrophone(
        microphone, SyncDelayNs() + Latency.Of(TapSource::kMicrophone) * int64_t{1'000'000});
    SetInfoText(LeadIn() ? Text(kTextClapAfterLeadIn) : clappingText_);
    // With the metronome, waiting bars repeat until the user claps. With only a lead-in, one bar
    // sounds. With neither, nothing is queued and the first clap sets the time in Clap.
    if (ClapWithMetronome())
        QueueWaitingBar();
    else if (LeadIn())
        rhythm_.PlayMetronomeBar(ExerciseNo, kCodeClapLeadInEnd, true, true, 0);

    RecordClaps = true;
    SetButtonEnabled(4, true);
    if (IsActive()) Win().FocusClapPad();
    // The base version is named explicitly: a plain NewQuestion() would come back here through the
    // override and never end.
    TExerciseBaseClass::NewQuestion();
    // A limit that is already running is left alone, so the user's remaining time is not extended.
    if (TimeLimitOn && !Win().TimerRunning(TimerId::QuestionTimeLimitTimer)) host_.StartTimeLimit();
}

void TRhythmReading::QueueWaitingBar() {
    // The bar carries two marks. The one shortly before its end lets PlaybackEvent queue the
    // following bar in time, and the one at its end is the bar line.
    rhythm_.PlayMetronomeBar(ExerciseNo, kCodeWaitingBarEnd, true, true, kCodeBeforeWaitingEnd);
}

// ---- input ----

void TRhythmReading::MidiIn(uint32_t message) {
    const int type = MidiStatus(message) & 0xF0;
    const int d1 = MidiData1(message), d2 = MidiData2(message);
    const int64_t stamp = host_.InputTimeNs();
    // A stamp of 0 means the input carried no time, so the current clock is used.
    const int64_t at = Latency.Correct(TapSource::kMidi, stamp != 0 ? stamp : clock_.MonotonicNs());
    if (type == 0x90 && d2 > 0) {
        Clap(false, at, d2);
    } else if (type == 0x80 || type == 0x90) {
        // A note-on with velocity 0 also lands here, since the branch above takes only velocities
        // over 0; MIDI devices may send it as a release.
        EndClap(false, at);
    } else if (type == 0xB0 && d1 == kSustainController) {
        // Pedals send any value from 64 up for "pressed", and some send it again while held:
        // only the change to pressed acts.
        const bool pressed = d2 >= 64;
        // For the values 70, 100, 0, 90 only 70 and 90 act. pedalDown_ is stored before the early
        // return, so a release prepares the next press.
        const bool changed = pressed && !pedalDown_;
        pedalDown_ = pressed;
        if (!changed) return;
        if (WinState.Buttons[4].Enabled)
            Stop(false, true);
        else
            AutoNewQuestion();
    }
}

// The time is corrected here, so Clap is told that it is no microphone clap and does not correct
// it twice. Strength 0 keeps the rhythm sound's own loudness.
void TRhythmReading::Tap(TapSource source, bool pressed, int64_t timeNs) {
    const int64_t at = Latency.Correct(source, timeNs != 0 ? timeNs : clock_.MonotonicNs());
    if (pressed)
        Clap(false, at, 0);
    else
        EndClap(false, at);
}

void TRhythmReading::Clap(bool fromMicrophone, int64_t value, int spare) {
    if (fromMicrophone)
        value = Latency.Correct(TapSource::kMicrophone, value != 0 ? value : clock_.MonotonicNs());
    // Only one clap can be held: a new one ends the previous one at the same moment.
    if (Clapping) EndClap(false, value);
    if (RecordClaps) {
        const int64_t at = value != 0 ? value : clock_.MonotonicNs();
        // Read before the clap is recorded, because recording it changes the count.
        const bool first = rhythm_.ClapCount() == 0;
        if (!ClapWithMetronome() && !rhythm_.ClapsBegun) {
            // The first clap starts the clock; a leading rest is taken as already counted.
            rhythm_.LeadInPlaying = false;
            const int rest = LeadingRestTicks();
            const int tempo =
                std::clamp(rhythm_.Tempo(), tRhythmExSetup::kMinSpeed, tRhythmExSetup::kMaxSpeed);
            // A tick lasts 90 / tempo ms: a rest of 480 ticks takes 480 ms at tempo 90 and 720 ms
            // at tempo 60. The reference is put that far before the clap, so the clap falls on the
            // first note after the rest.
            const int64_t restMs = static_cast<int64_t>(rest) * 90 / tempo;
            rhythm_.RecordClap(true, at - restMs * 1'000'000);
            host_.Player().Stop();
            ClapPosition = 0;
            if (output_) {
                // The clap is already "rest" ticks into the first bar, so its end mark comes after
                // what remains: 750 ticks for a 1000-tick bar with a 250-tick rest.
                // PlayMetronomeBars then counts one bar fewer.
                output_->PutDelay(2, rhythm_.BarLength() - rest);
                output_->PutSync(2, ExerciseNo, kCodeClappedBar);
            }
            rhythm_.PlayMetronomeBars(ExerciseNo, rhythm_.Bars() - 1);
            RepaintMetronome();
        }
        rhythm_.RecordClap(false, at);
        // Once the user claps, the time to begin is over: the rhythm sets the pace.
        if (first) Win().StopTimer(TimerId::QuestionTimeLimitTimer);
        if (first && LeadIn()) SetInfoText(clappingText_, true);
    }
    if (!fromMicrophone && output_) {
        // The tap sounds at once with the rhythm sound, as loud as it was struck.
        tapVoice_ = output_->RhythmSound();
        if (spare > 0) tapVoice_.Attack = std::clamp(spare, 1, 127);
        output_->TapOnNow(tapVoice_);
        tapSounding_ = true;
    }
    Clapping = true;
    if (IsActive()) Win().SetClapLamp(true);
}

void TRhythmReading::StopClapSound() {
    if (!tapSounding_ || !output_) return;
    // Releases the voice stored when the tap began, which still matches if the rhythm sound has
    // been changed since.
    output_->TapOffNow(tapVoice_);
    tapSounding_ = false;
}

// ---- playback marks ----

void TRhythmReading::PlaybackEvent(int code) {
    switch (code) {
        case kCodeLeadInEnd:
            ClapPosition = 0;
            MarkBar(1);
            SetInfoText(Text(PlayingAnswer ? kTextPlayingClaps : kTextPlayingRhythm), true);
            if (!On(setting::kPlayRhythmWithMetronome)) RepaintMetronome();
            break;
        case kCodePlayedBar:
            // With four bars, the first mark gives position 1 and underlines bar 2; the fourth
            // gives 4, which is no longer below Bars(), and playback stops.
            ++ClapPosition;
            MarkBar(ClapPosition + 1);
            if (ClapPosition < rhythm_.Bars())
                Win().StartTimer(TimerId::Timer_PageScroller);
            else
                Stop(false, true);
            break;
        case kCodeClapLeadInEnd:
            RepaintMetronome();
            SetInfoText(clappingText_, true);
            break;
        case kCodeClappedBar:
            // No end check is needed here: the last bar reports itself with kCodeLastClappedBar.
            ++ClapPosition;
            MarkBar(ClapPosition + 1);
            Win().StartTimer(TimerId::Timer_PageScroller);
            break;
        case kCodeBeforeWaitingEnd:
            if (!rhythm_.ClapsBegun) {
                const bool restFirst = rhythm_.NoteCount() > 0 && rhythm_.Note(0).IsRest;
                // While this is set, a clap before the coming bar line counts as an early start of
                // the next bar. It stays off when the rhythm opens with a short rest, as its first
                // note is not due at the bar line.
                rhythm_.LeadInPlaying = !restFirst || rhythm_.StartsWithBarRest();
                QueueWaitingBar();
            } else {
                // The user began in the bar that is ending: count the remaining bars.
                rhythm_.LeadInPlaying = false;
                // A one-bar rhythm has no bars left to count; the mark at the end of this bar
                // judges it.
                if (rhythm_.Bars() < 2) break;
                // Bars done when this one ends: normally 1, or 2 if a bar of rest came first.
                // Position 1 was set for an early clap after such a rest, so it also becomes 2.
                // Four bars without a bar rest leave three to play.
                ClapPosition = ClapPosition > 0 ? 2 : 1 + (rhythm_.StartsWithBarRest() ? 1 : 0);
                rhythm_.PlayMetronomeBars(ExerciseNo, rhythm_.Bars() - ClapPosition);
            }
            break;
        case kCodeWaitingBarEnd:
            if (!rhythm_.ClapsBegun) {
                // The next bar is the first bar of the rhythm.
                rhythm_.RecordClap(true);
                SetInfoText(clappingText_, true);
            } else if (rhythm_.Bars() > 1 || rhythm_.LeadInPlaying) {
                const int barRest = rhythm_.StartsWithBarRest() ? 1 : 0;
                if (rhythm_.LeadInPlaying) {
                    // The first clap came just before the bar line.
                    rhythm_.RecordClap(true);
                    if (ClapPosition <= 0 && barRest) ClapPosition = 1;
                } else if (ClapPosition <= 0) {
                    ClapPosition = 1 + barRest;
                }
                MarkBar(ClapPosition + 1);
            } else {
                // The only bar of the rhythm has ended and was clapped, so the attempt is
                // complete.
                EvaluateAttempt();
            }
            rhythm_.LeadInPlaying = false;
            if (!ClapWithMetronome()) RepaintMetronome();
            break;
        case kCodeLastClappedBar:
            EvaluateAttempt();
            break;
        default:
            break;
    }
}

// ---- the verdict ----

void TRhythmReading::EvaluateAttempt() {
    // Each attempt is judged once: the flag is cleared below, and a later mark or timeout returns
    // here.
    if (!RecordClaps) return;
    Answered = true;
    RecordClaps = false;
    ExerciseWindow& w = Win();
    w.StopTimer(TimerId::QuestionTimeLimitTimer);
    host_.Player().Stop();
    ClapPosition = -1;
    w.StopTimer(TimerId::Timer_PageScroller);
    SetButtonEnabled(4, false);
    SetButtonEnabled(2, true);
    SetButtonEnabled(3, true);
    SetButtonEnabled(1, (AllowedOptions & kClapAgainAllowed) != 0);

    const int pass = host_.Settings().Get(setting::kPassPercentage);
    std::string verdict;
    const int score = rhythm_.Evaluate(pass, verdict);
    LastScore = score;
    // Reaching the pass percentage is enough: with a pass mark of 80, a score of 80 is correct.
    LastCorrect = score >= pass;
    SetInfoText(verdict);
    ShowVerdict(LastCorrect);
    ++QuestionCount;
    // Percentages are summed, not correct answers: scores of 80 and 60 give 140 after two
    // questions.
    Score += LastScore;
    ShowScore();
    ShowRhythm();
    ScrollStaff(0);

    // When the lesson ends, no next question is scheduled and button 0 stays disabled.
    if (host_.TutorMode() && host_.CheckLessonEnd(ExerciseNo)) return;
    StartAutoNewIfDue();
    SetButtonEnabled(0, true);
    // A focused clap pad keeps the focus. Otherwise button 0 gets it after a correct answer or
    // when clapping again is not possible.
    if (!IsActive() || !w.ClapPadFocused())
        if (LastCorrect || !WinState.Buttons[1].Enabled) FocusButton(0);
    RepaintMetronome();
}

void TRhythmReading::TimeOut() {
    // The limit covers only the time to begin. Without a clap the empty attempt is judged; once
    // clapping has started, a timeout does nothing.
    if (RecordClaps && rhythm_.ClapCount() == 0) EvaluateAttempt();
}

// ---- playback ----

void TRhythmReading::Button3() {
    // Without claps there is nothing to play, and no playback would ever end.
    if (rhythm_.ClapCount() == 0) return;
    Win().StopTimer(TimerId::AutoNewQuestTimer);
    SetPlaySwitches();
    PlayingBack = true;
    // Set before PlaybackEvent can run, which picks the information text by it.
    PlayingAnswer = true;
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, false);
    host_.Player().Stop();
    if (LeadIn())
        SetInfoText(Text(kTextClapAfterLeadIn), true);
    else
        PlaybackEvent(kCodeLeadInEnd);
    if (!rhythm_.PlayClaps(ExerciseNo)) {
        // Nothing could be played, so the buttons are restored at once; false keeps this from
        // scheduling a new question.
        Stop(false, false);
        return;
    }
    SetButtonEnabled(4, true);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
    FocusButton(4);
    SetInfoIcon(kIconNone, true);
}

void TRhythmReading::Button4() {
    if (rhythm_.NoteCount() == 0 || !output_) return;
    Win().StopTimer(TimerId::AutoNewQuestTimer);
    SetPlaySwitches();
    PlayingBack = true;
    PlayingAnswer = false;
    for (int i = 0; i <= 3; ++i)
        SetButtonEnabled(i, false);
    host_.Player().Stop();
    if (LeadIn())
        SetInfoText(Text(kTextClapAfterLeadIn), true);
    else
        PlaybackEvent(kCodeLeadInEnd);
    rhythm_.PlayRhythm(ExerciseNo, 0, LeadIn());
    SetButtonEnabled(4, true);
    FocusButton(4);
    SetInfoIcon(kIconNone, true);
}

// Ends an attempt or a playback, whether interrupted or finished. An open attempt is dropped
// without a score, and the same rhythm can be clapped again.
void TRhythmReading::Stop(bool byUser, bool atPlaybackEnd) {
    (void)byUser;
    ExerciseWindow& w = Win();
    w.StopTimer(TimerId::Timer_PageScroller);
    ClapPosition = -1;
    host_.Player().Stop();
    host_.ExpectClicksAtMicrophone(false, 0);
    ShowInfo();
    if (!Answered) SetInfoText(Text(kTextPressClap));
    RecordClaps = false;
    // In tutor mode an unanswered rhythm cannot be skipped.
    SetButtonEnabled(0, Answered || !host_.TutorMode());
    SetButtonEnabled(1, !Answered || (AllowedOptions & kClapAgainAllowed) != 0);
    SetButtonEnabled(4, false);
    // After a playback both replay buttons return. After a dropped attempt the focus goes to
    // button 1, or to button 0 if that fails.
    if (PlayingBack) {
        PlayingBack = false;
        SetButtonEnabled(2, true);
        SetButtonEnabled(3, true);
        MarkBar(0);
    } else if (!FocusButton(1)) {
        FocusButton(0);
    }
    ScrollStaff(0);
    RepaintMetronome();
    ShowRhythm();
    if (atPlaybackEnd) StartAutoNewIfDue();
}

}  // namespace vl
