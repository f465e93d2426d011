// Interval comparison (exercise 3): two different intervals A and B are played one after the
// other, and the user answers with the buttons A and B which of the two is larger. Afterwards
// the buttons carry the intervals' names and replay them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exercises/base/exercise_base.h"

namespace vl {

struct TSessionData {
    std::vector<tToneDef> Tones;  // pitches relative to the lower tone
    std::string Name;
    int Entry = 0;  // the catalogue's interval entry
    int ToneCount() const { return static_cast<int>(Tones.size()); }
};

// States of the shapes behind the buttons A and B (kept in their tags).
enum ShapeStates : int {
    kShapeSmaller = 0,
    kShapeLarger = 1,
    kShapeSounding = 2,
    kShapeHidden = 3
};

// Codes of the comparison's playback marks besides the shared ones.
enum ComparePlaybackCode : int { kCodeASounded = 1, kCodeBSounded = 2 };

class TIntervalSam : public tInstrumentExercise {
  public:
    explicit TIntervalSam(ExerciseHost& host);

    std::vector<TSessionData> Items;  // ItemA/ItemB are 1-based positions in it
    std::vector<uint8_t> PlayStyles;
    uint8_t PlayStyle = 0;
    std::vector<tToneRec> TonesA, TonesB;
    uint8_t ItemA = 0, ItemB = 0;
    uint8_t Larger = 0;
    bool CommonRoot = false;
    uint8_t LastChoice = 0;  // the button of the last answer: 1 A, 2 B, 0 none

    int ItemCount() const { return static_cast<int>(Items.size()); }
    int CountA() const { return static_cast<int>(TonesA.size()); }
    int CountB() const { return static_cast<int>(TonesB.size()); }
    // Span of the interval: its second pitch minus its first.
    static int Span(const std::vector<tToneRec>& tones);

    void AutoNewQuestion() override { NewQuestion(); }
    void ApplySetup() override;
    void Reset(bool clearStatistics) override;
    void PlaybackEvent(int code) override;
    void NewQuestion() override;
    void PlayQuestion() override;
    void Button3() override { PlayOne(0); }
    void Button4() override { PlayOne(1); }
    void Stop(bool byUser, bool rearm) override;
    void Activate() override;
    void ButtonAB(int which) override;
    void TimeOut() override { Answer(0); }
    void SetPlayStyle(int style) override { PlayStyle = static_cast<uint8_t>(style); }
    void ApplyTexts() override;

    // c = 1 for A, 2 for B (0: no answer, the time ran out).
    void Answer(int c);
    void SetShapeState(int which, int state);
    void RefreshDisplays() override { ShowDisplays(); }
    int ShapeState(int which) const { return shapeState_[which]; }

  private:
    void PlayOne(int which);
    void QueuePair(int pauseTicks);
    std::vector<tToneRec> BuildTones(const TSessionData& item, int root);
    void ShowDisplays();

    int shapeState_[2] = {kShapeHidden, kShapeHidden};
};

}  // namespace vl
