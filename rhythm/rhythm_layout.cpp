/*
 * Turns a rhythm into drawing coordinates in one left-to-right pass. A pen position, the top of
 * the current row and the row number advance from note to note, and each note adds its shapes to
 * the result. Ties, triplet brackets and beams are drawn back from a later note to the stored
 * places of earlier ones, so the notes must be handled in order. Rows change only after a bar
 * line, once the width of the next bar has been measured.
 */
#include "rhythm/rhythm_layout.h"

#include <algorithm>
#include <utility>

#include "setup/note_values.h"

namespace vl {

// Integer division drops fractions: 480 ticks give 60 pixels at spacing 0, 22 + 13 = 35 at spacing
// 1 and 10 + 15 = 25 at spacing 2. tClapRhythm scales its clap marks by these widths, so a change
// here moves the marks along with the notes.
int NoteWidth(int spacing, int durationTicks) {
    switch (spacing) {
        case 0:
            return durationTicks / 8;
        case 1:
            return durationTicks / 21 + 13;
        case 2:
            return durationTicks / 45 + 15;
        default:
            return 17;
    }
}

namespace {

// Indexed by beam level 1..3; entry 0 is unused. Beams are 3 pixels thick, so these tops leave 2
// pixels between levels.
constexpr int kLevelTop[4] = {0, 18, 23, 28};

bool IsTriplet(const tRhythmNote& n) {
    return n.Modifier == kTripletNote;
}
bool IsDotted(const tRhythmNote& n) {
    return n.Modifier == kDottedNote;
}

class Layouter {
  public:
    Layouter(std::span<const tRhythmNote> notes, int timeSignature, int width, int spacing)
        : n_(notes), width_(width), spacing_(spacing) {
        out_.width = width;
        if (timeSignature >= 1 && timeSignature <= kTimeSignatureCount) {
            const tTimeSignature& s = TimeSignatureNo(timeSignature);
            out_.hasTimeSignature = true;
            out_.numerator = s.numerator;
            out_.denominator = s.denominator;
            longBeams_ = s.longBeams;
        }
        // Sized up front so that places can be written by index and references to them stay valid
        // during the pass.
        out_.notes.resize(notes.size());
    }

    RhythmLayout Run() {
        const int count = static_cast<int>(n_.size());
        for (int i = 0; i < count; ++i)
            LayOutNote(i);
        // After the last bar line at xb the pen stands at xb + 9, so the closing line falls 3
        // pixels to the right of it.
        if (count > 0 && n_[count - 1].BarEnd == kRhythmEnd) {
            Line(RhythmLine::kClosingBarLine, {x_ - 6, b_ + 12}, {x_ - 6, b_ + 57});
            Line(RhythmLine::kRhythmLine, {30, b_ + 42}, {x_ - 6, b_ + 42});
        } else {
            Line(RhythmLine::kRhythmLine, {30, b_ + 42}, {width_ - 9, b_ + 42});
        }
        out_.rows = row_ + 1;
        out_.height = b_ + kRhythmRowHeight;
        return std::move(out_);
    }

  private:
    const tRhythmNote* At(int i) const {
        return i >= 0 && i < static_cast<int>(n_.size()) ? &n_[i] : nullptr;
    }
    NotePlace& Place(int i) { return out_.notes[i]; }

