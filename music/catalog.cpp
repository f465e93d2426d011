/*
 * Turns compact text tables of tones and chord roots into the binary entries of a tChordData and
 * gives those entries display names. BuiltInCatalog builds one shared const object on its first
 * call, while FillCatalogNames writes interface texts into a catalogue the caller passes. A
 * chord's type code is its zero-based place in kChords, so its catalogue entry is the code plus
 * one; inversions and progressions refer to chords by that code. Chord names must be set before
 * inversion names, which are composed from them.
 */
#include "music/catalog.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "base/texts.h"
#include "music/chord_types.h"
#include "music/names.h"

namespace vl {
namespace {

using S = CatalogSection;

// A tone written as a letter name around C = 60: accidentals "b"/"#", then "'" for each
// octave up or "," for each octave down ("Bb," is B flat below middle C).
tToneDef ParseTone(std::string_view t) {
    static constexpr std::string_view kLetters = "CDEFGAB";
    auto letter = kLetters.find(t.at(0));
    if (letter == std::string_view::npos) throw std::logic_error("bad built-in tone");
    // s counts flats as positive and sharps as negative, so it can be subtracted from the natural
    // pitch below.
    int s = 0, octave = 0;
    for (char c : t.substr(1)) {
        if (c == 'b')
            ++s;
        else if (c == '#')
            --s;
        else if (c == '\'')
            ++octave;
        else if (c == ',')
            --octave;
        else
            throw std::logic_error("bad built-in tone");
    }
    // "D#'" has s = -1 and octave = 1, giving 60 + 2 + 12 + 1 = 75. "Bbb" gives 60 + 11 - 2 = 69,
    // the pitch of A, but s = 2 keeps it spelled as a B.
    int pitch = kCatalogReferencePitch + NaturalPc[letter] + 12 * octave - s;
    return {static_cast<int8_t>(pitch), static_cast<int8_t>(s), 0, 0};
}

// Splits the text at spaces, skipping empty pieces, so ParseTone gets at least one character.
// Tones keep the order of the text.
std::vector<tToneDef> ParseTones(std::string_view text, int firstWeight) {
    std::vector<tToneDef> tones;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        if (end > i) tones.push_back(ParseTone(text.substr(i, end - i)));
        i = end + 1;
    }
    // Weights count down from the first tone and stop at 0: "C E G Bb" with 5 gets 5, 4, 3, 2. A
    // firstWeight of 0 leaves every tone at 0.
    int w = firstWeight;
    for (auto& t : tones)
        t.weight = static_cast<uint8_t>(w > 0 ? w-- : 0);
    return tones;
}

struct BuiltInChord {
    const char* tones;
    int firstWeight;
    const char* name;
    int text;
};
// The order is fixed by the type codes: kInversions and the progressions hold indices into this
// table, so inserting a row in the middle would change the chords they mean. Text numbers are
// stored per row because they do not follow this order (code 7 has 3018, code 8 has 3014).
constexpr std::array<BuiltInChord, kBuiltInChords> kChords = {{
    {"C E G", 5, "major", 3000},
    {"C Eb G", 5, "minor", 3002},
    {"C Eb Gb", 6, "mb5", 3004},
    {"C E G#", 5, "+", 3006},
    {"C D G", 5, "sus2", 3007},
    {"C F G", 5, "sus4", 3008},
    {"C E G Bb", 5, "7", 3010},
    {"C Eb G Bb", 5, "mi7", 3018},
    {"C E G B", 5, "maj7", 3014},
    {"C Eb G B", 5, "mi,maj7", 3026},
    {"C Eb Gb Bbb", 6, "dim7", 3022},
    {"C E Gb Bb", 5, "7(b5)", 3028},
    {"C Eb Gb Bb", 5, "mi7(b5)", 3020},
    {"C E G# Bb", 5, "7(#5)", 3030},
    {"C F G Bb", 5, "sus4,7", 3016},
    {"C E G A", 6, "6", 3012},
    {"C Eb G A", 6, "mi6", 3024},
    {"C E G A B", 6, "maj7,6", 3048},
    {"C E G B D'", 6, "maj9", 3050},
    {"C E G A B D'", 6, "maj9,6", 3052},
    {"C Eb G A D'", 6, "mi6,9", 3054},
    {"C Eb G B D'", 6, "mi,maj9", 3056},
    {"C Eb G A B D'", 6, "mi,maj9,6", 3058},
    {"C E G Bb Db'", 6, "7(b9)", 3040},
    {"C E G Bb D'", 6, "9", 3042},
    {"C E G Bb D#'", 5, "7(#9)", 3044},
    {"C Eb G Bb D'", 6, "mi9", 3046},
}};

// code is an index into kChords and inversion an index into the inversion words; tones are listed
// from the lowest up.
struct BuiltInInversion {
    int code;
    int inversion;
    const char* tones;
};
constexpr std::array<BuiltInInversion, kBuiltInInversions> kInversions = {{
    {0, 0, "C E G"},          {0, 1, "E G C'"},       {0, 2, "G C' E'"},
    {1, 0, "C Eb G"},         {1, 1, "Eb G C'"},      {1, 2, "G C' Eb'"},
    {2, 0, "C Eb Gb"},        {2, 1, "Eb Gb C'"},     {2, 2, "Gb C' Eb'"},
    {8, 0, "C E G B"},        {8, 1, "E G B C'"},     {8, 2, "G B C' E'"},
    {8, 3, "B, C E G"},       {6, 0, "C E G Bb"},     {6, 1, "E G Bb C'"},
    {6, 2, "G Bb C' E'"},     {6, 3, "Bb, C E G"},    {7, 0, "C Eb G Bb"},
    {7, 1, "Eb G Bb C'"},     {7, 2, "G Bb C' Eb'"},  {7, 3, "Bb C' Eb' G'"},
    {12, 0, "C Eb Gb Bb"},    {12, 1, "Eb Gb Bb C'"}, {12, 2, "Gb Bb C' Eb'"},
    {12, 3, "Bb C' Eb' Gb'"}, {3, 0, "C E G#"},
}};

constexpr std::array<const char*, kInversionWords> kBuiltInInversionWords = {
    "root position",   "first inversion",  "second inversion",
    "third inversion", "fourth inversion", "fifth inversion"};

constexpr std::array<const char*, 20> kBuiltInIntervalNames = {
    "1",  "2-", "2", "3-", "3", "4",   "5-", "5",  "6-",  "6",
    "7-", "7",  "8", "9-", "9", "10-", "10", "11", "12-", "12"};

struct BuiltInScale {
    const char* tones;
    const char* name;
    int text;
};
// Most scales end on the octave of their first tone. The chromatic one stops at B because its
// twelve tones already fill an entry, and SetTones would drop a thirteenth.
constexpr std::array<BuiltInScale, kBuiltInScales> kScales = {{
    {"C D E F G A B C'", "Ionian (major)", 3300},
    {"D E F G A B C' D'", "Dorian", 3302},
    {"E F G A B C' D' E'", "Phrygian", 3304},
    {"F G A B C' D' E' F'", "Lydian", 3306},
    {"G A B C' D' E' F' G'", "Mixolydian", 3308},
    {"A, B, C D E F G A", "Aeolian (natural minor)", 3310},
    {"B, C D E F G A B", "Locrian", 3312},
    {"A, B, C D E F G# A", "Harmonic minor", 3314},
    {"A, B, C D E F# G# A", "Melodic minor", 3316},
    {"C D E F# G# Bb C'", "Whole tone", 3318},
    {"C Db D Eb E F F# G Ab A Bb B", "Chromatic", 3320},
    {"C D E G A C'", "Major pentatonic", 3324},
    {"A, C D E G A", "Minor pentatonic", 3326},
    {"C Eb F Gb G Bb C'", "Blues", 3322},
    {"C D E F G Ab A B C'", "Major bebop", 3328},
    {"G A B C' D' E' F' F#' G'", "Dominant bebop", 3329},
    {"D E F F# G A B C' D'", "Minor bebop", 3330},
    {"B, C D E F G# A B", "Locrian natural 6", 3332},
    {"C D E F G# A B C'", "Ionian #5", 3334},
    {"D E F G# A B C' D'", "Dorian #4", 3336},
    {"G Ab B C' D' Eb' F' G'", "Phrygian dominant", 3338},
    {"F G# A B C' D' E' F'", "Lydian #2", 3340},
    {"G#, A, B, C D E F G#", "Altered diminished", 3342},
    {"D Eb F G A B C' D'", "Dorian b2", 3344},
    {"F G A B C#' D' E' F'", "Lydian augmented", 3346},
    {"F G A B C' D' Eb' F'", "Lydian dominant", 3348},
    {"G A B C' D' Eb' F' G'", "Mixolydian b6", 3350},
    {"B, C# D E F G A B", "Locrian natural 2", 3352},
    {"G#, A, B, C D E F# G#", "Altered (super Locrian)", 3354},
    {"C D D# F F# G# A B C'", "Diminished (whole-half)", 3356},
    {"C Db Eb E Gb G A Bb C'", "Diminished (half-whole)", 3358},
}};

// Each chord of a progression: root name around the tonic C = 60 and chord type code.
struct ProgressionChord {
    const char* root;
    int code;
};
using Progression = std::vector<ProgressionChord>;
// The table is built on the first call and shared afterwards. Codes are kChords indices: {"D", 7},
// {"G", 6}, {"C", 8} is mi7, 7, maj7. An entry can hold at most twelve chords.
const std::array<Progression, kBuiltInProgressions>& Progressions() {
    static const std::array<Progression, kBuiltInProgressions> p = {{
        {{"G", 0}, {"C", 0}},
        {{"G", 0}, {"C", 1}},
        {{"G", 6}, {"C", 0}},
        {{"G", 6}, {"C", 1}},
        {{"B,", 10}, {"C", 0}},
        {{"B,", 10}, {"C", 1}},
        {{"G", 1}, {"C", 1}},
        {{"F", 0}, {"G", 0}, {"C", 0}},
        {{"F", 1}, {"G", 0}, {"C", 0}},
        {{"D", 1}, {"G", 0}, {"C", 0}},
        {{"D", 7}, {"G", 6}, {"C", 8}},
        {{"D", 7}, {"G", 6}, {"C", 7}},
        {{"D", 12}, {"G", 23}, {"C", 8}},
        {{"D", 12}, {"G", 23}, {"C", 7}},
        {{"D", 12}, {"Db", 11}, {"C", 8}},
        {{"D", 12}, {"Db", 11}, {"C", 7}},
        {{"F", 0}, {"C", 0}},
        {{"F", 1}, {"C", 0}},
        {{"F", 0}, {"C", 1}},
        {{"F", 1}, {"C", 1}},
        {{"C", 0}, {"F", 0}, {"C", 0}},
        {{"G", 0}, {"F", 0}, {"C", 0}},
        {{"E", 1}, {"F", 0}, {"C", 0}},
        {{"D", 1}, {"C", 0}},
        {{"E", 1}, {"C", 0}},
        {{"A", 1}, {"C", 0}},
        {{"Db", 11}, {"C", 8}},
        {{"Db", 11}, {"C", 1}},
        {{"Eb", 0}, {"C", 0}},
        {{"Eb", 0}, {"C", 1}},
        {{"Ab", 0}, {"C", 0}},
        {{"Ab", 0}, {"C", 1}},
        {{"C", 0}, {"A", 1}, {"F", 0}, {"G", 0}, {"C", 0}},
        {{"C", 1}, {"Ab,", 0}, {"Bb,", 0}, {"C", 1}},
        {{"C", 1}, {"Ab,", 0}, {"F,", 1}, {"G,", 0}, {"C", 1}},
    }};
    return p;
}

// The composed inversion name with the given inversion words.
std::string ComposeInversionName(const tChordData& data, int entry,
                                 const std::array<std::string, kInversionWords>& words) {
    if (data.IsEmpty(S::Inversions, entry)) return {};
    int code = data.Tone(S::Inversions, entry, 0).info;
    int inversion = data.Tone(S::Inversions, entry, 1).info;
    // Both values come from stored bytes, so they are checked before they select a chord entry and
    // a word.
    if (code == kNoChordType || code + 1 > kCatalogEntries || inversion >= kInversionWords) {
        return {};
    }
    return data.Name(S::Chords, code + 1) + " (" +
           LowerCaseUtf8(words[static_cast<size_t>(inversion)]) + ")";
}

tChordData MakeBuiltInCatalog() {
    tChordData d;
    for (int i = 0; i < kBuiltInChords; ++i) {
        const BuiltInChord& c = kChords[static_cast<size_t>(i)];
        d.SetTones(S::Chords, i + 1, ParseTones(c.tones, c.firstWeight));
        d.SetName(S::Chords, i + 1, c.name);
    }
    for (int i = 0; i < kBuiltInInversions; ++i) {
        const BuiltInInversion& v = kInversions[static_cast<size_t>(i)];
        // The weights follow those of the chord in root position.
        auto tones = ParseTones(v.tones, kChords[static_cast<size_t>(v.code)].firstWeight);
        // These two info fields are what ComposeInversionName reads back, so an inversion needs at
        // least two tones. The weight countdown starts at the lowest tone: "E G C'" gets 5, 4, 3.
        tones[0].info = static_cast<uint8_t>(v.code);
        tones[1].info = static_cast<uint8_t>(v.inversion);
        d.SetTones(S::Inversions, i + 1, tones);
    }
    for (int i = 1; i <= kBuiltInIntervals; ++i) {
        // Entry 1 is the unison 60-60 and entry 4 is 60-63; the last, 37, reaches 96, three
        // octaves up.
        int upper = kCatalogReferencePitch + i - 1;
        bool black = FlatSpelling[static_cast<size_t>(Mod(upper, 12))].altered;
        tToneDef tones[2] = {
            {static_cast<int8_t>(kCatalogReferencePitch), 0, 0, 0},
            {static_cast<int8_t>(upper), static_cast<int8_t>(black ? 1 : 0), 0, 0}};
        d.SetTones(S::Intervals, i, tones);
        // The bound is the size of the name table; later intervals keep the empty name of a fresh
        // catalogue.
        if (i <= 20) d.SetName(S::Intervals, i, kBuiltInIntervalNames[static_cast<size_t>(i - 1)]);
    }
    for (int i = 0; i < kBuiltInScales; ++i) {
        const BuiltInScale& s = kScales[static_cast<size_t>(i)];
        d.SetTones(S::Scales, i + 1, ParseTones(s.tones, 0));
        d.SetName(S::Scales, i + 1, s.name);
    }
    for (int i = 0; i < kBuiltInProgressions; ++i) {
        std::vector<tToneDef> chords;
        for (const auto& c : Progressions()[static_cast<size_t>(i)]) {
            tToneDef w = ParseTone(c.root);
            // In a progression each stored tone stands for a chord: pitch and spelling give its
            // root, info its type code, and the weight stays 0.
            w.info = static_cast<uint8_t>(c.code);
            chords.push_back(w);
        }
        d.SetTones(S::Progressions, i + 1, chords);
    }
    // Names are composed last, since they need the chord names and inversion info stored above.
    // The built-in words are used instead of interface texts, so the result does not depend on a
    // loaded language.
    std::array<std::string, kInversionWords> words;
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = kBuiltInInversionWords[i];
    for (int i = 1; i <= kBuiltInInversions; ++i) {
        d.SetName(S::Inversions, i, ComposeInversionName(d, i, words));
    }
    return d;
}

}  // namespace

