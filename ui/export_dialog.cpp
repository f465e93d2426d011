/*
 * Turns a choice of data parts into an archive of the current user, or reads such an archive back,
 * through a dialog with two tabs or a menu route that shows just a file dialog. Both export routes
 * end in ExportToFile or ExportByMail, which prepare the target, call ExportUserData and report
 * the outcome. For an import, SetImportArchive peeks into the archive and sets the boxes, and
 * Import later reads those boxes and the path for ImportUserArchive. Busy switches working_, which
 * keeps a second run from starting and the dialog from closing.
 */
#include "ui/export_dialog.h"

#include <unistd.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <chrono>

#include "base/messages.h"
#include "base/texts.h"
#include "exchange/exchange_texts.h"
#include "settings/registry.h"
#include "store/names.h"

namespace vl {
namespace {

// The dialog's own captions.
enum : int {
    // These numbers go to T together with an English wording. kTextExport and kTextImport each
    // serve a tab title and a button, so their wording carries an & that the tabs strip again.
    kTextCaption = 4000,
    kTextExport = 4001,
    kTextImport = 4002,
    kTextTutorPart = 4003,
    kTextResults = 4004,
    kTextToFile = 4005,
    kTextByMail = 4006,
    kTextArchive = 4007,
    kTextBrowse = 4008,
    kTextImportInto = 4009,
    kTextClose = 4010,
    kTextWorking = 4011,
    kTextZipFilter = 4012,
    kTextChooseArchive = 4013,
    kTextSaveArchive = 4014,
    kTextParts = 4015,
    kTextUser = 4016,
};

QString T(int n, const char* english) {
    return QString::fromStdString(InterfaceTextOr(n, english));
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::filesystem::path P(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

// Bit 0 is left out here because it picks the mail route in ExportByTag, not a part. Tag 6 gives
// both parts, tag 5 gives the results alone (by mail), and tag 1 gives 0, an export with neither
// part.
int PartsOfTag(int tag) {
    int parts = 0;
    if (tag & 2) parts |= exchange_part::kTutorPart;
    if (tag & 4) parts |= exchange_part::kResults;
    return parts;
}

// An address handed to the mail client as one argument: nothing that could read as an option
// or as more than one address.
bool PlainAddress(const std::string& a) {
    // The leading '-' is refused because the address becomes a bare argument after the options,
    // where a mail program could take it for another option.
    if (a.empty() || a.front() == '-' || a.find('@') == std::string::npos) return false;
    // The loop variable is unsigned so that bytes of 128 and above, as in UTF-8 text, do not turn
    // negative and fall under the test for blanks and control characters.
    for (unsigned char c : a)
        if (c <= ' ' || c == 127 || c == ',' || c == ';' || c == '?' || c == '&' || c == '<' ||
            c == '>' || c == '"' || c == '\'')
            return false;
    return true;
}

// Proposes a full path in three steps: the remembered export folder if it still is a directory,
// else the documents folder, else the home folder. Without a current user the name is made from an
// empty string, so callers get a path in that case too.
std::filesystem::path DefaultExportFile(const ExchangeContext& ctx) {
    std::filesystem::path folder;
    if (ctx.registry) folder = ctx.registry->ExportPath();
    std::error_code ec;
    // The error_code overload makes a folder that cannot be examined count as no directory instead
    // of throwing, so a remembered folder on a drive that is gone falls through to the next
    // choice.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec))
        folder = P(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (folder.empty()) folder = P(QDir::homePath());
    const TUserInfo* u = ctx.store ? ctx.store->CurrentUser() : nullptr;
    return folder / ArchiveNameFor(u ? DisplayName(u->Record().FullName()) : std::string());
}

// Success message shared by both export routes. It uses the store and the current user without a
// check, so a caller must have tested both first, as ExportToFile and ExportByMail do.
void Exported(ExchangeContext& ctx, const std::filesystem::path& where) {
    TUserInfo* u = ctx.store->CurrentUser();
    // Runs before the message because the name shown is read from data.calc of the same user data.
    ctx.store->CalculateUser(u->data, false);
    ShowMessageBox({}, FormatText(ExchangeText(kTextUserExported), {u->data.calc.displayName}),
                   where.string(), MsgButtons::Ok, MsgIcon::Information);
}

// Completes the path, makes sure of the folder, writes the archive and remembers the folder, in
// that order. False means that no archive was completed; a missing user, an empty path and a
// declined folder question return without an error box.
bool ExportToFile(ExchangeContext& ctx, int parts, std::filesystem::path file) {
    TUserInfo* u = ctx.store ? ctx.store->CurrentUser() : nullptr;
    if (!u || file.empty()) return false;
    // A name typed without a folder goes where exports went last.
    if (file.is_relative()) file = DefaultExportFile(ctx).parent_path() / file;
    // SetExportFile puts the name through ArchiveNameFor as well, so a browsed name passes it
    // twice. That function has to leave its own results unchanged, or the file written would
    // differ from the one shown in the edit.
    file = file.parent_path() / ArchiveNameFor(file.filename().string());
    const std::filesystem::path folder = file.parent_path();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        // No and Cancel both end the export here; just Yes goes on to create the folder.
        if (ShowMessageBox({}, FormatText(ExchangeText(kTextCreateFolder), {folder.string()}), {},
                           MsgButtons::YesNoCancel, MsgIcon::Question) != MsgResult::Yes)
            return false;
        // The result is not looked at because the test that follows asks again whether the folder
        // exists, which catches a failed creation too.
        std::filesystem::create_directories(folder, ec);
    }
    // Tested before the export so that a folder without write permission gets its own message
    // naming the folder, ahead of the work of building an archive.
    if (!std::filesystem::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0) {
        ShowErrorBox(ExchangeText(kTextTargetNotReady), folder.string());
        return false;
    }
    const ExportOutcome out =
        ExportUserData(*ctx.store, u->Record(), parts, file, ctx.commonFolder);
    if (!out.ok) {
        ShowErrorBox(out.failure.message, out.failure.detail);
        return false;
    }
    // Stored after the archive has been written, so a failed export leaves the remembered folder
    // as it was. DefaultExportFile reads it back for the next proposal.
    if (ctx.registry) ctx.registry->SetExportPath(folder.string());
    Exported(ctx, file);
    return true;
}

// Writes the archive into a fresh folder and hands it to the mail program. Who owns that folder
// depends on the outcome: on failure it is deleted here, on success it stays, because the mail
// program may read the file long after this function has returned.
bool ExportByMail(ExchangeContext& ctx, int parts) {
    TUserInfo* u = ctx.store ? ctx.store->CurrentUser() : nullptr;
    if (!u) return false;
    const auto folder = MailArchiveFolder();
    if (!folder) {
        ShowErrorBox(ExchangeText(kTextArchiveNotCreated));
        return false;
    }
    const std::filesystem::path file =
        *folder / ArchiveNameFor(DisplayName(u->Record().FullName()));
    const ExportOutcome out =
        ExportUserData(*ctx.store, u->Record(), parts, file, ctx.commonFolder);
    std::error_code ec;
    if (!out.ok) {
        // Removes the whole folder, not just the archive, since it was made for this one export
        // and may hold a partly written file.
        std::filesystem::remove_all(*folder, ec);
        ShowErrorBox(out.failure.message, out.failure.detail);
        return false;
    }
    // True from this call means that the program was started, not that a message was sent, so the
    // success report that follows covers the handover and no more.
    if (!SendArchiveByMail(file, u->Record().Email())) {
        std::filesystem::remove_all(*folder, ec);
        ShowErrorBox(ExchangeText(kTextMailFailed), "xdg-email");
        return false;
    }
    Exported(ctx, file);
    return true;
}

}  // namespace

// Clears out old folders, then creates a new one with a unique name. A base folder that could not
// be created is not reported at once: the scan then finds nothing and mkdtemp fails, which gives
// nullopt.
std::optional<std::filesystem::path> MailArchiveFolder() {
    std::filesystem::path base =
        P(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)) / "mail";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // Archives handed over a day ago or more have long been read by the mail client.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    // Two error codes are kept apart: ec belongs to the scan and ends it, while e2 takes the
    // trouble of a single entry, so one folder that cannot be deleted does not stop the cleanup of
    // the others.
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code e2;
        if (it->is_directory(e2) && std::filesystem::last_write_time(it->path(), e2) < old)
            std::filesystem::remove_all(it->path(), e2);
    }
    // mkdtemp replaces the six X characters in place, so the template has to be a writable string,
    // and the same string afterwards holds the path of the new folder. The folder is created open
    // to its owner alone.
    std::string tmpl = (base / "out-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return std::nullopt;
    return std::filesystem::path(tmpl);
}

// The first settings file found decides: if it lacks the value the result is empty, and folders
// further down the list are not searched. The user's own config folder comes ahead of the system
// ones in Qt's list, and /etc/xdg is added at the end for systems whose list leaves it out.
std::string OlderVersionInstallDir() {
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    dirs << QStringLiteral("/etc/xdg");
    for (const QString& dir : dirs) {
        const QString file = dir + QStringLiteral("/Halvaro/Virandole.ini");
        if (!QFileInfo::exists(file)) continue;
        QSettings s(file, QSettings::IniFormat);
        // An unreadable file also ends the search, after the message, so the caller gets the same
        // empty string as for no file at all.
        if (s.status() != QSettings::NoError) {
            ShowErrorBox("Error reading from registry", file.toStdString());
            return {};
        }
        return s.value(QStringLiteral("InstallDir1")).toString().toStdString();
    }
    return {};
}

// Starts the program detached, so it outlives this process and its exit code is not seen here.
bool SendArchiveByMail(const std::filesystem::path& archive, const std::string& address) {
    QString program = qEnvironmentVariable("VL_MAIL_COMMAND");
    // The variable holds a program name or path alone. startDetached does not split it at blanks,
    // so options written behind the name would become part of the name.
    if (program.isEmpty()) program = QStringLiteral("xdg-email");
    QStringList args{QStringLiteral("--subject"), QStringLiteral("Virandole"),
                     QStringLiteral("--attach"), Q(archive.string())};
    // An address that does not pass is left out, not treated as a failure: the message opens
    // without a recipient and the user can fill one in.
    if (PlainAddress(address)) args << Q(address);
    return QProcess::startDetached(program, args);
}

// With tag 7 both parts go out by mail without a file dialog; with tag 6 the same parts go to a
// chosen file. Cancelling the file dialog returns false with no message.
bool ExportByTag(ExchangeContext& ctx, int tag) {
    const int parts = PartsOfTag(tag);
    if (tag & 1) return ExportByMail(ctx, parts);
    const QString file = QFileDialog::getSaveFileName(
        ctx.parent, T(kTextExportFolderCaption, "Export to"), Q(DefaultExportFile(ctx).string()),
        T(kTextZipFilter, "ZIP archives (*.zip)"));
    if (file.isEmpty()) return false;
    return ExportToFile(ctx, parts, P(file));
}

// ctx.parent is read for the base class before ctx is moved into ctx_; bases are initialized
// first, so the order holds. Later code must use ctx_, as both page builders do.
TExportImport::TExportImport(ExchangeContext ctx, Page page, int parts)
    : QDialog(ctx.parent), ctx_(std::move(ctx)) {
    setObjectName("TExportImport");
    setWindowTitle(T(kTextCaption, "Export and import"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    // The same text labels the export button, where & marks the shortcut key. It is removed for
    // the tab so that tab and button do not compete for one key.
    tabs_->addTab(BuildExportPage(), T(kTextExport, "&Export").remove('&'));
    tabs_->addTab(BuildImportPage(), T(kTextImport, "&Import").remove('&'));
    layout->addWidget(tabs_);
    auto* bottom = new QHBoxLayout;
    busy_ = new QLabel(T(kTextWorking, "Working..."), this);
    busy_->setVisible(false);
    bottom->addWidget(busy_);
    bottom->addStretch();
    auto* close = new QPushButton(T(kTextClose, "Close"), this);
    close->setObjectName("Button_Close");
    connect(close, &QPushButton::clicked, this, &TExportImport::reject);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // The boxes exist from BuildExportPage on, so this has to follow it. The bits are those of a
    // menu tag: the default of 6 checks both boxes, 4 checks the results alone.
    exportTutor_->setChecked(parts & 2);
    exportResults_->setChecked(parts & 4);
    // The Page values are used directly as tab positions, so the export tab must be added first
    // and the import tab second.
    tabs_->setCurrentIndex(page);
    resize(520, sizeHint().height());
}

QWidget* TExportImport::BuildExportPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    const TUserInfo* u = ctx_.store ? ctx_.store->CurrentUser() : nullptr;
    userLabel_ = new QLabel(
        T(kTextUser, "User:") + " " + Q(u ? DisplayName(u->Record().FullName()) : std::string()),
        page);
    v->addWidget(userLabel_);
    auto* what = new QGroupBox(T(kTextParts, "What goes into the archive"), page);
    auto* wv = new QVBoxLayout(what);
    exportTutor_ = new QCheckBox(T(kTextTutorPart, "&Tutor state and own course"), what);
    exportResults_ = new QCheckBox(T(kTextResults, "&Results"), what);
    wv->addWidget(exportTutor_);
    wv->addWidget(exportResults_);
    v->addWidget(what);
    toFile_ = new QRadioButton(T(kTextToFile, "Save as a &file"), page);
    byMail_ = new QRadioButton(T(kTextByMail, "Send by e-&mail"), page);
    // Set before the toggled signal is connected, so fileMode does not run for it. That fits,
    // because the edit and the Browse button start out enabled, which is the state for file mode.
    toFile_->setChecked(true);
    auto* group = new QButtonGroup(page);
    group->addButton(toFile_);
    group->addButton(byMail_);
    v->addWidget(toFile_);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(T(kTextArchive, "&Archive:"), page);
    exportFile_ = new QLineEdit(Q(DefaultExportFile(ctx_).string()), page);
    exportFile_->setObjectName("Edit_ExportFile");
    label->setBuddy(exportFile_);
    exportBrowse_ = new QPushButton(T(kTextBrowse, "&Browse..."), page);
    row->addWidget(label);
    row->addWidget(exportFile_, 1);
    row->addWidget(exportBrowse_);
    v->addLayout(row);
    v->addWidget(byMail_);
    v->addStretch();
    exportButton_ = new QPushButton(T(kTextExport, "&Export"), page);
    exportButton_->setObjectName("Button_Export");
    exportButton_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exportButton_);
    v->addLayout(buttons);
    auto fileMode = [this] {
        exportFile_->setEnabled(toFile_->isChecked());
        exportBrowse_->setEnabled(toFile_->isChecked());
    };
    // One connection is enough: the two radio buttons exclude each other, so choosing mail also
    // toggles this one.
    connect(toFile_, &QRadioButton::toggled, this, fileMode);
    connect(exportBrowse_, &QPushButton::clicked, this, &TExportImport::BrowseExport);
    connect(exportButton_, &QPushButton::clicked, this, [this] { Export(); });
    return page;
}

QWidget* TExportImport::BuildImportPage() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(T(kTextArchive, "&Archive:"), page);
    importFile_ = new QLineEdit(page);
    importFile_->setObjectName("Edit_ImportFile");
    label->setBuddy(importFile_);
    auto* browse = new QPushButton(T(kTextBrowse, "&Browse..."), page);
    row->addWidget(label);
    row->addWidget(importFile_, 1);
    row->addWidget(browse);
    v->addLayout(row);
    importInfo_ = new QLabel(page);
    importInfo_->setWordWrap(true);
    v->addWidget(importInfo_);
    const TUserInfo* u = ctx_.store ? ctx_.store->CurrentUser() : nullptr;
    importTarget_ = new QLabel(T(kTextImportInto, "Import into:") + " " +
                                   Q(u ? DisplayName(u->Record().FullName()) : std::string()),
                               page);
    v->addWidget(importTarget_);
    importTutor_ = new QCheckBox(T(kTextTutorPart, "&Tutor state and own course"), page);
    importResults_ = new QCheckBox(T(kTextResults, "&Results"), page);
    v->addWidget(importTutor_);
    v->addWidget(importResults_);
    v->addStretch();
    importButton_ = new QPushButton(T(kTextImport, "&Import"), page);
    importButton_->setObjectName("Button_Import");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(importButton_);
    v->addLayout(buttons);
    // Nothing can be imported until SetImportArchive has recognized an archive; it is what turns
    // these controls on.
    importTutor_->setEnabled(false);
    importResults_->setEnabled(false);
    importButton_->setEnabled(false);
    connect(browse, &QPushButton::clicked, this, &TExportImport::BrowseImport);
    // Reads the archive when the edit is finished, not on each key, so that half-typed paths are
    // not opened. Setting the text from code does not emit this signal, so SetImportArchive does
    // not call itself through it.
    connect(importFile_, &QLineEdit::editingFinished, this,
            [this] { SetImportArchive(importFile_->text()); });
    connect(importButton_, &QPushButton::clicked, this, [this] { Import(); });
    return page;
}

void TExportImport::BrowseExport() {
    const QString file = QFileDialog::getSaveFileName(
        this, T(kTextSaveArchive, "Save the archive as"), exportFile_->text(),
        T(kTextZipFilter, "ZIP archives (*.zip)"));
    if (!file.isEmpty()) SetExportFile(file);
}

void TExportImport::BrowseImport() {
    QString start = importFile_->text();
    // With no archive named yet, the dialog opens in the last export folder, where an archive is
    // likely to lie.
    if (start.isEmpty() && ctx_.registry) start = Q(ctx_.registry->ExportPath());
    const QString file =
        QFileDialog::getOpenFileName(this, T(kTextChooseArchive, "Choose the archive to import"),
                                     start, T(kTextZipFilter, "ZIP archives (*.zip)"));
    if (!file.isEmpty()) SetImportArchive(file);
}

void TExportImport::SetExportFile(const QString& file) {
    const std::filesystem::path p = P(file);
    exportFile_->setText(Q((p.parent_path() / ArchiveNameFor(p.filename().string())).string()));
}

// Everything is first set back to the state for no archive, so that boxes from an earlier choice
// do not survive a bad one. Import takes its parts from these boxes, which is why they are
// unchecked as well as disabled.
void TExportImport::SetImportArchive(const QString& file) {
    importFile_->setText(file);
    std::string why;
    // An empty name is not opened and leaves why empty, so just the general message appears,
    // without a second line for the reason.
    const auto peek = file.isEmpty() ? std::nullopt : PeekArchive(P(file), &why);
    importButton_->setEnabled(peek.has_value());
    importTutor_->setEnabled(false);
    importResults_->setEnabled(false);
    importTutor_->setChecked(false);
    importResults_->setChecked(false);
    if (!peek) {
        importInfo_->setText(Q(ExchangeText(kTextNotAnArchive)) +
                             (why.empty() ? QString() : "\n" + Q(why)));
        return;
    }
    importInfo_->setText(
        Q(FormatText(ExchangeText(kTextArchiveOf), {DisplayName(peek->user.FullName())})));
    // The tutor state travels in the user record; its box is there for every archive.
    importTutor_->setEnabled(true);
    importTutor_->setChecked(true);
    // An archive without results leaves this box disabled and unchecked, so Import does not ask
    // for a part that is not there.
    importResults_->setEnabled(peek->block.HasResults());
    importResults_->setChecked(peek->block.HasResults());
}

int TExportImport::ExportParts() const {
    return (exportTutor_->isChecked() ? exchange_part::kTutorPart : 0) |
           (exportResults_->isChecked() ? exchange_part::kResults : 0);
}

// working_ is set before events are processed, so code that runs from there already sees the
// dialog as busy. Calls must come in pairs, or the tabs stay disabled and the dialog refuses to
// close.
void TExportImport::Busy(bool busy) {
    working_ = busy;
    tabs_->setEnabled(!busy);
    busy_->setVisible(busy);
    // The work that follows blocks the event loop, so the label is given its chance to be painted
    // now. User input is held back, so that a second click cannot start anything in between.
    if (busy) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The message boxes of both routes run their own event loop while working_ is still true, which is
// what the test at the top and the one in reject guard against.
bool TExportImport::Export() {
    if (working_) return false;
    Busy(true);
    const bool ok = byMail_->isChecked()
                        ? ExportByMail(ctx_, ExportParts())
                        : ExportToFile(ctx_, ExportParts(), P(exportFile_->text()));
    Busy(false);
    return ok;
}

bool TExportImport::Import() {
    TUserInfo* u = ctx_.store ? ctx_.store->CurrentUser() : nullptr;
    if (working_ || !u) return false;
    Busy(true);
    ImportTarget target;
    // The target is passed as the user's id, and the parts come from the import boxes, not from
    // ExportParts, which reads the other tab.
    target.userId = u->Record().Id();
    target.commonFolder = ctx_.commonFolder;
    target.parts = (importTutor_->isChecked() ? exchange_part::kTutorPart : 0) |
                   (importResults_->isChecked() ? exchange_part::kResults : 0);
    ImportQuestions questions;
    // These callbacks let the import ask in the middle of its work, so they run while the dialog
    // is busy. Closing a box without choosing Yes counts as a refusal.
    questions.otherUser = [](const std::string& from, const std::string& to) {
        return ShowMessageBox({}, FormatText(ExchangeText(kTextOtherUsersData), {from, to}), {},
                              MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
    };
    questions.replaceCourse = [](const std::string& course) {
        return ShowMessageBox({}, FormatText(ExchangeText(kTextReplaceCourse), {course}), {},
                              MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
    };
    const ImportOutcome r =
        ImportUserArchive(*ctx_.store, P(importFile_->text()), target, questions);
    // Released before the result is shown, so the dialog is usable again on the failure path as
    // well.
    Busy(false);
    if (!r.ok) {
        ShowErrorBox(r.failure.message, r.failure.detail);
        return false;
    }
    if (!r.note.empty()) ShowMessageBox({}, r.note, {}, MsgButtons::Ok, MsgIcon::Information);
    // Nothing new is reported just when runs were found and all were known: 0 added and 12 known
    // gives that text, while 3 and 12, or 0 and 0, give the one with both counts.
    const std::string detail =
        r.runsAdded == 0 && r.runsKnown > 0
            ? ExchangeText(kTextNothingNew)
            : FormatText(ExchangeText(kTextRunsImported), {static_cast<long long>(r.runsAdded),
                                                           static_cast<long long>(r.runsKnown)});
    ShowMessageBox({}, ExchangeText(kTextUserImported), detail, MsgButtons::Ok,
                   MsgIcon::Information);
    // Comes last and on success alone, so the program refreshes its views after the store has the
    // new data and the user has closed the messages.
    if (ctx_.imported) ctx_.imported();
    return true;
}

// The Close button, the Esc key and the window's own close button all arrive here, so this one
// test covers them.
void TExportImport::reject() {
    // The dialog stays while an archive is being written or read.
    if (!working_) QDialog::reject();
}

}  // namespace vl
