/*
 * Converts between pitches and pixel positions on the staff, in both directions. LetterOnStaff
 * gives a pitch its natural letter, and the note heights and ledger lines are computed from that
 * letter, so they agree with each other. NoteAtY is the inverse used for the mouse and may also
 * switch the staff in use. Resize sets the line spacing, gaps and row height that the other
 * calculations read, then probes NoteAtY to find the range the mouse can reach, so it belongs
 * before any placement.
 */
#include "display/staff_geometry.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "music/names.h"

namespace vl {

namespace {

// Diatonic steps (octave * 7 + letter) of the outer lines of each clef.
struct OuterLines {
    int top, bottom;
};
constexpr OuterLines kTrebleLines = {6 * 7 + 3, 5 * 7 + 2};  // F5, E4
constexpr OuterLines kBassLines = {4 * 7 + 5, 3 * 7 + 4};    // A3, G2
constexpr OuterLines kAltoLines = {5 * 7 + 4, 4 * 7 + 3};    // G4, F3

// Key signature positions in half line spaces below the treble staff's top line.
constexpr std::array<int, 7> kSharpHalves = {0, 3, -1, 2, 5, 1, 4};  // F C G D A E B
// The first flat, B, sits on the middle line, four half spaces below the top one.
constexpr std::array<int, 7> kFlatHalves = {4, 1, 5, 2, 6, 3, 7};    // B E A D G C F

// The natural note at or next to pitch p: a black key moves down (up when `up`).
int Natural(int p, bool up) {
    return FlatSpelling[size_t(Mod(p, 12))].altered ? p + (up ? 1 : -1) : p;
}

}  // namespace

// The spelling is the natural pitch minus the sounding pitch, so a flat is +1 and a sharp -1.
// Pitch 61 without a spelling becomes D flat (natural 62, spelling 1) in key 0 and C sharp
// (natural 60, spelling -1) in key 2.
StaffLetter LetterOnStaff(int pitch, int spelling, int key) {
    if (spelling != 0) {
        int natural = pitch + spelling;
        return {FlatSpelling[size_t(Mod(natural, 12))].letter, natural, spelling};
    }
    const Spelling& sp = (key <= 0 ? FlatSpelling : SharpSpelling)[size_t(Mod(pitch, 12))];
    int s = sp.altered ? (key <= 0 ? 1 : -1) : 0;
    return {sp.letter, pitch + s, s};
}

std::string DisplayToneName(int pitch, int spelling, int key, bool keyKnown) {
    return ToneName(pitch, LetterOnStaff(pitch, spelling, key).spelling, key, keyKnown);
}

bool SheetGeometry::OnLowerStaff(int pitch, bool bassMark) const {
    // A bass mark can only move a note down: in the split layout it puts even pitches from 60 up
    // on the lower staff, and its absence does not lift a lower note.
    switch (ClefLayout) {
        case kGrandSplit:
            return pitch < 60 || bassMark;
        case kGrandUpper:
            return bassMark;
        case kGrandLower:
            return true;
        default:
            return false;
    }
}

bool SheetGeometry::OnLowerStaffMarked(int pitch, int staffMark) const {
    if (!IsGrand()) return false;
    if (staffMark == kStaffMarkLower) return true;
    if (staffMark == kStaffMarkUpper) return false;
    return OnLowerStaff(pitch, false);
}

int SheetGeometry::ClefOf(int pitch, bool bassMark) const {
    if (IsGrand()) return OnLowerStaff(pitch, bassMark) ? kBassClef : kTrebleClef;
    return ClefLayout == kBassClef || ClefLayout == kAltoClef ? ClefLayout : kTrebleClef;
}

int SheetGeometry::NoteY(int pitch, int spelling, int system, bool bassMark) const {
    return NoteYOnStaff(pitch, spelling, system, OnLowerStaff(pitch, bassMark));
}

int SheetGeometry::NoteYOnStaff(int pitch, int spelling, int system, bool lowerStaff) const {
    const int L = LineSpacing;
    StaffLetter sl = LetterOnStaff(pitch, spelling, Key);
    // Middle C (octave 5, letter 0) lies five spacings below the treble top line, and an octave
    // takes seven half spaces. With spacing 10, F5 gives 50 - 35 - 15 = 0, exactly the top line.
    // The divisions by 2 lose nothing while the spacing is even, as the 10 and 8 set by Resize
    // are.
    int y = StaffTop + 5 * L + system * RowHeight - (FloorDiv(sl.natural, 12) - 5) * (7 * L / 2) -
            L * sl.letter / 2;
    if (ClefLayout == kBassClef) y -= 6 * L;
    if (ClefLayout == kAltoClef) y -= 3 * L;
    // The bass clef shift of six spacings and the lower staff's offset of four spacings plus the
    // gap combine to the gap minus two spacings.
    if (IsGrand() && lowerStaff) y += StaffGap - 2 * L;
    return y;
}

int SheetGeometry::SystemBottom(int system) const {
    return IsGrand() ? LowerStaffTop(system) + 4 * LineSpacing
                     : SystemTop(system) + 4 * LineSpacing;
}

LedgerInfoResult SheetGeometry::LedgerInfo(int pitch, int spelling, bool bassMark) const {
    return LedgerInfoOnStaff(pitch, spelling, IsGrand() && OnLowerStaff(pitch, bassMark));
}

LedgerInfoResult SheetGeometry::LedgerInfoOnStaff(int pitch, int spelling, bool lowerStaff) const {
    lowerStaff = lowerStaff && IsGrand();
    int clef = IsGrand() ? (lowerStaff ? kBassClef : kTrebleClef) : ClefOf(pitch, false);
    const OuterLines& lines = clef == kBassClef   ? kBassLines
                              : clef == kAltoClef ? kAltoLines
                                                  : kTrebleLines;
    int d = LetterOnStaff(pitch, spelling, Key).DiatonicStep();
    LedgerInfoResult info;
    info.lowerStaff = lowerStaff;
    if (d > lines.top) {
        // The step next to an outer line is a space and needs no ledger line, hence the halving.
        // On the treble staff G5 is one step over, giving 0, and A5 is two over, giving 1.
        info.count = (d - lines.top) / 2;
        info.above = info.count > 0;
    } else if (d < lines.bottom) {
        info.count = (lines.bottom - d) / 2;
    }
    return info;
}

// For a grand staff, staffTop is the top line of the upper staff even when the note is on the
// lower one; the lower branch adds the four spacings and the gap itself.
int SheetGeometry::LedgerLineY(int staffTop, const LedgerInfoResult& info, int i) const {
    const int L = LineSpacing;
    if (!info.lowerStaff) return info.above ? staffTop - i * L : staffTop + (i + 4) * L;
    return info.above ? staffTop + StaffGap - (i - 4) * L : staffTop + StaffGap + (i + 8) * L;
}

int SheetGeometry::KeySignatureCount() const {
    return ShowKeySignature ? std::min(std::abs(Key), 7) : 0;
}

int SheetGeometry::KeySignatureY(int i, int staffTop, int clef) const {
    i = std::clamp(i, 0, 6);
    int halves = Key < 0 ? kFlatHalves[size_t(i)] : kSharpHalves[size_t(i)];
    // The same letter sits two half spaces lower on the bass staff and one lower on the alto staff
    // than on the treble staff.
    if (clef == kBassClef) halves += 2;
    if (clef == kAltoClef) halves += 1;
    return staffTop + halves * LineSpacing / 2;
}

int SheetGeometry::FirstNoteX() const {
    return kKeySignatureX + kKeySignatureStep * KeySignatureCount() + 10;
}

tToneDef SheetGeometry::NoteAtY(int y, int system) {
    const int L = LineSpacing;
    int clef;
    bool lower = false;
    if (IsGrand()) {
        // Looking up a tone has a side effect here: unless the staff is fixed, the pointer's side
        // of the gap's middle becomes the staff in use.
        if (!ClefFixed) {
            int gapMiddle = SystemTop(system) + 4 * L + StaffGap / 2;
            ClefUsed = y < gapMiddle ? kUpperStaff : kLowerStaff;
            ClefChosen = true;
        }
        lower = ClefUsed == kLowerStaff;
        clef = lower ? kBassClef : kTrebleClef;
    } else {
        clef = ClefLayout;
    }
    // The reference is where C0 (pitch 12) would sit.
    int reference = clef == kTrebleClef ? 19 * L
                    : clef == kAltoClef ? 16 * L
                    : lower             ? StaffGap + 17 * L
                                        : 13 * L;
    reference += SystemTop(system);
    // The 3 pixels centre the catch zone on the note. At spacing 10 a half space is 5 pixels, and
    // a step answers from 2 pixels below its centre to 3 pixels... above it at most.
    int d = std::max(0, (reference - y + 3) * 2 / L);
    int natural = d / 7 * 12 + 12 + NaturalPc[size_t(d % 7)];
    if (clef == kTrebleClef) natural = std::max(natural, Natural(std::max(48, LowestNote), true));
    if (clef == kAltoClef) natural = std::max(natural, Natural(LowestNote, true));
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // requires.
    if (clef == kBassClef)
        natural = std::clamp(
            natural, Natural(LowestNote, true),
            std::max(Natural(LowestNote, true), Natural(std::min(72, HighestNote), false)));
    natural = std::min(natural, Natural(HighestNote, false));

    int letter = FlatSpelling[size_t(Mod(natural, 12))].letter;
    int accidental = 0;
    if (ShowKeySignature && (KeySignatureLetters(Key) >> letter & 1u) != 0)
        accidental = Key < 0 ? -1 : 1;
    if (MouseAccidentals) accidental += MouseAccidental;
    accidental = std::clamp(accidental, -2, 2);
    int pitch = std::clamp(natural + accidental, 0, 127);
    // The spelling is taken from the clamped pitch, so pitch plus spelling still gives the natural
    // letter at the ends of the range.
    return tToneDef{int8_t(pitch), int8_t(natural - pitch), 0, 0};
}

void SheetGeometry::ResetMouse(int x) {
    MouseRefX = x;
    MouseAccidental = 0;
    mouseRefSet_ = true;
    lastMouseNote_ = -1;
}

bool SheetGeometry::MouseMove(int x, int y, int system) {
    if (MouseAccidentals) {
        if (!mouseRefSet_) ResetMouse(x);
        int dx = x - MouseRefX;
        // The reference is dragged along once the pointer is over 110 pixels away, so turning back
        // 40 pixels is enough to drop from a double sign to a single one.
        if (dx > 110) MouseRefX = x - 110;
        if (dx < -110) MouseRefX = x + 110;
        dx = std::clamp(dx, -110, 110);
        int a = std::abs(dx);
        int size = a <= 40 ? 0 : a <= 70 ? 1 : 2;
        MouseAccidental = dx < 0 ? -size : size;
    }
    // MouseAccidental must be updated before this call, which reads it.
    tToneDef tone = NoteAtY(y, system);
    // The packed pitch and spelling are not negative, so a stored -1 makes the next move count as
    // a change.
    int key = int(uint8_t(tone.pitch)) | int(uint8_t(tone.spelling)) << 8;
    bool changed = key != lastMouseNote_;
    lastMouseNote_ = key;
    return changed;
}

bool SheetGeometry::InStaff(int x, int y, int lastX, int system) const {
    return x < lastX + NoteSpacing / 2 && y >= SystemTop(system) && y <= SystemBottom(system);
}

bool SheetGeometry::FitsHeight(int height) const {
    return LineSpacing > 8 || 12 * LineSpacing + StaffGap < height;
}

int SheetGeometry::ContentHeight(int systems) const {
    return SystemTop(std::max(systems, 1) - 1) + StaffHeight() + belowSpace_;
}

int SheetGeometry::Resize(int minNote, int maxNote, int height) {
    if (minNote > maxNote) std::swap(minNote, maxNote);
    int need = 0;
    for (int L : {10, 8}) {
        LineSpacing = L;
        StaffGap = 4 * L + 3;
        // Each pass starts again from 45, because the shift found at spacing 10 must not carry
        // over to spacing 8.
        StaffTop = 45;
        // Room above for the stems of high notes, below for ledger lines and the names.
        int top = std::min(StaffTop - L, NoteY(maxNote, 0) - 36);
        int shift = std::max(0, 10 - top);
        // The shift comes before the bottom is measured, since NoteY depends on StaffTop. With a
        // highest note of 84 on a treble staff at spacing 10, top is 25 - 36 = -11, so the staff
        // moves down by 21.
        StaffTop += shift;
        int bottom = std::max(SystemBottom(0), NoteY(minNote, 0) + L) + 2 * L;
        belowSpace_ = bottom - SystemBottom(0);
        RowHeight = std::max(StaffHeight() + 4 * L + 3, bottom - (top + shift) + 4);
        need = ContentHeight(1);
        if (need <= height) break;
    }
    // The result is never below the given height, and passes 1200 only if that height already
    // does.
    int areaHeight = std::clamp(need, height, std::max(height, 1200));
    AreaHeight = areaHeight;

    // The mouse reaches the notes that fit into the area, moved onto natural notes.
    int saveUsed = ClefUsed;
    bool saveChosen = ClefChosen, saveFixed = ClefFixed;
    bool saveMouse = MouseAccidentals, saveSig = ShowKeySignature;
    // NoteAtY reads these settings and would change the staff in use, so they are overridden for
    // the two probes and restored afterwards. The wide temporary range keeps the old limits from
    // narrowing the new ones.
    MouseAccidentals = false;
    ShowKeySignature = false;
    ClefFixed = true;
    LowestNote = 12;
    HighestNote = 120;
    ClefUsed = kUpperStaff;
    int top = NoteAtY(6).pitch;
    ClefUsed = IsGrand() ? kLowerStaff : kUpperStaff;
    int bottom = NoteAtY(areaHeight - 6).pitch;
    ClefUsed = saveUsed;
    ClefChosen = saveChosen;
    ClefFixed = saveFixed;
    MouseAccidentals = saveMouse;
    ShowKeySignature = saveSig;
    HighestNote = Natural(std::min(120, top), false);
    LowestNote = Natural(std::max(12, bottom), true);
    return areaHeight;
}

}  // namespace vl
