// The rows of the item list: the check box and the name, a silver line under each row, and with
// tone pictures switched on the entry's tones beside the name on a small keyboard, a small
// fretboard or a small staff.
#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "display/guitar_geometry.h"
#include "music/tones.h"

namespace vl {

class ItemPictureDelegate : public QStyledItemDelegate {
  public:
    static constexpr int kPictureLeft = 150;  // the picture starts this far right of the row
    static constexpr int kRowHeight = 26;
    static constexpr int kStaffRowHeight = 42;
    static constexpr int kFirstKey = 53, kLastKey = 84;  // the small keyboard

    explicit ItemPictureDelegate(QObject* parent);

    // The tones of the entry in a row.
    std::function<std::vector<tToneDef>(int row)> tonesOf;
    // 1 piano, 2 guitar, 3 staff; pictures only when showTones.
    void SetDisplay(uint8_t display, bool showTones);
    bool ShowsTones() const { return showTones_; }
    int RowHeight() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The pictures by themselves, at (x, y) of the painter.
    static void DrawKeyboard(QPainter& p, int x, int y, int height,
                             const std::vector<tToneDef>& tones);
    static void DrawStaff(QPainter& p, int x, int y, const std::vector<tToneDef>& tones);

  private:
    uint8_t display_ = 1;
    bool showTones_ = false;
    MicroGuitarGeometry mini_;
};

}  // namespace vl
