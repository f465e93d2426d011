// The report dialog: which exercises, all results or those since a day, all attempts or the
// best, only tutor runs; Preview, Print and Save as PDF. Its place is kept in placement 6 of the
// settings record, the preview window's in placement 7.
#pragma once

#include <QDialog>

#include "settings/settings_record.h"
#include "store/result_report.h"
#include "store/user_store.h"

class QCheckBox;
class QDateEdit;
class QRadioButton;
class QPrinter;

namespace vl {

class ExerciseChoice;

class TReports : public QDialog {
  public:
    TReports(UserStore& store, SettingsRecord& record, QWidget* parent = nullptr);
    ReportOptions Options() const;
    ReportContent Build() const;
    void Preview();
    void Print();
    // Asks for a file and saves the report there.
    void SavePdf();
    QCheckBox* AllAttemptsBox() const { return allAttempts_; }
    QCheckBox* TutorOnlyBox() const { return tutorOnly_; }

  protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

  private:
    UserStore& store_;
    SettingsRecord& record_;
    ExerciseChoice* exercises_;
    QRadioButton* since_;
    QDateEdit* date_;
    QCheckBox* allAttempts_;
    QCheckBox* tutorOnly_;
};

}  // namespace vl
