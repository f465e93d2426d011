// Beaming and swing of a rhythm part.
#include <vector>

#include "rhythm/basic_rhythm.h"

namespace vl {

namespace {

// Whether a partial beam of a note from `start` to `end` (positions in the bar) points right:
// towards the side that lies on the coarser grid of the beat.
bool StubPointsRight(int start, int end, int beat) {
    for (int grid = beat, level = 0; level < 5 && grid > 0; ++level, grid /= 2) {
        if (start % grid == 0) return true;
        if (end % grid == 0) return false;
    }
    return false;
}

}  // namespace

void tBasicRhythm::ComputeBeams(int part) {
    std::vector<tRhythmNote>& notes = MutableNotes(part);
    const int bar = BarLength();
    int group = 1;
    std::vector<size_t> members;  // the beamed notes of the open group
    auto close = [&] {
        // A group of one note is not beamed.
        if (members.size() == 1)
            notes[members.front()].BeamGroup = 0;
        else if (members.size() > 1)
            ++group;
        members.clear();
    };

    int pos = 0;
    for (size_t i = 0; i < notes.size(); ++i) {
        tRhythmNote& n = notes[i];
        n.BeamGroup = 0;
        n.StubRight = false;
        const int start = pos % bar;
        if (n.NoteValue <= kQuarterNote) {
            close();  // a quarter or longer ends a run of beamed notes
        } else if (!n.IsRest) {
            n.BeamGroup = static_cast<uint8_t>(group);
            n.StubRight = StubPointsRight(start, start + n.Duration, BeatUnit());
            members.push_back(i);
        }
        pos += n.Duration;
        if (IsGroupStart(pos)) close();  // also on a bar line
    }
    close();

    const size_t count = notes.size();
    if (count > 1 && notes[0].IsRest) notes[1].StubRight = true;
    for (size_t i = 1; i + 1 < count; ++i) {
        const bool breaks = notes[i].IsRest || notes[i].NoteValue <= kQuarterNote;
        if (breaks && notes[i - 1].BeamGroup != notes[i + 1].BeamGroup) {
            notes[i + 1].StubRight = true;
            notes[i - 1].StubRight = false;
        }
    }
    if (count > 0) notes[count - 1].StubRight = false;
}

void tBasicRhythm::ApplySwing(int part) {
    std::vector<tRhythmNote>& notes = MutableNotes(part);
    for (tRhythmNote& n : notes)
        n.PlayDuration = n.Duration;
    if (Swing() == 0) return;

    const bool eighths = (Swing() & kSwingEighths) != 0;
    const bool sixteenths = (Swing() & kSwingSixteenths) != 0;
    const int shift = sixteenths ? 168 : 112;
    const int bar = BarLength();
    auto triplet = [](const tRhythmNote& n) { return n.Modifier == kTripletNote; };
    auto plainSixteenth = [](const tRhythmNote& n) {
        return n.NoteValue == kSixteenthNote && n.Modifier == kPlainNote;
    };

    int s = 0;  // start of note i
    for (size_t i = 0; i < notes.size(); s += notes[i].Duration, ++i) {
        tRhythmNote& n = notes[i];
        tRhythmNote* previous = i > 0 ? &notes[i - 1] : nullptr;
        tRhythmNote* next = i + 1 < notes.size() ? &notes[i + 1] : nullptr;
        // An off-beat eighth comes later; the note before it lasts longer.
        if (eighths && previous && s % 336 == 0 && (s % bar) / 336 % 2 == 1 && !triplet(n) &&
            !triplet(*previous) && n.NoteValue <= kEighthNote &&
            previous->NoteValue <= kEighthNote) {
            previous->PlayDuration += shift;
            n.PlayDuration -= shift;
        }
        // Dotted figures with swung eighths: the sixteenth moves towards the triplet.
        if (eighths && !sixteenths && plainSixteenth(n)) {
            if (s % 672 == 0 && next && next->NoteValue != kSixteenthNote) {
                n.PlayDuration += 56;
                next->PlayDuration -= 56;
            } else if (s % 672 == 504 && previous && previous->NoteValue != kSixteenthNote) {
                n.PlayDuration += 56;
                previous->PlayDuration -= 56;
            }
        }
        // An off-beat sixteenth comes later.
        if (sixteenths && previous && s % 168 == 0 && (s % bar) / 168 % 2 == 1 && !triplet(n) &&
            !triplet(*previous)) {
            previous->PlayDuration += 56;
            n.PlayDuration -= 56;
        }
    }
}

}  // namespace vl
