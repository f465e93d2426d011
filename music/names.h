// Display names of tones, keys, chords and progressions in the three tone-naming systems
// (letter names, fixed do, movable do). The name tables start with built-in English values;
// a language file replaces them (ApplyMusicTexts). All texts are UTF-8.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "music/tones.h"

namespace vl {

// ---- Name tables (replaceable by the language file) ----------------------------------------

// Indexed by the natural pitch class; slots 1, 3, 6 and 8 are never reached by a spelled tone.
// Slot 10 names B lowered by one flat as one word ("Bb", or "B" where the natural is "H").
extern std::array<std::string, 12> NoteNames;
// Accidental suffix for s = +2..-2: "bb", "b", "", "#", "##" (index 2 - s).
extern std::array<std::string, 5> AccidentalSuffix;
// Whether the suffixes are joined to the letter as German musicians write them ("Es", "As",
// "Heses"; B flat always the one-word name of slot 10). Off: letter + suffix as written.
extern bool JoinAccidentalsAsWords;
// Roman numeral of the semitones above the tonic. Not replaced.
inline constexpr std::array<const char*, 12> RomanNumerals = {
    "I", "bII", "II", "bIII", "III", "IV", "bV", "V", "bVI", "VI", "bVII", "VII"};
// Solfege syllables by pitch class above do, for sharp and for flat spellings.
extern std::array<std::string, 12> SolfegeSharp;
extern std::array<std::string, 12> SolfegeFlat;
// Sizes of a half tone .. two whole tones (index 0..3 for sizes 1..4): "½", "1", "1½", "2".
extern std::array<std::string, 4> WholeToneSizes;

// Interface-text numbers of the replaceable names.
inline constexpr std::array<int, 12> kNoteNameText = {3400, -1,   3401, -1,   3402, 3403,
                                                      -1,   3404, -1,   3405, 3416, 3406};
inline constexpr std::array<int, 12> kSolfegeSharpText = {3500, 3520, 3501, 3521, 3502, 3503,
                                                          3523, 3504, 3524, 3505, 3525, 3506};
inline constexpr std::array<int, 12> kSolfegeFlatText = {3500, 3511, 3501, 3512, 3502, 3503,
                                                         3514, 3504, 3515, 3505, 3516, 3506};
inline constexpr int kWholeToneSizeText = 3581;  // 3581..3584
// Suffix texts by index 2 - s (no text for the natural); text 3421 = "1" joins them as words.
inline constexpr std::array<int, 5> kAccidentalSuffixText = {3420, 3418, -1, 3417, 3419};
inline constexpr int kJoinAccidentalsText = 3421;
inline constexpr int kSolfegeLength = 4;  // syllables are cut to 4 characters

// Takes the tone names, accidental suffixes, solfege syllables, whole-tone sizes and chord
// suffixes from the
// interface texts. A name whose text the loaded files never set keeps its value.
void ApplyMusicTexts();
// Puts every name table back to its built-in value (and the naming mode to letters).
void ResetMusicNames();

// ---- Tone naming mode ------------------------------------------------------------------------

enum ToneNaming : int { kLetterNames = 0, kFixedDo = 1, kMovableDo = 2 };
// How tones are named everywhere; any value other than 0..2 names every tone "???".
int ToneNamingMode();
void SetToneNamingMode(int mode);

// ---- Naming -----------------------------------------------------------------------------------

// The letter name of a spelled pitch ("Bb", "F#", "Bbb"); "???" for an offset beyond -2..+2.
std::string LetterName(int pitch, int spelling);
// The letter name with octave number (p div 12) - 2: 60 is "C3", 61 "Db3" or "C#3".
std::string ToneNameWithOctave(int pitch, bool preferSharps);
// The letter name of a spelled tone with the octave of its written letter (B#2, Cb4).
std::string SpelledNameWithOctave(const tToneDef& tone);
// The name in the current naming mode: letters, fixed do (do = C) or movable do (do = the
// tonic of the major key k; of C when the key is not known).
std::string ToneName(int pitch, int spelling, int k, bool keyKnown);
std::string ToneNameInMode(int mode, int pitch, int spelling, int k, bool keyKnown);
// The solfege syllable relative to the tonic of the major key k; "???" for a bad offset.
std::string SolfegeName(int pitch, int spelling, int k);
// The key's name: "Eb" for (-3, major), "c#" for (4, minor), "Cb" for (-7, major). Keys
// beyond seven accidentals are named by their pitch class (-8 gives E).
std::string KeyName(int k, int mode);

// A chord word: byte 0 the root pitch relative to the tonic, byte 2 the chord type code.
// "V", "II mi7", "bII 7(b5)".
std::string ChordLabel(const tToneDef& chord);
// The label of the chord relative to tonic pitch t.
std::string ChordLabelInKey(const tToneDef& chord, int tonic);
// The labels joined by " - "; empty for no chords.
std::string ProgressionLabel(std::span<const tToneDef> chords);

// The text with all blanks removed.
std::string StripSpaces(std::string_view text);

// UTF-8 helpers for names: lower case (Latin, Greek, Cyrillic) and cutting to n characters.
std::string LowerCaseUtf8(std::string_view text);
std::string CutUtf8(std::string_view text, size_t maxChars);

}  // namespace vl
