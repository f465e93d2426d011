// TMidiOut::PlayTestSound: a short chord progression that shows whether the chosen device sounds.
#include <cmath>

#include "base/random.h"
#include "music/catalog.h"
#include "music/voicings.h"
#include "sound/midi_out.h"

namespace vl {

namespace {

double MeanPitch(const std::vector<PlayedTone>& chord) {
    double sum = 0;
    for (const PlayedTone& t : chord)
        sum += t.note;
    return chord.empty() ? 0 : sum / static_cast<double>(chord.size());
}

// The chords of a progression on `tonic`: the first in root position, each further one in the
// closed voicing (root position or an inversion) whose middle lies nearest the chord before.
std::vector<std::vector<PlayedTone>> VoiceProgression(const tChordData& catalog, int entry,
                                                      int tonic) {
    std::vector<std::vector<PlayedTone>> chords;
    for (const tToneDef& word : catalog.Tones(CatalogSection::Progressions, entry)) {
        int code = word.info;
        if (code + 1 > kCatalogEntries || catalog.IsEmpty(CatalogSection::Chords, code + 1))
            continue;
        tChordVariants variants{VariantFromEntry(catalog, CatalogSection::Chords, code + 1)};
        BuildVariants(variants, kClosedVoicing);
        int root = tonic + word.pitch - kCatalogReferencePitch;
        std::vector<PlayedTone> best;
        double bestDistance = 1e9;
        for (const tChordVariant& v : variants) {
            std::vector<PlayedTone> chord;
            for (int i = 0; i < v.toneCount; ++i)
                chord.push_back(
                    {root + v.tones[static_cast<size_t>(i)].pitch, 3, kTicksPerQuarter});
            double distance =
                chords.empty() ? 0 : std::abs(MeanPitch(chord) - MeanPitch(chords.back()));
            if (best.empty() || distance < bestDistance) {
                best = chord;
                bestDistance = distance;
            }
            if (chords.empty()) break;  // the first chord stays in root position
        }
        if (!best.empty()) chords.push_back(best);
    }
    return chords;
}

}  // namespace

void TMidiOut::PlayTestSound(const tChordData& catalog, RandomSource& random) {
    static constexpr int kTestProgressions[3] = {11, 13, 15};
    player_.SetTempo(150);
    int entry = kTestProgressions[random.Random(3)];
    int tonic = 60 + random.Random(20);
    auto chords = VoiceProgression(catalog, entry, tonic);
    Stop();
    for (const auto& chord : chords)
        PlayTones(chord, 0, static_cast<int>(chord.size()) - 1, psSimultaneous, false);
    Play();
}

}  // namespace vl