int BuiltInEntries(CatalogSection section) {
    switch (section) {
        case S::Chords:
            return kBuiltInChords;
        case S::Inversions:
            return kBuiltInInversions;
        case S::Intervals:
            return kBuiltInIntervals;
        case S::Scales:
            return kBuiltInScales;
        case S::Progressions:
            return kBuiltInProgressions;
    }
    // Reached only for a value that is none of the enumerators.
    return 0;
}

int ChordNameText(int entry) {
    // Entries count from 1 and the table from 0: entry 9 reads kChords[8] and returns 3014.
    return entry >= 1 && entry <= kBuiltInChords ? kChords[static_cast<size_t>(entry - 1)].text
                                                 : -1;
}

int IntervalNameText(int entry) {
    if (entry < 1 || entry > kBuiltInIntervals) return -1;
    // The numbers go up in twos to entry 25 (3148), then in ones: entry 26 is 3149 and entry 37 is
    // 3160.
    return entry <= 25 ? 3100 + 2 * (entry - 1) : 3123 + entry;
}

int ChordShortNameText(int entry) {
    return entry >= 1 && entry <= kBuiltInChords ? 3200 + entry : -1;
}

int IntervalShortNameText(int entry) {
    return entry >= 1 && entry <= kBuiltInIntervals ? 3240 + entry : -1;
}

