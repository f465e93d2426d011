// The piano's numbers: key ranges, the hit test, highlights, icons and the caption.
#include <gtest/gtest.h>

#include "display/piano_geometry.h"
#include "display/tone_labels.h"

namespace vl {
namespace {

PianoGeometry Piano(int whiteKeys, int height = 200) {
    PianoGeometry p;
    p.Width = whiteKeys * kWhiteKeyWidth + 34;
    p.Height = height;
    p.Layout();
    return p;
}

// The pitch of the white key k counted from the left, by walking the letters.
int WhiteKeyPitch(const PianoGeometry& p, int k) {
    int pitch = p.FirstNote;
    for (int i = 0; i < k; ++i)
        pitch += IsBlackKey(pitch + 1) ? 2 : 1;
    return pitch;
}

TEST(PianoLayout, KeyRanges) {
    struct Case {
        int keys, first, last;
    } cases[] = {{52, 21, 108}, {22, 48, 84}, {29, 36, 84}, {15, 48, 72}, {8, 60, 72}, {2, 71, 72}};
    for (const Case& c : cases) {
        PianoGeometry p = Piano(c.keys);
        EXPECT_EQ(p.WhiteKeyCount, c.keys);
        EXPECT_EQ(p.FirstNote, c.first) << c.keys << " keys";
        EXPECT_EQ(p.LastNote, c.last) << c.keys << " keys";
    }
    // Wider frames stop at 52 keys; the width is rounded down to whole keys.
    PianoGeometry wide;
    wide.Width = 2000;
    wide.Height = 200;
    wide.Layout();
    EXPECT_EQ(wide.WhiteKeyCount, 52);
    EXPECT_EQ(wide.Width, 1144 + 34);
    PianoGeometry odd;
    odd.Width = 22 * 20 + 34 + 21;
    odd.Height = 200;
    odd.Layout();
    EXPECT_EQ(odd.WhiteKeyCount, 20);
    EXPECT_EQ(odd.KeyBox, (PixelBox{16, 14, 440, 174}));
    EXPECT_EQ(odd.CaptionX, 440 - 131);
}

TEST(PianoLayout, EveryKeyboardEndsOnACAndKeepsMiddleCNearTheRight) {
    for (int c = 1; c <= 52; ++c) {
        PianoGeometry p = Piano(c);
        EXPECT_EQ(p.LastNote % 12, 0) << c;
        // The outer keys answer the hit test with the range's ends.
        EXPECT_EQ(p.KeyAt(p.WhiteKeyX(0) + 3, p.WhiteBottom - 5), p.FirstNote) << c;
        EXPECT_EQ(p.KeyAt(p.WhiteKeyX(c - 1) + 18, p.WhiteBottom - 5), p.LastNote) << c;
        EXPECT_EQ(WhiteKeyPitch(p, c - 1), p.LastNote) << c;
        if (p.FirstNote <= 60 && 60 <= p.LastNote) {
            int whiteFromRight = (p.WhiteKeyCount * kWhiteKeyWidth - p.MiddleCX) / kWhiteKeyWidth;
            EXPECT_LE(whiteFromRight, 29) << c;
        }
    }
}

TEST(PianoLayout, HeightsOfTheKeyParts) {
    PianoGeometry p = Piano(22, 214);  // key area 188 high, m = 154
    EXPECT_EQ(p.BlackHighlightBottom, 34 + 154 * 80 / 150);
    EXPECT_EQ(p.BlackKeyBottom, 34 + 154 * 92 / 150);
    EXPECT_EQ(p.WhiteBottom, 34 + 154 * 148 / 150);
}

TEST(PianoHitTest, EveryKeyByItsCentre) {
    PianoGeometry p = Piano(52);
    for (int pitch = p.FirstNote; pitch <= p.LastNote; ++pitch) {
        int y = IsBlackKey(pitch) ? p.BlackKeyBottom - 10 : p.WhiteBottom - 5;
        EXPECT_EQ(p.KeyAt(p.KeyCentreX(pitch), y), pitch) << pitch;
    }
    // Below the black keys every point is white.
    EXPECT_EQ(p.KeyAt(p.KeyCentreX(61), p.BlackKeyBottom + 1), 60);
    EXPECT_EQ(p.KeyAt(p.KeyCentreX(61) + 6, p.BlackKeyBottom + 1), 62);
}

TEST(PianoHitTest, EdgesAndShift) {
    PianoGeometry p = Piano(22);  // C3..C6 (48..84)
    int y = p.BlackKeyBottom - 20;
    // 5 pixels from the left edge, in the black-key band of the first key: the white key.
    EXPECT_EQ(p.KeyAt(5, y), 48);
    EXPECT_EQ(p.KeyAt(12, y), 49);
    EXPECT_EQ(p.KeyAt(-40, p.WhiteBottom), 48);  // left of the keys counts as the first key
    EXPECT_EQ(p.KeyAt(22 * 22 + 5, p.WhiteBottom), std::nullopt);
    // The last key has no black key after it even where the zone would have one.
    EXPECT_EQ(p.KeyAt(22 * 21 + 14, y), 84);
    p.OctaveShift = -12;
    EXPECT_EQ(p.KeyAt(5, y), 36);
    EXPECT_TRUE(p.HasKey(36));
    EXPECT_FALSE(p.HasKey(84));
    EXPECT_EQ(p.MiddleCMark().x, p.MiddleCX + 154 + 4);
}

TEST(PianoDrawing, BlackKeysHighlightsAndIcons) {
    PianoGeometry p = Piano(22);  // first letter C
    EXPECT_EQ(p.BlackKeyXAfter(0), 11);
    EXPECT_EQ(p.BlackKeyXAfter(2), -1);  // none after E
    EXPECT_EQ(p.BlackKeyXAfter(3), 66 + 10);
    EXPECT_EQ(p.BlackKeyXAfter(20), -1);  // B
    EXPECT_EQ(p.BlackKeyXAfter(21), -1);  // never after the last key

    // Two identical pitches are stacked 11 pixels apart; black keys sit higher.
    EXPECT_EQ(p.ToneBox(60, 0).y, p.WhiteBottom - 18);
    EXPECT_EQ(p.ToneBox(60, 1).y, p.WhiteBottom - 29);
    EXPECT_EQ(p.ToneBox(61, 0).y, p.BlackHighlightBottom - 18);
    EXPECT_EQ(p.ToneBox(60, 0).x, p.MiddleCX + 10 - 9);

    auto black = p.HighlightBoxes(61);
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0], (PixelBox{p.MiddleCX + 16, 39, 9, p.BlackHighlightBottom - 39}));
    auto white = p.HighlightBoxes(62);  // D: lower part and the part between C# and D#
    ASSERT_EQ(white.size(), 2u);
    EXPECT_EQ(white[0].x, p.MiddleCX + 25);
    EXPECT_EQ(white[1], (PixelBox{p.MiddleCX + 30, 35, 6, p.BlackKeyBottom - 35}));
    auto lowest = p.HighlightBoxes(48);
    EXPECT_EQ(lowest[1].x, p.KeyCentreX(48) - 7);
    auto highest = p.HighlightBoxes(84);
    EXPECT_EQ(highest[1].Right(), p.KeyCentreX(84) + 9);
    EXPECT_TRUE(p.HighlightBoxes(85).empty());
}

