/*
 * Maps chord type codes to a shorter list of chord-symbol suffixes and replaces the built-in
 * suffixes with interface texts. The list is shared and changeable, so later lookups see what
 * ApplyChordSuffixTexts stored.
 */
#include "music/chord_types.h"

#include "base/texts.h"
#include "music/catalog.h"
#include "music/names.h"

namespace vl {

const std::array<const char*, kChordSuffixCount> kBuiltInChordSuffixes = {
    "",     "mi",    "mb5",     "+",     "sus2",   "sus4", "7",   "mi7",   "maj7", "mi,maj7",
    "dim7", "7(b5)", "mi7(b5)", "7(#5)", "sus4,7", "6",    "mi6", "7(b9)", "7(#9)"};

std::array<std::string, kChordSuffixCount> ChordSuffixes = [] {
    std::array<std::string, kChordSuffixCount> r;
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = kBuiltInChordSuffixes[i];
    return r;
}();

// Codes 0..16 are their own index; 23 and 25 follow at 17 and 18. CodeForSuffixIndex is the
// inverse, so change both together.
int SuffixIndexForCode(int code) {
    if (code >= 0 && code <= 16) return code;
    if (code == 23) return 17;
    if (code == 25) return 18;
    return -1;
}

int CodeForSuffixIndex(int index) {
    if (index >= 0 && index <= 16) return index;
    if (index == 17) return 23;
    if (index == 18) return 25;
    return -1;
}

const std::string& ChordSuffixForCode(int code) {
    static const std::string kNone;
    int i = SuffixIndexForCode(code);
    // Codes without a suffix give an empty text, just as major does by default.
    return i < 0 ? kNone : ChordSuffixes[static_cast<size_t>(i)];
}

void ApplyChordSuffixTexts() {
    ChordSuffixes[1] = CutUtf8(InterfaceTextOr(kMinorSuffixText, ChordSuffixes[1]), kNameLength);
    for (int i = 2; i < kChordSuffixCount; ++i) {
        // A language that names its chords in words gives the chord symbol as the short form.
        const int entry = CodeForSuffixIndex(i) + 1;
        // Index 17 is code 23, entry 24: text 3224 is tried first, then 3040, and otherwise the
        // current suffix stays.
        int text = ChordShortNameText(entry);
        if (!HasInterfaceText(text)) text = ChordNameText(entry);
        auto& suffix = ChordSuffixes[static_cast<size_t>(i)];
        suffix = CutUtf8(InterfaceTextOr(text, suffix), kNameLength);
    }
}

}  // namespace vl
