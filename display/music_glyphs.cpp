/*
 * Turns music symbols into vector outlines and supplies the text fonts of the displays. RawPath
 * builds a table of outlines on first use, each moved to the origin, and the symbol functions only
 * read and scale that table. Building it loads the music font first, so callers need no setup call
 * beyond a running Qt GUI application. A symbol that yields no outline from the music font is
 * built from plain letters instead.
 */
#include "display/music_glyphs.h"

#include <QFontDatabase>
#include <QString>
#include <QTransform>
#include <array>
#include <mutex>

namespace vl {

namespace {

constexpr const char* kMusicFamily = "FreeSerif";
constexpr const char* kMusicFontFile = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf";

struct Glyph {
    char32_t code;
    const char* fallback;  // plain text used when the music font lacks the symbol
};

// RawPath indexes this table by the enum value, so the entries must stand in the order of
// MusicSymbol; a symbol added there needs its entry at the same position here.
constexpr std::array<Glyph, 18> kGlyphs = {{
    {0x1D11E, "G"},   // treble clef
    {0x1D122, "F"},   // bass clef
    {0x1D121, "C"},   // alto clef
    {0x1D114, "{"},   // brace
    {0x1D15D, "o"},   // whole note
    {0x1D157, "o"},   // void note head
    {0x1D158, "o"},   // black note head
    {0x266F, "#"},    // sharp
    {0x266D, "b"},    // flat
    {0x266E, "n"},    // natural
    {0x1D12A, "x"},   // double sharp
    {0x1D12B, "bb"},  // double flat
    {0x1D13B, "-"},   // whole rest
    {0x1D13C, "-"},   // half rest
    {0x1D13D, "z"},   // quarter rest
    {0x1D13E, "7"},   // eighth rest
    {0x1D13F, "7"},   // sixteenth rest
    {0x1D140, "7"},   // thirty-second rest
}};

bool gFontReady = false;

void LoadMusicFont() {
    static std::once_flag once;
    std::call_once(once, [] {
        // An installed family is used as it is; the file is tried only when the font database does
        // not list the name.
        if (QFontDatabase::families().contains(kMusicFamily)) {
            gFontReady = true;
            return;
        }
        // addApplicationFont returns -1 on failure, and ids start at 0.
        gFontReady = QFontDatabase::addApplicationFont(kMusicFontFile) >= 0;
    });
}

// The outline of each symbol at a reference size, moved so that its bounding box starts at
// (0, 0). Built once: outlines are resolution independent and scale crisply.
const QPainterPath& RawPath(MusicSymbol symbol) {
    static std::array<QPainterPath, kGlyphs.size()> paths;
    static std::once_flag once;
    std::call_once(once, [] {
        // This runs inside another call_once, which works because the two functions guard
        // themselves with separate flags.
        LoadMusicFont();
        QFont font(kMusicFamily);
        font.setPixelSize(200);
        // Keeps Qt from borrowing a missing glyph from some other font.
        font.setStyleStrategy(QFont::NoFontMerging);
        for (size_t i = 0; i < kGlyphs.size(); ++i) {
            QPainterPath path;
            char32_t code = kGlyphs[i].code;
            path.addText(0, 0, font, QString::fromUcs4(&code, 1));
            if (path.isEmpty()) {
                QFont plain = SansFont(200, true);
                path.addText(0, 0, plain, QString::fromLatin1(kGlyphs[i].fallback));
            }
            if (i == size_t(MusicSymbol::kBlackHead) || i == size_t(MusicSymbol::kVoidHead) ||
                i == size_t(MusicSymbol::kWholeNote)) {
                // Last resort for note heads when the fallback letter gave no outline either. Only
                // the proportions count, since SymbolPath rescales: at height 10 this ellipse is
                // 13 wide.
                if (path.isEmpty()) path.addEllipse(0, 0, 130, 100);
            }
            QRectF r = path.boundingRect();
            // addText puts the baseline at y = 0, so most of a glyph lies at negative y until this
            // shift.
            paths[i] = QTransform::fromTranslate(-r.left(), -r.top()).map(path);
        }
    });
    return paths[size_t(symbol)];
}

}  // namespace

bool MusicFontAvailable() {
    LoadMusicFont();
    return gFontReady;
}

QPainterPath SymbolPath(MusicSymbol symbol, const QRectF& box, bool stretch, bool alignRight) {
    const QPainterPath& raw = RawPath(symbol);
    QRectF r = raw.boundingRect();
    // An empty outline returns an empty path, which also avoids dividing by zero below.
    if (r.height() <= 0 || r.width() <= 0) return {};
    double sy = box.height() / r.height();
    // Without stretch both axes share one factor: an outline 100 x 200 in a box 40 high gets 0.2
    // and becomes 20 wide, whatever the box's width.
    double sx = stretch ? box.width() / r.width() : sy;
    double left = alignRight ? box.right() - r.width() * sx : box.left();
    QTransform t;
    // Qt applies the later call to the points first: they are scaled about the origin, then moved,
    // so the box position itself is not scaled.
    t.translate(left, box.top());
    t.scale(sx, sy);
    return t.map(raw);
}

double SymbolWidth(MusicSymbol symbol, double height) {
    QRectF r = RawPath(symbol).boundingRect();
    return r.height() > 0 ? r.width() * height / r.height() : 0;
}

void DrawSymbol(QPainter& painter, MusicSymbol symbol, const QRectF& box, bool stretch,
                bool alignRight) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // A pen would widen the outline beyond its box.
    painter.setPen(Qt::NoPen);
    painter.drawPath(SymbolPath(symbol, box, stretch, alignRight));
    painter.restore();
}

QFont SansFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({"Arial", "Liberation Sans", "FreeSans", "DejaVu Sans"});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont SerifFont(int pixelSize) {
    QFont font;
    font.setFamilies({"Times New Roman", "Liberation Serif", "FreeSerif", "DejaVu Serif"});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace vl
