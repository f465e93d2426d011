// The dialog that deletes a user's results from before a picked day.
#pragma once

#include <QDate>
#include <QDialog>
#include <optional>
#include <string>

#include "store/user_store.h"

class QDateEdit;
class QLabel;

namespace vl {

// Deletes the user's runs of the days before `picked` (picking 10 March keeps 10 March).
// Returns the number removed; nullopt when the results file could not be rewritten (the store
// has then shown the real reason).
std::optional<int> DeleteResultsBeforePicked(UserStore& store, int userId, QDate picked);
// Interface text 4523 with the number of removed runs.
std::string RemovedRunsText(int removed);

class TDeleteDialog : public QDialog {
  public:
    TDeleteDialog(UserStore& store, QWidget* parent = nullptr);
    // Prepares the dialog for the user: the label with the name, the date today minus 30 days.
    void Prepare(const TFileUserV5& user, const QString& caption);
    QDateEdit* DateEdit() const { return date_; }
    // Deletes as the dialog stands and reports the result; called by the Delete button.
    std::optional<int> DeleteNow();

    std::function<void()> deleted;  // after runs were removed (the views reload)

  private:
    UserStore& store_;
    QLabel* label_;
    QDateEdit* date_;
    int userId_ = 0;
};

}  // namespace vl
