/*
 * Turns a list of tones into positions for heads, signs, bar lines, beams and captions.
 * LayoutStaff first picks the tones to draw, assigns them to systems and chooses a spacing, then
 * places them from left to right in one pass that carries the bar's accidental memory. Beams and
 * captions follow, as they need the final positions of neighbouring notes. The sheet must already
 * be sized; the layout writes NoteSpacing and CursorX back to it, and PlaceEnteredNote puts the
 * pending note at that cursor.
 */
#include "display/staff_layout.h"

#include <algorithm>
#include <cstdlib>

#include "display/staff_tone_data.h"
#include "music/names.h"
#include "setup/note_values.h"

namespace vl {

// The byte counts from 1 in rows of six: the position in the row is the value and the row is the
// second field, so 8 gives value 2 in row 1. Zero and anything past the table become a plain whole
// note.
StaffNoteValue DecodeNoteValue(int byte6) {
    if (byte6 < 1 || byte6 > int(kNoteDurations.size())) return {kWholeNote, kPlainNote};
    return {(byte6 - 1) % 6 + 1, (byte6 - 1) / 6};
}

namespace {

int FlagOf(const StaffNoteValue& v) {
    return v.value == kEighthNote ? 8 : v.value >= kSixteenthNote ? 9 : 0;
}

bool KnownByte(uint8_t b) {
    return b != tToneRec::kUnknown;
}

// Splits the drawn tones into systems: with Wrap, a double bar line that is not after the last
// tone ends a system.
std::vector<int> SystemOfEach(const SheetGeometry& sheet, std::span<const tToneRec> tones,
                              const std::vector<int>& drawn) {
    // The result runs parallel to drawn, not to tones. The rule for starting a system must match
    // the one in LayoutStaff, or the spacing would be computed for different systems than those
    // laid out.
    std::vector<int> system(drawn.size(), 0);
    int s = 0;
    for (size_t j = 0; j < drawn.size(); ++j) {
        system[j] = s;
        bool last = j + 1 == drawn.size();
        if (sheet.Wrap && !last && StaffBarLine(tones[size_t(drawn[j])]) == kDoubleBarLine) ++s;
    }
    return system;
}

int ChooseNoteSpacing(const SheetGeometry& sheet, std::span<const tToneRec> tones,
                      const std::vector<int>& drawn, const std::vector<int>& system, bool reserve) {
    // Tones T and bar-line groups G: over all, or the largest per system with Wrap.
    int t = 0, g = 0, maxT = 0, maxG = 0, current = 0;
    for (size_t j = 0; j < drawn.size(); ++j) {
        // The counts restart with each system while the maxima are kept, so the fullest system
        // sets the spacing for all of them.
        if (system[j] != current) {
            current = system[j];
            t = g = 0;
        }
        ++t;
        if (StaffBarLine(tones[size_t(drawn[j])]) != kNoBarLine) ++g;
        maxT = std::max(maxT, t);
        maxG = std::max(maxG, g);
    }
    int room = sheet.AreaWidth - 18 - sheet.FirstNoteX();
    int spacing;
    if (sheet.StackedChords) {
        // A chord without a closing bar line still takes a place: never divide by zero.
        spacing = room / (3 * std::max(maxG, 1));
    } else {
        // The extra 1 keeps the divisor positive for an empty staff. With 521 pixels of room, 12
        // tones, 3 bar lines and no reserve, the spacing is 521 / 16 = 32.
        spacing = room / (3 * (reserve ? 1 : 0) + maxT + maxG + 1);
    }
    // At the lower limit of 25 a long row no longer shrinks and can run past the room available.
    return std::clamp(spacing, 25, 46);
}

// Whether a tone of a stacked chord moves 14 pixels right, clear of its neighbour a second away.
bool ShiftInChord(const tToneRec& tone, int y, int slot, const StaffNote* previous,
                  const tToneRec* next, int lineSpacing) {
    bool firstInBar = previous == nullptr;
    // If the previous tone was itself moved right, this one stays in the normal column, so close
    // neighbours alternate sides.
    if (!firstInBar && previous->x != slot + 8) return false;
    if (previous != nullptr && std::abs(y - previous->y) < lineSpacing) return true;
    // From here on the tone looks ahead: it may move aside for the next one, whose position is not
    // known yet, so their degrees are compared instead of their heights.
    if (next == nullptr) return false;
    uint8_t letter = tone.chordLetter;
    if (!KnownByte(letter) || letter == 0 || letter == 2 || letter == 4) return false;
    if (!KnownByte(tone.degree) || !KnownByte(next->degree)) return false;
    return std::abs(int(tone.degree) - int(next->degree)) < 2;
}

// The accidental column of a stacked chord tone with a sign (stored columns count wide signs
// one more).
int ChordColumn(int y, const std::vector<int>& barNotes, const std::vector<StaffNote>& notes,
                const std::vector<int>& storedColumn, int lineSpacing) {
    size_t n = barNotes.size();
    // A neighbour matters only if it has a sign, lies less than three spacings away and its stored
    // column is at most 1. After column 2 the signs therefore start again at column 0.
    auto near = [&](size_t k) {
        int c = storedColumn[size_t(barNotes[k])];
        return std::abs(y - notes[size_t(barNotes[k])].y) < 3 * lineSpacing && c != kNoColumn &&
               c <= 1;
    };
    if (n >= 1 && near(n - 1)) return storedColumn[size_t(barNotes[n - 1])] + 1;
    // If the last tone has no sign, the one before it can still collide, so it is checked as well;
    // older tones are not looked at.
    if (n >= 2 && storedColumn[size_t(barNotes[n - 1])] == kNoColumn && near(n - 2))
        return storedColumn[size_t(barNotes[n - 2])] + 1;
    return 0;
}

// Consecutive notes with the same nonzero group number in the same system form one beam; notes in
// group 0 get flags instead. The inner scan always accepts the note at j, so every round moves
// forward.
void AddBeams(StaffPicture& picture, std::span<const tToneRec> tones) {
    auto& notes = picture.notes;
    size_t j = 0;
    while (j < notes.size()) {
        int group = StaffBeamGroup(tones[size_t(notes[j].index)]);
        if (group == 0) {
            notes[j].flag = FlagOf(notes[j].value);
            ++j;
            continue;
        }
        size_t end = j;
        while (end < notes.size() && StaffBeamGroup(tones[size_t(notes[end].index)]) == group &&
               notes[end].system == notes[j].system)
            ++end;
        // A pair of eighths gets one slanted beam at a fixed height above each head, and nothing
        // is added to the stems here.
        if (end - j == 2 && notes[j].value.value == kEighthNote &&
            notes[j + 1].value.value == kEighthNote) {
            const StaffNote& a = notes[j];
            const StaffNote& b = notes[j + 1];
            picture.beams.push_back({StaffPoint{a.x + 5, a.y - 33}, StaffPoint{a.x + 5, a.y - 28},
                                     StaffPoint{b.x + 5, b.y - 28}, StaffPoint{b.x + 5, b.y - 33}});
        } else {
            // Other groups get level beams 33 pixels above the highest head, which is the smallest
            // y, and stems reach from there down to 10 pixels above their own heads.
            int m = notes[j].y;
            for (size_t k = j; k < end; ++k)
                m = std::min(m, notes[k].y);
            for (size_t k = j; k < end; ++k) {
                const StaffNote& note = notes[k];
                picture.stems.push_back({{note.x + 5, m - 33}, {note.x + 5, note.y - 10}});
                if (k > j) {
                    const StaffNote& prev = notes[k - 1];
                    picture.beams.push_back(
                        {StaffPoint{prev.x + 5, m - 33}, StaffPoint{note.x + 5, m - 33},
                         StaffPoint{note.x + 5, m - 29}, StaffPoint{prev.x + 5, m - 29}});
                    // The second beam joins two neighbours only when both are sixteenths or
                    // shorter.
                    if (prev.value.value >= kSixteenthNote && note.value.value >= kSixteenthNote)
                        picture.beams.push_back(
                            {StaffPoint{prev.x + 5, m - 25}, StaffPoint{note.x + 5, m - 25},
                             StaffPoint{note.x + 5, m - 21}, StaffPoint{prev.x + 5, m - 21}});
                }
                int v = note.value.value;
                if (v < kSixteenthNote) continue;
                bool continues = k + 1 < end && notes[k + 1].value.value >= kSixteenthNote &&
                                 notes[k + 1].value.value >= v;
                bool joinedBefore = k > j && notes[k - 1].value.value >= kSixteenthNote &&
                                    notes[k - 1].value.value >= v;
                // A short note joined at level 2 to neither neighbour gets a stub.
                if (!continues && !joinedBefore) {
                    // An eighth followed by a sixteenth has no second beam between them, so the
                    // sixteenth gets an 8 pixel stub, on the side its tone asks for.
                    bool right = StaffStubRight(tones[size_t(note.index)]);
                    picture.stubs.push_back(right ? PixelBox{note.x + 5, m - 25, 8, 5}
                                                  : PixelBox{note.x - 2, m - 25, 8, 5});
                }
            }
        }
        j = end;
    }
}

void AddIntervalCaptions(StaffPicture& picture, const SheetGeometry& sheet,
                         std::span<const tToneRec> tones) {
    const int L = sheet.LineSpacing;
    // Starting at 1 leaves an empty or single-note picture without captions. Pairs are taken
    // across bar lines, but not across systems.
    for (size_t j = 1; j < picture.notes.size(); ++j) {
        const StaffNote& a = picture.notes[j - 1];
        const StaffNote& b = picture.notes[j];
        if (a.system != b.system) continue;
        int pa = tones[size_t(a.index)].pitch, pb = tones[size_t(b.index)].pitch;
        int d = std::abs(pb - pa);
        if (d < 1 || d > 4) continue;
        // Two notes on the same side of pitch 60 get the caption in the middle of the gap; a pair
        // that straddles it gets the caption under the whole system.
        bool sameSide = (pa >= 60) == (pb >= 60);
        int y = sameSide ? sheet.SystemTop(a.system) + 4 * L + sheet.StaffGap / 2
                         : sheet.SystemBottom(a.system) + 2 * L;
        picture.captions.push_back({(a.x + b.x) / 2, y, WholeToneSizes[size_t(d - 1)]});
    }
}

}  // namespace

StaffPicture LayoutStaff(SheetGeometry& sheet, std::span<tToneRec> tones,
                         const StaffLayoutOptions& options) {
    StaffPicture picture;
    const int L = sheet.LineSpacing;
    // Tones with pitch 0 are left out and take no room. From here on j counts drawn tones, while
    // drawn[j] and note.index lead back to the caller's list.
    std::vector<int> drawn;
    for (size_t i = 0; i < tones.size(); ++i)
        if (tones[i].pitch != 0) drawn.push_back(int(i));
    std::vector<int> systemOf = SystemOfEach(sheet, tones, drawn);
    sheet.NoteSpacing = ChooseNoteSpacing(sheet, tones, drawn, systemOf, options.reserveChord);
    const int ns = sheet.NoteSpacing;
    picture.firstX = sheet.FirstNoteX();

    int h = picture.firstX;
    int system = 0;
    int cursor = -1;
    BarAccidentals memory;
    std::vector<int> barNotes;  // indexes into picture.notes of the current bar
    std::vector<int> storedColumn;
    for (size_t j = 0; j < drawn.size(); ++j) {
        tToneRec& tone = tones[size_t(drawn[j])];
        // InsertIndex is compared with the position among the drawn tones, and the cursor takes
        // the slot of the tone it stands before.
        if (int(j) == sheet.InsertIndex) cursor = h;
        StaffNote note;
        note.index = drawn[j];
        note.slot = h;
        note.system = system;
        note.lowerStaff = sheet.OnLowerStaffMarked(tone.pitch, StaffMarkOf(tone));
        note.y = sheet.NoteYOnStaff(tone.pitch, tone.spelling, system, note.lowerStaff);
        note.value = DecodeNoteValue(tone.noteValue);
        note.hollow = StaffHollow(tone);
        note.ledger = sheet.LedgerInfoOnStaff(tone.pitch, tone.spelling, note.lowerStaff);
        note.displayState = tone.displayState;
        note.x = h + 8;

        // The pointer goes into picture.notes and is valid only until the push_back further down,
        // which may move the notes.
        const StaffNote* previous =
            barNotes.empty() ? nullptr : &picture.notes[size_t(barNotes.back())];
        // The first tone of a bar gets -1, so a pitch repeated across a bar line does not lose its
        // sign.
        int previousPitch = previous ? tones[size_t(previous->index)].pitch : -1;
        note.sign = memory.Decide(tone.pitch, tone.spelling, sheet.Key, sheet.ShowKeySignature,
                                  previousPitch);
        int column = note.sign.Shown() ? 0 : kNoColumn;
        if (sheet.StackedChords) {
            bool lastInBar = StaffBarLine(tone) != kNoBarLine || j + 1 == drawn.size();
            const tToneRec* next = lastInBar ? nullptr : &tones[size_t(drawn[j + 1])];
            if (ShiftInChord(tone, note.y, h, previous, next, L)) note.x = h + 22;
            if (note.sign.Shown()) {
                int c = ChordColumn(note.y, barNotes, picture.notes, storedColumn, L);
                note.signOffset = 9 * c;
                // A wide sign is stored one column further on, so the next sign clears both its
                // columns: a wide sign in column 0 is stored as 1, and a close neighbour goes to
                // column 2, an offset of 18 pixels.
                column = c + (note.sign.Wide() ? 1 : 0);
            }
        } else if (note.sign.Shown()) {
            // Recording comes after Decide and uses the same natural pitch, so a sign affects only
            // later tones. Stacked chords skip this and leave the memory empty.
            memory.Record(LetterOnStaff(tone.pitch, tone.spelling, sheet.Key).natural,
                          note.sign.sign);
        }
        // The position is also written back into the caller's tone, which is why the span is not
        // const.
        SetStaffPosition(tone, note.x, note.y, system, column);
        barNotes.push_back(int(picture.notes.size()));
        storedColumn.push_back(column);
        picture.notes.push_back(note);

        // Tones of a stacked chord share one slot, so there only a bar line moves the position on.
        if (!sheet.StackedChords) h += ns;
        int bar = StaffBarLine(tone);
        if (bar == kNoBarLine) continue;
        h += sheet.StackedChords ? 2 * ns : 3;
        // A bar line with less than 50 pixels left before the staff's right end is drawn at that
        // end, while h keeps its own value.
        int barX = sheet.StaffRight() - h < 50 ? sheet.StaffRight() : h;
        picture.bars.push_back({barX, system, bar == kDoubleBarLine});
        memory.Clear();
        barNotes.clear();
        if (sheet.Wrap && bar == kDoubleBarLine && j + 1 < drawn.size()) {
            ++system;
            h = picture.firstX;
        } else {
            // With spacing 46 the next slot comes 3 + 34 = 37 pixels after the last one ended, or
            // 92 + 43 = 135 pixels after the chord's slot when stacked, close to the three
            // spacings ChooseNoteSpacing allows per chord.
            h += sheet.StackedChords ? ns - 3 : ns - ns / 5 - 3;
        }
    }
    // Without a matching insert position the cursor goes behind the last tone.
    sheet.CursorX = cursor >= 0 ? cursor : h;
    picture.cursorSystem = system;
    picture.systems = system + 1;
    if (!sheet.StackedChords) {
        AddBeams(picture, tones);
        if (options.intervalCaptions) AddIntervalCaptions(picture, sheet, tones);
    }
    return picture;
}

// LayoutStaff has to run first, as the slot comes from CursorX. On a grand staff the tone's own
// mark decides the staff, then the staff the mouse has fixed or chosen, and only then the split at
// pitch 60.
EnteredNotePlacement PlaceEnteredNote(const SheetGeometry& sheet, const tToneDef& tone,
                                      int noteValue, int system, int nameHeight, bool marker) {
    EnteredNotePlacement p;
    const int L = sheet.LineSpacing;
    p.slot = sheet.CursorX;
    p.x = sheet.CursorX + 8;
    p.system = system;
    // A note from a staff hit carries the staff it was found on (StaffMark in its info byte).
    if (sheet.IsGrand() && (tone.info == kStaffMarkLower || tone.info == kStaffMarkUpper))
        p.lowerStaff = tone.info == kStaffMarkLower;
    else if (sheet.IsGrand())
        p.lowerStaff =
            sheet.ClefFixed || sheet.ClefChosen ? sheet.ClefUsed == kLowerStaff : tone.pitch < 60;
    p.y = sheet.NoteYOnStaff(tone.pitch, tone.spelling, system, p.lowerStaff);
    p.value = DecodeNoteValue(noteValue);
    p.flag = FlagOf(p.value);
    p.sign = EnteredNoteAccidental(tone.pitch, tone.spelling, sheet.Key, sheet.ShowKeySignature);
    p.ledger = sheet.LedgerInfoOnStaff(tone.pitch, tone.spelling, p.lowerStaff);
    // A head above y 35 would meet a name at the top, so the name moves to the middle of the gap
    // under the upper staff.
    p.nameY = p.y < 35 ? sheet.StaffTop + 4 * L + (sheet.StaffGap - nameHeight) / 2 : 4;
    // The marker needs at least some room under the head, so it is dropped within 25 pixels of the
    // area's bottom.
    p.markerShown = marker && p.y < sheet.AreaHeight - 25;
    return p;
}

}  // namespace vl
