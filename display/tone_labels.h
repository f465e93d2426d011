// Running numbers of the tones shown on the piano and the fretboard: counting restarts at 1
// whenever a tone's display state differs from the one before it, so that question tones and
// answer tones are numbered apart.
#pragma once

#include <span>
#include <vector>

#include "music/tones.h"

namespace vl {

std::vector<int> RunningNumbers(std::span<const tToneRec> shownTones);

// The piano writes numbers up to 9 only; the fretboard has no limit.
inline constexpr int kPianoHighestNumber = 9;

}  // namespace vl
