/*
 * A single pass returns one number per tone in input order; display states 0, 0, 1, 0 give 1, 2,
 * 1, 1.
 */
#include "display/tone_labels.h"

namespace vl {

std::vector<int> RunningNumbers(std::span<const tToneRec> shownTones) {
    std::vector<int> numbers;
    numbers.reserve(shownTones.size());
    int number = 0;
    int previousState = -1;
    for (const tToneRec& tone : shownTones) {
        number = tone.displayState == previousState ? number + 1 : 1;
        previousState = tone.displayState;
        numbers.push_back(number);
    }
    return numbers;
}

}  // namespace vl
