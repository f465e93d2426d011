// Editing the custom strings of the tunings menu: the rules that keep the strings in order
// (CustomTuningEditor, no widgets) and the dialog that shows them with a spin box per string.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSpinBox>

#include "display/guitar_geometry.h"

namespace vl {

inline constexpr int kCustomMinStrings = 3;
inline constexpr int kCustomMaxStrings = 8;
inline constexpr int kCustomLowestPitch = 24;
inline constexpr int kCustomHighestPitch = 84;

// Works on a copy of the settings' custom strings. Rows are counted from the lowest string
// (row 1) up to the highest; with the octave flag, stored pitches above 12 are shown 12 lower.
class CustomTuningEditor {
  public:
    explicit CustomTuningEditor(const CustomStrings& stored);

    int Count() const { return count_; }
    int Pitch(int row) const { return rows_[size_t(row)]; }
    bool OctaveFlag() const { return octave_; }
    void SetOctaveFlag(bool on) { octave_ = on; }

    // A count of 3..8; every string is then made no higher than the string above it.
    void SetCount(int count);
    // A row may only take a value between its neighbours (and 24..84); returns the value taken.
    int SetPitch(int row, int value);

    // The record as the dialog's OK stores it: count and pitches (highest string first), 12
    // higher on every non-zero pitch when the octave flag is set.
    CustomStrings Result() const;

  private:
    std::array<int, kCustomMaxStrings + 1> rows_{};  // index 1..8
    int count_ = 6;
    bool octave_ = true;
};

// Plays pitches one after another on the guitar sound, each for `ticks`; the first stops what
// is playing. Provided by the caller (the player lives below the windows).
using PlayStringsFunction = std::function<void(const std::vector<int>& pitches, int ticks)>;

// The "Custom strings" dialog: the number of strings, a spin box per string with its name
// (a click on the name plays the string), "play all" and the octave check box.
class CustomTuningDialog : public QDialog {
  public:
    CustomTuningDialog(QWidget* parent, const CustomStrings& strings, PlayStringsFunction play);

    const CustomTuningEditor& Editor() const { return editor_; }
    QSpinBox* CountBox() const { return count_; }
    QSpinBox* PitchBox(int row) const { return pitch_[size_t(row)]; }
    QPushButton* NameButton(int row) const { return name_[size_t(row)]; }
    QPushButton* PlayAllButton() const { return playAll_; }
    QCheckBox* OctaveBox() const { return octave_; }

  private:
    void ShowRows();
    void PitchChanged(int row, int value);
    void PlayRow(int row, int ticks);

    CustomTuningEditor editor_;
    PlayStringsFunction play_;
    QSpinBox* count_ = nullptr;
    std::array<QSpinBox*, kCustomMaxStrings + 1> pitch_{};
    std::array<QPushButton*, kCustomMaxStrings + 1> name_{};
    QPushButton* playAll_ = nullptr;
    QCheckBox* octave_ = nullptr;
    bool updating_ = false;
};

// Runs the dialog modally. Returns true and updates `strings` on OK. A failure to build the
// dialog is reported in an error box and changes nothing.
bool EditCustomTuning(QWidget* parent, CustomStrings& strings, const PlayStringsFunction& play);

}  // namespace vl
