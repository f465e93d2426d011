/*
 * Lets the user edit the pitches of 3 to 8 strings so that no string is higher than the one above
 * it. CustomTuningEditor turns the stored record into rows counted from the lowest string and
 * applies the limits; Result turns the rows back. The dialog keeps no pitch list of its own: a
 * changed spin box goes to the editor, and ShowRows writes the editor's state back into the boxes.
 */
#include "display/custom_tuning.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "base/messages.h"
#include "base/texts.h"
#include "music/names.h"

namespace vl {

namespace {

constexpr int kTitleText = 3744;
constexpr int kOctaveText = 3745;
constexpr int kCountText = 3746;
constexpr int kPlayAllText = 3747;

// Ticks a string sounds after a change of its pitch and after a click on its name.
constexpr int kChangeTicks = 500;
constexpr int kClickTicks = 300;

QString Text(int n, const char* fallback) {
    std::string s = InterfaceTextOr(n, fallback);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

// ---- CustomTuningEditor ------------------------------------------------------------------------

CustomTuningEditor::CustomTuningEditor(const CustomStrings& stored) {
    count_ = std::clamp(int(stored.count), kCustomMinStrings, kCustomMaxStrings);
    octave_ = stored.octaveLower;
    for (int r = 1; r <= count_; ++r) {
        // The record lists the highest string first: with 6 strings row 1 reads pitches[5] and row
        // 6 reads pitches[0]. With the octave flag a stored 52 becomes 40.
        int p = stored.pitches[size_t(count_ - r)];
        if (octave_ && p > 12) p -= 12;
        rows_[size_t(r)] = std::clamp(p, kCustomLowestPitch, kCustomHighestPitch);
    }
    // Hidden rows start a fourth above the row below them.
    for (int r = count_ + 1; r <= kCustomMaxStrings; ++r)
        rows_[size_t(r)] = std::min(rows_[size_t(r - 1)] + 5, kCustomHighestPitch);
    // Puts stored pitches that are out of order into order.
    SetCount(count_);
}

void CustomTuningEditor::SetCount(int count) {
    count_ = std::clamp(count, kCustomMinStrings, kCustomMaxStrings);
    // Works from the top down so that a lowered row also lowers those beneath it: 60, 62, 50
    // becomes 50, 50, 50, while the other direction would leave row 1 at 60. Hidden rows keep
    // their pitch, so raising the count can pull visible rows down to a newly shown one.
    for (int r = count_ - 1; r >= 1; --r)
        rows_[size_t(r)] = std::min(rows_[size_t(r)], rows_[size_t(r + 1)]);
}

int CustomTuningEditor::SetPitch(int row, int value) {
    // A row outside the count is left alone: a hidden one returns its pitch, a row number outside
    // 1..8 returns 0.
    if (row < 1 || row > count_)
        return row >= 1 && row <= kCustomMaxStrings ? rows_[size_t(row)] : 0;
    int lo = row > 1 ? rows_[size_t(row - 1)] : kCustomLowestPitch;
    int hi = row < count_ ? rows_[size_t(row + 1)] : kCustomHighestPitch;
    // Equal neighbours are allowed: between 45 and 55, a value of 57 becomes 55. std::clamp needs
    // its low bound no higher than its high one, which holds because the constructor, SetCount and
    // this method keep the visible rows in order.
    value = std::clamp(value, std::max(lo, kCustomLowestPitch), std::min(hi, kCustomHighestPitch));
    rows_[size_t(row)] = value;
    return value;
}

CustomStrings CustomTuningEditor::Result() const {
    CustomStrings r;
    r.count = uint8_t(count_);
    r.pitches.fill(0);
    for (int i = 0; i < count_; ++i) {
        int p = rows_[size_t(count_ - i)];
        // Reverses the constructor's shift, so 40 is stored as 52. The largest sum, 84 + 12 = 96,
        // fits in uint8_t.
        r.pitches[size_t(i)] = uint8_t(p != 0 && octave_ ? p + 12 : p);
    }
    r.octaveLower = octave_;
    return r;
}

// ---- CustomTuningDialog ------------------------------------------------------------------------

CustomTuningDialog::CustomTuningDialog(QWidget* parent, const CustomStrings& strings,
                                       PlayStringsFunction play)
    : QDialog(parent), editor_(strings), play_(std::move(play)) {
    setWindowTitle(Text(kTitleText, "Custom strings"));
    auto* layout = new QVBoxLayout(this);
    auto* countRow = new QHBoxLayout;
    auto* countLabel = new QLabel(Text(kCountText, "Number of strings"), this);
    count_ = new QSpinBox(this);
    count_->setRange(kCustomMinStrings, kCustomMaxStrings);
    count_->setValue(editor_.Count());
    count_->setAccessibleName(countLabel->text());
    countLabel->setBuddy(count_);
    countRow->addWidget(countLabel);
    countRow->addWidget(count_);
    countRow->addStretch();
    layout->addLayout(countRow);

    auto* grid = new QGridLayout;
    for (int r = 1; r <= kCustomMaxStrings; ++r) {
        name_[size_t(r)] = new QPushButton(this);
        name_[size_t(r)]->setFlat(true);
        pitch_[size_t(r)] = new QSpinBox(this);
        pitch_[size_t(r)]->setRange(kCustomLowestPitch, kCustomHighestPitch);
        // Set before valueChanged is connected, so filling the box plays no tone.
        pitch_[size_t(r)]->setValue(editor_.Pitch(r));
        pitch_[size_t(r)]->setAccessibleName(QString::number(r));
        // Row 1, the lowest string, at the bottom as on the instrument held upright.
        grid->addWidget(name_[size_t(r)], kCustomMaxStrings - r, 0);
        grid->addWidget(pitch_[size_t(r)], kCustomMaxStrings - r, 1);
        connect(pitch_[size_t(r)], &QSpinBox::valueChanged, this,
                [this, r](int v) { PitchChanged(r, v); });
        connect(name_[size_t(r)], &QPushButton::clicked, this,
                [this, r] { PlayRow(r, kClickTicks); });
    }
    layout->addLayout(grid);

    playAll_ = new QPushButton(Text(kPlayAllText, "Play all strings"), this);
    connect(playAll_, &QPushButton::clicked, this, [this] {
        std::vector<int> pitches;
        for (int r = 1; r <= editor_.Count(); ++r)
            pitches.push_back(editor_.Pitch(r));
        if (play_) play_(pitches, kClickTicks);
    });
    layout->addWidget(playAll_);
    octave_ = new QCheckBox(Text(kOctaveText, "Transcribe one octave higher on the staff"), this);
    octave_->setChecked(editor_.OctaveFlag());
    connect(octave_, &QCheckBox::toggled, this, [this](bool on) { editor_.SetOctaveFlag(on); });
    layout->addWidget(octave_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(count_, &QSpinBox::valueChanged, this, [this](int n) {
        editor_.SetCount(n);
        ShowRows();
    });
    ShowRows();
}

void CustomTuningDialog::ShowRows() {
    // setValue emits valueChanged when the value differs; without this flag PitchChanged would
    // call back into ShowRows and could play a tone for a box that is merely being refreshed.
    updating_ = true;
    for (int r = 1; r <= kCustomMaxStrings; ++r) {
        bool shown = r <= editor_.Count();
        pitch_[size_t(r)]->setVisible(shown);
        name_[size_t(r)]->setVisible(shown);
        pitch_[size_t(r)]->setValue(editor_.Pitch(r));
        std::string name = ToneNameWithOctave(editor_.Pitch(r), false);
        name_[size_t(r)]->setText(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    updating_ = false;
}

void CustomTuningDialog::PitchChanged(int row, int value) {
    if (updating_) return;
    // The editor may take less than was asked. With the row above at 50, stepping this one to 51
    // yields 50; ShowRows then sets the box back, and no tone sounds because the two values
    // differ.
    int taken = editor_.SetPitch(row, value);
    ShowRows();
    if (taken == value) PlayRow(row, kChangeTicks);
}

void CustomTuningDialog::PlayRow(int row, int ticks) {
    if (play_ && row >= 1 && row <= editor_.Count()) play_({editor_.Pitch(row)}, ticks);
}

bool EditCustomTuning(QWidget* parent, CustomStrings& strings, const PlayStringsFunction& play) {
    try {
        CustomTuningDialog dialog(parent, strings, play);
        if (dialog.exec() != QDialog::Accepted) return false;
        // Reached only after OK, so Cancel, or an exception from building or running the dialog,
        // leaves the caller's strings as they were.
        strings = dialog.Editor().Result();
        return true;
    } catch (const std::exception& e) {
        ShowErrorBox("Error initializing Custom string tuner form", e.what());
        return false;
    }
}

}  // namespace vl
