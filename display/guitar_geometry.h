// The fretboards' numbers: the table of string tunings, the current tuning shared by every
// fretboard, fret and string positions, the hit test, and how question tones are given strings.
// Nothing here paints; guitar_view.h draws from these numbers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "display/pixel_box.h"
#include "music/tones.h"

namespace vl {

// ---- Tunings -----------------------------------------------------------------------------

enum InstrumentKind : uint8_t {
    kStringsKind = 0,
    kGuitarKind = 1,
    kBassKind = 2,
    kViolinKind = 3,
    kCelloKind = 4,
    kBanjoKind = 5,
};
inline constexpr int kInstrumentKindCount = 6;

enum DotPattern : uint8_t { kNoDots = 0, kGuitarDots = 1, kBanjoDots = 2 };

inline constexpr int kMaxStrings = 8;
inline constexpr int kMaxFrets = 24;
inline constexpr int kTuningCount = 13;
inline constexpr int kCustomTuning = 12;

// One entry of the tuning table. Arrays are indexed by string 1..8 (1 = the highest string);
// index 0 is unused.
struct tStringTuning {
    InstrumentKind kind;
    DotPattern dotPattern;
    uint8_t stringCount;
    std::array<uint8_t, 9> openPitch;
    std::array<uint8_t, 9> stringStyle;  // 1..4: how thick the string is drawn
    bool soundsOctaveLower;              // sounds an octave below the written pitch
    bool showStringCount;                // the caption names the string count
    uint8_t spare;
    int nameText;  // interface text of the tuning's name
};

// The custom strings of the settings: count, up to eight written pitches (highest string
// first) and whether the instrument sounds an octave lower.
struct CustomStrings {
    uint8_t count = 6;
    std::array<uint8_t, kMaxStrings> pitches{76, 71, 67, 62, 57, 52, 47, 42};
    bool octaveLower = true;
};

// What the fretboards take from the settings.
struct GuitarSettings {
    int tuningIndex = 0;  // 0..12, 12 = the custom strings
    CustomStrings custom;
    bool leftHanded = false;
    bool showDots = true;
};

// Interface texts of the tunings and their built-in English values.
inline constexpr int kStringCountFormatText = 3700;  // "%d string"
inline constexpr int kInstrumentKindText = 3702;     // 3702, 3704 .. 3712 by kind
inline constexpr int kTuningsMenuText = 3728;
inline constexpr int kLeftHandedText = 3750;
inline constexpr int kShowDotsText = 3751;

// Entry i of the tuning table (0..12; other indexes are clamped). Entry 12 takes its string
// count (held within 1..8), its pitches and its octave flag from the custom strings.
tStringTuning StringTuningEntry(int index, const CustomStrings& custom = {});

// The tuning every fretboard draws with (module state shared by all fretboards).
struct FretboardTuning {
    int index = 0;  // the tuning index it was made from; the dot pattern is read from it
    int StringCount = 6;
    std::array<int, 9> OpenPitch{0, 76, 71, 67, 62, 57, 52, 0, 0};
    std::array<int, 9> StringStyle{0, 1, 1, 1, 2, 2, 3, 0, 0};
    DotPattern dotPattern = kGuitarDots;
    bool Fretless = false;
    uint32_t FretLines = 0x1FFFFFE;  // bit f: fret f has a fret line (1..24)
    bool LeftHanded = false;
    bool ShowDots = true;

    bool HasFretLine(int f) const { return f >= 0 && f < 32 && (FretLines >> f & 1u) != 0; }
    // Whether fret f (1..24) carries a dot in the dot pattern; 12 and 24 carry two.
    bool HasDot(int f) const;
};

FretboardTuning& CurrentTuning();

// Copies entry `index` into the tuning (indexes outside 0..12 are ignored). Violin and cello
// are fretless with finger-position lines at 2, 4, 5 and 7.
void ApplyTuning(FretboardTuning& tuning, int index, const CustomStrings& custom = {});
// The tuning from the settings: tuning index, custom strings, left-handed and dots.
void ApplyGuitarSettings(FretboardTuning& tuning, const GuitarSettings& settings);

// The caption of a tuning: "Guitar 6 string (Standard - EBGDAE)"; entry 12 "Custom...".
std::string TuningCaption(int index, const CustomStrings& custom = {});
// The name of an instrument kind ("Guitar", "Bass" ...).
std::string InstrumentKindName(int kind);

// The sound state that a tuning change moves between instrument kinds.
struct GuitarSoundState {
    int tuningIndex = 0;
    int instrument = 24;  // guitar sound's program
    std::array<int, kInstrumentKindCount> kindPrograms{24, 24, 33, 40, 42, 105};
    bool octaveLower = true;  // guitar-octave flag
};
// Selecting a tuning: the guitar sound's program is stored under the old tuning's kind and
// taken from the new one's, and the octave flag follows the entry (the custom strings' flag
// for entry 12). Returns whether the program changed. Indexes outside 0..12 change nothing.
bool SelectTuning(GuitarSoundState& state, int index, const CustomStrings& custom = {});

// ---- Fretboard geometry --------------------------------------------------------------------

// The numbers every fretboard has (the large one and the miniature).
class GuitarBoard {
  public:
    explicit GuitarBoard(const FretboardTuning* tuning, int stringTop);
    virtual ~GuitarBoard() = default;

