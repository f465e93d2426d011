#include "sound/mic_meter.h"

#include <algorithm>
#include <cmath>

namespace vl {

// Halves to even, like every rounding of the meter.
int PitchMeterLevel(double meanMagnitude) {
    return static_cast<int>(
        std::nearbyint(12.0 * std::log2(std::max(meanMagnitude, 1934.0)) - 130.0));
}

int ClapMeterLevel(double levelSum) {
    return static_cast<int>(std::nearbyint(12.0 * std::log2(std::max(levelSum, 26.0)) - 55.0));
}

}  // namespace vl
