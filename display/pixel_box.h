// A rectangle in whole pixels, used by the displays' geometry (no Qt below the widgets).
#pragma once

namespace vl {

struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;

    int Right() const { return x + w; }   // first column outside
    int Bottom() const { return y + h; }  // first row outside
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

}  // namespace vl
