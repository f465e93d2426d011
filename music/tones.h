// Pitches, spelling and keys: how a tone is stored and spelled inside a key.
//
// A pitch is a MIDI note number (60 = middle C). A spelled tone carries a spelling offset
// s = (pitch of its natural letter) - (actual pitch): +1 flat, +2 double flat, 0 natural,
// -1 sharp, -2 double sharp. Keys are (k, mode): k fifths of the key signature (negative for
// flats), mode 0 major or 1 minor; a minor key with k fifths is the relative minor of the
// major key with k fifths.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace vl {

enum KeyMode : int { kMajor = 0, kMinor = 1 };

// The non-negative remainder of a divided by n (n > 0), whatever the sign of a.
constexpr int Mod(int a, int n) {
    return ((a % n) + n) % n;
}
// Division rounding towards minus infinity (n > 0).
constexpr int FloorDiv(int a, int n) {
    return (a - Mod(a, n)) / n;
}

// A tone definition word: four bytes, lowest first. The catalogue stores pitches as if the
// root were C = 60; questions hold absolute pitches.
struct tToneDef {
    int8_t pitch = 0;
    int8_t spelling = 0;  // spelling offset s, -2..+2
    // The chord type code in the first tone of a chord-inversion entry and in progression
    // chords, the inversion number in the second tone of an inversion entry; 255 = none.
    uint8_t info = 0;
    uint8_t weight = 0;  // weight of the tone inside its chord (stored, not read)

    // The word as stored (little-endian: pitch in the lowest byte).
    uint32_t ToWord() const {
        return uint32_t(uint8_t(pitch)) | uint32_t(uint8_t(spelling)) << 8 | uint32_t(info) << 16 |
               uint32_t(weight) << 24;
    }
    static tToneDef FromWord(uint32_t w) {
        return {int8_t(uint8_t(w)), int8_t(uint8_t(w >> 8)), uint8_t(w >> 16), uint8_t(w >> 24)};
    }
    static tToneDef Load(const uint8_t* p) { return {int8_t(p[0]), int8_t(p[1]), p[2], p[3]}; }
    void Store(uint8_t* p) const {
        p[0] = uint8_t(pitch);
        p[1] = uint8_t(spelling);
        p[2] = info;
        p[3] = weight;
    }
    friend bool operator==(const tToneDef&, const tToneDef&) = default;
};
static_assert(sizeof(tToneDef) == 4 && alignof(tToneDef) == 1);

// The 32-byte tone record passed between questions, answers, staff, instruments and player.
// Every field is one byte, so the struct is its stored layout.
struct tToneRec {
    int8_t pitch = 0;           // 0: MIDI note number
    int8_t spelling = 0;        // 1: spelling offset
    uint8_t info = 0;           // 2: chord type code, 255 = none
    uint8_t guitarString = 0;   // 3: string 1..6 (1 = highest) that plays the tone, 0 = none
    uint8_t chordLetter = 255;  // 4: letter counted from the chord's root 0..6, 255 = unknown
    uint8_t degree = 255;       // 5: letters above the key's tonic letter 0..6, 255 = unknown
    uint8_t noteValue = 0;      // 6: 1-based index into the note-value table (1 = whole note)
    // 7: occurrence of this pitch: answer order 1, 2 ... when answers are inserted; the piano
    // and guitar drawing write the number of earlier drawn tones of the same pitch.
    uint8_t occurrence = 0;
    uint8_t displayState = 0;  // 8: 0 pre-selected, 1 answer or try, 2 question/correct, 3 wrong
    uint8_t groupMarker = 0;   // 9: 0 inside a group, 1 last of a chord, 2 last of the sequence
    std::array<uint8_t, 15> staffData{};  // 10..24: positions on the staff (the staff's own)
    uint8_t addedBass = 0;                // 25: set only for generated bass tones
    uint8_t loudness = 3;                 // 26: loudness step, 3 = normal
    std::array<uint8_t, 5> staffData2{};  // 27..31: more staff drawing data

    enum : uint8_t { kUnknown = 255 };
    enum DisplayState : uint8_t { kPreselected = 0, kShown = 1, kQuestion = 2, kWrong = 3 };
    enum GroupMarker : uint8_t { kInGroup = 0, kChordEnd = 1, kSequenceEnd = 2 };

    tToneDef Def() const { return {pitch, spelling, info, guitarString}; }
    void SetDef(const tToneDef& d) {
        pitch = d.pitch;
        spelling = d.spelling;
        info = d.info;
        guitarString = d.weight;
    }
    using Bytes = std::array<uint8_t, 32>;
    static tToneRec Load(const uint8_t* p) {
        Bytes b;
        std::copy_n(p, 32, b.begin());
        return std::bit_cast<tToneRec>(b);
    }
    void Store(uint8_t* p) const {
        Bytes b = std::bit_cast<Bytes>(*this);
        std::copy_n(b.begin(), 32, p);
    }
    friend bool operator==(const tToneRec&, const tToneRec&) = default;
};
static_assert(sizeof(tToneRec) == 32 && alignof(tToneRec) == 1);

