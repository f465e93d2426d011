// Music symbols drawn from the Unicode musical symbols of FreeSerif (fonts-freefont-ttf), one
// glyph at a time: neighbouring note glyphs in one string overlap in Qt, and each symbol is
// placed by its own outline so that it sits on the staff whatever the font's metrics.
#pragma once

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace vl {

enum class MusicSymbol {
    kTrebleClef,
    kBassClef,
    kAltoClef,
    kBrace,
    kWholeNote,
    kVoidHead,
    kBlackHead,
    kSharp,
    kFlat,
    kNatural,
    kDoubleSharp,
    kDoubleFlat,
    kWholeRest,
    kHalfRest,
    kQuarterRest,
    kEighthRest,
    kSixteenthRest,
    kThirtySecondRest,
};

// Whether the music font was found (the family "FreeSerif" or its file in the usual place).
bool MusicFontAvailable();

// The outline of a symbol scaled so that its bounding box fits `box`: the height is met and
// the width follows the glyph's own proportions (stretch = true fills the box both ways).
// The outline's left edge lies at box.left() unless alignRight, then its right edge at
// box.right().
QPainterPath SymbolPath(MusicSymbol symbol, const QRectF& box, bool stretch = false,
                        bool alignRight = false);
// Width of a symbol drawn `height` pixels high.
double SymbolWidth(MusicSymbol symbol, double height);

// Fills a symbol's outline (antialiased) in the painter's current brush colour.
void DrawSymbol(QPainter& painter, MusicSymbol symbol, const QRectF& box, bool stretch = false,
                bool alignRight = false);

// Text fonts of the displays with the families a Linux desktop has: a sans-serif face for
// names and captions, a serif face for roman numerals. Sizes are in pixels.
QFont SansFont(int pixelSize, bool bold = false);
QFont SerifFont(int pixelSize);

}  // namespace vl
