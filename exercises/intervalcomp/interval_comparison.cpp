/*
 * Builds a question from two catalogue intervals, plays them in turn and scores the choice by
 * comparing their spans in semitones. ApplySetup fills Items and PlayStyles and has to run before
 * NewQuestion, which draws two items, turns them into TonesA and TonesB and queues them with
 * marks. The marks reach PlaybackEvent, which moves the sounding shape from A to B and enables the
 * repeat button. Answer closes the question; from then on the displays get the tones, and the
 * buttons A and B replay instead of answering. Empty TonesA means that there is no question to
 * play or answer.
 */
#include "exercises/intervalcomp/interval_comparison.h"

#include <algorithm>

#include "base/texts.h"
#include "exercises/base/exercise_texts.h"
#include "music/catalog.h"

namespace vl {

TIntervalSam::TIntervalSam(ExerciseHost& host) : tInstrumentExercise(host) {
    StaffOption1 = true;
    // The button indices mean the same in all methods: 0 starts a new question, 1 repeats the
    // pair, 2 plays A, 3 plays B and 4 stops.
    WinState.Buttons[1].ImageIndex = kPicPlayQuestion;
    WinState.Buttons[2].ImageIndex = kPicPlayA;
    WinState.Buttons[3].ImageIndex = kPicPlayB;
    WinState.ViewFlags = view::kButtonsAB;
}

void TIntervalSam::ApplyTexts() {
    TExerciseBaseClass::ApplyTexts();
    WinState.Buttons[2].Caption = InterfaceText(txt::kPlayA);
    WinState.Buttons[3].Caption = InterfaceText(txt::kPlayB);
    if (IsActive()) {
        Win().SetActionCaption(ControlAction(2), WinState.Buttons[2].Caption);
        Win().SetActionCaption(ControlAction(3), WinState.Buttons[3].Caption);
    }
}

// Fewer than two tones give 0. The result is negative if the second tone is the lower one; 60 and
// 67 give 7.
int TIntervalSam::Span(const std::vector<tToneRec>& tones) {
    return tones.size() >= 2 ? tones[1].pitch - tones[0].pitch : 0;
}

void TIntervalSam::ApplySetup() {
    const tToneExSetup& s = host_.Setup().ToneEx(3);
    PlayStyles.clear();
    if (s.PlayHarmonic()) PlayStyles.push_back(psSimultaneous);
    if (s.PlayArpeggioUp()) PlayStyles.push_back(psArpUpHeld);
    if (s.PlayArpeggioDown()) PlayStyles.push_back(psArpDownHeld);
    // NewQuestion draws an index into PlayStyles, so the list must not stay empty.
    if (PlayStyles.empty()) PlayStyles.push_back(psSimultaneous);

    // Limits that are equal or reversed still give a range of at least one root.
    const tRootsSetup roots = s.EffectiveRoots();
    const int lo = std::min(roots.LowerLimit(), roots.UpperLimit());
    const int hi = std::max(roots.LowerLimit(), roots.UpperLimit());
    LowKey = static_cast<uint8_t>(lo);
    // NewQuestion adds a random offset drawn from KeySpan to LowKey. Limits of 48 and 72 give
    // LowKey 48 and KeySpan 24.
    KeySpan = static_cast<uint8_t>(std::max(1, hi - lo));
    BuiltInRange = !s.AdvancedRoots();
    CommonRoot = s.CommonRoot();

    const tChordData& data = host_.Catalog();
    Items.clear();
    for (int i = 1; i <= kBuiltInIntervals; ++i) {
        if (!s.Item(i) || data.IsEmpty(CatalogSection::Intervals, i)) continue;
        TSessionData d;
        d.Tones = data.Tones(CatalogSection::Intervals, i);
        // Relative pitches can be put on any root. BuildTones adds the reference again where it
        // needs a tone's letter.
        for (tToneDef& t : d.Tones)
            t.pitch = static_cast<int8_t>(t.pitch - kCatalogReferencePitch);
        d.Name = data.Name(CatalogSection::Intervals, i);
        d.Entry = i;
        Items.push_back(std::move(d));
    }

    const tExOptionWords words = s.Options();
    AllowedOptions = words.AllowedOptions;
    ForcedOptions = words.ForcedOptions;
    OptionValues1 = words.OptionValues1;
    OptionValues2 = words.OptionValues2;
    TExerciseBaseClass::ApplySetup();
}

// The state is stored even while the exercise is inactive, so that Activate can draw it later. The
// view flag is set for the two verdict states and cleared for sounding and hidden.
void TIntervalSam::SetShapeState(int which, int state) {
    shapeState_[which] = state;
    const uint32_t bit = which == 0 ? view::kShapeA : view::kShapeB;
    if (state == kShapeSmaller || state == kShapeLarger)
        WinState.ViewFlags |= bit;
    else
        WinState.ViewFlags &= ~bit;
    if (!IsActive()) return;
    ExerciseWindow& w = Win();
    const ShapeId id = which == 0 ? ShapeId::ShapeA : ShapeId::ShapeB;
    w.SetShapeTag(id, state);
    if (state != kShapeHidden)
        w.SetShapeColour(id, state == kShapeSounding ? kShapeYellow
                             : state == kShapeLarger ? kShapeGreen
                                                     : kShapeRed);
    w.SetShapeVisible(id, state != kShapeHidden);
}

// Puts an item's relative tones on the root. A tone's letter is counted from the root's letter by
// the item's own letter distance, so a fifth on D (62) becomes 69 and takes the letter four steps
// above D, which is A.
std::vector<tToneRec> TIntervalSam::BuildTones(const TSessionData& item, int root) {
    std::vector<tToneRec> tones;
    const int rootLetter = FlatSpelling[static_cast<size_t>(Mod(root, 12))].letter;
    for (const tToneDef& stored : item.Tones) {
        tToneRec t;
        t.pitch = static_cast<int8_t>(std::clamp(root + stored.pitch, 0, 127));
        tToneDef absolute = stored;
        absolute.pitch = static_cast<int8_t>(stored.pitch + kCatalogReferencePitch);
        const int letter = ToneLetter(absolute);
        int degree = rootLetter % 7 + letter;
        t.chordLetter = static_cast<uint8_t>(letter);
        t.spelling = static_cast<int8_t>(SpellInKey(t.pitch, degree, 0, kMajor, false));
        t.degree = static_cast<uint8_t>(Mod(degree, 7));
        t.noteValue = 1;
        t.loudness = 3;
        t.displayState = tToneRec::kQuestion;
        tones.push_back(t);
    }
    // The end mark keeps A and B apart when ShowDisplays joins both lists into one.
    if (!tones.empty()) tones.back().groupMarker = tToneRec::kChordEnd;
    Win().AssignGuitarStrings(tones);
    return tones;
}

void TIntervalSam::NewQuestion() {
    // With a single item the loop below, which draws B until it differs from A, would never end.
    // The start button is switched off instead.
    if (ItemCount() < 2) {
        SetButtonEnabled(0, false);
        return;
    }
    ExerciseWindow& w = Win();
    RandomSource& random = host_.Random();
    WinState.ViewFlags &= ~(view::kShapeA | view::kShapeB);
    w.StopTimer(TimerId::Timer_ButtonFlash);
    w.StopTimer(TimerId::AutoNewQuestTimer);
    EnablePlayStyleActions();
    // Answer replaces these captions with the intervals' names in a smaller size, so the letters
    // are put back for each question.
    w.SetButtonAB(0, "&A", 36);
    w.SetButtonAB(1, "&B", 36);

    ItemA = static_cast<uint8_t>(random.RandomRange(1, ItemCount()));
    do {
        ItemB = static_cast<uint8_t>(random.RandomRange(1, ItemCount()));
    } while (ItemB == ItemA);
    const TSessionData& a = Items[ItemA - 1u];
    const TSessionData& b = Items[ItemB - 1u];
    auto relPitches = [](const TSessionData& d) {
        std::vector<int> p;
        for (const tToneDef& t : d.Tones)
            p.push_back(t.pitch);
        return p;
    };
    const int dA = DisplayShift(relPitches(a), 0);
    const int dB = DisplayShift(relPitches(b), 0);
    // Roots whose upper tone would pass 127 are moved down by octaves.
    auto fit = [](int root, const TSessionData& d) {
        // Starting at 0 makes the test cover the root itself. Root 120 with an upper tone of 12
        // would reach 132 and is lowered to 108; a root that drops below 0 becomes 0.
        int top = 0;
        for (const tToneDef& t : d.Tones)
            top = std::max(top, static_cast<int>(t.pitch));
        while (root + top > 127)
            root -= 12;
        return std::max(root, 0);
    };
    int rootA, rootB;
    if (CommonRoot) {
        // One shift has to serve both intervals: if either is negative the lower one is taken,
        // otherwise the higher. Shifts of -12 and 0 give -12, shifts of 0 and 12 give 12.
        const int s = (dA < 0 || dB < 0) ? std::min(dA, dB) : std::max(dA, dB);
        rootA = rootB = s + LowKey + random.Random(KeySpan);
        // The intervals may need a different number of octaves down, and the lower root fits both.
        // Root 118 stays for an upper tone of 4 but becomes 106 for one of 12, so both use 106.
        rootA = rootB = std::min(fit(rootA, a), fit(rootB, b));
    } else {
        rootA = fit(LowKey + random.Random(KeySpan) + dA, a);
        rootB = fit(LowKey + random.Random(KeySpan) + dB, b);
    }
    PlayStyle = PlayStyles[static_cast<size_t>(random.Random(static_cast<int>(PlayStyles.size())))];

    TonesA = BuildTones(a, rootA);
    TonesB = BuildTones(b, rootB);
    LowNote = HighNote = TonesA.front().pitch;
    for (const auto* v : {&TonesA, &TonesB})
        for (const tToneRec& t : *v) {
            LowNote = std::min<int32_t>(LowNote, t.pitch);
            HighNote = std::max<int32_t>(HighNote, t.pitch);
        }
    ChosenClefLayout = -1;  // the clef is chosen for the new question's range
    Answered = false;
    StoppedByUser = false;
    // The first playback counts too. With PlayLimit 3, PlayOne goes ahead at counts 1 and 2 and
    // refuses at 3.
    PlayCount = 1;
    SetShapeState(0, kShapeSounding);
    SetShapeState(1, kShapeHidden);

    ExercisePlayer& p = host_.Player();
    p.Stop();
    QueuePair(400);
    if (AutoReplay) p.QueueSync(ExerciseNo, kCodeAnswerable);
    p.QueueSync(ExerciseNo, kCodePlaybackFinished);
    p.Start();

    w.SetActionChecked(PlayStyleAction(PlayStyle), true);
    SetInfoText(InterfaceText(txt::kComparePrompt));
    SetButtonEnabled(0, !host_.TutorMode());
    SetButtonEnabled(1, false);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
    SetButtonEnabled(4, true);
    FocusButton(4);
    ShowDisplays();
    TExerciseBaseClass::NewQuestion();
}

// Just fills the queue: the caller stops the player before and adds the finish mark and Start
// afterwards. The mark for A stands behind the pause, so A's shape stays until B begins.
void TIntervalSam::QueuePair(int pauseTicks) {
    ExercisePlayer& p = host_.Player();
    const bool guitar = host_.GuitarOnly();
    p.QueueTones(TonesA, PlayStyle, guitar);
    p.QueueDelay(pauseTicks);
    p.QueueSync(ExerciseNo, kCodeASounded);
    p.QueueTones(TonesB, PlayStyle, guitar);
    p.QueueSync(ExerciseNo, kCodeBSounded);
}

void TIntervalSam::PlayQuestion() {
    if (TonesA.empty()) return;
    ExerciseWindow& w = Win();
    SetShapeState(0, kShapeSounding);
    SetShapeState(1, kShapeHidden);
    w.StopTimer(TimerId::AutoNewQuestTimer);
    StoppedByUser = false;
    ++PlayCount;
    ExercisePlayer& p = host_.Player();
    p.Stop();
    w.StopTimer(TimerId::AutoRepeatQuestionTimer);
    QueuePair(800);
    SetButtonEnabled(4, true);
    FocusButton(4);
    p.QueueSync(ExerciseNo, kCodePlaybackFinished);
    p.Start();
    SetButtonEnabled(1, false);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
}

void TIntervalSam::PlayOne(int which) {
    if (TonesA.empty()) return;
    // The limit holds while the question is open, and a PlayLimit of 0 means no limit. After the
    // answer A and B can be replayed freely.
    if (!Answered && PlayLimit > 0 && PlayCount >= PlayLimit) return;
    ExerciseWindow& w = Win();
    SetButtonEnabled(1, false);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
    SetButtonEnabled(4, true);
    FocusButton(4);
    w.StopTimer(TimerId::AutoNewQuestTimer);
    ++PlayCount;
    ExercisePlayer& p = host_.Player();
    p.Stop();
    w.StopTimer(TimerId::AutoRepeatQuestionTimer);
    if (!Answered) ArmAnswerTimers();
    p.QueueTones(which == 0 ? TonesA : TonesB, PlayStyle, host_.GuitarOnly());
    p.QueueSync(ExerciseNo, kCodePlaybackFinished);
    p.Start();
}

void TIntervalSam::PlaybackEvent(int code) {
    switch (code) {
        case kCodeASounded:
            SetShapeState(0, kShapeHidden);
            SetShapeState(1, kShapeSounding);
            break;
        case kCodeBSounded:
            SetButtonEnabled(1, true);
            for (int which = 0; which < 2; ++which) {
                const uint32_t bit = which == 0 ? view::kShapeA : view::kShapeB;
                if (WinState.ViewFlags & bit)
                    SetShapeState(which, Larger == which + 1 ? kShapeLarger : kShapeSmaller);
                else
                    SetShapeState(which, kShapeHidden);
            }
            break;
        default:
            SharedPlaybackEvent(code);
            break;
    }
}

void TIntervalSam::Stop(bool byUser, bool rearm) {
    StopPlaying(byUser, !TonesA.empty());
    const bool replay = !TonesA.empty() && ReplayAllowed();
    SetButtonEnabled(1, replay);
    SetButtonEnabled(2, replay);
    SetButtonEnabled(3, replay);
    SetButtonEnabled(4, false);
    // An answered question keeps its shapes and offers the next question. An open one loses its
    // sounding shape and offers the repeat.
    if (Answered) {
        FocusButton(0);
    } else {
        FocusButton(1);
        SetShapeState(0, kShapeHidden);
        SetShapeState(1, kShapeHidden);
    }
    if (rearm) StartAutoNewIfDue();
}

void TIntervalSam::ButtonAB(int which) {
    if (TonesA.empty()) return;
    // Before the answer these buttons choose, afterwards they replay. Here A is 0 and B is 1,
    // while Answer expects 1 and 2.
    if (!Answered)
        Answer(which + 1);
    else
        PlayOne(which);
}

void TIntervalSam::Answer(int c) {
    // A second click or a late timeout must not count the same question twice.
    if (Answered || TonesA.empty()) return;
    ExerciseWindow& w = Win();
    host_.Player().Stop();
    w.StopTimer(TimerId::QuestionTimeLimitTimer);
    w.StopTimer(TimerId::AutoRepeatQuestionTimer);
    SetButtonEnabled(0, true);
    SetButtonEnabled(1, true);
    SetButtonEnabled(2, true);
    SetButtonEnabled(3, true);
    SetButtonEnabled(4, false);
    FocusButton(0);
    EnablePlayStyleActions();

    ++QuestionCount;
    LastChoice = static_cast<uint8_t>(c);
    // Equal spans count as B.
    Larger = Span(TonesB) < Span(TonesA) ? 1 : 2;
    // Larger is 1 or 2, so the 0 of a timeout never matches and counts as wrong. Spans of 7 for A
    // and 4 for B give 1.
    const bool correct = c == Larger;
    LastCorrect = correct;
    if (correct) {
        ++Score;
        SetInfoText(InterfaceText(txt::kCorrect));
        LastScore = 100;
    } else {
        SetInfoText(InterfaceText(txt::kWrong));
        LastScore = 0;
    }
    ShowVerdict(correct);

    const int larger = Larger - 1, smaller = 1 - larger;
    SetShapeState(larger, kShapeLarger);
    // A right answer leaves just the larger shape on view, a wrong one shows both.
    SetShapeState(smaller, correct ? kShapeHidden : kShapeSmaller);
    for (tToneRec& t : larger == 0 ? TonesA : TonesB)
        t.displayState = tToneRec::kQuestion;
    for (tToneRec& t : smaller == 0 ? TonesA : TonesB)
        t.displayState = tToneRec::kWrong;
    host_.StartButtonFlash(4);

    // Has to be set before ShowDisplays, which hands over the tones only for an answered question.
    Answered = true;
    ShowScore();
    ShowDisplays();
    w.SetButtonAB(0, Items[ItemA - 1u].Name, 14);
    w.SetButtonAB(1, Items[ItemB - 1u].Name, 14);
    // CheckLessonEnd is asked only within a lesson. Once the lesson has ended, no automatic next
    // question is started.
    const bool lessonEnded = LessonValue != 0 && host_.CheckLessonEnd(ExerciseNo);
    if (!lessonEnded) StartAutoNewIfDue();
}

void TIntervalSam::ShowDisplays() {
    if (!IsActive()) return;
    // Before the answer the displays show nothing that would tell it.
    std::vector<tToneRec> shown;
    if (Answered) {
        shown = TonesA;
        shown.insert(shown.end(), TonesB.begin(), TonesB.end());
    }
    DisplayContent c;
    c.tones = shown;
    c.stackedChords = StaffOption1;
    if (Answered && Larger != 0) {
        // Each interval's name above its notes in the colour of its shape.
        for (int which = 0; which < 2; ++which)
            c.chordLabels.push_back({Items[(which == 0 ? ItemA : ItemB) - 1u].Name,
                                     which == Larger - 1 ? kShapeGreen : kShapeRed});
    }
    c.clefLayout = ClefLayout();
    c.rangeLow = LowNote;
    c.rangeHigh = HighNote;
    // Hidden displays are given the tones as well: one that is switched on later shows this
    // question, not what it last showed.
    ExerciseWindow& w = Win();
    w.ShowTones(DisplayId::Staff, c);
    w.ShowTones(DisplayId::Piano, c);
    w.ShowTones(DisplayId::Guitar, c);
}

void TIntervalSam::Reset(bool clearStatistics) {
    TExerciseBaseClass::Reset(clearStatistics);
    SetButtonEnabled(0, true);
    SetButtonEnabled(1, false);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
    FocusButton(0);
    SetInfoText(InterfaceText(txt::kPressNewQuestion));
    // With Answered set and the tones cleared below, Answer, ButtonAB and the play methods return
    // at once, so the earlier question can be neither answered nor counted again.
    Answered = true;
    HighNote = LowNote = 60;
    ChosenClefLayout = -1;
    TonesA.clear();
    TonesB.clear();
    SetShapeState(0, kShapeHidden);
    SetShapeState(1, kShapeHidden);
    if (IsActive()) {
        Win().SetButtonAB(0, "&A", 36);
        Win().SetButtonAB(1, "&B", 36);
        ShowDisplays();
    }
}

void TIntervalSam::Activate() {
    tInstrumentExercise::Activate();
    // Setting each state to its own value draws it, which SetShapeState left out while the
    // exercise was inactive.
    SetShapeState(0, shapeState_[0]);
    SetShapeState(1, shapeState_[1]);
    ShowDisplays();
}

}  // namespace vl
