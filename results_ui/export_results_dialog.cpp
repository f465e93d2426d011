#include "results_ui/export_results_dialog.h"

#include <QCheckBox>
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

#include "base/messages.h"
#include "base/texts.h"
#include "music/catalog.h"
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

    auto* exercises = new QGroupBox(rtxt::QText(rtxt::kExercises), this);
    auto* ex = new QVBoxLayout(exercises);
    const std::vector<int> order = ReportExerciseOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        boxes_[i] = new QCheckBox(rtxt::ExerciseName(order[i]), exercises);
        boxes_[i]->setObjectName(QString("Exercise%1").arg(order[i]));
        boxes_[i]->setChecked(activeExercise == 0 || activeExercise == order[i]);
        ex->addWidget(boxes_[i]);
    }
    all_ = new QCheckBox(rtxt::QText(rtxt::kAll), exercises);
    all_->setObjectName("AllExercises");
    all_->setTristate(true);
    ex->addWidget(all_);
    auto sync = [this] {
        if (syncing_) return;
        syncing_ = true;
        int checked = 0;
        for (QCheckBox* b : boxes_)
            checked += b->isChecked() ? 1 : 0;
        all_->setCheckState(checked == 0                    ? Qt::Unchecked
                            : checked == int(boxes_.size()) ? Qt::Checked
                                                            : Qt::PartiallyChecked);
        syncing_ = false;
    };
    for (QCheckBox* b : boxes_)
        connect(b, &QCheckBox::toggled, this, sync);
    connect(all_, &QCheckBox::clicked, this, [this] {
        if (syncing_) return;
        // The mixed state is the boxes' own; a click on All chooses all or none.
        const bool on = all_->checkState() != Qt::Unchecked;
        syncing_ = true;
        all_->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        for (QCheckBox* b : boxes_)
            b->setChecked(on);
        syncing_ = false;
    });
    sync();
    layout->addWidget(exercises);

    auto* results = new QGroupBox(rtxt::QText(rtxt::kResultsGroup), this);
    auto* res = new QHBoxLayout(results);
    allResults_ = new QRadioButton(rtxt::QText(rtxt::kAllResultsChoice), results);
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
    const std::vector<int> order = ReportExerciseOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == exercise) return boxes_[i];
    return nullptr;
}

uint32_t TExportResultsForm::ExerciseBits() const {
    uint32_t bits = 0;
    const std::vector<int> order = ReportExerciseOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (boxes_[i]->isChecked()) bits |= 1u << (order[i] - 1);
    return bits;
}

bool TExportResultsForm::ExportNow() {
    const std::filesystem::path folder = folder_->text().toStdString();
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
        ShowErrorBox(StoreText(kTextExportFolderMissing));
        folder_->setFocus();
        return false;
    }
    TUserInfo* user = store_.CurrentUser();
    if (!user) return false;
    TDateTime from = 1.0;
    if (since_->isChecked()) {
        const QDate day = date_->date();
        from = static_cast<TDateTime>(DaysFromEpoch(day.year(), day.month(), day.day()));
    }
    const std::filesystem::path file = folder / ResultsCsvFileName(user->Record().UserName());
    if (!ExportResultsCsv(store_, ExerciseBits(), user->Record().Id(), file, from,
                          CatalogCsvNaming(BuiltInCatalog())))
        return false;
    ShowMessageBox({}, FormatText(StoreText(kTextFilesExported), {" " + file.string()}), {},
                   MsgButtons::Ok, MsgIcon::Information);
    return true;
}

}  // namespace vl
