/*
 * Collects exercises, users, a start day and a folder, then writes one CSV file per chosen user
 * and a users list when a group was chosen. The constructor decides from the current user's access
 * level whether the user choices appear at all. ExportNow reads the widgets as they stand, with
 * ChosenUsers turning the radio buttons into a list of users, and the dialog closes only after a
 * complete export. A hidden users group counts as the single-user choice.
 */
#include "results_ui/export_results_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <set>

#include "base/messages.h"
#include "base/texts.h"
#include "music/catalog.h"
#include "results_ui/exercise_choice.h"
#include "results_ui/result_texts.h"
#include "store/csv_export.h"
#include "store/result_report.h"
#include "store/store_texts.h"

namespace vl {

TExportResultsForm::TExportResultsForm(UserStore& store, int activeExercise, const QString& folder,
                                       QWidget* parent)
    : QDialog(parent), store_(store) {
    setObjectName("TExportResultsForm");
    setWindowTitle(rtxt::QText(rtxt::kExportCaption));
    auto* layout = new QVBoxLayout(this);

    exercises_ = new ExerciseChoice(activeExercise, this);
    layout->addWidget(exercises_);

    usersGroup_ = new QGroupBox(rtxt::QText(rtxt::kUserCount), this);
    usersGroup_->setObjectName("UsersGroup");
    auto* users = new QVBoxLayout(usersGroup_);
    allUsers_ = new QRadioButton(rtxt::QText(rtxt::kAllUsers), usersGroup_);
    allStudents_ = new QRadioButton(rtxt::QText(rtxt::kAllStudents), usersGroup_);
    classChoice_ = new QRadioButton(rtxt::QText(rtxt::kClass), usersGroup_);
    classBox_ = new QComboBox(usersGroup_);
    classBox_->setObjectName("ClassBox");
    singleUser_ = new QRadioButton(rtxt::QText(rtxt::kSingleUser), usersGroup_);
    singleUser_->setChecked(true);
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(classChoice_);
    classRow->addWidget(classBox_, 1);
    users->addWidget(allUsers_);
    users->addWidget(allStudents_);
    users->addLayout(classRow);
    users->addWidget(singleUser_);
    // Other users' results are for teachers and administrators; everyone else exports their
    // own, and the group stays hidden as it does with one user.
    const TUserInfo* current = store_.CurrentUser();
    // Without a current user the level is 0, which offers nobody else's results.
    const int level = current ? current->Record().Access() : 0;
    const bool mayExportOthers = level == 2 || level == 3;
    // The user list is loaded only for levels that may export others; the 1 otherwise stands for
    // the user alone.
    const size_t listed = mayExportOthers ? store_.LoadUsersList() : 1;
    if (mayExportOthers) {
        store_.LoadClasses();
        // The class id travels as item data, so ChosenUsers can select by id whatever name is
        // shown. A class with id 0 is not offered.
        for (const TFileClassV5& c : store_.Classes())
            if (c.Id() != 0) classBox_->addItem(QString::fromStdString(c.Name()), int(c.Id()));
    }
    classChoice_->setEnabled(classBox_->count() > 0);
    // toggled reports only changes, so the box must start disabled to match the unchecked class
    // choice.
    classBox_->setEnabled(false);
    connect(classChoice_, &QRadioButton::toggled, classBox_, &QComboBox::setEnabled);
    usersGroup_->setVisible(mayExportOthers && listed > 1);
    layout->addWidget(usersGroup_);

    auto* results = new QGroupBox(rtxt::QText(rtxt::kResultsGroup), this);
    auto* res = new QHBoxLayout(results);
    allResults_ = new QRadioButton(rtxt::QText(rtxt::kAllResultsChoice), results);
    // Radio buttons exclude each other within one parent widget, so this pair is independent of
    // the user choices above.
    allResults_->setChecked(true);
    since_ = new QRadioButton(rtxt::QText(rtxt::kResultsSince), results);
    date_ = new QDateEdit(QDate::currentDate().addDays(-30), results);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("yyyy-MM-dd");
    res->addWidget(allResults_);
    res->addWidget(since_);
    res->addWidget(date_);
    layout->addWidget(results);

    auto* dest = new QGroupBox(rtxt::QText(rtxt::kDestination), this);
    auto* d = new QHBoxLayout(dest);
    folder_ = new QLineEdit(folder, dest);
    folder_->setObjectName("Folder");
    auto* browse = new QPushButton(rtxt::QText(rtxt::kBrowse), dest);
    d->addWidget(folder_, 1);
    d->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, rtxt::QText(rtxt::kDestination), folder_->text());
        // A cancelled folder dialog returns an empty string, and the folder already entered stays.
        if (!chosen.isEmpty()) folder_->setText(chosen);
    });
    layout->addWidget(dest);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* run =
        buttons->addButton(rtxt::QText(rtxt::kExportRun), QDialogButtonBox::AcceptRole);
    run->setObjectName("ExportButton");
    run->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(run, &QPushButton::clicked, this, [this] {
        if (ExportNow()) accept();
    });
    layout->addWidget(buttons);
}

