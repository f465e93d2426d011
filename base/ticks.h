// The tick, the unit of musical time shared by setups, rhythms and the player.
#pragma once

namespace vl {

// A quarter note lasts 672 ticks.
inline constexpr int kTicksPerQuarter = 672;

}  // namespace vl