std::string CatalogShortName(CatalogSection section, int entry) {
    const int text = section == S::Chords      ? ChordShortNameText(entry)
                     : section == S::Intervals ? IntervalShortNameText(entry)
                                               : -1;
    // The negative number is ruled out before the lookup; it covers the other sections as well as
    // user entries.
    if (text < 0 || !HasInterfaceText(text)) return {};
    return CutUtf8(InterfaceText(text), kNameLength);
}

int ScaleNameText(int entry) {
    // Looked up and not computed, because the numbers do not rise evenly: "Chromatic" is 3320, the
    // next entry 3324 and "Blues" 3322.
    return entry >= 1 && entry <= kBuiltInScales ? kScales[static_cast<size_t>(entry - 1)].text
                                                 : -1;
}

const tChordData& BuiltInCatalog() {
    // Initialised once, even if several threads make the first call together. Callers who want to
    // change names need their own copy.
    static const tChordData data = MakeBuiltInCatalog();
    return data;
}

std::string InversionEntryName(const tChordData& data, int entry) {
    std::array<std::string, kInversionWords> words;
    for (size_t i = 0; i < words.size(); ++i) {
        // Each word falls back to English on its own, so a language that sets only some of texts
        // 1510..1515 gives a mix.
        words[i] =
            InterfaceTextOr(kInversionWordText + static_cast<int>(i), kBuiltInInversionWords[i]);
    }
    return ComposeInversionName(data, entry, words);
}

