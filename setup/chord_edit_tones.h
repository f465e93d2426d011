// The tone list of the chord editor: at most 12 tones from 52 to 91, ascending, no pitch twice.
#pragma once

#include <span>
#include <vector>

#include "music/tones.h"

namespace vl {

class ChordEditTones {
  public:
    static constexpr int kMaxTones = 12;
    static constexpr int kLowest = 52, kHighest = 91;

    // Starts again from the tones of an entry (each one added by the rule of Add).
    void Reset(std::span<const tToneDef> tones);
    // Inserts the tone after the last tone of lower pitch; refused (false) when its pitch is
    // present, when 12 tones are present or when the pitch lies outside 52..91.
    bool Add(int pitch, int spelling);
    // Removes the tone of that pitch; false when there is none.
    bool Remove(int pitch);

    const std::vector<tToneRec>& Tones() const { return tones_; }
    std::vector<int> Pitches() const;
    // The tone words an entry stores: pitch, spelling, info byte and guitar string.
    std::vector<tToneDef> Words() const;
    // The guitar string of each tone, as the editor's guitar spread them.
    void SetStrings(std::span<const uint8_t> strings);

  private:
    std::vector<tToneRec> tones_;
};

}  // namespace vl
