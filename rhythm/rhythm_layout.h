// The notation of a rhythm laid out on one-line rhythm rows, as numbers: where every glyph, dot,
// tie, triplet bracket, beam, stub, bar line and rhythm line goes, where each note lies and
// where each bar ends. Painting it is the display's job (display/rhythm_view.h).
//
// Rows are 74 pixels apart; on row r (b = 74 r) the rhythm line is at b + 42 from x = 30, bar
// lines run from b + 12 to b + 57, and the first note of a row starts at x = 37. A note takes
// NoteWidth pixels, a bar line 13 (4 before it, 9 after), and rows hold whole bars: a bar
// moves to a new row when it does not fit, and a bar wider than the area starts a row of its
// own. Rectangles are (left, top, right, bottom) with the right and bottom edges outside.
#pragma once

#include <span>
#include <vector>

#include "rhythm/rhythm_note.h"

namespace vl {

inline constexpr int kRhythmRowHeight = 74;

// Width in pixels of a note of `durationTicks` by the rhythm notation spacing setting.
int NoteWidth(int spacing, int durationTicks);

struct LayoutPoint {
    int x = 0, y = 0;
    friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
};

struct LayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

// A note or rest picture placed with its top-left corner at (x, y). Notes: value 1..6 with its
// own stem and flags; a beamed note is drawn as a quarter (value 3, beamed set). Rests: value
// 1..6.
struct RhythmGlyph {
    bool rest = false;
    bool beamed = false;
    int value = 3;
    LayoutPoint at;
    int row = 0;
    int note = 0;  // index of the note in the rhythm
};

// The lower part of the ellipse in `box` between `from` and `to`.
struct RhythmArc {
    LayoutRect box;
    LayoutPoint from, to;
    int row = 0;
};

struct RhythmLine {
    enum Kind { kBarLine, kRhythmLine, kClosingBarLine };
    Kind kind = kBarLine;
    LayoutPoint from, to;
    int row = 0;
};

// A beam (the rectangles of neighbouring joined notes at one level run together) or a stub.
struct RhythmBeam {
    int level = 1;  // 1..3
    bool stub = false;
    LayoutRect rect;
    int row = 0;
    int group = 0;  // the notes' beam group
};

// The three lines over a triplet and where its figure "3" goes.
struct TripletBracket {
    LayoutPoint points[4];
    LayoutPoint figure;
    int row = 0;
};

struct NotePlace {
    int X = 0, Y = 0, Row = 0;
};

struct BarPlace {
    int x = 0;  // just after the bar line that ends the bar
    int row = 0;
};

struct RhythmLayout {
    int width = 0;
    int height = 0;  // b + 74 of the last row: every row, however many
    bool hasTimeSignature = false;
    int numerator = 0, denominator = 0;
    LayoutPoint timeSignatureAt{4, 17};
    std::vector<RhythmGlyph> glyphs;
    std::vector<LayoutRect> dots;  // ellipse boxes
    std::vector<RhythmArc> ties;
    std::vector<RhythmLine> lines;
    std::vector<RhythmBeam> beams;
    std::vector<TripletBracket> triplets;
    std::vector<NotePlace> notes;  // by note index
    std::vector<BarPlace> bars;    // bar k at index k - 1
    int rows = 1;
};

// Lays out `notes` (a part as tBasicRhythm made it, with bars, beams and triplets worked out) in
// time signature 1..14 (0: none chosen, no time signature and no long beams) on an area
// `width` pixels wide with the given spacing setting.
RhythmLayout LayOutRhythm(std::span<const tRhythmNote> notes, int timeSignature, int width,
                          int spacing);

}  // namespace vl