void FillCatalogNames(tChordData& data) {
    // Each count matches the range of its text function, so text(i) is never -1 here. User entries
    // above the count are not touched.
    auto fill = [&](S section, int count, int (*text)(int)) {
        for (int i = 1; i <= count; ++i) {
            if (HasInterfaceText(text(i))) data.SetName(section, i, InterfaceText(text(i)));
        }
    };
    fill(S::Chords, kBuiltInChords, ChordNameText);
    fill(S::Intervals, kBuiltInIntervals, IntervalNameText);
    fill(S::Scales, kBuiltInScales, ScaleNameText);
    // Unlike the sections above, this covers user entries too, as their names also derive from a
    // chord and an inversion. It must follow the chord pass, or the names would be composed from
    // the old chord names. Entries without a composed name keep what they have.
    for (int i = 1; i <= kCatalogEntries; ++i) {
        std::string name = InversionEntryName(data, i);
        if (!name.empty()) data.SetName(S::Inversions, i, name);
    }
    // This changes the shared suffix table and not data, so its effect reaches beyond the
    // catalogue passed in.
    ApplyChordSuffixTexts();
}

// The unison has no direction and is returned without a format. With the built-in names item 2 is
// "2- up" and item 26, interval 2 again, is "2- down".
std::string IntervalItemName(const tChordData& data, int item) {
    if (item == 1) return data.Name(S::Intervals, 1);
    if (item >= 2 && item <= 25) {
        return FormatText(InterfaceTextOr(kIntervalUpText, "%s up"),
                          {data.Name(S::Intervals, item)});
    }
    // Testing item - 24 against the section size keeps Name from throwing; the last valid item is
    // 144.
    if (item >= 26 && item - 24 <= kCatalogEntries) {
        return FormatText(InterfaceTextOr(kIntervalDownText, "%s down"),
                          {data.Name(S::Intervals, item - 24)});
    }
    return {};
}

}  // namespace vl
