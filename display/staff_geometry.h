// The pitch staff's numbers: where a spelled tone sits, which ledger lines it needs, where the
// clefs and the key signature go, which tone lies under the mouse, and how the staff is sized
// for a range of notes. Nothing here paints; staff_layout.h places whole pictures and
// staff_view.h draws them.
#pragma once

#include <cstdint>
#include <string>

#include "music/tones.h"

namespace vl {

// How the staff shows its clefs.
enum ClefLayoutKind : int {
    kGrandSplit = 0,  // grand staff, notes below middle C on the lower staff
    kGrandUpper = 1,  // grand staff, notes on the upper staff unless marked for the bass
    kGrandLower = 2,  // grand staff, all notes on the lower staff
    kTrebleClef = 3,
    kBassClef = 4,
    kAltoClef = 5,
};

// Which staff the mouse uses (ClefUsed).
enum StaffSide : int { kUpperStaff = 1, kLowerStaff = 2 };

// The natural letter of a tone as the staff writes it.
struct StaffLetter {
    int letter;    // 0..6 = C..B
    int natural;   // pitch of the natural letter (P + s)
    int spelling;  // the spelling the staff uses: the tone's own, or from the key's table
    int DiatonicStep() const { return FloorDiv(natural, 12) * 7 + letter; }
};
// A tone's letter: its spelling applied first; an unspelled black key (spelling 0) takes the
// flat name in keys without sharps (k <= 0) and the sharp name in sharp keys.
StaffLetter LetterOnStaff(int pitch, int spelling, int key);
// The name of a tone as the displays write it (ToneName of the current naming mode); an
// unspelled black key is named as LetterOnStaff spells it.
std::string DisplayToneName(int pitch, int spelling, int key, bool keyKnown);

// The ledger lines one note needs.
struct LedgerInfoResult {
    int count = 0;
    bool above = false;       // above (true) or below its staff
    bool lowerStaff = false;  // the lower staff of a grand staff
    friend bool operator==(const LedgerInfoResult&, const LedgerInfoResult&) = default;
};

class SheetGeometry {
  public:
    int LineSpacing = 10;  // 8 on small windows
    int StaffGap = 43;     // bottom line of the upper staff to top line of the lower one
    int StaffTop = 45;     // y of the top line of the first system
    int RowHeight = 166;   // distance between systems when the music wraps
    int NoteSpacing = 46;  // kept within 25..46
    int ClefLayout = kGrandUpper;
    int ClefUsed = kUpperStaff;  // the staff the mouse works on
    bool ClefFixed = false;
    bool ClefChosen = false;  // the mouse has chosen a staff since the notes were set
    bool ShowKeySignature = false;
    int Key = 0;  // fifths, negative = flats
    int KeyMode = kMajor;
    bool ShowKeyName = false;
    bool StackedChords = false;
    bool Wrap = false;
    int InsertIndex = -1;
    int CursorX = 0;
    int MouseRefX = 0;
    int MouseAccidental = 0;        // -2..+2, chosen by mouse movement
    bool MouseAccidentals = false;  // the setting: accidentals chosen by mouse position
    int LowestNote = 36;
    int HighestNote = 95;
    int AreaWidth = 600;  // the drawing area
    int AreaHeight = 200;

    bool IsGrand() const { return ClefLayout >= kGrandSplit && ClefLayout <= kGrandLower; }
    // Whether a tone is written on the lower staff of a grand staff.
    bool OnLowerStaff(int pitch, bool bassMark) const;
    // The same for a tone's staff mark (StaffMark): a note marked for a staff of a grand staff
    // stands on it whatever the layout; an unmarked one goes where the layout puts it.
    bool OnLowerStaffMarked(int pitch, int staffMark) const;
    // The clef a tone is read in: kTrebleClef, kBassClef or kAltoClef.
    int ClefOf(int pitch, bool bassMark) const;

    // y of a tone's head centre on system `system`.
    int NoteY(int pitch, int spelling, int system = 0, bool bassMark = false) const;
    // The same on a given staff of a grand staff (lowerStaff is ignored for single clefs).
    int NoteYOnStaff(int pitch, int spelling, int system, bool lowerStaff) const;

    int SystemTop(int system) const { return StaffTop + system * RowHeight; }
    // Top line of the lower staff of a grand staff.
    int LowerStaffTop(int system) const { return SystemTop(system) + 4 * LineSpacing + StaffGap; }
    // Bottom line of the whole system.
    int SystemBottom(int system) const;

    // The ledger lines a tone needs, taken on its natural letter: half the number of diatonic
    // steps beyond the staff's outer line.
    LedgerInfoResult LedgerInfo(int pitch, int spelling, bool bassMark = false) const;
    LedgerInfoResult LedgerInfoOnStaff(int pitch, int spelling, bool lowerStaff) const;
    // y of ledger line i (1..count) for a staff whose top line is at staffTop.
    int LedgerLineY(int staffTop, const LedgerInfoResult& info, int i) const;

    // The key signature: x of accidental i (0-based) and y of its centre line/space on a staff
    // whose top line is at staffTop read in `clef`. At most seven accidentals are drawn.
    static constexpr int kKeySignatureX = 51;
    static constexpr int kKeySignatureStep = 8;
    int KeySignatureCount() const;
    int KeySignatureX(int i) const { return kKeySignatureX + kKeySignatureStep * i; }
    int KeySignatureY(int i, int staffTop, int clef) const;
    // x of the first note's slot: 10 pixels after the key signature.
    int FirstNoteX() const;
    // Right end of the staff lines.
    int StaffRight() const { return AreaWidth - 8; }

    // The tone under the mouse at y (natural letter with the key signature's sign and, with the
    // setting, the mouse accidental). Chooses the staff the mouse uses unless it is fixed.
    tToneDef NoteAtY(int y, int system = 0);
    // Follows the pointer: updates MouseAccidental from the distance to MouseRefX and tells
    // whether the tone under the mouse changed.
    bool MouseMove(int x, int y, int system = 0);
    void ResetMouse(int x);
    // The pointer left: the next move sets a new reference.
    void ForgetMouse() {
        mouseRefSet_ = false;
        MouseAccidental = 0;
        lastMouseNote_ = -1;
    }
    // Whether a point lies in the note area of the staff: left of lastX plus half a note
    // spacing, between the system's top and bottom lines.
    bool InStaff(int x, int y, int lastX, int system = 0) const;

    // Whether the staff fits a window of the given height at the current line spacing.
    bool FitsHeight(int height) const;
    // Sizes the staff for the notes from minNote to maxNote in a drawing area of the given
    // height: line spacing 10, else 8; returns the height the drawing area needs (more than
    // `height` when it must scroll, at most 1200). Sets the mouse range as well.
    int Resize(int minNote, int maxNote, int height);
    // Height the drawing area needs for `systems` systems.
    int ContentHeight(int systems) const;
    int StaffHeight() const { return IsGrand() ? 8 * LineSpacing + StaffGap : 4 * LineSpacing; }

  private:
    int belowSpace_ = 30;  // room under the bottom line for ledger lines and names
    int lastMouseNote_ = -1;
    bool mouseRefSet_ = false;
};

}  // namespace vl