TEST(PianoCaptionTest, ZonesPressRepeatAndHover) {
    PianoGeometry p = Piano(22);
    int cx = p.CaptionX;
    EXPECT_EQ(p.CaptionZoneAt(cx + 5, 5), 1);
    EXPECT_EQ(p.CaptionZoneAt(cx + 60, 5), 0);
    EXPECT_EQ(p.CaptionZoneAt(cx + 120, 5), 2);
    EXPECT_EQ(p.CaptionZoneAt(cx + 60, 15), -1);
    EXPECT_EQ(p.CaptionZoneAt(cx, 5), -1);
    EXPECT_EQ(p.KeyAt(cx + 60, 5), std::nullopt);  // a caption press is no key

    PianoCaption caption;
    EXPECT_EQ(caption.Press(2), 1);
    bool repaint = false;
    int steps = 0;
    for (int i = 0; i < 5; ++i)
        steps += caption.Tick(repaint);
    EXPECT_EQ(steps, 3);             // ticks 3, 4 and 5 repeat
    EXPECT_FALSE(caption.Hover(2));  // still in the pressed zone
    EXPECT_EQ(caption.CaptionMode(), PianoCaption::kPressed);
    EXPECT_TRUE(caption.Release());
    EXPECT_FALSE(caption.Release());
    EXPECT_EQ(caption.CaptionMode(), PianoCaption::kHover);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(caption.Tick(repaint), 0);
    EXPECT_TRUE(caption.Highlighted());
    caption.Tick(repaint);
    EXPECT_TRUE(repaint);
    EXPECT_FALSE(caption.Highlighted());
    EXPECT_FALSE(caption.TimerRunning());
    EXPECT_TRUE(caption.Hover(0));   // highlight comes back: repaint
    EXPECT_FALSE(caption.Hover(0));  // already highlighted
    EXPECT_EQ(caption.Press(1), -1);
}

TEST(ToneNumbers, RestartWithEachDisplayState) {
    std::vector<tToneRec> tones(12);
    for (size_t i = 0; i < tones.size(); ++i)
        tones[i].displayState = i < 10 ? 1 : 2;
    std::vector<int> numbers = RunningNumbers(tones);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
}

}  // namespace
}  // namespace vl
