// Voicings of a chord: its closed inversions and its open (spread) positions.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "music/chord_data.h"
#include "music/tones.h"

namespace vl {

// One voicing: 12 tone definitions and the number of tones (49 bytes, as stored).
struct tChordVariant {
    std::array<tToneDef, kTonesPerEntry> tones{};
    uint8_t toneCount = 0;

    friend bool operator==(const tChordVariant&, const tChordVariant&) = default;
};
static_assert(sizeof(tChordVariant) == 49);

// Element 0 is the catalogue entry (pitches relative to its root, root position); the further
// elements are voicings made by BuildVariants.
using tChordVariants = std::vector<tChordVariant>;

enum VoicingMethod : int { kClosedVoicing = 1, kOpenVoicing = 2 };

// Element 0 for a catalogue entry: its tones with the reference pitch 60 subtracted.
tChordVariant VariantFromEntry(const tChordData& data, CatalogSection section, int entry);

// Replaces the elements behind element 0 by the voicings of element 0 and returns their
// number. Closed (1): the inversions, each lowered an octave when its bass lies 9 or more
// semitones above the root; chords of five or more tones keep the root as bass and invert
// the tones above it. Open (2): every ordering of the upper tones except the rotations (3,
// 20 or 115), each spread upwards and moved down towards the root. Only chords of 3..7 tones
// get voicings; any other method or size leaves the array as it is and returns 0.
int BuildVariants(tChordVariants& variants, int method);

}  // namespace vl
