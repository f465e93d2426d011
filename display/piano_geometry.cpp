/*
 * Turns a frame size into key positions, maps points to pitches and pitches to boxes, and times
 * the caption's highlight and repeat as a small state machine. Layout has to run first, since the
 * hit test and the placement methods read the MiddleCX, note range and key bottoms it computes.
 * Key positions belong to written pitches without OctaveShift: KeyAt adds the shift to its result,
 * while HighlightBoxes and ToneBox subtract it from their argument.
 */
#include "display/piano_geometry.h"

#include <algorithm>

#include "music/tones.h"

namespace vl {

namespace {

// The black key after each white-key letter (C# D# - F# G# A# -), as a pitch class.
constexpr std::array<int, 7> kBlackAfter = {1, 3, -1, 6, 8, 10, -1};

// The five black-key zones of an octave for the hit test (inclusive x ranges).
bool InBlackZone(int b) {
    int o = Mod(b, kPianoOctaveWidth);
    return (o >= 12 && o <= 27) || (o >= 39 && o <= 53) || (o >= 78 && o <= 92) ||
           (o >= 103 && o <= 117) || (o >= 128 && o <= 142);
}

}  // namespace

void PianoGeometry::Layout(int left) {
    // Rounds down to whole keys: a Width of 680 leaves 646, which holds 29 keys, so keyWidth is
    // 638 and Width becomes 672. Laying out again with that Width gives the same keys.
    int keyWidth = std::clamp((Width - 34) / kWhiteKeyWidth * kWhiteKeyWidth, 0,
                              kMaxWhiteKeys * kWhiteKeyWidth);
    Width = keyWidth + 34;
    int keyHeight = std::max(0, Height - 26);
    LeftBox = {left, Top + 14, 16, keyHeight};
    KeyBox = {left + 16, Top + 14, keyWidth, keyHeight};
    RightBox = {KeyBox.Right(), Top + 14, 23, keyHeight};
    TopBox = {left, Top, keyWidth + 39, 14};
    BottomBox = {left, Top + Height - 12, keyWidth + 39, 12};

    CaptionX = keyWidth - kPianoCaptionWidth;
    int c = std::min(keyWidth / kWhiteKeyWidth, kMaxWhiteKeys);
    WhiteKeyCount = c;
    KeysLeft = 0;
    // The rightmost key is always a C.
    FirstLetter = Mod(LetterShift + 71 - c, 7);
    // White keys left of middle C: about half the keyboard, at most 29 from the right end.
    int f = (c + FirstLetter) / 7 / 2 * 7 - FirstLetter;
    if (c - f > 29) f = c - 29;
    MiddleCX = f * kWhiteKeyWidth;
    // With 29 keys and no LetterShift, FirstLetter is 0 and f is 4 / 2 * 7 = 14, so the keys run
    // from 60 - 24 = 36 up to 60 + 12 * 2 = 84.
    LastNote = 60 + 12 * FloorDiv(c - f - 1, 7) + NaturalPc[size_t(Mod(c + 14 - f - 1, 7))];
    FirstNote =
        60 - FloorDiv((f + FirstLetter) * 12, 7) + NaturalPc[size_t(Mod(FirstLetter + 14, 7))];

    int m = keyHeight - kPianoKeyTop;
    BlackHighlightBottom = kPianoKeyTop + m * 80 / 150;
    BlackKeyBottom = kPianoKeyTop + m * 92 / 150;
    WhiteBottom = kPianoKeyTop + m * 148 / 150;
}

int PianoGeometry::CaptionZoneAt(int x, int y) const {
    // There is no lower limit on y, so a caller that may pass a point above the key area has to
    // check for that itself.
    if (y > kPianoCaptionHeight || x <= CaptionX || x >= CaptionX + kPianoCaptionWidth) return -1;
    if (x < CaptionX + 18) return 1;
    if (x > CaptionX + 113) return 2;
    return 0;
}

std::optional<int> PianoGeometry::KeyAt(int x, int y) const {
    if (CaptionZoneAt(x, y) >= 0) return std::nullopt;
    x = std::max(x, 0);
    int b = x - MiddleCX + 5 * kPianoOctaveWidth;  // from the C five octaves below middle C
    int pitch;
    int c = WhiteKeyCount;
    // Black keys are tested first because they lie over the white ones. The x limits rule out a
    // black key beyond either outer white key.
    if (y <= BlackKeyBottom && InBlackZone(b) && x >= KeysLeft + 11 &&
        x <= KeysLeft + kWhiteKeyWidth * (c - 1) + 11) {
        // Moving back half a white key puts each black zone inside one 22-pixel cell: 20 pixels
        // right of middle C's left edge, b is 790 and k is 779, cell 35 is letter 0, and the pitch
        // is 1 + 12 * 5 = 61.
        int k = b - 11;
        pitch = kBlackAfter[size_t(Mod(FloorDiv(k, kWhiteKeyWidth), 7))] +
                12 * FloorDiv(k, kPianoOctaveWidth);
    } else {
        pitch = NaturalPc[size_t(Mod(FloorDiv(b, kWhiteKeyWidth), 7))] +
                12 * FloorDiv(b, kPianoOctaveWidth);
    }
    if (pitch < FirstNote || pitch > LastNote) return std::nullopt;
    return pitch + OctaveShift;
}

bool PianoGeometry::HasKey(int pitch) const {
    return pitch >= FirstNote + OctaveShift && pitch <= LastNote + OctaveShift;
}

int PianoGeometry::OctaveLeft(int d) const {
    return FloorDiv(d, 12) * kPianoOctaveWidth + MiddleCX - 5 * kPianoOctaveWidth;
}

int PianoGeometry::KeyCentreX(int d) const {
    return OctaveLeft(d) + kPianoKeyCentre[size_t(Mod(d, 12))];
}

int PianoGeometry::BlackKeyXAfter(int k) const {
    if (k < 0 || k > WhiteKeyCount - 2) return -1;  // never after the last white key
    int offset = kBlackKeyOffset[size_t(Mod(k + FirstLetter, 7))];
    return offset < 0 ? -1 : WhiteKeyX(k) + offset;
}

std::vector<PixelBox> PianoGeometry::HighlightBoxes(int pitch) const {
    std::vector<PixelBox> boxes;
    if (!HasKey(pitch)) return boxes;
    int d = pitch - OctaveShift;
    int t = OctaveLeft(d);
    int u = kPianoKeyCentre[size_t(Mod(d, 12))];
    if (IsBlackKey(d)) {
        boxes.push_back({t + u - 3, 39, 9, BlackHighlightBottom - 39});
        return boxes;
    }
    boxes.push_back({t + u - 7, BlackKeyBottom, 16, WhiteBottom - BlackKeyBottom});
    const auto& part = kPianoUpperPart[size_t(Mod(d, 12))];
    int l = t + part[0] + 1;
    int r = t + part[1] - 1;
    // An outer key has no black key on its open side, so its upper box widens to the edge of the
    // lower one.
    if (d == FirstNote) l = t + u - 7;
    if (d == LastNote) r = t + u + 9;
    boxes.push_back({l, 35, r - l, BlackKeyBottom - 35});
    return boxes;
}

PianoGeometry::Point PianoGeometry::ToneBox(int pitch, int repeat) const {
    int d = pitch - OctaveShift;
    int bottom = IsBlackKey(d) ? BlackHighlightBottom : WhiteBottom;
    // Icons stack upwards, and each 18-pixel box overlaps the one below by 7 pixels.
    return {KeyCentreX(d) - 9, bottom - 18 - 11 * repeat};
}

PianoGeometry::Point PianoGeometry::MiddleCMark() const {
    // Multiplying before dividing keeps whole octaves exact: a shift of 12 moves the mark 154
    // pixels left, to the key that then sounds 60.
    return {MiddleCX - OctaveShift * kPianoOctaveWidth / 12 + 4, WhiteBottom - 18};
}

// ---- PianoCaption ------------------------------------------------------------------------

int PianoCaption::Press(int zone) {
    mode_ = kPressed;
    ticks_ = 0;
    zone_ = zone;
    highlighted_ = true;
    timerRunning_ = true;
    return StepOf(zone);
}

bool PianoCaption::Hover(int zone) {
    // Moving within the pressed zone leaves the press repeating. Moving to another zone of the
    // caption drops to hover mode and ends the repeat.
    if (mode_ == kPressed && zone == zone_) return false;
    bool repaint = !highlighted_;
    highlighted_ = true;
    mode_ = kHover;
    ticks_ = 0;
    timerRunning_ = true;
    return repaint;
}

bool PianoCaption::Release() {
    if (mode_ != kPressed) return false;
    // Hover mode leaves the timer running, so the highlight still goes out after 16 ticks without
    // a move.
    mode_ = kHover;
    ticks_ = 0;
    zone_ = 0;
    return true;
}

int PianoCaption::Tick(bool& repaint) {
    repaint = false;
    if (!timerRunning_) return 0;
    ++ticks_;
    if (mode_ == kHover) {
        if (ticks_ >= 16) {
            timerRunning_ = false;
            highlighted_ = false;
            mode_ = kIdle;
            repaint = true;
        }
        return 0;
    }
    // Press has already returned the first step, so repeats wait for the third tick and then come
    // on every tick.
    if (mode_ == kPressed && ticks_ > 2) return StepOf(zone_);
    return 0;
}

}  // namespace vl
