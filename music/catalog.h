// The built-in catalogue and how its display names are filled from the interface texts.
//
// Built-in entries: chords 1..27, chord inversions 1..26, intervals 1..37, scales 1..31 and
// progressions 1..35; the entries above them belong to the user (chords 28.., inversions 27..,
// intervals 38.., scales 32..; every progression may be replaced). Pitches are stored as if
// the root (or the tonic of a progression) were C = 60.
#pragma once

#include <string>

#include "music/chord_data.h"

namespace vl {

inline constexpr int kBuiltInChords = 27;
inline constexpr int kBuiltInInversions = 26;
inline constexpr int kBuiltInIntervals = 37;
inline constexpr int kBuiltInScales = 31;
inline constexpr int kBuiltInProgressions = 35;
inline constexpr int kCatalogReferencePitch = 60;

// The number of built-in entries of a section.
int BuiltInEntries(CatalogSection section);

// Interface-text numbers of the entries' display names (-1 for an entry without one).
int ChordNameText(int entry);     // chords 1..27: 3000, 3002, ... 3058
int IntervalNameText(int entry);  // intervals 1..37: 3100 + 2(i - 1) up to 25, then 3123 + i
int ScaleNameText(int entry);     // scales 1..31: 3300 .. 3358
// Short forms of the built-in chord and interval names, for places where a name must fit
// into little room (the answer buttons): chords 1..27 texts 3201..3227, intervals 1..37 texts
// 3241..3277; -1 for an entry without one. A chord's short form is also its chord-symbol
// suffix (chord_types.h).
int ChordShortNameText(int entry);
int IntervalShortNameText(int entry);
// The short form of an entry of the chord or interval section from the loaded texts; empty
// when the entry has none (user entries, or no language file gives one).
std::string CatalogShortName(CatalogSection section, int entry);
// Inversion words 0..5 ("root position" .. "fifth inversion"): texts 1510..1515.
inline constexpr int kInversionWordText = 1510;
inline constexpr int kInversionWords = 6;
// Formats for the interval-singing items: the interval upward (3190) and downward (3192).
inline constexpr int kIntervalUpText = 3190;
inline constexpr int kIntervalDownText = 3192;

// The built-in catalogue with its English names (the names English.lan gives; the interval
// names 21..37 are empty until a language is loaded).
const tChordData& BuiltInCatalog();

// Sets the names of the built-in chords, intervals and scales from the interface texts, then
// composes the name of every chord-inversion entry from its chord's name and the inversion
// word, and takes the chord-symbol suffixes from the texts (ApplyChordSuffixTexts). A text the
// loaded files never set leaves its name as it is. Run by the language loader after each pass
// of the main texts, for every catalogue that is shown.
void FillCatalogNames(tChordData& data);

// The composed name of a chord-inversion entry: "<chord name> (<inversion word in lower
// case>)"; empty when the entry is empty, its chord type code is 255 or out of range.
std::string InversionEntryName(const tChordData& data, int entry);

// The name of item i of the interval-singing list: item 1 is interval 1, items 2..25 are
// intervals 2..25 upward (text 3190 as a format), items 26 and above are intervals i - 24
// downward (text 3192). Empty for an item beyond the catalogue.
std::string IntervalItemName(const tChordData& data, int item);

}  // namespace vl