QCheckBox* TExportResultsForm::ExerciseBox(int exercise) const {
    return exercises_->Box(exercise);
}

QCheckBox* TExportResultsForm::AllBox() const {
    return exercises_->AllBox();
}

uint32_t TExportResultsForm::ExerciseBits() const {
    return exercises_->Bits();
}

std::vector<TUserInfo*> TExportResultsForm::ChosenUsers() const {
    // isHidden tells whether the group itself was hidden by the constructor; isVisible would also
    // be false while the dialog is not on screen.
    if (usersGroup_->isHidden() || singleUser_->isChecked()) {
        if (TUserInfo* u = store_.CurrentUser()) return {u};
        return {};
    }
    // In these calls -1 stands for no limit: students pass 1 with any class, a class passes its id
    // with any level, and all users pass -1 twice.
    if (allStudents_->isChecked()) return store_.UsersInList(1, -1);
    if (classChoice_->isChecked())
        return classBox_->currentIndex() < 0
                   ? std::vector<TUserInfo*>{}
                   : store_.UsersInList(-1, classBox_->currentData().toInt());
    return store_.UsersInList(-1, -1);
}

bool TExportResultsForm::ExportNow() {
    const std::filesystem::path folder = folder_->text().toStdString();
    std::error_code ec;
    // With the error code argument a failed lookup gives false instead of throwing, so an
    // unreadable path gets the same message as a missing folder.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        ShowErrorBox(StoreText(kTextExportFolderMissing));
        folder_->setFocus();
        return false;
    }
    // With all results chosen the day in the date box is ignored and the fixed lower limit 1.0 is
    // used.
    const TDateTime from = since_->isChecked() ? rtxt::DayStart(date_->date()) : 1.0;
    const std::vector<TUserInfo*> users = ChosenUsers();
    // An empty choice, such as no current user, stops before any file is written.
    if (users.empty()) return false;
    std::string written;
    std::set<std::string> names;
    bool ok = true;
    // The first failure ends the loop. Files written before it stay in the folder, but no users
    // list and no success message follow.
    for (TUserInfo* user : users) {
        const TFileUserV5& r = user->Record();
        std::string name = ResultsCsvFileName(r.UserName());
        // Two login names can give the same file name once made safe; the later user's file
        // carries its id.
        if (!names.insert(name).second) {
            // Cuts the four characters of the extension and puts the id before a new one: Anna.csv
            // for the user with id 12 becomes Anna_12.csv. The name must therefore end in .csv.
            name = name.substr(0, name.size() - 4) + "_" + std::to_string(r.Id()) + ".csv";
            names.insert(name);
        }
        const std::filesystem::path file = folder / name;
        if (!ExportResultsCsv(store_, ExerciseBits(), r.Id(), file, from,
                              CatalogCsvNaming(BuiltInCatalog()))) {
            ok = false;
            break;
        }
        written += " " + file.string();
    }
    // The reverse of the first test in ChosenUsers; the two must stay in step. A group choice
    // writes the users list even when it holds one user.
    const bool list = !usersGroup_->isHidden() && !singleUser_->isChecked();
    if (ok && list) {
        ok = ExportUsersCsv(store_, users, folder);
        // The file name is repeated here only for the message, since ExportUsersCsv is given just
        // the folder; it has to match the name used there.
        if (ok) written += " " + (folder / "Users.csv").string();
    }
    if (!ok) return false;
    ShowMessageBox({}, FormatText(StoreText(kTextFilesExported), {written}), {}, MsgButtons::Ok,
                   MsgIcon::Information);
    return true;
}

}  // namespace vl
