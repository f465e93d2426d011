// Chord identification (exercise 1) and interval identification (exercise 2). tExTonesID does
// the work: a question is one catalogue item built on a root chosen under the setup's keys,
// roots and tone range, spelled in a key, and played as a chord or arpeggio, optionally after a
// tonic. The user answers with an answer button per item or by entering the tones on the
// piano, guitar, staff, a MIDI keyboard or by singing; the exercise scores the answer, names
// what was entered, and keeps per-item statistics for the result store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exercises/base/exercise_base.h"
#include "music/chord_data.h"
#include "music/voicings.h"

namespace vl {

// One catalogue item of the exercise.
struct TSessionRec {
    tChordVariants Variants;  // element 0: tones relative to the root; then voicings
    uint16_t Asked = 0;
    uint16_t Correct = 0;
    std::string Name;
    int Button = 0;  // answer button tag standing for the item, 0 none
};

// Where a hover tone comes from.
enum HoverSources : uint8_t {
    kHoverTonic = 0,
    kHoverPianoMouse = 1,
    kHoverPiano = 2,
    kHoverMicrophone = 3,
    kHoverGuitar = 4,
    kHoverMidi = 5,
};

// Codes of the tone exercises' playback marks besides the shared ones.
enum TonePlaybackCode : int {
    kCodeTonicUpper = 1,    // show the upper tonic tone
    kCodeTonicRelease = 2,  // release it
    kCodeTonicEnd = 3,      // the tonic is over and the first tone is shown
};

// Text shown when no root fits the limits.
inline constexpr const char* kNoRootText =
    "Error: unable to choose a root tone with current limitations on tone range";
inline constexpr const char* kNamingErrorText = "Error making list of selected tone names";

class tExTonesID : public tInstrumentExercise {
  public:
    enum PlayKind : int { kPlayNew = 1, kPlayReplay = 2, kPlayAnswer = 3, kPlayTonicOnly = 4 };

    struct UndoEntry {
        tToneRec tone;
        bool removal = false;
        int position = 0;
        bool groupStart = false;
    };
    static constexpr size_t kUndoCapacity = 24;

    // ---- fields ----
    std::array<TSessionRec, kCatalogEntries + 1> ItemRecs;  // 1..120
    int32_t FixedStatCount = 0;
    std::string PromptText;
    std::vector<uint8_t> Items;  // answer button n stands for Items[n - 1]
    std::vector<uint8_t> QuestionBag;
    std::vector<uint8_t> PlayStyles;
    std::vector<int> RootList;
    uint8_t RootMovement = 0;
    int32_t RootIndex = 1;
    uint8_t PositionFilter = 0;
    bool ChooseRootTone = false;
    uint8_t Voicing = 0;
    uint8_t PlayStyle = 0;
    std::vector<tToneRec> QuestionTones;
    uint8_t Item = 0;
    int32_t Variant = 0;
    uint8_t PrevItem = 0;
    uint8_t Root = 60;
    uint8_t PrevRoot = 0;
    int32_t TonicNote = 0;
    int32_t RootDegree = 0;
    int32_t RefOffset = 0;
    int32_t RefIndex = 0;
    uint8_t MaxAnswerTones = 12;
    uint8_t MaxSamePitch = 1;
    std::vector<tToneRec> AnswerTones;
    int32_t FirstToneIndex = -1;
    uint8_t FirstToneState = 0;
    tToneDef HoverTone{};
    uint8_t HoverSource = 0;
    std::vector<UndoEntry> UndoLog;
    bool ShowFirstTone = false;
    bool PlayOnClick = false;
    bool PlayTonic = false;
    uint8_t AutoAnswer = 0;
    uint8_t TonicKind = 1;
    bool TonicPlaying = false;
    // The item the last answer named (0: none), for the record of a run.
    uint8_t LastAnswerItem = 0;

    int ItemCount() const { return static_cast<int>(Items.size()); }
    int ToneCount() const { return static_cast<int>(QuestionTones.size()); }
    int AnswerCount() const { return static_cast<int>(AnswerTones.size()); }
    int KeyFifths() const { return StaffOption3; }
    int KeyMode() const { return StaffOption2; }
    CatalogSection Section() const { return section_; }
    int SectionSize() const { return sectionSize_; }

    // ---- the exercise's operations ----
    void AutoNewQuestion() override;
    void ApplySetup() override;
    void Reset(bool clearStatistics) override;
    void MidiIn(uint32_t message) override;
    void PlaybackEvent(int code) override;
    void NewQuestion() override;
    void PlayQuestion() override;
    void Button3() override;
    void Button4() override;
    void Stop(bool byUser, bool rearm) override;
    void Undo() override;
    void Activate() override;
    void AnswerButton(int tag, bool listen) override;
    void PointerInput(DisplayId display, int kind, const tToneDef& tone, bool rightButton) override;
    bool KeyDown(int key) override;
    void TimeOut() override { Button4(); }
    void SetPlayStyle(int style) override;
    void RefreshAnswerState() override;
    bool InsertionPending() const override;
    void ApplyTexts() override;
    void RefreshDisplays() override;
    // The shared answer buttons take this exercise's item names.
    void LabelAnswerButtons();

    // 18..20
    virtual bool BuildQuestion();
    void ShowPrompt();
    void SetShowFirstTone(bool on);

    void Play(int kind);
    // Answer input.
    void ToggleTone(tToneRec tone, bool remove, bool groupStart);
    void InsertPendingTone() override;
    void CancelInsertion() override;
    void AddInterval(int steps) override;
    void SungTone(int pitch) override;
    void PlayTonicNow() override;

    // Evaluation.
    int CountCorrectTones() const;
    // The first catalogue item (and variant) whose steps are those of the answer; 0 none.
    int MatchingItem() const;
    void EvaluateTones();
    void Evaluate(int answerItem, int count);
    // The name of the question's item, for chords after the name of its reference tone.
    std::string AnswerName() const;
    // The information line while entering: the answer's tone names and the item they form.
    std::string AnswerNamesText() const;

    // The draw from the question bag (public for tests).
    uint8_t DrawFromBag();

  protected:
    tExTonesID(ExerciseHost& host, CatalogSection section, int sectionSize, uint8_t maxSamePitch,
               int fixedStatCount);

    bool IsChords() const { return section_ == CatalogSection::Chords; }
    bool Descending() const { return PlayStyle == psArpDown || PlayStyle == psArpDownHeld; }
    bool KeyKnown() const;
    int NoteIdMode() const;
    void AfterAnswerChange();
    void ClearAnswer(bool withUndo);
    void InsertTone(const tToneRec& tone, bool logUndo, bool groupStart);
    void RemoveToneAt(int index, bool logUndo, bool groupStart);
    void LogUndo(const UndoEntry& e);
    void Renumber();
    void ReleaseHover();
    void SetHover(const tToneDef& tone, int source);
    void MarkButtons(int correctTag, int wrongTag);
    void ShowDisplays();
    void UpdateButton3();
    tToneRec SpelledTone(int pitch) const;
    void QueueTones(const std::vector<tToneRec>& tones);
    int ButtonOf(int item) const;

    CatalogSection section_;
    int sectionSize_;
    int displayShift_ = 0;
    int heldEcho_ = 0;
};

class tExChordID : public tExTonesID {
  public:
    explicit tExChordID(ExerciseHost& host);
};

class tExIntervalID : public tExTonesID {
  public:
    explicit tExIntervalID(ExerciseHost& host);
};

}  // namespace vl
