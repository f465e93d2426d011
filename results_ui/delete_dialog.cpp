/*
 * Removes one user's runs from before a picked day and reports how many went. Prepare has to run
 * first, since it sets the user id that DeleteNow hands to the store. The Delete button then
 * deletes, shows the count and calls the deleted callback.
 */
#include "results_ui/delete_dialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/messages.h"
#include "base/texts.h"
#include "results_ui/result_texts.h"
#include "store/names.h"

namespace vl {

std::optional<int> DeleteResultsBeforePicked(UserStore& store, int userId, QDate picked) {
    // An invalid date ends here, before the store is touched.
    if (!picked.isValid()) return std::nullopt;
    const TDateTime day = rtxt::DayStart(picked);
    // Every run of a day before the picked day goes: the store removes up to and including the
    // day it is given.
    return store.DeleteResultsBefore(userId, day - 1);
}

std::string RemovedRunsText(int removed) {
    return FormatText(rtxt::Text(rtxt::kRemovedRuns), {static_cast<long long>(removed)});
}

TDeleteDialog::TDeleteDialog(UserStore& store, QWidget* parent) : QDialog(parent), store_(store) {
    setObjectName("TDeleteDialog");
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    date_ = new QDateEdit(this);
    date_->setObjectName("DatePicker");
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("yyyy-MM-dd");
    layout->addWidget(label_);
    layout->addWidget(date_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* del =
        buttons->addButton(rtxt::QText(rtxt::kDeleteButton), QDialogButtonBox::AcceptRole);
    del->setObjectName("DeleteButton");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(del, &QPushButton::clicked, this, [this] {
        // The test is for a result, not for a number above zero: a count of 0 also closes the
        // dialog, while nullopt keeps it open.
        if (DeleteNow()) accept();
    });
}

void TDeleteDialog::Prepare(const TFileUserV5& user, const QString& caption) {
    userId_ = user.Id();
    // remove edits the string in place, so it works on a copy and the caller's caption keeps its
    // mnemonic mark.
    setWindowTitle(QString(caption).remove('&'));
    label_->setText(QString::fromStdString(
        FormatText(rtxt::Text(rtxt::kDeleteLabel), {DisplayName(user.FullName())})));
    // Set on each call, so a day picked for an earlier user does not carry over.
    date_->setDate(QDate::currentDate().addDays(-30));
}

std::optional<int> TDeleteDialog::DeleteNow() {
    // A failed delete has been reported with its own reason; nothing more to say here.
    const std::optional<int> removed = DeleteResultsBeforePicked(store_, userId_, date_->date());
    if (!removed) return std::nullopt;
    ShowMessageBox({}, RemovedRunsText(*removed), {}, MsgButtons::Ok, MsgIcon::Information);
    if (deleted) deleted();
    return removed;
}

}  // namespace vl
