// Rhythms painted from their layout: ink where the layout put bar lines, beams, stems and
// ties, paper between the rows. Screenshots go to build/screenshots (rhythm-*.png).
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <vector>

#include "display/rhythm_view.h"
#include "rhythm/basic_rhythm.h"
#include "rhythm/rhythm_layout.h"
#include "setup/note_values.h"

namespace vl {
namespace {

WrittenNote N(int value, int modifier = kPlainNote, bool rest = false, bool tied = false) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(modifier), rest, tied};
}

bool Dark(const QImage& image, int x, int y) {
    const double r = image.devicePixelRatio();
    return qGray(image.pixel(int(x * r), int(y * r))) < 128;
}

void Save(const QImage& image, const char* name) {
    const QString dir = QStringLiteral(VL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    image.save(dir + "/" + name);
}

TEST(RhythmView, PaintsWhatTheLayoutPlaces) {
    // Bar 1: four sixteenths, an eighth and two sixteenths, a dotted eighth and a sixteenth, a
    // sixteenth and a dotted eighth. Bar 2: a triplet of eighths, an eighth rest and an eighth,
    // a half tied over the bar line. Bar 3: the tied half, a quarter rest, a quarter.
    const std::vector<WrittenNote> notes = {N(5),
                                            N(5),
                                            N(5),
                                            N(5),
                                            N(4),
                                            N(5),
                                            N(5),
                                            N(4, kDottedNote),
                                            N(5),
                                            N(5),
                                            N(4, kDottedNote),
                                            N(4, kTripletNote),
                                            N(4, kTripletNote),
                                            N(4, kTripletNote),
                                            N(4, kPlainNote, true),
                                            N(4),
                                            N(2),
                                            N(2, kPlainNote, false, true),
                                            N(3, kPlainNote, true),
                                            N(3)};
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        tBasicRhythm r;
        r.SetRhythm(kFourFour, notes);
        ASSERT_EQ(r.Bars(), 3);
        const RhythmLayout l = LayOutRhythm(r.Notes(), kFourFour, 600, 1);
        ASSERT_EQ(l.rows, 2);
        ASSERT_EQ(l.bars[1].row, 0);  // the row breaks inside the tie
        const QImage image = RenderRhythm(l, ratio);
        EXPECT_EQ(image.width(), int(600 * ratio));
        EXPECT_EQ(image.height(), int(148 * ratio));
        for (const RhythmLine& line : l.lines)
            EXPECT_TRUE(Dark(image, line.from.x, (line.from.y + line.to.y) / 2));
        for (const RhythmBeam& b : l.beams)
            EXPECT_TRUE(Dark(image, b.rect.left, b.rect.top + 1));
        for (const RhythmGlyph& g : l.glyphs)
            if (!g.rest) {
                EXPECT_TRUE(Dark(image, g.at.x + 8, g.at.y + 12)) << g.note;  // the stem
            }
        // The tie over the row break: its first half's lowest point and its second half's.
        ASSERT_EQ(l.ties.size(), 2u);
        for (const RhythmArc& t : l.ties) {
            const int mid = (t.box.left + t.box.right) / 2;
            bool ink = false;
            for (int y = t.box.bottom - 3; y < t.box.bottom; ++y)
                ink = ink || Dark(image, mid, y);
            EXPECT_TRUE(ink) << t.row;
        }
        // Paper between the rows and right of the closing bar line.
        for (int x = 0; x < 600; x += 7)
            EXPECT_FALSE(Dark(image, x, 66)) << x;
        Save(image, ratio == 1 ? "rhythm-beams-ties.png" : "rhythm-beams-ties-200.png");
    }
}

TEST(RhythmView, GeneratedRhythmsFromTheEngine) {
    struct Case {
        int signature;
        std::vector<int> entries;
        const char* file;
    };
    const std::vector<Case> cases = {
        {1, {kQuarterEntry, 2, 4, 16, 9}, "rhythm-two-two.png"},
        {kFourFour, {kQuarterEntry, 5, 14, 20, 9, 23}, "rhythm-four-four.png"},
    };
    for (const Case& c : cases) {
        SeededRandom random(7);
        tBasicRhythm r(random);
        RhythmOptions o;
        o.signatures.set(c.signature);
        for (int e : c.entries)
            o.entries.set(e);
        o.bars = 6;
        o.rests = true;
        o.ties = true;
        r.PrepareRhythm(o);
        r.GenerateRhythm();
        ASSERT_GT(r.NoteCount(), 0);
        const RhythmLayout l = LayOutRhythm(r.Notes(), r.TimeSignatureNumber(), 640, 1);
        const QImage image = RenderRhythm(l);
        EXPECT_EQ(image.height(), l.height);
        for (const BarPlace& bar : l.bars)
            EXPECT_TRUE(Dark(image, bar.x - 1, 74 * bar.row + 30));
        Save(image, c.file);
    }
}

}  // namespace
}  // namespace vl
