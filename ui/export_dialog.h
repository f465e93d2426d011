// TExportImport: the export of the current user into a ZIP archive (saved as a file or sent
// with the desktop's mail client) and the import of such an archive, and the commands of the
// Export and Import menus that use them. The archive work itself is in exchange/.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "exchange/user_import.h"
#include "store/user_store.h"

namespace vl {

class Registry;

// What the export and import need from the program.
struct ExchangeContext {
    QWidget* parent = nullptr;
    UserStore* store = nullptr;
    std::filesystem::path commonFolder;
    // The last export folder is remembered here (ExportPath); may be null.
    Registry* registry = nullptr;
    // Runs after an import changed the current user (menus and statistics are refreshed).
    std::function<void()> imported;
};

// The mail client: `xdg-email --subject Virandole --attach FILE [ADDRESS]`, started with its
// arguments as a list (no shell sees them); VL_MAIL_COMMAND names another program to start
// the same way. False when it could not be started.
bool SendArchiveByMail(const std::filesystem::path& archive, const std::string& address);
// A folder of its own for an archive that goes out by mail: the mail client reads the archive
// after the program has handed it over, so it stays until a later mail export, which removes
// the folders older than a day.
std::optional<std::filesystem::path> MailArchiveFolder();

// The older version's install folder: the InstallDir1 value of its system settings file
// (Halvaro/Virandole.ini in the XDG config folders, in place of its registry key); empty when
// there is none. A file that cannot be read is reported ("Error reading from registry").
std::string OlderVersionInstallDir();

// Exports the current user with the parts of an export item's tag (bit 0 by e-mail, bit 1
// tutor part, bit 2 results): by mail at once, else to a file chosen in a file dialog. Returns
// whether the archive was written (and handed to the mail client).
bool ExportByTag(ExchangeContext& ctx, int tag);

class TExportImport : public QDialog {
  public:
    enum Page { ExportPage = 0, ImportPage = 1 };
    TExportImport(ExchangeContext ctx, Page page, int parts = 6);

    // ---- for the tests and the scripted input ----
    // Sets the archive to import and reads what it holds.
    void SetImportArchive(const QString& file);
    // Sets the archive to export to (file mode).
    void SetExportFile(const QString& file);
    bool Export();
    bool Import();
    QLabel* ImportInfo() const { return importInfo_; }
    QPushButton* ImportButton() const { return importButton_; }
    QCheckBox* ImportTutor() const { return importTutor_; }
    QCheckBox* ImportResults() const { return importResults_; }

  protected:
    void reject() override;

  private:
    QWidget* BuildExportPage();
    QWidget* BuildImportPage();
    void BrowseExport();
    void BrowseImport();
    void Busy(bool busy);
    int ExportParts() const;

    ExchangeContext ctx_;
    QTabWidget* tabs_;
    QLabel* userLabel_ = nullptr;
    QCheckBox* exportTutor_ = nullptr;
    QCheckBox* exportResults_ = nullptr;
    QRadioButton* toFile_ = nullptr;
    QRadioButton* byMail_ = nullptr;
    QLineEdit* exportFile_ = nullptr;
    QPushButton* exportBrowse_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLineEdit* importFile_ = nullptr;
    QLabel* importInfo_ = nullptr;
    QLabel* importTarget_ = nullptr;
    QCheckBox* importTutor_ = nullptr;
    QCheckBox* importResults_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QLabel* busy_ = nullptr;
    bool working_ = false;
};

}  // namespace vl
