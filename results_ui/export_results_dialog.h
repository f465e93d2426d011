// The dialog that exports the current user's results as comma-separated text: which
// exercises, all results or those since a day, and the folder the file goes to.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "store/user_store.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace vl {

class TExportResultsForm : public QDialog {
  public:
    // `activeExercise` 0 when no exercise is active: then all exercises are chosen.
    TExportResultsForm(UserStore& store, int activeExercise, const QString& folder,
                       QWidget* parent = nullptr);
    QLineEdit* FolderEdit() const { return folder_; }
    QRadioButton* SinceChoice() const { return since_; }
    QDateEdit* SinceDate() const { return date_; }
    QCheckBox* ExerciseBox(int exercise) const;
    QCheckBox* AllBox() const { return all_; }
    // Exports as the dialog stands; false when the folder is missing or writing failed.
    bool ExportNow();
    uint32_t ExerciseBits() const;

  private:
    UserStore& store_;
    std::array<QCheckBox*, 4> boxes_{};  // menu order 3, 2, 1, 5
    QCheckBox* all_;
    QRadioButton* allResults_;
    QRadioButton* since_;
    QDateEdit* date_;
    QLineEdit* folder_;
    bool syncing_ = false;
};

}  // namespace vl
