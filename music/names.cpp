/*
 * Turns pitches, keys and chord words into display text from global name tables that a language
 * file can overwrite. A spelling is the number of semitones from the sounding pitch up to its
 * natural letter, so positive values are flats and negative ones sharps; pitch plus spelling
 * selects the letter and 2 - spelling the accidental suffix. ToneName branches on the shared
 * naming mode to letters or solfege, while key names and names with octaves go through LetterName.
 * ApplyMusicTexts overlays loaded texts on whatever the tables hold, so ResetMusicNames has to run
 * first if names from an earlier language must not remain.
 */
#include "music/names.h"

#include "base/texts.h"
#include "music/chord_types.h"

namespace vl {
namespace {

constexpr std::array<const char*, 12> kBuiltInNoteNames = {"C", " ", "D", " ", "E",  "F",
                                                           " ", "G", " ", "A", "Bb", "B"};
constexpr std::array<const char*, 12> kBuiltInSolfegeSharp = {"do", "di",  "re", "ri", "mi", "fa",
                                                              "fi", "sol", "si", "la", "li", "ti"};
constexpr std::array<const char*, 12> kBuiltInSolfegeFlat = {"do", "ra",  "re", "me", "mi", "fa",
                                                             "se", "sol", "le", "la", "te", "ti"};
constexpr std::array<const char*, 5> kBuiltInAccidentalSuffixes = {"bb", "b", "", "#", "##"};
constexpr std::array<const char*, 4> kBuiltInWholeToneSizes = {"\u00BD", "1", "1\u00BD", "2"};

template <size_t N>
std::array<std::string, N> ToStrings(const std::array<const char*, N>& a) {
    std::array<std::string, N> r;
    for (size_t i = 0; i < N; ++i)
        r[i] = a[i];
    return r;
}

int gNamingMode = kLetterNames;

// Decodes one UTF-8 sequence at s[i]; a malformed byte is returned as itself.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks bytes that cannot start a sequence, namely
    // continuation bytes and values from 0xF8 up.
    size_t n = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
    // A sequence running past the end counts as malformed too. Consuming exactly one byte keeps
    // callers' loops advancing and lets decoding resume at the next byte.
    if (n == 0 || i + n > s.size()) {
        ++i;
        return b;
    }
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t j = 1; j < n; ++j) {
        auto c = static_cast<unsigned char>(s[i + j]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return b;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += n;
    return cp;
}

void AppendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1
    if (c >= 0x100 && c <= 0x17F) {                            // Latin Extended-A
        // In these two stretches the capitals have odd codes (0x139 becomes 0x13A), so the parity
        // test is the reverse of the one used for the rest of the block.
        bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These letters have no partner at the neighbouring code and must leave before the parity
        // rules.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (oddLower) return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

}  // namespace

std::array<std::string, 12> NoteNames = ToStrings(kBuiltInNoteNames);
std::array<std::string, 12> SolfegeSharp = ToStrings(kBuiltInSolfegeSharp);
std::array<std::string, 12> SolfegeFlat = ToStrings(kBuiltInSolfegeFlat);
std::array<std::string, 4> WholeToneSizes = ToStrings(kBuiltInWholeToneSizes);
std::array<std::string, 5> AccidentalSuffix = ToStrings(kBuiltInAccidentalSuffixes);
bool JoinAccidentalsAsWords = false;

void ResetMusicNames() {
    NoteNames = ToStrings(kBuiltInNoteNames);
    SolfegeSharp = ToStrings(kBuiltInSolfegeSharp);
    SolfegeFlat = ToStrings(kBuiltInSolfegeFlat);
    WholeToneSizes = ToStrings(kBuiltInWholeToneSizes);
    AccidentalSuffix = ToStrings(kBuiltInAccidentalSuffixes);
    JoinAccidentalsAsWords = false;
    ChordSuffixes = ToStrings(kBuiltInChordSuffixes);
    gNamingMode = kLetterNames;
}

void ApplyMusicTexts() {
    for (size_t i = 0; i < 12; ++i) {
        // A negative text number marks a slot without a text. The current name is passed as the
        // fallback, so an unset text changes nothing.
        if (kNoteNameText[i] >= 0) NoteNames[i] = InterfaceTextOr(kNoteNameText[i], NoteNames[i]);
        SolfegeSharp[i] =
            CutUtf8(InterfaceTextOr(kSolfegeSharpText[i], SolfegeSharp[i]), kSolfegeLength);
        SolfegeFlat[i] =
            CutUtf8(InterfaceTextOr(kSolfegeFlatText[i], SolfegeFlat[i]), kSolfegeLength);
    }
    for (size_t i = 0; i < 4; ++i) {
        WholeToneSizes[i] =
            InterfaceTextOr(kWholeToneSizeText + static_cast<int>(i), WholeToneSizes[i]);
    }
    for (size_t i = 0; i < 5; ++i) {
        if (kAccidentalSuffixText[i] >= 0)
            AccidentalSuffix[i] = InterfaceTextOr(kAccidentalSuffixText[i], AccidentalSuffix[i]);
    }
    // The flag changes only when the text exists; a text other than "1" then switches joining off.
    if (HasInterfaceText(kJoinAccidentalsText))
        JoinAccidentalsAsWords = InterfaceText(kJoinAccidentalsText) == "1";
    ApplyChordSuffixTexts();
}

int ToneNamingMode() {
    return gNamingMode;
}
void SetToneNamingMode(int mode) {
    gNamingMode = mode;
}

namespace {
// A tone name joined as one word, the way German musicians write it: the letter takes "is"
// per sharp and "es" per flat (Fis, Cisis, Des, Deses; Eis and His too). A letter ending in a
// vowel drops the "e" of the flat suffix (Es, As, Eses, Ases). B flat is the one word of slot
// 10 ("B"), but B double flat goes back to the natural's letter: Heses.
std::string JoinedName(int natural, int spelling) {
    // B flat is a whole word, so it takes no suffix. B double flat falls through and is built from
    // slot 11.
    if (natural == 11 && spelling == 1) return NoteNames[10];
    const std::string& letter = NoteNames[static_cast<size_t>(natural)];
    std::string_view suffix = AccidentalSuffix[static_cast<size_t>(2 - spelling)];
    const bool endsInVowel =
        !letter.empty() && std::string_view("AEIOUaeiou").find(letter.back()) != std::string::npos;
    // Only the view is shortened; the shared suffix table stays intact. For E with the suffix
    // "eses" this leaves "ses", giving "Eses".
    if (spelling > 0 && endsInVowel && suffix.starts_with('e')) suffix.remove_prefix(1);
    return letter + std::string(suffix);
}
}  // namespace

// Pitch 61 with spelling 1 has natural 2 and suffix index 1, giving "Db"; with spelling -1 it has
// natural 0 and index 3, giving "C#". The range check comes first because the spelling indexes a
// table of five suffixes, here and in JoinedName.
std::string LetterName(int pitch, int spelling) {
    if (spelling < -2 || spelling > 2) return "???";
    int natural = Mod(pitch + spelling, 12);
    if (JoinAccidentalsAsWords) return JoinedName(natural, spelling);
    if (natural == 11 && spelling > 0) {
        // B flat has a name of its own in slot 10; B double flat is that name plus "b".
        natural = 10;
        --spelling;
    }
    return NoteNames[static_cast<size_t>(natural)] +
           AccidentalSuffix[static_cast<size_t>(2 - spelling)];
}

// The octave is taken from the sounding pitch: 61 gives 5 - 2 = 3 under either spelling.
std::string ToneNameWithOctave(int pitch, bool preferSharps) {
    size_t pc = static_cast<size_t>(Mod(pitch, 12));
    int s =
        preferSharps ? (SharpSpelling[pc].altered ? -1 : 0) : (FlatSpelling[pc].altered ? 1 : 0);
    return LetterName(pitch, s) + std::to_string(FloorDiv(pitch, 12) - 2);
}

// The octave follows the written letter, which can lie across the C boundary from the sound. Pitch
// 60 with spelling -1 is counted as 59, so it reads "B#2"; pitch 71 with spelling 1 is counted as
// 72 and reads "Cb4".
std::string SpelledNameWithOctave(const tToneDef& tone) {
    return LetterName(tone.pitch, tone.spelling) +
           std::to_string(FloorDiv(tone.pitch + tone.spelling, 12) - 2);
}

std::string ToneNameInMode(int mode, int pitch, int spelling, int k, bool keyKnown) {
    switch (mode) {
        case kLetterNames:
            return LetterName(pitch, spelling);
        case kFixedDo:
            return SolfegeName(pitch, spelling, 0);
        case kMovableDo:
            // With no known key, 0 makes do equal C, the same result as fixed do.
            return SolfegeName(pitch, spelling, keyKnown ? k : 0);
        default:
            return "???";
    }
}

std::string ToneName(int pitch, int spelling, int k, bool keyKnown) {
    return ToneNameInMode(gNamingMode, pitch, spelling, k, keyKnown);
}

// The syllable depends on the semitones above do and only the sign of the spelling. With do on C,
// pitch class 10 is "te" when spelled flat and "li" when spelled sharp; naturals use the sharp
// table.
std::string SolfegeName(int pitch, int spelling, int k) {
    if (spelling < -2 || spelling > 2) return "???";
    size_t r = static_cast<size_t>(Mod(pitch - KeyTonicPc(kMajor, k), 12));
    return spelling > 0 ? SolfegeFlat[r] : SolfegeSharp[r];
}

std::string KeyName(int k, int mode) {
    const int pc = KeyTonicPc(mode, k);
    int s;
    if (k >= -7 && k <= 7) {
        // The tonic's own letter: Cb for seven flats, C# for seven sharps.
        s = Mod(NaturalPc[static_cast<size_t>(TonicLetterOfKey(k, mode))] - pc + 6, 12) - 6;
    } else {
        const size_t i = static_cast<size_t>(pc);
        s = k > 0 ? (SharpSpelling[i].altered ? -1 : 0) : (FlatSpelling[i].altered ? 1 : 0);
    }
    std::string name = LetterName(pc, s);
    return mode == kMinor ? LowerCaseUtf8(name) : name;
}

namespace {
// Root 7 with code 6 gives "V 7". Code 255, meaning no chord type, fails the limit and leaves the
// bare numeral, as does a type with an empty suffix such as major.
std::string Label(int rootAboveTonic, int code) {
    std::string label = RomanNumerals[static_cast<size_t>(Mod(rootAboveTonic, 12))];
    if (code < 120) {
        const std::string& suffix = ChordSuffixForCode(code);
        if (!suffix.empty()) label += " " + suffix;
    }
    return label;
}
}  // namespace

std::string ChordLabel(const tToneDef& chord) {
    return Label(chord.pitch, chord.info);
}

// The difference may be negative; Label wraps it, so root 2 over tonic 7 becomes -5, then 7, and
// reads "V".
std::string ChordLabelInKey(const tToneDef& chord, int tonic) {
    return Label(chord.pitch - tonic, chord.info);
}

std::string ProgressionLabel(std::span<const tToneDef> chords) {
    std::string text;
    for (size_t i = 0; i < chords.size(); ++i) {
        if (i > 0) text += " - ";
        text += ChordLabel(chords[i]);
    }
    return text;
}

// Comparing single bytes cannot damage UTF-8, since no byte of a multi-byte character equals a
// blank. Other kinds of white space stay.
std::string StripSpaces(std::string_view text) {
    std::string r;
    for (char c : text)
        if (c != ' ') r += c;
    return r;
}

// Re-encodes every character, so a malformed byte comes out as the valid two-byte character of the
// same value rather than unchanged.
std::string LowerCaseUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendCodePoint(out, ToLower(NextCodePoint(text, i)));
    return out;
}

// Counts code points, not bytes, and cuts only between them. The result is a slice of the input,
// so malformed bytes are kept as they are and count as one character each.
std::string CutUtf8(std::string_view text, size_t maxChars) {
    size_t i = 0, n = 0;
    while (i < text.size() && n < maxChars) {
        NextCodePoint(text, i);
        ++n;
    }
    return std::string(text.substr(0, i));
}

}  // namespace vl