    const FretboardTuning& Tuning() const { return *tuning_; }
    void SetTuning(const FretboardTuning* tuning) { tuning_ = tuning; }

    int BoardHeight = 0;
    int BoardWidth = 0;
    int StringTop = 0;  // y offset of the first string row for the hit test
    int FretCount = 12;
    std::array<int, kMaxFrets + 1> FretX{};
    std::array<int, kMaxStrings + 1> StringY{};
    int FirstNote = 0;  // open pitch of the lowest string
    int LastNote = 0;   // open pitch of string 1 + FretCount
    int OctaveShift = 0;

    // The written tone at a point of the board: pitch (without OctaveShift), spelling 0 and
    // the string in byte 3. False outside the frets and outside FirstNote..LastNote.
    bool NoteAt(int x, int y, tToneDef& tone) const;

    // The fret a written pitch takes on a string, or -1 when the string cannot play it.
    int FretOf(int pitch, int string) const;

  protected:
    // Fret positions for `span` pixels between the nut at `nut` and the last fret; mirrored
    // when left-handed. Sets FirstNote and LastNote.
    void PlaceFrets(int span, int nut);

    const FretboardTuning* tuning_;
};

// The large fretboard of the exercise window (with its edge boxes).
class GuitarGeometry : public GuitarBoard {
  public:
    explicit GuitarGeometry(const FretboardTuning* tuning = &CurrentTuning());

    int FixedFretCount = 0;  // 0 = chosen from the width
    int Top = 0;
    int AvailWidth = 0;
    int AvailHeight = 0;
    int TotalHeight = 0;

    PixelBox BoardBox, LeftEdgeBox, RightEdgeBox, BottomEdgeBox;

    // Places the boxes, chooses the fret count and the fret and string positions.
    void Layout();

    // x of a tone's icon box on fret f (the box is 20 wide, its left edge returned), stacked
    // 12 pixels per earlier tone of the same pitch.
    int ToneBoxX(int fret, int repeat) const;
    // The offset of icons from the fret line: 0 on a fretless board away from the nut.
    int IconOffset(int fret, int base) const;
};

// The miniature fretboard of list items and previews.
class MicroGuitarGeometry : public GuitarBoard {
  public:
    explicit MicroGuitarGeometry(const FretboardTuning* tuning = &CurrentTuning());

    bool AutoOctave = true;

    // Height a (0 = from the string count), width b, c frets.
    void LayoutMini(int a, int b, int c);
};

// ---- Strings for question tones -------------------------------------------------------------

// The highest string whose open pitch reaches pitch - shift (the lowest fret), 0 when none.
int StringFor(int pitch, int shift, const FretboardTuning& tuning);
void AssignString(tToneRec& tone, int shift, const FretboardTuning& tuning = CurrentTuning());
void AssignString(tToneDef& tone, int shift, const FretboardTuning& tuning = CurrentTuning());

// Spreads tones sorted from low to high over neighbouring strings: the top tone keeps its
// string and each lower tone goes to the next lower string when it can be fretted there.
// Nothing happens for fewer than 2 tones or more tones than strings. A tone never moves to a
// string beyond the lowest one, nor to a string that cannot play it.
void SpreadOverStrings(std::span<tToneRec> tones, const GuitarBoard& board);
// The miniature variant: no limit on the count; every visited tone first gets its string by
// AssignString.
void SpreadOverStrings(std::span<tToneDef> tones, const GuitarBoard& board);

// The string of a degree label: one of the two lowest strings.
int DegreeString(int pitch, const FretboardTuning& tuning);

}  // namespace vl
