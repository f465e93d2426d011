/*
 * Turns a string tuning into fretboard numbers: open pitches, pixel positions of frets and
 * strings, the tone at a point, and the string a tone is played on. A table row, with the custom
 * strings laid over the last one, is copied into a FretboardTuning; boards keep a pointer to that
 * tuning. After the tuning changes a board must be laid out again, because FretX, StringY,
 * FirstNote and LastNote are computed in the layout step. Choosing strings relies on open pitches
 * that never rise from string 1 downwards.
 */
#include "display/guitar_geometry.h"

#include <algorithm>
#include <cmath>

#include "base/texts.h"
#include "music/names.h"

namespace vl {

namespace {

constexpr int kStandardText = 3730;

// The row number is the tuning index kept in the settings and the sound state, so rows must keep
// their places. Pitches are the written ones: string 6 of the first row is 52 and, by the octave
// flag, sounds at 40.
constexpr std::array<tStringTuning, kTuningCount> kTunings = {{
    {kGuitarKind,
     kGuitarDots,
     6,
     {0, 76, 71, 67, 62, 57, 52},
     {0, 1, 1, 1, 2, 2, 3},
     true,
     true,
     0,
     kStandardText},
    {kGuitarKind,
     kGuitarDots,
     6,
     {0, 76, 71, 67, 62, 57, 50},
     {0, 1, 1, 1, 2, 2, 3},
     true,
     true,
     0,
     3732},
    {kGuitarKind,
     kGuitarDots,
     7,
     {0, 76, 71, 67, 62, 57, 52, 47},
     {0, 1, 1, 1, 2, 2, 3, 3},
     true,
     true,
     0,
     kStandardText},
    {kGuitarKind,
     kGuitarDots,
     7,
     {0, 76, 71, 67, 62, 57, 52, 45},
     {0, 1, 1, 1, 2, 2, 3, 3},
     true,
     true,
     0,
     3734},
    {kBassKind, kGuitarDots, 4, {0, 55, 50, 45, 40}, {0, 2, 3, 3, 4}, true, true, 0, kStandardText},
    {kBassKind,
     kGuitarDots,
     5,
     {0, 55, 50, 45, 40, 35},
     {0, 2, 2, 3, 3, 4},
     true,
     true,
     0,
     kStandardText},
    {kBassKind, kGuitarDots, 5, {0, 60, 55, 50, 45, 40}, {0, 2, 2, 3, 3, 4}, true, true, 0, 3736},
    {kBassKind,
     kGuitarDots,
     6,
     {0, 60, 55, 50, 45, 40, 35},
     {0, 2, 2, 3, 3, 4, 4},
     true,
     true,
     0,
     kStandardText},
    {kViolinKind, kNoDots, 4, {0, 76, 69, 62, 55}, {0, 1, 1, 1, 2}, false, false, 0, kStandardText},
    {kCelloKind, kNoDots, 4, {0, 57, 50, 43, 36}, {0, 1, 2, 2, 3}, false, false, 0, kStandardText},
    {kBanjoKind, kBanjoDots, 4, {0, 69, 62, 55, 48}, {0, 1, 1, 1, 2}, false, false, 0, 3738},
    {kBanjoKind, kBanjoDots, 4, {0, 64, 59, 55, 50}, {0, 1, 1, 1, 2}, false, false, 0, 3740},
    {kStringsKind,
     kGuitarDots,
     6,
     {0, 76, 71, 67, 62, 57, 52, 47, 42},
     {0, 1, 1, 2, 2, 3, 3, 4, 4},
     true,
     true,
     0,
     3742},
}};

// Built-in English names; a loaded language file replaces them.
const char* BuiltInTuningName(int text) {
    // The case numbers repeat the nameText values of kTunings; a row with a new number and no case
    // here would be called "Standard".
    switch (text) {
        case 3732:
            return "Drop D";
        case 3734:
            return "Jazz/Drop A";
        case 3736:
            return "Jazz";
        case 3738:
            return "Tenor";
        case 3740:
            return "Plectrum";
        case 3742:
            return "Custom";
        default:
            return "Standard";
    }
}

constexpr std::array<const char*, kInstrumentKindCount> kKindNames = {"Strings", "Guitar", "Bass",
                                                                      "Violin",  "Cello",  "Banjo"};

// Bit n: a dot at every fret f with f mod 12 = n.
constexpr std::array<uint16_t, 3> kDotBits = {0, 1u << 0 | 1u << 3 | 1u << 5 | 1u << 7 | 1u << 9,
                                              1u << 0 | 1u << 3 | 1u << 5 | 1u << 7 | 1u << 10};

constexpr uint32_t kAllFrets = 0x1FFFFFEu;  // frets 1..24
constexpr uint32_t kFingerPositions = 1u << 2 | 1u << 4 | 1u << 5 | 1u << 7;

}  // namespace

// Returns a copy, so the table stays as it is. The custom row keeps its kind, dot pattern and
// string thicknesses from the table.
tStringTuning StringTuningEntry(int index, const CustomStrings& custom) {
    index = std::clamp(index, 0, kTuningCount - 1);
    tStringTuning entry = kTunings[static_cast<size_t>(index)];
    if (index == kCustomTuning) {
        // A damaged settings record must not leave a fretboard without strings or with more
        // strings than it can hold.
        // Open pitches stay MIDI notes, and no string is higher than the one above it.
        entry.stringCount = uint8_t(std::clamp(int(custom.count), 1, kMaxStrings));
        entry.openPitch.fill(0);
        // Each pitch is capped by the string before it: 64, 70, 55 becomes 64, 64, 55.
        int above = 127;
        for (int s = 1; s <= entry.stringCount; ++s) {
            above = std::min(std::clamp(int(custom.pitches[size_t(s - 1)]), 12, 127), above);
            entry.openPitch[size_t(s)] = uint8_t(above);
        }
        entry.soundsOctaveLower = custom.octaveLower;
    }
    return entry;
}

bool FretboardTuning::HasDot(int f) const {
    // Fret 0 has to be refused, since 0 mod 12 would hit the bit meant for frets 12 and 24; a
    // pattern above kBanjoDots would index past kDotBits.
    if (f < 1 || dotPattern > kBanjoDots) return false;
    return (kDotBits[dotPattern] >> (f % 12) & 1u) != 0;
}

// Boards may keep this address until the program ends. Changes reach them at once, but their pixel
// positions wait for the next layout.
FretboardTuning& CurrentTuning() {
    static FretboardTuning tuning;
    return tuning;
}

// LeftHanded and ShowDots are not part of a table entry and keep their values.
void ApplyTuning(FretboardTuning& tuning, int index, const CustomStrings& custom) {
    if (index < 0 || index >= kTuningCount) return;
    tStringTuning entry = StringTuningEntry(index, custom);
    tuning.index = index;
    tuning.StringCount = entry.stringCount;
    tuning.OpenPitch.fill(0);
    tuning.StringStyle.fill(0);
    for (int s = 1; s <= entry.stringCount; ++s) {
        tuning.OpenPitch[size_t(s)] = entry.openPitch[size_t(s)];
        tuning.StringStyle[size_t(s)] = entry.stringStyle[size_t(s)];
    }
    tuning.dotPattern = entry.dotPattern;
    bool bowed = entry.kind == kViolinKind || entry.kind == kCelloKind;
    tuning.FretLines = bowed ? kFingerPositions : kAllFrets;
    tuning.Fretless = bowed;
}

// Clamping first means that a stored index out of range still selects a tuning; ApplyTuning alone
// would ignore it and keep the former strings.
void ApplyGuitarSettings(FretboardTuning& tuning, const GuitarSettings& settings) {
    ApplyTuning(tuning, std::clamp(settings.tuningIndex, 0, kTuningCount - 1), settings.custom);
    tuning.LeftHanded = settings.leftHanded;
    tuning.ShowDots = settings.showDots;
}

std::string InstrumentKindName(int kind) {
    kind = std::clamp(kind, 0, kInstrumentKindCount - 1);
    return InterfaceTextOr(kInstrumentKindText + 2 * kind, kKindNames[size_t(kind)]);
}

std::string TuningCaption(int index, const CustomStrings& custom) {
    tStringTuning entry = StringTuningEntry(index, custom);
    std::string name = InterfaceTextOr(entry.nameText, BuiltInTuningName(entry.nameText));
    if (index == kCustomTuning) return name + "...";
    std::string text = InstrumentKindName(entry.kind);
    if (entry.showStringCount)
        text += " " + FormatText(InterfaceTextOr(kStringCountFormatText, "%d string"),
                                 {static_cast<long long>(entry.stringCount)});
    text += " (" + name + " - ";
    for (int s = 1; s <= entry.stringCount; ++s) {
        // Strings are named from the highest down, black keys as flats; the violin row gives EADG.
        int pc = Mod(entry.openPitch[size_t(s)], 12);
        text += LetterName(pc, FlatSpelling[size_t(pc)].altered ? 1 : 0);
    }
    return text + ")";
}

// With the default programs, going from index 0 to index 4 stores 24 under the guitar kind, loads
// 33 for the bass and returns true. Between tunings of one kind the same slot is written and read
// back, so the program stays.
bool SelectTuning(GuitarSoundState& state, int index, const CustomStrings& custom) {
    if (index < 0 || index >= kTuningCount) return false;
    // Must be read before tuningIndex is overwritten, or the program would be stored under the new
    // kind.
    int oldKind = StringTuningEntry(state.tuningIndex, custom).kind;
    tStringTuning entry = StringTuningEntry(index, custom);
    state.kindPrograms[size_t(oldKind)] = state.instrument;
    state.tuningIndex = index;
    int program = state.kindPrograms[size_t(entry.kind)];
    bool changed = program != state.instrument;
    state.instrument = program;
    state.octaveLower = entry.soundsOctaveLower;
    return changed;
}

// ---- GuitarBoard ------------------------------------------------------------------------------

GuitarBoard::GuitarBoard(const FretboardTuning* tuning, int stringTop)
    : StringTop(stringTop), tuning_(tuning) {}

// Frets divide an imagined string of length d. With 12 frets and a span of 600, 1.05946 to the
// 12th is about 2, so d is about 600 / (1 - 0.5) = 1200, and fret 12, at half the string, lands
// about 600 pixels from the nut.
void GuitarBoard::PlaceFrets(int span, int nut) {
    const FretboardTuning& t = Tuning();
    FretCount = std::clamp(FretCount, 1, kMaxFrets);
    // The constants give a board whose last fret lies 10 to 11 pixels from the right edge;
    // single precision keeps every position as the layout always had it.
    float d = float(span) / (1.0f - std::pow(1.05946f, float(kMaxFrets - FretCount)) / 4.0f);
    // e is the string length left beyond the fret, shortened by the same factor for each semitone.
    // All 24 positions are filled, because NoteAt walks past FretCount to recognise points beyond
    // the last fret.
    float e = d;
    FretX[0] = nut;
    for (int i = 1; i <= kMaxFrets; ++i) {
        e = e * 0.943874f;
        FretX[size_t(i)] = int(std::trunc(d - e)) + nut;
    }
    // Mirroring includes the nut, so left-handed positions fall as the fret number rises.
    if (t.LeftHanded)
        for (int& x : FretX)
            x = BoardWidth - x;
    LastNote = t.OpenPitch[1] + FretCount;
    FirstNote = t.OpenPitch[size_t(std::clamp(t.StringCount, 1, kMaxStrings))];
}

int GuitarBoard::FretOf(int pitch, int string) const {
    const FretboardTuning& t = Tuning();
    if (string < 1 || string > t.StringCount) return -1;
    int f = pitch - t.OpenPitch[size_t(string)];
    return f >= 0 && f <= FretCount ? f : -1;
}

bool GuitarBoard::NoteAt(int x, int y, tToneDef& tone) const {
    const FretboardTuning& t = Tuning();
    int n = std::clamp(t.StringCount, 1, kMaxStrings);
    int rowHeight = BoardHeight / n;
    if (rowHeight <= 0 || BoardWidth < 2) return false;
    y = std::clamp(y, 1, BoardHeight - 1);
    x = std::clamp(x, 1, BoardWidth - 1);
    // Stays 24 beyond fret 23, so a 24-fret board counts the strip past its last line as fret 24.
    // With fewer frets that strip gives a number above FretCount and is refused.
    int fret = kMaxFrets;
    for (int i = 0; i < kMaxFrets; ++i) {
        int edge = FretX[size_t(i)] - 1;
        if (t.LeftHanded ? x >= edge : x <= edge) {
            fret = i;
            break;
        }
    }
    if (fret > FretCount) return false;
    int s = std::clamp((y - StringTop) / rowHeight + 1, 1, n);
    int pitch = fret + t.OpenPitch[size_t(s)];
    if (pitch < FirstNote || pitch > LastNote) return false;
    tone = tToneDef{int8_t(pitch), 0, 0, uint8_t(s)};
    return true;
}

// ---- GuitarGeometry ---------------------------------------------------------------------------

GuitarGeometry::GuitarGeometry(const FretboardTuning* tuning) : GuitarBoard(tuning, 3) {}

// The usable height is cut to a multiple of 2 * n so that strings fall on whole pixels. With 200
// pixels and six strings, a is 187 / 12 * 12 = 180, BoardHeight is 183, and the strings lie at 18,
// 48 and so on to 168.
void GuitarGeometry::Layout() {
    const FretboardTuning& t = Tuning();
    int n = std::clamp(t.StringCount, 1, kMaxStrings);
    int a = std::max(0, (AvailHeight - 13) / (2 * n) * (2 * n));
    BoardHeight = a + 3;
    TotalHeight = a + 13;
    LeftEdgeBox = {0, Top, 3, BoardHeight};
    BoardBox = {LeftEdgeBox.x + 3, Top, std::max(0, AvailWidth - 9), BoardHeight};
    RightEdgeBox = {BoardBox.x + BoardBox.w, Top, 10, BoardHeight};
    BottomEdgeBox = {0, Top + BoardHeight, AvailWidth + 4, 10};
    BoardWidth = BoardBox.w;

    if (FixedFretCount != 0) {
        FretCount = FixedFretCount;
    } else {
        // The 45 pixels are the 35 before the nut and the 10 after the last fret.
        int span = BoardWidth - 45;
        FretCount = span < 610 ? 12 : span < 820 ? 16 : span < 1050 ? 20 : 24;
    }
    PlaceFrets(BoardWidth - 45, 35);
    StringY.fill(0);
    for (int s = 1; s <= n; ++s)
        StringY[size_t(s)] = BoardHeight / (2 * n) * (2 * s - 1) + 3;
}

int GuitarGeometry::IconOffset(int fret, int base) const {
    // On a fretless board the icon is centred on the finger position; open strings keep the
    // offset, which puts them over the head.
    return Tuning().Fretless && fret > 0 ? 0 : base;
}

// The final 10 is half the box and is not mirrored, since the left edge is returned. With the fret
// at 300 and one earlier tone, x is 266 right-handed and 314 left-handed.
int GuitarGeometry::ToneBoxX(int fret, int repeat) const {
    int sign = Tuning().LeftHanded ? -1 : 1;
    return FretX[size_t(std::clamp(fret, 0, kMaxFrets))] -
           sign * (IconOffset(fret, 12) + 12 * repeat) - 10;
}

// ---- MicroGuitarGeometry ----------------------------------------------------------------------

MicroGuitarGeometry::MicroGuitarGeometry(const FretboardTuning* tuning) : GuitarBoard(tuning, -1) {}

void MicroGuitarGeometry::LayoutMini(int a, int b, int c) {
    const FretboardTuning& t = Tuning();
    int n = std::clamp(t.StringCount, 1, kMaxStrings);
    BoardHeight = a != 0 ? 2 * n * (a / (2 * n)) : 6 * std::max(n, 4);
    BoardWidth = b;
    FretCount = c;
    PlaceFrets(b - 11, 8);
    StringY.fill(0);
    for (int s = 1; s <= n; ++s)
        StringY[size_t(s)] = BoardHeight / (2 * n) * (2 * s - 1) - 1;
    // OctaveShift is subtracted from a tone's pitch before it is looked up on the board. With 12
    // frets, the four-string bass (40 to 67) gets 12 * (13 / 12) = 12, the standard guitar (52 to
    // 88) gets 0, and the violin (55 to 88) gets -12.
    if (AutoOctave) {
        if (LastNote <= 83)
            OctaveShift = 12 * ((53 - FirstNote) / 12);
        else if (FirstNote < 54)
            OctaveShift = 0;
        else
            OctaveShift = -12 * ((FirstNote - 54) / 12) - 12;
    }
}

// ---- Strings ------------------------------------------------------------------------------------

int StringFor(int pitch, int shift, const FretboardTuning& tuning) {
    // The fret count is not checked here, so a pitch far above the board still gets string 1.
    int n = std::clamp(tuning.StringCount, 1, kMaxStrings);
    for (int s = 1; s <= n; ++s)
        if (pitch - shift >= tuning.OpenPitch[size_t(s)]) return s;
    return 0;
}

void AssignString(tToneRec& tone, int shift, const FretboardTuning& tuning) {
    tone.guitarString = uint8_t(StringFor(tone.pitch, shift, tuning));
}

void AssignString(tToneDef& tone, int shift, const FretboardTuning& tuning) {
    // A tToneDef carries its string number in weight, as in NoteAt.
    tone.weight = uint8_t(StringFor(tone.pitch, shift, tuning));
}

namespace {

// Whether tone i (on string s) may move below tone i + 1 (on string t): the next string must
// exist and must be able to fret the tone.
bool MayMoveBelow(int pitch, int i, int s, int t, const GuitarBoard& board) {
    const FretboardTuning& tuning = board.Tuning();
    // t < s means the tone already lies below its upper neighbour. The second test lets it move
    // only if string s + 1 has at least i strings beneath it, one for each tone still to come.
    if (t < s || i >= tuning.StringCount - s) return false;
    if (t + 1 > tuning.StringCount) return false;
    return board.FretOf(pitch - board.OctaveShift, t + 1) >= 0;
}

}  // namespace

// The tones must already have strings. Working down from the top lets each step see its
// neighbour's final string: on a 12-fret standard guitar 71, 72, 74 all start on string 2 and end
// on 4, 3 and 2.
void SpreadOverStrings(std::span<tToneRec> tones, const GuitarBoard& board) {
    int n = int(tones.size());
    if (n < 2 || n > board.Tuning().StringCount) return;
    for (int i = n - 2; i >= 0; --i) {
        tToneRec& tone = tones[size_t(i)];
        int t = tones[size_t(i + 1)].guitarString;
        if (MayMoveBelow(tone.pitch, i, tone.guitarString, t, board))
            tone.guitarString = uint8_t(t + 1);
    }
}

void SpreadOverStrings(std::span<tToneDef> tones, const GuitarBoard& board) {
    int n = int(tones.size());
    if (n == 0) return;
    AssignString(tones[size_t(n - 1)], board.OctaveShift, board.Tuning());
    for (int i = n - 2; i >= 0; --i) {
        tToneDef& tone = tones[size_t(i)];
        AssignString(tone, board.OctaveShift, board.Tuning());
        int t = tones[size_t(i + 1)].weight;
        if (MayMoveBelow(tone.pitch, i, tone.weight, t, board)) tone.weight = uint8_t(t + 1);
    }
}

int DegreeString(int pitch, const FretboardTuning& tuning) {
    int n = std::clamp(tuning.StringCount, 1, kMaxStrings);
    int low = tuning.OpenPitch[size_t(n)];
    // Folds the pitch into the octave above the lowest open string, so a string is always found.
    int q = low + Mod(pitch + 48 - low, 12);
    int s = 0;
    for (int i = 1; i <= n; ++i)
        if (tuning.OpenPitch[size_t(i)] <= q) {
            s = i;
            break;
        }
    // The lower string opens no higher, so it can still take the pitch. On the standard guitar 63
    // first finds string 4 and ends on string 5, fret 6.
    if (s > 0 && s < n - 1) s = n - 1;
    return s;
}

}  // namespace vl
