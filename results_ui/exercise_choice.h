// The exercise check boxes of the result dialogs: one box per exercise in the menu's order and
// an "All" box, checked when all are, unchecked when none is and mixed otherwise; a click on
// All chooses all or none.
#pragma once

#include <QGroupBox>
#include <array>
#include <cstdint>

class QCheckBox;

namespace vl {

class ExerciseChoice : public QGroupBox {
  public:
    // `activeExercise` 0 checks every exercise, else only that one.
    explicit ExerciseChoice(int activeExercise, QWidget* parent = nullptr);
    QCheckBox* Box(int exercise) const;
    QCheckBox* AllBox() const { return all_; }
    // Bit e-1 for each checked exercise e.
    uint32_t Bits() const;

  private:
    void SyncAll();

    std::array<QCheckBox*, 4> boxes_{};  // menu order 3, 2, 1, 5
    QCheckBox* all_;
    bool syncing_ = false;
};

}  // namespace vl
