/*
 * Derives further voicings of a chord by reordering its tones and moving them by whole octaves.
 * VariantFromEntry yields a root-relative variant suited to index 0, which must be filled before
 * BuildVariants runs. That function copies the tones, drops earlier results and hands the copy to
 * AddClosed or AddOpen, which append to the same vector. The arithmetic expects the tones in
 * ascending order.
 */
#include "music/voicings.h"

#include <algorithm>
#include <numeric>

#include "music/catalog.h"

namespace vl {
namespace {

using Tones = std::vector<tToneDef>;

tToneDef Moved(tToneDef t, int by) {
    t.pitch = static_cast<int8_t>(t.pitch + by);
    return t;
}

tChordVariant ToVariant(const Tones& tones) {
    tChordVariant v;
    // Tones beyond the fixed array are cut off; unused slots stay zero, so equal voicings compare
    // equal.
    size_t n = std::min<size_t>(tones.size(), kTonesPerEntry);
    std::copy_n(tones.begin(), n, v.tones.begin());
    v.toneCount = static_cast<uint8_t>(n);
    return v;
}

// Inserts t behind every tone of the same or lower pitch.
void InsertSorted(Tones& tones, const tToneDef& t) {
    auto at =
        std::upper_bound(tones.begin(), tones.end(), t,
                         [](const tToneDef& a, const tToneDef& b) { return a.pitch < b.pitch; });
    tones.insert(at, t);
}

void AddClosed(const Tones& chord, tChordVariants& out) {
    int n = static_cast<int>(chord.size());
    int b = n >= 5 ? 1 : 0;
    int m = n - b - 1;
    for (int v = 1; v <= m; ++v) {
        int drop = chord[static_cast<size_t>(v)].pitch - chord[0].pitch >= 9 ? 12 : 0;
        Tones t;
        if (b == 1) t.push_back(Moved(chord[0], -drop));
        for (int i = b + v; i < n; ++i)
            t.push_back(Moved(chord[static_cast<size_t>(i)], -drop));
        // Sorting matters for wide chords: with 0, 4, 10, 14, 21 and v = 1, the 4 raised to 16
        // belongs below 21.
        for (int i = b; i < b + v; ++i)
            InsertSorted(t, Moved(chord[static_cast<size_t>(i)], 12 - drop));
        out.push_back(ToVariant(t));
    }
}

bool IsRotation(const std::vector<int>& perm) {
    int k = static_cast<int>(perm.size());
    for (int i = 0; i < k; ++i)
        if (perm[static_cast<size_t>(i)] != (perm[0] + i) % k) return false;
    return true;
}

void AddOpen(const Tones& chord, tChordVariants& out) {
    int n = static_cast<int>(chord.size());
    // At most five tones are permuted: 3 and 4 tones move entirely, 5 and 6 keep the first in
    // place, 7 keep the first two.
    int k = std::min(n >= 5 ? n - 1 : n, 5);
    int fixed = n - k;
    std::vector<int> perm(static_cast<size_t>(k));
    std::iota(perm.begin(), perm.end(), 0);
    do {
        // In a do-while loop, continue still evaluates the condition, so the next permutation is
        // generated.
        if (IsRotation(perm)) continue;
        std::vector<int> pitch;
        Tones t(chord.begin(), chord.begin() + fixed);
        for (int p : perm)
            t.push_back(chord[static_cast<size_t>(fixed + p)]);
        for (const auto& tone : t)
            pitch.push_back(tone.pitch);
        // Spread upwards: a tone below its predecessor goes up by whole octaves above it.
        for (size_t i = 1; i < pitch.size(); ++i) {
            if (pitch[i] < pitch[i - 1]) pitch[i] += ((pitch[i - 1] - pitch[i]) / 12) * 12 + 12;
        }
        // Move the whole voicing down towards the root.
        int lowest = *std::min_element(pitch.begin(), pitch.end());
        int highest = *std::max_element(pitch.begin(), pitch.end());
        int half = (highest - lowest) / 2;
        // For 0, 4, 7, 10 in reverse order the spread gives 10, 19, 28, 36. Half the span is 13,
        // so shift is 12; the lowest tone, 10, exceeds 8 and adds 12 more, leaving -14, -5, 4, 12.
        int shift = half >= 13 ? (half / 12) * 12 : 0;
        if (lowest > 8) shift += 12;
        for (size_t i = 0; i < t.size(); ++i)
            t[i].pitch = static_cast<int8_t>(pitch[i] - shift);
        out.push_back(ToVariant(t));
    } while (std::next_permutation(perm.begin(), perm.end()));
}

}  // namespace

tChordVariant VariantFromEntry(const tChordData& data, CatalogSection section, int entry) {
    Tones tones = data.Tones(section, entry);
    for (auto& t : tones)
        t.pitch = static_cast<int8_t>(t.pitch - kCatalogReferencePitch);
    return ToVariant(tones);
}

int BuildVariants(tChordVariants& variants, int method) {
    if (variants.empty() || (method != kClosedVoicing && method != kOpenVoicing)) return 0;
    const tChordVariant& base = variants[0];
    int n = base.toneCount;
    if (n < 3 || n > 7) return 0;
    // A copy is needed because appending to variants may reallocate it and leave base dangling.
    Tones chord(base.tones.begin(), base.tones.begin() + n);
    variants.resize(1);
    if (method == kClosedVoicing)
        AddClosed(chord, variants);
    else
        AddOpen(chord, variants);
    return static_cast<int>(variants.size()) - 1;
}

}  // namespace vl
