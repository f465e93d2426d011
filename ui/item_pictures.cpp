/*
 * Paints list rows through the stock delegate and adds a rule and, when wanted, a picture of the
 * row's tones. SetDisplay stores the mode that both RowHeight and paint read, so the height given
 * to the view and the picture drawn agree. On each paint the tones are fetched anew through the
 * tonesOf callback and go to one of three drawings: fretboard, staff or, for other display values,
 * keyboard. The fretboard geometry is laid out once in the constructor and serves row height, tone
 * placement and drawing.
 */
#include "ui/item_pictures.h"

#include <QPainter>
#include <algorithm>

#include "display/guitar_view.h"

namespace vl {

namespace {

bool IsBlack(int pitch) {
    switch (pitch % 12) {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

constexpr int kWhiteWidth = 7;
constexpr int kStaffLineGap = 6;  // pixels between staff lines on the small staff

// The letter step of a tone counted from C of octave 0 (its spelling says which letter).
int LetterStep(const tToneDef& t) {
    static constexpr int kLetterOf[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    // A positive spelling means flats, a negative one sharps, so adding it gives the unaltered
    // letter's pitch: B flat, pitch 70 with spelling 1, becomes 71, which is 5 * 7 + 6 = step 41.
    const int natural = t.pitch + t.spelling;
    return (natural / 12) * 7 + kLetterOf[((natural % 12) + 12) % 12];
}

}  // namespace

ItemPictureDelegate::ItemPictureDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    mini_.LayoutMini(0, 120, 5);
}

// Only stores the values; a new row height shows once the view asks for size hints again.
void ItemPictureDelegate::SetDisplay(uint8_t display, bool showTones) {
    display_ = display;
    showTones_ = showTones;
}

int ItemPictureDelegate::RowHeight() const {
    if (!showTones_) return kRowHeight;
    if (display_ == 3) return kStaffRowHeight;
    if (display_ == 2) return mini_.BoardHeight + 2;
    return kRowHeight;
}

QSize ItemPictureDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(RowHeight());
    if (showTones_) s.setWidth(std::max(s.width(), kPictureLeft + 260));
    return s;
}

void ItemPictureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    // The name keeps left of the picture.
    if (showTones_) opt.rect.setWidth(std::min(opt.rect.width(), kPictureLeft - 2));
    QStyledItemDelegate::paint(painter, opt, index);
    painter->save();
    painter->setPen(QColor(0xC0, 0xC0, 0xC0));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    // Without a tonesOf callback the row keeps just its name and rule.
    if (showTones_ && tonesOf) {
        const std::vector<tToneDef> tones = tonesOf(index.row());
        const int x = option.rect.left() + kPictureLeft;
        const int y = option.rect.top();
        if (display_ == 2) {
            // SpreadOverStrings takes a writable span, so it works on a copy of the const tones.
            std::vector<tToneDef> spread = tones;
            SpreadOverStrings(std::span<tToneDef>(spread), mini_);
            DrawMiniGuitar(*painter, mini_, x, y + 1, spread);
        } else if (display_ == 3) {
            DrawStaff(*painter, x, y, tones);
        } else {
            // One pixel down and two less in height keeps the keys off the rule: in a 26 pixel row
            // they fill pixels 1 to 24 and the rule lies on 25.
            DrawKeyboard(*painter, x, y + 1, option.rect.height() - 2, tones);
        }
    }
    painter->restore();
}

// Leaves its pen, brush and render hint set on the painter; paint brackets the call with save and
// restore. Tones outside kFirstKey to kLastKey get no dot.
void ItemPictureDelegate::DrawKeyboard(QPainter& p, int x, int y, int height,
                                       const std::vector<tToneDef>& tones) {
    // Black keys in the upper row, white keys in the lower row, a green dot on each tone.
    const int half = height / 2;
    auto has = [&](int pitch) {
        return std::any_of(tones.begin(), tones.end(),
                           [&](const tToneDef& t) { return t.pitch == pitch; });
    };
    int white = 0;
    p.setRenderHint(QPainter::Antialiasing, true);
    for (int pitch = kFirstKey; pitch <= kLastKey; ++pitch) {
        const bool black = IsBlack(pitch);
        // `white` counts the white keys passed so far, so a black key straddles the border between
        // its two white neighbours and takes no width itself.
        const QRect key = black ? QRect(x + white * kWhiteWidth - 3, y, 6, half)
                                : QRect(x + white * kWhiteWidth, y + half, kWhiteWidth, half);
        p.setPen(Qt::gray);
        p.setBrush(black ? QColor(0x30, 0x30, 0x30) : Qt::white);
        // An outline reaches one pixel past its rectangle's size, hence the reduction by one.
        p.drawRect(key.adjusted(0, 0, -1, -1));
        if (has(pitch)) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x20, 0xB0, 0x20));
            p.drawEllipse(key.center() + QPointF(0.5, 0.5), 2.5, 2.5);
        }
        if (!black) ++white;
    }
}

void ItemPictureDelegate::DrawStaff(QPainter& p, int x, int y, const std::vector<tToneDef>& tones) {
    // A treble staff: its bottom line is the E above middle C (letter step 37), each step half
    // a line gap.
    constexpr int kBottomStep = 37;
    const int bottom = y + 32;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QColor(0x40, 0x40, 0x40));
    for (int i = 0; i < 5; ++i)
        p.drawLine(x, bottom - i * kStaffLineGap, x + 120, bottom - i * kStaffLineGap);
    const int noteX = x + 50;
    // Far below real steps, so the first tone is never shifted.
    int lastStep = -100;
    bool shifted = false;
    for (const tToneDef& t : tones) {
        const int step = LetterStep(t);
        // A second above the tone before it is set beside it.
        shifted = step - lastStep == 1 && !shifted;
        lastStep = step;
        const int cx = noteX + (shifted ? 9 : 0);
        const double cy = bottom - (step - kBottomStep) * kStaffLineGap / 2.0;
        // Ledger lines below and above the staff.
        for (int s = kBottomStep - 2; s >= step; s -= 2) {
            const double ly = bottom - (s - kBottomStep) * kStaffLineGap / 2.0;
            p.drawLine(QPointF(cx - 7, ly), QPointF(cx + 7, ly));
        }
        for (int s = kBottomStep + 10; s <= step; s += 2) {
            const double ly = bottom - (s - kBottomStep) * kStaffLineGap / 2.0;
            p.drawLine(QPointF(cx - 7, ly), QPointF(cx + 7, ly));
        }
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(cx, cy), 4.2, 2.8);
        if (t.spelling != 0) {
            static const char* kAccidentals[] = {"x", "#", "", "b", "bb"};
            // Placed from noteX, not cx, so a shifted note's sign stays left of the whole chord.
            p.drawText(QPointF(noteX - 16 - (t.spelling < -1 ? 4 : 0), cy + 3),
                       kAccidentals[std::clamp(t.spelling + 2, 0, 4)]);
        }
    }
}

}  // namespace vl