    void Line(RhythmLine::Kind kind, LayoutPoint from, LayoutPoint to) {
        out_.lines.push_back({kind, from, to, row_});
    }
    // A beam segment runs into the beam it continues at the same level.
    void Beam(int level, int left, int right, int group) {
        const LayoutRect r{left, b_ + kLevelTop[level], right, b_ + kLevelTop[level] + 3};
        // The segment into a note at x ends at x + 9 and the one leaving it starts at x + 8, so
        // they overlap and become one rectangle. The row and group tests keep neighbouring groups
        // and other rows apart.
        for (RhythmBeam& beam : out_.beams) {
            if (!beam.stub && beam.level == level && beam.row == row_ && beam.group == group &&
                left <= beam.rect.right && right >= beam.rect.left) {
                beam.rect.left = std::min(beam.rect.left, left);
                beam.rect.right = std::max(beam.rect.right, right);
                return;
            }
        }
        out_.beams.push_back({level, false, r, row_, group});
    }
    void Stub(int level, int x, bool right, int group) {
        const int s = right ? 5 : 0;
        out_.beams.push_back(
            {level,
             true,
             {x + 3 + s, b_ + kLevelTop[level], x + 9 + s, b_ + kLevelTop[level] + 3},
             row_,
             group});
    }

    // Sums through the first note that ends a bar, or to the end of the rhythm if none does; the
    // bar line's own 13 pixels are added by the caller.
    int BarWidth(int first) const {
        int sum = 0;
        for (int j = first; j < static_cast<int>(n_.size()); ++j) {
            sum += NoteWidth(spacing_, n_[j].Duration) + (IsDotted(n_[j]) ? 3 : 0);
            if (n_[j].BarEnd != kNotBarEnd) break;
        }
        return sum;
    }

    void LayOutNote(int i) {
        const tRhythmNote& n = n_[i];
        const tRhythmNote* p = At(i - 1);
        const tRhythmNote* q = At(i + 1);
        const int count = static_cast<int>(n_.size());
        NotePlace& place = Place(i);
        place.X = x_ + 4;
        place.Row = row_;
        const int w = NoteWidth(spacing_, n.Duration);

        if (n.IsRest) {
            place.Y = b_ + 37;
            // The third beam level ends at b + 31 and this rest's picture would start at b + 27; 5
            // pixels lower it starts at b + 32, clear of the beam.
            if ((n.NoteValue == 5 || n.NoteValue == 6) && p && p->NoteValue == 6 && q &&
                p->BeamGroup == q->BeamGroup)
                place.Y += 5;
            out_.glyphs.push_back({true, false, n.NoteValue, {place.X - 3, place.Y - 10}, row_, i});
            if (IsDotted(n)) out_.dots.push_back({x_ + 11, b_ + 36, x_ + 15, b_ + 40});
        } else {
            const bool beamed = n.BeamGroup != 0;
            const int gx = n.NoteValue == 1 ? x_ - 1 : x_;
            out_.glyphs.push_back(
                {false, beamed, beamed ? uint8_t{3} : n.NoteValue, {gx, b_ + 17}, row_, i});
            place.Y = b_ + 42;
            if (IsDotted(n)) out_.dots.push_back({x_ + 10, b_ + 38, x_ + 14, b_ + 42});
            if (n.Tied && p) {
                const NotePlace& pp = Place(i - 1);
                // When the previous note lies on another row, only a short arc leading into this
                // note is drawn; the outgoing half was added at the row break.
                if (pp.Row == row_)
                    out_.ties.push_back({{pp.X + 1, b_ + 38, x_ + 4, b_ + 49},
                                         {pp.X + 4, b_ + 46},
                                         {x_ + 2, b_ + 46},
                                         row_});
                else
                    out_.ties.push_back({{x_ - 15, b_ + 38, x_ + 3, b_ + 49},
                                         {x_ - 13, b_ + 46},
                                         {x_ + 1, b_ + 46},
                                         row_});
            }
        }

        // The bracket waits for the third member, when the places of all three are known.
        if (IsTriplet(n) && n.TripletPos == 3 && i >= 2) {
            const NotePlace& p2 = Place(i - 2);
            const NotePlace& p1 = Place(i - 1);
            out_.triplets.push_back({{{p2.X + 2, b_ + 15},
                                      {p2.X + 3, b_ + 10},
                                      {place.X + 5, b_ + 10},
                                      {place.X + 6, b_ + 15}},
                                     {p1.X + 2, b_ + 2},
                                     row_});
        }

        // Must come before the pen moves, because the beams take x_ as this note's left edge.
        if (n.BeamGroup != 0) LayOutBeams(i);

        if (spacing_ >= 2 && IsDotted(n)) x_ += 3;

        if (n.BarEnd != kNotBarEnd) {
            const int xb = x_ + w + 4;
            Line(RhythmLine::kBarLine, {xb, b_ + 12}, {xb, b_ + 57});
            out_.bars.push_back({xb + 1, row_});
            // With width 500 and xb at 400, a next bar of 90 needs 103 pixels and goes to a new
            // row. The first bar of a row isn't tested, so an overwide bar still gets placed.
            if (i != count - 1 && width_ - xb < BarWidth(i + 1) + 13) {
                Line(RhythmLine::kRhythmLine, {30, b_ + 42}, {xb, b_ + 42});
                if (q->Tied)
                    out_.ties.push_back({{place.X + 2, b_ + 38, xb + 10, b_ + 49},
                                         {place.X + 4, b_ + 46},
                                         {xb + 5, b_ + 46},
                                         row_});
                ++row_;
                b_ = kRhythmRowHeight * row_;
                x_ = 37;
            } else {
                x_ = xb + 9;
            }
        } else {
            x_ += w;
        }
    }

