// The input level bar's values: pitch mode from the mean spectral magnitude of an analysis
// window, clap mode from the clap-band levels summed over eight clap buffers.
#pragma once

namespace vl {

int PitchMeterLevel(double meanMagnitude);
int ClapMeterLevel(double levelSum);

}  // namespace vl
