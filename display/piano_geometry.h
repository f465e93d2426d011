// The on-screen piano's numbers: frame and key layout, the hit test, where highlights, icons
// and labels go, and the instrument caption's press-and-hover behaviour. Nothing here paints;
// piano_view.h draws from these numbers.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "display/pixel_box.h"

namespace vl {

inline constexpr int kWhiteKeyWidth = 22;
inline constexpr int kPianoOctaveWidth = 154;
inline constexpr int kMaxWhiteKeys = 52;
inline constexpr int kPianoKeyTop = 34;  // the keys start below the top band
inline constexpr int kPianoCaptionWidth = 131;
inline constexpr int kPianoCaptionHeight = 14;

// Pitch-class tables of one octave, x relative to the left edge of its C key.
inline constexpr std::array<int, 12> kPianoKeyCentre = {10, 19, 32,  45,  54,  76,
                                                        84, 98, 109, 120, 134, 142};
// The upper part (between the black keys) of each white key; black keys have none.
inline constexpr std::array<std::array<int, 2>, 12> kPianoUpperPart = {{{2, 11},
                                                                        {0, 0},
                                                                        {29, 37},
                                                                        {0, 0},
                                                                        {55, 64},
                                                                        {68, 76},
                                                                        {0, 0},
                                                                        {94, 101},
                                                                        {0, 0},
                                                                        {119, 126},
                                                                        {0, 0},
                                                                        {144, 152}}};
// x of the black key after white key letter L (C D - F G A -), -1 after E and B.
inline constexpr std::array<int, 7> kBlackKeyOffset = {11, 15, -1, 10, 13, 16, -1};
inline constexpr int kBlackKeyWidth = 18;

constexpr bool IsBlackKey(int pitch) {
    int pc = ((pitch % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

class PianoGeometry {
  public:
    int WhiteKeyCount = 0;
    int KeysLeft = 0;
    int FirstLetter = 0;  // letter of the leftmost white key, 0 = C
    int OctaveShift = 0;  // semitones added to every key, a multiple of 12
    int BlackHighlightBottom = 125;
    int BlackKeyBottom = 132;
    int WhiteBottom = 186;
    int LetterShift = 0;
    PixelBox KeyBox, TopBox, LeftBox, RightBox, BottomBox;
    int MiddleCX = 0;  // left edge of the C key of middle C's octave (before the shift)
    int CaptionX = 0;
    int Top = 0, Height = 0, Width = 0;
    int FirstNote = 41, LastNote = 95;  // pitches of the outer keys before the shift

    // Places the boxes (the frame starts at x = left) and computes the key geometry from
    // Top, Height and Width. Width is rounded down to whole keys plus the borders.
    void Layout(int left = 0);

    int KeyAreaHeight() const { return KeyBox.h; }

    // The key at a point of the key area: its pitch with the shift, or nothing (outside the
    // keys, outside FirstNote..LastNote, or in the caption).
    std::optional<int> KeyAt(int x, int y) const;
    // The caption zone at a point of the key area: -1 outside the caption, 1 the "previous
    // instrument" end, 2 the "next instrument" end, 0 between.
    int CaptionZoneAt(int x, int y) const;

    // Whether a sounding pitch (shift included) has a key.
    bool HasKey(int pitch) const;
    // x of the left edge of the C key of the octave of written pitch d (without the shift).
    int OctaveLeft(int d) const;
    // x of the centre of the key of written pitch d.
    int KeyCentreX(int d) const;

    // x of white key k (0 = leftmost) and of the black key after it (-1 when there is none).
    int WhiteKeyX(int k) const { return KeysLeft + kWhiteKeyWidth * k; }
    int BlackKeyXAfter(int k) const;

    // The boxes that light a key under the pointer (sounding pitch, shift included); empty
    // when the key is not shown.
    std::vector<PixelBox> HighlightBoxes(int pitch) const;

    // The top-left corner of the 20 x 18 box of a tone's icon: repeat = number of earlier
    // drawn tones of the same pitch (stacked 11 pixels apart).
    struct Point {
        int x = 0, y = 0;
    };
    Point ToneBox(int pitch, int repeat) const;
    // The top-left corner of the middle-C mark.
    Point MiddleCMark() const;
};

// The instrument caption over the keys: a press at either end steps the piano's instrument
// down or up and repeats while held; hovering highlights it for 16 timer ticks.
class PianoCaption {
  public:
    enum Mode { kIdle, kHover, kPressed };

    Mode CaptionMode() const { return mode_; }
    bool Highlighted() const { return highlighted_; }
    bool TimerRunning() const { return timerRunning_; }
    int Zone() const { return zone_; }

    // A press in `zone`: pressed mode; returns the step to perform now (-1, +1 or 0).
    int Press(int zone);
    // The pointer over the caption in `zone`; returns whether to repaint.
    bool Hover(int zone);
    // A release: true when it ended a press (the caller then ignores it).
    bool Release();
    // One tick of the 150 ms timer: returns the step to perform (-1, +1 or 0); `repaint` is
    // set when the highlight went off.
    int Tick(bool& repaint);

    static int StepOf(int zone) { return zone == 1 ? -1 : zone == 2 ? 1 : 0; }

  private:
    Mode mode_ = kIdle;
    int ticks_ = 0;
    int zone_ = 0;
    bool highlighted_ = false;
    bool timerRunning_ = false;
};

}  // namespace vl