    // Joins the note backwards to its predecessor in the group, stepping over a single rest on
    // either side so that a beam can span it.
    void LayOutBeams(int i) {
        const tRhythmNote& n = n_[i];
        const int group = n.BeamGroup;
        auto inGroup = [&](int j) { return At(j) && At(j)->BeamGroup == group; };
        int k = i - 1;
        if (At(k) && At(k)->IsRest && inGroup(i - 2)) k = i - 2;
        int qn = i + 1;
        if (At(qn) && At(qn)->IsRest && inGroup(i + 2)) qn = i + 2;
        const tRhythmNote* kp = At(k);
        const tRhythmNote* qp = At(qn);
        const bool joined = inGroup(k);
        const int v = n.NoteValue;

        bool joinedAt[4] = {false, false, false, false};
        if (joined) {
            const int left = Place(k).X + 4;
            const int right = x_ + 9;
            // The first level stops at a pulse end unless the time signature has long beams or a
            // triplet is involved; the finer levels break at every pulse end.
            if (longBeams_ || !kp->PulseEnd || IsTriplet(*kp) || IsTriplet(n)) {
                Beam(1, left, right, group);
                joinedAt[1] = true;
            }
            if (v >= 5 && kp->NoteValue >= 5 && !kp->PulseEnd) {
                Beam(2, left, right, group);
                joinedAt[2] = kp->NoteValue >= v;
            }
            if (v == 6 && kp->NoteValue == 6 && !kp->PulseEnd) {
                Beam(3, left, right, group);
                joinedAt[3] = true;
            }
        }
        // A sixteenth that closes a group after an eighth shares only level 1 with it, so it gets
        // a stub at level 2.
        for (int level = 2; level <= 3; ++level) {
            const int levelValue = level + 3;  // level 2: sixteenths, level 3: thirty-seconds
            if (v < levelValue) continue;
            if (joined) {
                const bool nextJoins =
                    inGroup(qn) && qp->NoteValue >= v && qp->NoteValue >= levelValue && !n.PulseEnd;
                if (nextJoins || joinedAt[level]) continue;
            }
            Stub(level, x_, n.StubRight, group);
        }
    }

    std::span<const tRhythmNote> n_;
    int width_, spacing_;
    bool longBeams_ = false;
    int x_ = 37, b_ = 0, row_ = 0;
    RhythmLayout out_;
};

}  // namespace

// The Layouter serves one call only, since Run moves its result out.
RhythmLayout LayOutRhythm(std::span<const tRhythmNote> notes, int timeSignature, int width,
                          int spacing) {
    return Layouter(notes, timeSignature, width, spacing).Run();
}

}  // namespace vl
