// The tone exercises: setup, the question bag, building and playing a question, stop and reset.
// Answer input and evaluation are in tones_answer.cpp.
#include "exercises/tones/tones_exercise.h"

#include <algorithm>

#include "base/messages.h"
#include "base/texts.h"
#include "exercises/base/exercise_texts.h"
#include "music/catalog.h"

namespace vl {

namespace {

// Takes a distance in semitones from a major tonic and folds it into one octave, so 14 counts as 2
// and is in the scale, while 6 is not. Minor keys are tested with the same table: the caller first
// takes three semitones off per unit of mode, so a minor third (3) becomes 0.
constexpr bool InMajorScale(int pc) {
    switch (Mod(pc, 12)) {
        case 0:
        case 2:
        case 4:
        case 5:
        case 7:
        case 9:
        case 11:
            return true;
        default:
            return false;
    }
}

}  // namespace

tExTonesID::tExTonesID(ExerciseHost& host, CatalogSection section, int sectionSize,
                       uint8_t maxSamePitch, int fixedStatCount)
    : tInstrumentExercise(host), section_(section), sectionSize_(sectionSize) {
    WinState.Buttons[1].ImageIndex = kPicPlayQuestion;
    WinState.Buttons[2].ImageIndex = kPicPlayYourAnswer;
    WinState.Buttons[3].ImageIndex = kPicEvaluate;
    NoteToolsAllowed = 0x03;  // tools 0 and 1
    FixedStatCount = fixedStatCount;
    MaxAnswerTones = 12;
    MaxSamePitch = maxSamePitch;
    StaffOption1 = true;
    WinState.ViewFlags = view::kStaff | view::kAnswerButtons;
    QuestionTones.reserve(MaxAnswerTones);
    AnswerTones.reserve(2u * MaxAnswerTones);
}

// Chords may use the whole catalogue section, while the fixed statistics cover only the built-in
// chords. For intervals both figures are the built-in count, and two tones of the same pitch are
// allowed because a unison needs them.
tExChordID::tExChordID(ExerciseHost& host)
    : tExTonesID(host, CatalogSection::Chords, kCatalogEntries, 1, kBuiltInChords) {}

tExIntervalID::tExIntervalID(ExerciseHost& host)
    : tExTonesID(host, CatalogSection::Intervals, kBuiltInIntervals, 2, kBuiltInIntervals) {}

void tExTonesID::ApplyTexts() {
    TExerciseBaseClass::ApplyTexts();
    WinState.Buttons[2].Caption = InterfaceText(txt::kPlayYourAnswer);
    WinState.Buttons[3].Caption = InterfaceText(txt::kEvaluate);
    PromptText = InterfaceText(IsChords() ? txt::kChordPrompt : txt::kIntervalPrompt);
    // The catalogue's names follow the language.
    for (uint8_t item : Items)
        ItemRecs[item].Name = host_.Catalog().Name(section_, item);
    // The window's buttons and captions belong to the active exercise. An inactive one only
    // updates its own records here, and Activate writes the button labels when it takes over.
    if (IsActive()) {
        LabelAnswerButtons();
        Win().SetActionCaption(ControlAction(2), WinState.Buttons[2].Caption);
        Win().SetActionCaption(ControlAction(3), WinState.Buttons[3].Caption);
    }
}

bool tExTonesID::KeyKnown() const {
    // The check mark holds the effective switch (an exercise may withdraw it).
    return host_.Window().ActionChecked(ActionId::Menub_ShowKeySignature) || PlayTonic;
}

void tExTonesID::LabelAnswerButtons() {
    // Every tone exercise shares the window's answer buttons.
    ExerciseWindow& w = Win();
    // Tags count from 1 in the order of Items, the same numbering ApplySetup stores in each
    // record's Button. The window may have fewer buttons than this exercise needs, so the missing
    // ones are added before they are labelled.
    for (size_t n = 0; n < Items.size(); ++n) {
        const int tag = static_cast<int>(n) + 1;
        while (w.AnswerButtonCount() < tag)
            w.AddAnswerButton();
        w.SetAnswerButtonCaption(tag, ItemRecs[Items[n]].Name);
    }
}

void tExTonesID::RefreshDisplays() {
    if (!IsActive()) return;
    if (!Answered && (AnswerInputs & 0x01)) LabelAnswerButtons();
    ShowDisplays();
}

int tExTonesID::NoteIdMode() const {
    return host_.NoteIdentificationMode();
}

// Returns 0 for an item number outside the catalogue and for an item that is not being asked,
// since ApplySetup zeroes Button for each entry before numbering the selected ones. MarkButtons
// takes the same 0 as "no mark".
int tExTonesID::ButtonOf(int item) const {
    return item >= 1 && item <= kCatalogEntries ? ItemRecs[static_cast<size_t>(item)].Button : 0;
}

// ---- setup ----

void tExTonesID::ApplySetup() {
    const tToneExSetup& s = host_.Setup().ToneEx(ExerciseNo);
    const tExOptionWords words = s.Options();
    AllowedOptions = words.AllowedOptions;
    ForcedOptions = words.ForcedOptions;
    OptionValues1 = words.OptionValues1;
    OptionValues2 = words.OptionValues2;
    TExerciseBaseClass::ApplySetup();

    PlayStyles.clear();
    if (s.PlayHarmonic()) PlayStyles.push_back(psSimultaneous);
    if (s.PlayArpeggioUp()) PlayStyles.push_back(psArpUpHeld);
    if (s.PlayArpeggioDown()) PlayStyles.push_back(psArpDownHeld);
    // BuildQuestion picks a random index into this list, so it must never be empty; playing all
    // tones at once is the fallback.
    if (PlayStyles.empty()) PlayStyles.push_back(psSimultaneous);

    const tRootsSetup roots = s.EffectiveRoots();
    RootList = roots.SelectedFifths();
    RootMovement = static_cast<uint8_t>(roots.Order());
    PositionFilter = static_cast<uint8_t>(roots.Position());
    // Here the selected roots are the chord roots themselves, not keys. Filter 4 accepts only the
    // tonic, and BuildQuestion chooses the key so that this tonic is the wanted root.
    ChooseRootTone = roots.ChoosesRootTones();
    if (ChooseRootTone) PositionFilter = 4;
    // Counts from 1; NewQuestion subtracts 1 when it reads RootList.
    RootIndex = 1;
    // Limits stored the wrong way round give an empty span rather than a wrapped one.
    LowKey = static_cast<uint8_t>(roots.LowerLimit());
    // For limits 60 and 48 the difference is -12 and the span becomes 0. BuildQuestion's loop
    // includes both ends, so a span of 0 still tries one root.
    KeySpan = static_cast<uint8_t>(std::max(0, roots.UpperLimit() - roots.LowerLimit()));
    BuiltInRange = !s.AdvancedRoots();

    PlayTonic = s.PlayTonic();
    TonicKind = static_cast<uint8_t>(s.TonicKind());
    // Interval identification asks root positions only, whatever the record holds.
    Voicing = ExerciseNo == exercise::kIntervalId ? 0 : static_cast<uint8_t>(s.Voicing());

    const tChordData& data = host_.Catalog();
    Items.clear();
    ExerciseWindow& w = Win();
    int widest = 0;
    for (int i = 1; i <= kCatalogEntries; ++i) {
        TSessionRec& rec = ItemRecs[static_cast<size_t>(i)];
        rec.Button = 0;
        // Records past the end of the section are emptied, so nothing stays behind in them; their
        // Button is already 0 and they never enter Items.
        if (i > sectionSize_) {
            rec.Variants.clear();
            rec.Name.clear();
            continue;
        }
        // Variant 0 is the form straight from the catalogue. BuildQuestion relies on that: it
        // takes the mode and the scale tests from variant 0, even when it plays another one.
        rec.Variants.assign(1, VariantFromEntry(data, section_, i));
        const int tones = rec.Variants[0].toneCount;
        if ((Voicing == 1 || Voicing == 2) && tones >= 3 && tones <= 7)
            BuildVariants(rec.Variants, Voicing);
        rec.Name = data.Name(section_, i);
        // An entry without tones is left out even when it is selected, because a question needs at
        // least one tone. The tag is the item's place in Items, read after the push, so the first
        // one gets 1.
        if (s.Item(i) && tones != 0) {
            Items.push_back(static_cast<uint8_t>(i));
            const int tag = ItemCount();
            while (w.AnswerButtonCount() < tag)
                w.AddAnswerButton();
            rec.Button = tag;
            // A name too wide for a button of the usual width shows its short form there.
            std::string caption = rec.Name;
            if (w.TextWidth(caption) + 10 > kAnswerButtonWidth) {
                std::string shortName = CatalogShortName(section_, i);
                if (!shortName.empty()) caption = shortName;
            }
            // The buttons are shared: only the active exercise labels them.
            if (IsActive()) w.SetAnswerButtonCaption(tag, caption);
            widest = std::max(widest, w.TextWidth(caption));
        }
    }
    WinState.AnswerButtonWidth = std::max(kAnswerButtonWidth, widest + 10);
    WinState.AnswerButtonCount = ItemCount();

    // Every item twice, or as often as a tutor lesson's question count needs.
    QuestionBag.clear();
    if (!Items.empty()) {
        // Rounds up to whole rounds of the items: a lesson of 10 questions with 4 items gives 9 /
        // 4 + 1 = 3 rounds, or 12 entries. The check for empty Items also keeps this from dividing
        // by zero.
        const int c = LessonValue > 0 ? (LessonValue - 1) / ItemCount() + 1 : 2;
        for (int k = 0; k < c; ++k)
            QuestionBag.insert(QuestionBag.end(), Items.begin(), Items.end());
    }

    // For chords, filter 3 is tightened to 5, which also wants the third chord tone in the scale.
    // BuildQuestion goes back to 3 when no root passes the tighter test.
    if (ExerciseNo == exercise::kChordId && PositionFilter == 3) PositionFilter = 5;
    if (IsActive()) w.ShowViews(WinState.ViewFlags, WinState.AnswerButtonCount);
}

// Draws at random without putting back: the last entry fills the gap and the bag shrinks by one.
// Outside a lesson it is topped up with one round once it is down to the number of items. With 4
// items it starts at 8, and the fourth draw leaves 4 and refills it to 8, so an item just drawn
// becomes less likely but can still repeat. In a lesson there is no refill, and an empty bag gives
// the first item.
uint8_t tExTonesID::DrawFromBag() {
    if (QuestionBag.empty()) return Items.empty() ? 0 : Items.front();
    const size_t pos =
        static_cast<size_t>(host_.Random().Random(static_cast<int>(QuestionBag.size())));
    const uint8_t item = QuestionBag[pos];
    QuestionBag[pos] = QuestionBag.back();
    QuestionBag.pop_back();
    if (LessonValue == 0 && QuestionBag.size() <= Items.size())
        QuestionBag.insert(QuestionBag.end(), Items.begin(), Items.end());
    return item;
}

// ---- building a question ----

bool tExTonesID::BuildQuestion() {
    RandomSource& random = host_.Random();
    const uint8_t item = DrawFromBag();
    const TSessionRec& rec = ItemRecs[item];
    const int style =
        PlayStyles[static_cast<size_t>(random.Random(static_cast<int>(PlayStyles.size())))];
    const int n = static_cast<int>(rec.Variants.size());
    // Voicing 0 keeps the catalogue form, 1 draws from all variants, and 2 leaves out variant 0
    // unless it is the only one.
    int variant = 0;
    if (Voicing == 1)
        variant = random.Random(n);
    else if (Voicing == 2)
        variant = n > 1 ? random.RandomRange(1, n - 1) : 0;
    const tChordVariant& v = rec.Variants[static_cast<size_t>(variant)];
    const tChordVariant& rootPos = rec.Variants[0];
    const int toneCount = v.toneCount;

    // A chord counts as minor when its second or third tone lies three semitones above the root,
    // as in 0, 3, 7. Intervals are always placed in major.
    int mode = kMajor;
    if (ExerciseNo == exercise::kChordId && rootPos.toneCount >= 3 &&
        (rootPos.tones[1].pitch == 3 || rootPos.tones[2].pitch == 3))
        mode = kMinor;
    int k = KeyFifths();
    if (ChooseRootTone) {
        // Finds the major tonic whose signature suits the chosen root. For root C and a minor
        // chord the sum gives pitch class 3, E flat, the major key that shares its signature with
        // C minor.
        const int pc = Mod(KeyTonicPc(kMajor, k) + 24 + 3 * mode - rootPos.tones[0].pitch, 12);
        k = PreferredKey[static_cast<size_t>(pc)];
    }

    // The reference tone is the one the range and the position filter apply to. In a falling
    // interval it is the upper tone, heard first, so a fifth gives index 1 and offset 7. In a
    // chord variant it is the first tone a whole number of octaves from the root, and the offset
    // stays 0.
    int refIndex = 0, refOffset = 0;
    const bool down = style == psArpDown || style == psArpDownHeld;
    if (ExerciseNo == exercise::kIntervalId && down && rootPos.toneCount >= 2) {
        refIndex = 1;
        refOffset = rootPos.tones[1].pitch;
    } else if (ExerciseNo == exercise::kChordId) {
        for (int i = 0; i < toneCount; ++i) {
            if (Mod(v.tones[static_cast<size_t>(i)].pitch, 12) == 0) {
                refIndex = i;
                break;
            }
        }
    }

    std::vector<int> rel(static_cast<size_t>(toneCount));
    for (int i = 0; i < toneCount; ++i)
        rel[static_cast<size_t>(i)] = v.tones[static_cast<size_t>(i)].pitch;
    const int shift = DisplayShift(rel, refOffset);
    const int relLo = toneCount ? *std::min_element(rel.begin(), rel.end()) : 0;
    const int relHi = toneCount ? *std::max_element(rel.begin(), rel.end()) : 0;

    const int majorTonic = KeyTonicPc(kMajor, k);
    // Measured from the major tonic of the signature, whatever the mode, because a minor key has
    // the same scale tones as its relative major.
    auto inScale = [&](int pitch) { return InMajorScale(pitch - majorTonic); };
    auto toneOf = [&](int index) {
        return rootPos.toneCount
                   ? rootPos.tones[static_cast<size_t>(Mod(index, rootPos.toneCount))].pitch
                   : 0;
    };
    // Judges one candidate b, the pitch that all tones of the variant are counted from. The test
    // itself looks at the reference tone t, and c is its distance above the tonic of the chosen
    // mode.
    auto accepts = [&](int filter, int b) {
        const int t = b + refOffset;
        const int c = Mod(t - KeyTonicPc(mode, k) + 24, 12);
        switch (filter) {
            case 0:
                return true;
            case 1:
                return InMajorScale(c - 3 * mode + 12);
            case 2:
                return c == 0 || c == 5 || c == 7;
            case 3:
            // toneOf reads the catalogue form, so for other variants the next tones are simply 1
            // and 2; counting on from refIndex would pick the wrong ones. Example in C major: the
            // chord 0, 4, 8 on C has E in the scale but G sharp outside it, so filter 3 accepts it
            // and filter 5 does not.
            case 5: {
                if (!InMajorScale(c - 3 * mode + 12)) return false;
                const int next = variant != 0 ? toneOf(1) : toneOf(refIndex + 1);
                if (!inScale(next + b)) return false;
                if (filter == 5 && rootPos.toneCount > 2) {
                    const int after = variant != 0 ? toneOf(2) : toneOf(refIndex + 2);
                    if (!inScale(after + b)) return false;
                }
                return true;
            }
            case 4:
                return c == 0;
            default:
                return true;
        }
    };
    auto candidates = [&](int filter) {
        std::vector<int> out;
        // Taking off refOffset puts the reference tone, not the root, at the lower limit. With
        // LowKey 60, no shift and a falling fifth, the first root tried is 53, whose upper tone is
        // 60.
        const int first = LowKey + shift - refOffset;
        for (int b = first; b <= first + KeySpan; ++b) {
            // Roots whose tones would leave the MIDI range are no candidates.
            if (b + relLo < 0 || b + relHi > 127) continue;
            if (accepts(filter, b)) out.push_back(b);
        }
        return out;
    };
    std::vector<int> roots = candidates(PositionFilter);
    if (roots.empty() && PositionFilter == 5) roots = candidates(3);
    if (roots.empty()) {
        ShowErrorBox(kNoRootText);
        return false;
    }
    // The same item twice running should not come back on the same root. Candidates are all
    // different, so at least one is left after the previous root is removed.
    if (roots.size() >= 2 && item == Item) {
        roots.erase(std::remove(roots.begin(), roots.end(), static_cast<int>(PrevRoot)),
                    roots.end());
    }
    const int root = roots[static_cast<size_t>(random.Random(static_cast<int>(roots.size())))];

    // Commit the question.
    PrevItem = Item;
    Item = item;
    PlayStyle = static_cast<uint8_t>(style);
    Variant = variant;
    StaffOption3 = k;
    StaffOption2 = static_cast<int16_t>(mode);
    RefIndex = refIndex;
    RefOffset = refOffset;
    Root = static_cast<uint8_t>(root);
    PrevRoot = Root;
    displayShift_ = shift;

    // The degree of the root in the key, from the letters of the reference tone and the tonic.
    // A tone of the key's scale takes its scale letter (the fourth of Gb major is Cb, not B).
    const int refLetter = LetterInKey(root + refOffset, k);
    const int tonicLetter = TonicLetterOfKey(k, mode);
    // Counts letter steps from the tonic to the reference tone. If that is not the root, its own
    // steps above the root are taken off again: for a falling fifth C to G in C major, G is 4
    // steps up, less 4, so the root has degree 0.
    int degree = Mod(refLetter - tonicLetter + 7, 7);
    if (refIndex > 0) {
        tToneDef ref = v.tones[static_cast<size_t>(refIndex)];
        ref.pitch = static_cast<int8_t>(ref.pitch + 60);
        degree -= ToneLetter(ref);
    }
    RootDegree = Mod(degree, 7);

    QuestionTones.clear();
    for (int i = 0; i < toneCount; ++i) {
        tToneDef stored = v.tones[static_cast<size_t>(i)];
        tToneRec t;
        t.pitch = static_cast<int8_t>(root + stored.pitch);
        t.info = 0;
        // Variant pitches count from the root, so adding 60 lets the root be read as a C and the
        // letter becomes the number of steps above it. The third of a chord on degree 4 has letter
        // 2 and so degree 6.
        stored.pitch = static_cast<int8_t>(stored.pitch + 60);
        t.chordLetter = static_cast<uint8_t>(ToneLetter(stored));
        t.degree = static_cast<uint8_t>(Mod(t.chordLetter + RootDegree + 7, 7));
        t.loudness = 3;
        t.noteValue = 1;
        t.displayState = tToneRec::kQuestion;
        t.groupMarker = 0;
        QuestionTones.push_back(t);
    }
    return true;
}

void tExTonesID::NewQuestion() {
    if (Items.empty()) return;
    ExerciseWindow& w = Win();
    w.StopTimer(TimerId::Timer_ButtonFlash);
    w.StopTimer(TimerId::AutoNewQuestTimer);

    // Move the root, then build; a failed build leaves the previous question as it was.
    const int count = static_cast<int>(RootList.size());
    if (count > 0) {
        // Movement 0 picks a key at random, 1 steps forward through the list and any other value
        // steps back, both wrapping at the ends. With ChooseRootTone set, BuildQuestion replaces
        // this value by the key it works out.
        if (RootMovement == 0)
            RootIndex = host_.Random().RandomRange(1, count);
        else if (RootMovement == 1)
            RootIndex = RootIndex >= count ? 1 : RootIndex + 1;
        else
            RootIndex = RootIndex <= 1 ? count : RootIndex - 1;
        StaffOption3 = RootList[static_cast<size_t>(RootIndex - 1)];
    }
    if (!BuildQuestion()) return;

    EnablePlayStyleActions();
    MarkButtons(0, 0);
    AnswerTones.clear();
    UndoLog.clear();
    w.SetActionEnabled(ActionId::Action_ExCtrl_Undo, false);
    Answered = false;
    StoppedByUser = false;
    PlayCount = 0;
    ReleaseHover();

    // There is a first tone to read because ApplySetup lists only items that have tones.
    LowNote = HighNote = QuestionTones.front().pitch;
    for (const tToneRec& t : QuestionTones) {
        LowNote = std::min<int32_t>(LowNote, t.pitch);
        HighNote = std::max<int32_t>(HighNote, t.pitch);
    }
    ChosenClefLayout = -1;  // the clef is chosen for the new question's range
    for (tToneRec& t : QuestionTones) {
        int degree = t.degree;
        t.spelling =
            static_cast<int8_t>(SpellInKey(t.pitch, degree, KeyFifths(), KeyMode(), false));
    }
    w.AssignGuitarStrings(QuestionTones);
    SetShowFirstTone(ShowFirstTone);
    ShowDisplays();
    ShowPrompt();
    w.SetActionChecked(PlayStyleAction(PlayStyle), true);
    SetButtonEnabled(0, !host_.TutorMode());
    SetButtonEnabled(3, true);
    Play(kPlayNew);
    TExerciseBaseClass::NewQuestion();
}

void tExTonesID::AutoNewQuestion() {
    if (!InsertionPending()) NewQuestion();
}

void tExTonesID::ShowPrompt() {
    const bool onlyButtons = AnswerInputs == 0x01;
    std::string text = PromptText;
    if (ShowFirstTone && !onlyButtons)
        text +=
            " - " + InterfaceText(PlayStyle != 0 ? txt::kFirstToneGiven : txt::kLowestToneGiven);
    SetInfoText(text);
}

// ---- playing ----

void tExTonesID::QueueTones(const std::vector<tToneRec>& tones) {
    if (tones.empty()) return;
    ExercisePlayer& p = host_.Player();
    const bool guitar = host_.GuitarOnly();
    // A unison played at once sounds as one tone.
    if (ExerciseNo == exercise::kIntervalId && PlayStyle == psSimultaneous && tones.size() == 2 &&
        tones[0].pitch == tones[1].pitch) {
        // Only the playback is shortened; the question keeps both tones for the displays.
        p.QueueTones(std::span<const tToneRec>(tones.data(), 1), PlayStyle, guitar);
        return;
    }
    p.QueueTones(tones, PlayStyle, guitar);
}

// Stops what is sounding, queues the tonic if wanted and then the tones, and starts the player
// last. The sync codes placed between the notes are those PlaybackEvent acts on. A replay leaves
// out the tonic, and the tonic alone does not count as a play.
void tExTonesID::Play(int kind) {
    ExerciseWindow& w = Win();
    ExercisePlayer& p = host_.Player();
    SetButtonEnabled(1, false);
    SetButtonEnabled(2, false);
    w.StopTimer(TimerId::AutoNewQuestTimer);
    w.StopTimer(TimerId::AutoRepeatQuestionTimer);
    StoppedByUser = false;
    p.Stop();

    const bool guitar = host_.GuitarOnly();
    const tMidiSound sound = p.Sound(guitar);
    const int ch = sound.Channel & 0x0F;
    const int v = sound.Attack;
    if ((kind == kPlayNew && PlayTonic) || kind == kPlayTonicOnly) {
        const int mode = KeyMode();
        const int d = QuestionTones.empty() ? 60 : QuestionTones.front().pitch;
        // Places the tonic at or below the question's first tone. With a first tone of 64 and
        // tonic G, 60 + 7 = 67 is too high, so 55 is used.
        int q = FloorDiv(d, 12) * 12 + KeyTonicPc(mode, KeyFifths());
        if (d < q) q -= 12;
        if (guitar && host_.Settings().On(setting::kGuitarOctaveDown)) q -= 12;
        const int tonicKind = TonicKind == 0 ? 1 : TonicKind;
        // The chord forms are raised by octaves until q is at least 40. The lowest tone of the
        // cadence is q - 7, so it never goes below 33.
        if (tonicKind == 2 || tonicKind == 3)
            while (q < 40)
                q += 12;
        TonicNote = q;
        // A mode of 1 lowers the third and the sixth by a semitone: for q = 60 they are 64 and 69
        // in major, 63 and 68 in minor.
        const int third = q + 4 - mode, sixth = q + 9 - mode;
        auto chord = [&](std::initializer_list<int> notes, int ticks) {
            for (int n : notes)
                p.QueueMidi(PackMidi(0x90 + ch, n, v));
            p.QueueDelay(ticks);
            for (int n : notes)
                p.QueueMidi(PackMidi(0x80 + ch, n, 0));
        };
        switch (tonicKind) {
            // A cadence of tonic, subdominant, dominant seventh and tonic. The dominant keeps q +
            // 11 in minor too, so the leading tone stays a semitone below the tonic.
            case 2:
                chord({q, third, q + 7, q + 12}, 1344);
                chord({q - 7, q + 5, sixth, q + 12}, 672);
                chord({q - 5, q + 2, q + 5, q + 11}, 672);
                chord({q, third, q + 7, q + 12}, 1344);
                p.QueueDelay(1344);
                break;
            case 3:
                chord({q, third, q + 7}, 1344);
                p.QueueDelay(1344);
                break;
            // The tonic and then its octave. The sync mark between them tells PlaybackEvent when
            // to move the shown tone up, and controller 123 turns all notes off before the release
            // mark.
            default:
                chord({q}, 1344);
                p.QueueSync(ExerciseNo, kCodeTonicUpper);
                chord({q + 12}, 1344);
                p.QueueMidi(PackMidi(0xB0 + ch, 123, 0));
                p.QueueSync(ExerciseNo, kCodeTonicRelease);
                p.QueueDelay(1344);
                TonicPlaying = true;
                SetHover(tToneDef{static_cast<int8_t>(q), 0, 0, 0}, kHoverTonic);
                break;
        }
        if (ShowFirstTone && tonicKind == 1) p.QueueSync(ExerciseNo, kCodeTonicEnd);
    }
    if (kind == kPlayNew || kind == kPlayReplay) {
        // Button3 compares this count with PlayLimit. New questions and replays add to it; playing
        // the answer does not.
        ++PlayCount;
        QueueTones(QuestionTones);
    } else if (kind == kPlayAnswer) {
        QueueTones(AnswerTones);
    }
    // Queued last for each kind, so the end is reported even when there were no answer tones to
    // play.
    p.QueueSync(ExerciseNo, kCodePlaybackFinished);
    SetButtonEnabled(4, true);
    FocusButton(4);
    p.Start();
}

void tExTonesID::PlayQuestion() {
    if (Item == 0) return;
    Play(kPlayReplay);
}

void tExTonesID::Button3() {
    // With a play limit reached, nothing more is played before the answer.
    if (!Answered && PlayLimit > 0 && PlayCount >= PlayLimit) return;
    Play(kPlayAnswer);
}

void tExTonesID::Button4() {
    if (Item == 0 || Answered) return;
    EvaluateTones();
}

void tExTonesID::PlayTonicNow() {
    // Without a question the tonic can be played only while the key signature is shown.
    if (Item == 0 && !Win().ActionChecked(ActionId::Menub_ShowKeySignature)) return;
    Play(kPlayTonicOnly);
}

void tExTonesID::SetPlayStyle(int style) {
    PlayStyle = static_cast<uint8_t>(style);
}

void tExTonesID::PlaybackEvent(int code) {
    switch (code) {
        case kCodeTonicUpper: {
            int upper = TonicNote + 12;
            SetHover(tToneDef{static_cast<int8_t>(upper), 0, 0, 0}, kHoverTonic);
            break;
        }
        case kCodeTonicRelease:
            if (HoverSource == kHoverTonic) ReleaseHover();
            TonicPlaying = false;
            break;
        default:
            SharedPlaybackEvent(code);
            break;
    }
}

void tExTonesID::Stop(bool byUser, bool rearm) {
    StopPlaying(byUser, Item != 0);
    // Only a tone shown for the tonic is released; one shown from another source stays.
    if (HoverTone.pitch != 0 && HoverSource == kHoverTonic) ReleaseHover();
    SetButtonEnabled(1, Item != 0 && ReplayAllowed());
    UpdateButton3();
    SetButtonEnabled(4, false);
    FocusButton(Answered ? 0 : 3);
    TonicPlaying = false;
    if (rearm) StartAutoNewIfDue();
}

void tExTonesID::Reset(bool clearStatistics) {
    TExerciseBaseClass::Reset(clearStatistics);
    SetButtonEnabled(0, true);
    SetButtonEnabled(1, false);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
    FocusButton(0);
    SetInfoText(InterfaceText(txt::kPressNewQuestion));
    Root = 60;
    HighNote = LowNote = 60;
    ChosenClefLayout = -1;
    StaffOption3 = 0;
    StaffOption2 = 0;
    PlayStyle = 0;
    // Item 0 means there is no question: PlayQuestion and Button4 then do nothing, and Stop leaves
    // the replay button off.
    Item = 0;
    QuestionTones.clear();
    AnswerTones.clear();
    UndoLog.clear();
    FirstToneIndex = -1;
    FirstToneState = 0;
    MarkButtons(0, 0);
    Answered = true;
    LastCorrect = true;
    ReleaseHover();
    if (clearStatistics) {
        for (TSessionRec& r : ItemRecs)
            r.Asked = r.Correct = 0;
    }
    if (IsActive()) ShowDisplays();
}

void tExTonesID::Activate() {
    // Another exercise may have labelled the shared buttons in the meantime, so they are written
    // again on each activation.
    LabelAnswerButtons();
    tInstrumentExercise::Activate();
    host_.ClearHeldMidiKeys();
    ShowDisplays();
}

void tExTonesID::RefreshAnswerState() {
    ExerciseWindow& w = Win();
    PlayOnClick = w.ActionChecked(ActionId::Menub_PlayToneOnClick);
    AutoAnswer = w.ActionChecked(ActionId::Menub_AutoAnswer_CorrectCount) ? 2
                 : w.ActionChecked(ActionId::Menub_AutoAnswer_ToneCount)  ? 1
                                                                          : 0;
    const bool first = w.ActionChecked(ActionId::Menub_ShowFirstTone);
    if (first != ShowFirstTone) SetShowFirstTone(first);
}

// ---- what the displays show ----

void tExTonesID::ShowDisplays() {
    if (!IsActive()) return;
    // Works on a copy, so the chord end marker and the appended question tones never get into
    // AnswerTones.
    std::vector<tToneRec> shown = AnswerTones;
    if (Answered) {
        // The answer and the question are two chords side by side.
        if (!shown.empty()) shown.back().groupMarker = tToneRec::kChordEnd;
        shown.insert(shown.end(), QuestionTones.begin(), QuestionTones.end());
    }
    DisplayContent c;
    c.tones = shown;
    c.stackedChords = StaffOption1;
    c.keyFifths = KeyFifths();
    c.keyMode = KeyMode();
    c.clefLayout = ClefLayout();
    c.rangeLow = LowNote;
    c.rangeHigh = HighNote;
    // Hidden displays are given the tones as well: one that is switched on later shows this
    // question, not what it last showed.
    c.reserveChord = !Answered;
    c.keyKnown = KeyKnown();
    ExerciseWindow& w = Win();
    w.ShowTones(DisplayId::Staff, c);
    // Set after the staff has been given its tones, so only the piano and guitar are moved. It
    // undoes the display shift in whole octaves: a shift of 12 gives -12, and one of 14 also gives
    // -12.
    c.octaveShift = -FloorDiv(displayShift_, 12) * 12;
    w.ShowTones(DisplayId::Piano, c);
    w.ShowTones(DisplayId::Guitar, c);
}

// A tag of 0 removes that mark. The tags and view flags are kept in WinState even for an inactive
// exercise, but the shared window is changed only by the active one.
void tExTonesID::MarkButtons(int correctTag, int wrongTag) {
    WinState.CorrectMarkButton = correctTag;
    WinState.WrongMarkButton = wrongTag;
    uint32_t& f = WinState.ViewFlags;
    f = correctTag ? (f | view::kShapeCorrect) : (f & ~view::kShapeCorrect);
    f = wrongTag ? (f | view::kShapeWrong) : (f & ~view::kShapeWrong);
    if (!IsActive()) return;
    ExerciseWindow& w = Win();
    w.SetShapeTag(ShapeId::Shape_correct, correctTag);
    w.SetShapeTag(ShapeId::Shape_wrong, wrongTag);
    w.SetShapeVisible(ShapeId::Shape_correct, correctTag != 0);
    w.SetShapeVisible(ShapeId::Shape_wrong, wrongTag != 0);
    w.ShowViews(WinState.ViewFlags, WinState.AnswerButtonCount);
}

}  // namespace vl