// Byte 19 of a tone record (staff byte 9): the staff of a grand staff the tone is written on.
// kStaffByLayout leaves it to the clef layout; a note entered on the staff keeps the staff it
// was entered on. A staff hit carries the same value in the info byte of its tone word.
enum StaffMark : uint8_t { kStaffByLayout = 0, kStaffMarkLower = 1, kStaffMarkUpper = 2 };
inline constexpr size_t kStaffMarkByte = 9;  // into tToneRec::staffData
inline int StaffMarkOf(const tToneRec& t) {
    return t.staffData[kStaffMarkByte];
}
inline void SetStaffMark(tToneRec& t, int mark) {
    t.staffData[kStaffMarkByte] =
        uint8_t(mark == kStaffMarkLower || mark == kStaffMarkUpper ? mark : kStaffByLayout);
}

// ---- Fixed tables -------------------------------------------------------------------------

// Letters 0..6 = C D E F G A B; the pitch class of each natural letter.
inline constexpr std::array<int, 7> NaturalPc = {0, 2, 4, 5, 7, 9, 11};

struct Spelling {
    int letter;
    bool altered;
};
// The spelling of each pitch class with flats (C Db D Eb E F Gb G Ab A Bb B) and with sharps
// (C C# D D# E F F# G G# A A# B).
inline constexpr std::array<Spelling, 12> FlatSpelling = {{{0, false},
                                                           {1, true},
                                                           {1, false},
                                                           {2, true},
                                                           {2, false},
                                                           {3, false},
                                                           {4, true},
                                                           {4, false},
                                                           {5, true},
                                                           {5, false},
                                                           {6, true},
                                                           {6, false}}};
inline constexpr std::array<Spelling, 12> SharpSpelling = {{{0, false},
                                                            {0, true},
                                                            {1, false},
                                                            {1, true},
                                                            {2, false},
                                                            {3, false},
                                                            {3, true},
                                                            {4, false},
                                                            {4, true},
                                                            {5, false},
                                                            {5, true},
                                                            {6, false}}};

// Fifths of the usual major key signature for a tonic on each pitch class (Db, Eb, Gb, Ab and
// Bb are preferred over their sharp names).
inline constexpr std::array<int, 12> PreferredKey = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

// Pitch class of the tonic of key (k, mode). Defined for every k; the working range is
// -12..+12.
constexpr int KeyTonicPc(int mode, int k) {
    return Mod(7 * k + (mode == kMinor ? 9 : 0), 12);
}

// Letter of the tonic of the major key with i fifths; with i = k + 3 * mode it is the letter
// of the tonic of (k, mode). The table's range is -6..+12; the formula holds for every i.
constexpr int TonicLetter(int i) {
    return Mod(4 * i, 7);
}
constexpr int TonicLetterOfKey(int k, int mode) {
    return TonicLetter(k + 3 * mode);
}

// Bit L set for each letter L that the key signature with k fifths alters (flats for k < 0,
// sharps for k > 0). Sharps come in the order F C G D A E B, flats in the reverse order.
constexpr uint8_t KeySignatureLetters(int k) {
    constexpr int sharpOrder[7] = {3, 0, 4, 1, 5, 2, 6};
    uint8_t set = 0;
    int n = k < 0 ? -k : k;
    for (int i = 0; i < n && i < 7; ++i)
        set |= uint8_t(1u << sharpOrder[k > 0 ? i : 6 - i]);
    return set;
}

// The alteration the key signature with k fifths gives letter L, as actual minus natural
// pitch: -1 for a flat, +1 for a sharp, 0 for a letter it leaves alone.
constexpr int KeySignatureAlteration(int letter, int k) {
    if ((KeySignatureLetters(k) >> letter & 1u) == 0) return 0;
    return k < 0 ? -1 : 1;
}

// The letter of pitch class pc as a tone of the scale of the keys with k fifths (Cb in Gb
// major and eb minor, E# in F# major); -1 when the key signature does not give pc.
constexpr int ScaleLetter(int pc, int k) {
    pc = Mod(pc, 12);
    for (int letter = 0; letter < 7; ++letter)
        if (Mod(NaturalPc[static_cast<size_t>(letter)] + KeySignatureAlteration(letter, k), 12) ==
            pc)
            return letter;
    return -1;
}
// The letter pitch class pc is written with in the keys with k fifths: its scale letter, else
// its flat name in keys without sharps (k <= 0) and its sharp name in sharp keys.
constexpr int LetterInKey(int pc, int k) {
    const int letter = ScaleLetter(pc, k);
    if (letter >= 0) return letter;
    return (k <= 0 ? FlatSpelling : SharpSpelling)[static_cast<size_t>(Mod(pc, 12))].letter;
}

// Semitones of the major-scale step counted from C (step 0); the table's range is -14..+14,
// the formula holds for every step.
constexpr int StepSemitones(int step) {
    return 12 * FloorDiv(step, 7) + NaturalPc[Mod(step, 7)];
}

// ---- Spelling -----------------------------------------------------------------------------

// The letter 0..6 of a spelled tone. A spelling that does not lead to a white key reports
// "Error in tone definition" and still returns the letter found.
int ToneLetter(const tToneDef& tone);

// The spelling offset of pitch p written as the letter `degree` letters above the tonic of
// (k, mode), a value in -5..+6. With `simplify`, a white-key pitch is written with its own
// letter instead (offset 0) and `degree` is changed to that letter's degree, unless the
// offset is the one the key signature gives that letter (Cb in Gb major stays Cb).
int SpellInKey(int p, int& degree, int k, int mode, bool simplify);

// The degree 0..6 of a spelled tone: its letter counted from the tonic letter of (k, mode).
int ScaleDegreeInKey(const tToneDef& tone, int k, int mode);

}  // namespace vl
