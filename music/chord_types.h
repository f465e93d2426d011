// Chord type codes and their chord-symbol suffixes. A chord type code c names chord entry
// c + 1 of the catalogue's chord section; 255 means that no chord type is given.
#pragma once

#include <array>
#include <string>

namespace vl {

inline constexpr int kNoChordType = 255;
inline constexpr int kChordSuffixCount = 19;

// The suffix index of a chord type code: codes 0..16 map to themselves, 23 to 17, 25 to 18;
// every other code has no suffix (-1).
int SuffixIndexForCode(int code);
// The chord type code of a suffix index 0..18 (inverse of SuffixIndexForCode).
int CodeForSuffixIndex(int index);

// The chord-symbol suffix texts in UTF-8, indexed by suffix index: "" (major), "mi", "mb5",
// "+", "sus2", "sus4", "7", "mi7", "maj7", "mi,maj7", "dim7", "7(b5)", "mi7(b5)", "7(#5)",
// "sus4,7", "6", "mi6", "7(b9)", "7(#9)". The language file replaces suffixes 1..18
// (FillCatalogNames, ApplyMusicTexts).
extern std::array<std::string, kChordSuffixCount> ChordSuffixes;
extern const std::array<const char*, kChordSuffixCount> kBuiltInChordSuffixes;

// The suffix of a chord type code, or an empty text when it has none.
const std::string& ChordSuffixForCode(int code);

// Interface text of suffix 1 ("mi"); suffixes 2..18 take the short forms of their chord
// entries, or their names where the texts give no short form.
inline constexpr int kMinorSuffixText = 322;
// Takes suffix 1 from text 322 and suffixes 2..18 from the short-form texts of their chord
// entries, else from their chord-name texts (cut to 51 characters as the catalogue's names
// are). A text never set keeps the suffix.
void ApplyChordSuffixTexts();

}  // namespace vl
