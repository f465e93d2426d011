// Places a whole staff picture: note spacing, systems, x and y of every tone, accidentals with
// the bar memory and the columns of stacked chords, bar lines, flags and beams, interval
// captions, and the note being entered. The result is a list of shapes that staff_view.h
// paints and tests check by number; the positions are also written back into the tone records.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "display/pixel_box.h"
#include "display/staff_accidentals.h"
#include "display/staff_geometry.h"
#include "music/tones.h"

namespace vl {

// A note value decoded from byte 6 of a tone record (1-based index into the note-value table
// of setup/note_values.h: 1..6 plain whole..thirty-second, 7..12 dotted, 13..18 triplet;
// 0 = none, drawn as a whole note).
struct StaffNoteValue {
    int value = 1;     // 1 whole .. 6 thirty-second
    int modifier = 0;  // 0 plain, 1 dotted, 2 triplet
};
StaffNoteValue DecodeNoteValue(int byte6);

struct StaffNote {
    int index = 0;  // into the tone records
    int slot = 0;   // slot position h; accidentals are placed from it
    int x = 0;      // note position (head centre lies one pixel left of it)
    int y = 0;      // head centre
    int system = 0;
    bool lowerStaff = false;
    StaffNoteValue value;
    bool hollow = false;
    int flag = 0;  // 0 none, 8 eighth flag, 9 sixteenth flag
    ShownAccidental sign;
    int signOffset = 0;  // c: pixels the sign moves left for its column
    LedgerInfoResult ledger;
    uint8_t displayState = 0;
};

struct StaffBar {
    int x = 0;
    int system = 0;
    bool isDouble = false;
};

struct StaffPoint {
    int x = 0, y = 0;
    friend bool operator==(const StaffPoint&, const StaffPoint&) = default;
};
using StaffQuad = std::array<StaffPoint, 4>;
struct StaffLine {
    StaffPoint from, to;
};

struct StaffCaption {
    int x = 0;  // centre
    int y = 0;  // centre line
    std::string text;
};

struct StaffPicture {
    int firstX = 0;
    int systems = 1;
    int cursorSystem = 0;
    std::vector<StaffNote> notes;
    std::vector<StaffBar> bars;
    std::vector<StaffQuad> beams;
    std::vector<StaffLine> stems;  // stem extensions of beamed runs
    std::vector<PixelBox> stubs;
    std::vector<StaffCaption> captions;
};

struct StaffLayoutOptions {
    bool reserveChord = false;      // leave room for one more chord (an open question)
    bool intervalCaptions = false;  // sizes of small steps between neighbouring notes
};

// Lays the tones out on the sheet (sets NoteSpacing and CursorX) and writes x, y, system and
// the accidental column back into each tone's staff bytes. Tones with pitch 0 are empty slots
// and are skipped.
StaffPicture LayoutStaff(SheetGeometry& sheet, std::span<tToneRec> tones,
                         const StaffLayoutOptions& options = {});

// The note being entered at CursorX.
struct EnteredNotePlacement {
    int slot = 0;
    int x = 0;
    int y = 0;
    int system = 0;
    bool lowerStaff = false;
    StaffNoteValue value;
    int flag = 0;
    ShownAccidental sign;
    LedgerInfoResult ledger;
    int nameY = 0;  // top of the name text
    bool markerShown = false;
};
EnteredNotePlacement PlaceEnteredNote(const SheetGeometry& sheet, const tToneDef& tone,
                                      int noteValue, int system, int nameHeight, bool marker);

}  // namespace vl
