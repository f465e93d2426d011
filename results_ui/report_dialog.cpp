/*
 * Builds a result report from the chosen options and sends it to a preview, a printer or a PDF
 * file. Each path gets fresh content from Build, which reads the widgets through Options, and then
 * passes it on for drawing. The dialog also keeps window positions in the settings record, under
 * index 6 for itself and 7 for the preview.
 */
#include "results_ui/report_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/clock.h"
#include "base/messages.h"
#include "base/texts.h"
#include "results_ui/exercise_choice.h"
#include "results_ui/report_render.h"
#include "results_ui/result_texts.h"

namespace vl {

TReports::TReports(UserStore& store, SettingsRecord& record, QWidget* parent)
    : QDialog(parent), store_(store), record_(record) {
    setObjectName("TReports");
    setWindowTitle(rtxt::QText(rtxt::kReportCaption));
    auto* layout = new QVBoxLayout(this);
    exercises_ = new ExerciseChoice(0, this);
    layout->addWidget(exercises_);

    auto* results = new QGroupBox(rtxt::QText(rtxt::kResultsGroup), this);
    auto* res = new QVBoxLayout(results);
    auto* row = new QHBoxLayout;
    auto* allResults = new QRadioButton(rtxt::QText(rtxt::kAllResultsChoice), results);
    allResults->setChecked(true);
    since_ = new QRadioButton(rtxt::QText(rtxt::kResultsSince), results);
    date_ = new QDateEdit(QDate::currentDate().addDays(-30), results);
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("yyyy-MM-dd");
    row->addWidget(allResults);
    row->addWidget(since_);
    row->addWidget(date_);
    res->addLayout(row);
    allAttempts_ = new QCheckBox(rtxt::QText(rtxt::kShowAllAttempts), results);
    tutorOnly_ = new QCheckBox(rtxt::QText(rtxt::kOnlyTutor), results);
    res->addWidget(allAttempts_);
    res->addWidget(tutorOnly_);
    layout->addWidget(results);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role neither accepts nor rejects, so the dialog stays open after each of these
    // three and another output can follow.
    QPushButton* preview =
        buttons->addButton(rtxt::QText(rtxt::kPreview), QDialogButtonBox::ActionRole);
    QPushButton* print =
        buttons->addButton(rtxt::QText(rtxt::kPrint), QDialogButtonBox::ActionRole);
    QPushButton* pdf =
        buttons->addButton(rtxt::QText(rtxt::kSavePdf), QDialogButtonBox::ActionRole);
    connect(preview, &QPushButton::clicked, this, [this] { Preview(); });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(pdf, &QPushButton::clicked, this, [this] { SavePdf(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

ReportOptions TReports::Options() const {
    ReportOptions o;
    o.exerciseBits = exercises_->Bits();
    o.allAttempts = allAttempts_->isChecked();
    o.tutorOnly = tutorOnly_->isChecked();
    // Without this choice the field keeps its default, which must therefore mean no lower limit.
    if (since_->isChecked()) {
        o.since = rtxt::DayStart(date_->date());
    }
    return o;
}

ReportContent TReports::Build() const {
    return BuildReport(store_, Options(), InterfaceReportNaming(), DefaultClock().Now());
}

void TReports::Preview() {
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintPreviewDialog preview(&printer, this);
    const WindowPlacement p = record_.Placement(7);
    // A stored width or height of 0 is not applied, and the preview keeps its default size.
    if (p.width > 0 && p.height > 0) preview.setGeometry(p.left, p.top, p.width, p.height);
    if (p.state == 2) preview.setWindowState(Qt::WindowMaximized);
    // Built once, because paintRequested can come repeatedly, for instance after a change of page
    // orientation, and every pass should draw the same data. The lambda holds a reference, so the
    // content has to live until exec returns.
    const ReportContent content = Build();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&content](QPrinter* pr) {
        QPainter painter(pr);
        PaintReport(*pr, painter, content);
    });
    preview.exec();
    WindowPlacement stored = p;
    // When maximized, only the state changes and the earlier rectangle is kept: 100, 80, 900, 700
    // stays as it was with state 2. Otherwise the current rectangle is stored with state 0.
    if (preview.isMaximized()) {
        stored.state = 2;
    } else {
        const QRect g = preview.geometry();
        stored = {g.x(), g.y(), g.width(), g.height(), 0};
    }
    record_.SetPlacement(7, stored);
}

void TReports::Print() {
    QPrinter printer(QPrinter::ScreenResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return;
    // Declared after the printer so that it is destroyed first, which ends the print job while the
    // printer still exists.
    QPainter painter;
    // begin fails when the printer cannot be opened; the report is then not built.
    if (!painter.begin(&printer)) return;
    PaintReport(printer, painter, Build());
}

void TReports::SavePdf() {
    const QString file = QFileDialog::getSaveFileName(this, rtxt::QText(rtxt::kSavePdf).remove('&'),
                                                      {}, "PDF (*.pdf)");
    if (file.isEmpty()) return;
    // The name report becomes report.pdf, while REPORT.PDF is kept.
    const QString named = file.endsWith(".pdf", Qt::CaseInsensitive) ? file : file + ".pdf";
    if (WriteReportPdf(named, Build()))
        ShowMessageBox({}, FormatText(rtxt::Text(rtxt::kPdfSaved), {named.toStdString()}), {},
                       MsgButtons::Ok, MsgIcon::Information);
    else
        ShowErrorBox(FormatText(rtxt::Text(rtxt::kPdfNotSaved), {named.toStdString()}));
}

void TReports::showEvent(QShowEvent* e) {
    const WindowPlacement p = record_.Placement(6);
    // A position of 0, 0 counts as nothing stored, and the dialog's placement is left to Qt.
    if (p.left != 0 || p.top != 0) move(p.left, p.top);
    QDialog::showEvent(e);
}

// Accepting, rejecting and closing the window all pass through done, so the position is saved
// whichever way the dialog ends.
void TReports::done(int r) {
    // The stored record is read first and only its position replaced, so its size and state
    // survive.
    WindowPlacement p = record_.Placement(6);
    p.left = x();
    p.top = y();
    record_.SetPlacement(6, p);
    QDialog::done(r);
}

}  // namespace vl
