// The dialog that exports results as comma-separated text: which exercises, whose results
// (a teacher or administrator may export all users, all students or a class, with the users
// list in Users.csv; everyone else exports their own), all results or those since a day, and
// the folder the files go to.
#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "store/user_store.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace vl {

class ExerciseChoice;

class TExportResultsForm : public QDialog {
  public:
    // `activeExercise` 0 when no exercise is active: then all exercises are chosen.
    TExportResultsForm(UserStore& store, int activeExercise, const QString& folder,
                       QWidget* parent = nullptr);
    QLineEdit* FolderEdit() const { return folder_; }
    QRadioButton* SinceChoice() const { return since_; }
    QDateEdit* SinceDate() const { return date_; }
    QCheckBox* ExerciseBox(int exercise) const;
    QCheckBox* AllBox() const;
    // The users group; hidden (with Single user chosen) unless the current user may export
    // others and the data folder holds more than one user.
    QGroupBox* UsersGroup() const { return usersGroup_; }
    QRadioButton* AllUsersChoice() const { return allUsers_; }
    QRadioButton* AllStudentsChoice() const { return allStudents_; }
    QRadioButton* ClassChoice() const { return classChoice_; }
    QRadioButton* SingleUserChoice() const { return singleUser_; }
    QComboBox* ClassBox() const { return classBox_; }
    // Exports as the dialog stands; false when the folder is missing or writing failed.
    bool ExportNow();
    uint32_t ExerciseBits() const;
    // The users the export covers as the dialog stands.
    std::vector<TUserInfo*> ChosenUsers() const;

  private:
    UserStore& store_;
    ExerciseChoice* exercises_;
    QRadioButton* allResults_;
    QRadioButton* since_;
    QDateEdit* date_;
    QLineEdit* folder_;
    QGroupBox* usersGroup_;
    QRadioButton* allUsers_;
    QRadioButton* allStudents_;
    QRadioButton* classChoice_;
    QRadioButton* singleUser_;
    QComboBox* classBox_;
};

}  // namespace vl
