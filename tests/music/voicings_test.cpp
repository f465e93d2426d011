#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "music/catalog.h"
#include "music/voicings.h"

namespace vl {
namespace {

using S = CatalogSection;
using Voicing = std::vector<int>;

tChordVariants FromPitches(const Voicing& pitches) {
    tChordVariant v;
    for (size_t i = 0; i < pitches.size(); ++i) {
        v.tones[i] = {static_cast<int8_t>(pitches[i]), 0, 0, static_cast<uint8_t>(9 - i)};
    }
    v.toneCount = static_cast<uint8_t>(pitches.size());
    return {v};
}

std::vector<Voicing> Voicings(const tChordVariants& variants) {
    std::vector<Voicing> r;
    for (const auto& v : variants) {
        Voicing p;
        for (int i = 0; i < v.toneCount; ++i)
            p.push_back(v.tones[static_cast<size_t>(i)].pitch);
        r.push_back(p);
    }
    return r;
}

tChordVariants BuiltInChord(int entry) {
    return {VariantFromEntry(BuiltInCatalog(), S::Chords, entry)};
}

TEST(BuildVariants, ClosedVoicingsAreTheInversions) {
    struct Case {
        int entry;
        std::vector<Voicing> expected;
    };
    const Case cases[] = {
        {1, {{0, 4, 7}, {4, 7, 12}, {7, 12, 16}}},
        // The third inversion's bass Bb lies 10 semitones above the root: an octave lower.
        {7, {{0, 4, 7, 10}, {4, 7, 10, 12}, {7, 10, 12, 16}, {-2, 0, 4, 7}}},
        // A diminished seventh: the third inversion's bass lies 9 above the root.
        {11, {{0, 3, 6, 9}, {3, 6, 9, 12}, {6, 9, 12, 15}, {-3, 0, 3, 6}}},
        // Five tones: the root stays the bass and the four upper tones are inverted.
        {25, {{0, 4, 7, 10, 14}, {0, 7, 10, 14, 16}, {0, 10, 14, 16, 19}, {-12, 2, 4, 7, 10}}},
    };
    for (const auto& c : cases) {
        tChordVariants v = BuiltInChord(c.entry);
        EXPECT_EQ(BuildVariants(v, kClosedVoicing), static_cast<int>(c.expected.size()) - 1);
        EXPECT_EQ(Voicings(v), c.expected) << "chord " << c.entry;
    }
    // The other bytes of each tone travel with it.
    tChordVariants v = BuiltInChord(1);
    BuildVariants(v, kClosedVoicing);
    EXPECT_EQ(v[1].tones[2], (tToneDef{12, 0, 0, 5}));
    // Equal pitches: the raised tone goes behind the one already there.
    tChordVariants same = FromPitches({0, 4, 12});
    BuildVariants(same, kClosedVoicing);
    EXPECT_EQ(Voicings(same)[1], (Voicing{4, 12, 12}));
    EXPECT_EQ(same[1].tones[1].weight, 7);  // the stored 12 ...
    EXPECT_EQ(same[1].tones[2].weight, 9);  // ... then the raised root
}

TEST(BuildVariants, OpenVoicingsSpreadEveryNonRotation) {
    tChordVariants v = BuiltInChord(1);
    EXPECT_EQ(BuildVariants(v, kOpenVoicing), 3);
    EXPECT_EQ(Voicings(v), (std::vector<Voicing>{{0, 4, 7}, {0, 7, 16}, {4, 12, 19}, {7, 16, 24}}));

    // Four tones: 20 orderings; the first (C E Bb G) and the last (Bb G E C) in lexicographic
    // order. The last spreads to 10 19 28 36: half its span (13) moves it down an octave, and
    // its lowest tone (above 8) another.
    tChordVariants seventh = BuiltInChord(7);
    EXPECT_EQ(BuildVariants(seventh, kOpenVoicing), 20);
    EXPECT_EQ(Voicings(seventh)[1], (Voicing{0, 4, 10, 19}));
    EXPECT_EQ(Voicings(seventh)[20], (Voicing{-14, -5, 4, 12}));

    // Five and more tones keep the bass: 20 orderings of the upper four, 115 of the upper five.
    tChordVariants ninth = BuiltInChord(25);
    EXPECT_EQ(BuildVariants(ninth, kOpenVoicing), 20);
    for (size_t i = 1; i < ninth.size(); ++i) {
        std::multiset<int> classes;
        for (int t = 0; t < 5; ++t)
            classes.insert(((ninth[i].tones[t].pitch % 12) + 12) % 12);
        EXPECT_EQ(classes, (std::multiset<int>{0, 2, 4, 7, 10})) << i;
        for (int t = 1; t < 5; ++t)
            EXPECT_GE(ninth[i].tones[t].pitch, ninth[i].tones[t - 1].pitch);
    }
    tChordVariants six = BuiltInChord(20);
    EXPECT_EQ(BuildVariants(six, kOpenVoicing), 115);
    tChordVariants seven = FromPitches({0, 4, 7, 9, 11, 14, 17});
    EXPECT_EQ(BuildVariants(seven, kOpenVoicing), 115);
    // The two lowest tones stay at the bottom (the whole voicing may move down).
    EXPECT_EQ(seven[1].tones[1].pitch - seven[1].tones[0].pitch, 4);
    EXPECT_LT(seven[1].tones[1].pitch, seven[1].tones[2].pitch);
}

TEST(BuildVariants, LeavesOtherSizesAndMethodsAlone) {
    for (const Voicing& chord : {Voicing{0, 7}, Voicing{0, 2, 4, 5, 7, 9, 11, 12}}) {
        tChordVariants v = FromPitches(chord);
        EXPECT_EQ(BuildVariants(v, kClosedVoicing), 0);
        EXPECT_EQ(v.size(), 1u);
    }
    tChordVariants v = BuiltInChord(1);
    EXPECT_EQ(BuildVariants(v, 0), 0);
    EXPECT_EQ(BuildVariants(v, 3), 0);
    EXPECT_EQ(v.size(), 1u);
    tChordVariants none;
    EXPECT_EQ(BuildVariants(none, kClosedVoicing), 0);
    // Building again replaces the earlier voicings.
    BuildVariants(v, kOpenVoicing);
    EXPECT_EQ(BuildVariants(v, kClosedVoicing), 2);
    EXPECT_EQ(v.size(), 3u);
}

}  // namespace
}  // namespace vl
