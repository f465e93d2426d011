// The export and import window on a real store: what it shows for a good and a bad archive,
// export to a file, export by mail through the mail program with its arguments as a list,
// import into the current user. A screenshot of each page goes to build/screenshots.
#include <gtest/gtest.h>

#include <QDir>
#include <QThread>
#include <fstream>

#include "exchange/exchange_texts.h"
#include "exchange/old_data.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/support/qt_app.h"
#include "ui/export_dialog.h"

namespace vl {
namespace {

using vltest::ExchangeTest;

// Drives the export and import dialog, the mail export and the search for an older installation on
// real files below the fixture's root folder. In the first test the archive written by one dialog
// is the input of a second dialog on another store, so the import half depends on the export half.
// The mail test starts a shell script in place of a mail program and reads back the arguments it
// logged. Environment variables belong to the whole process, so each test that sets some unsets
// them at its end.
class ExportDialogTest : public ExchangeTest {
  protected:
    // Qt needs its application object before the first widget is built, hence the TestApp call
    // here.
    void SetUp() override {
        ExchangeTest::SetUp();
        vltest::TestApp();
    }
    static void Shot(QWidget& w, const char* name) {
        const QString dir = QStringLiteral(VL_BIN_DIR "/../screenshots");
        QDir().mkpath(dir);
        w.show();
        QApplication::processEvents();
        w.grab().save(dir + "/" + name);
    }
    // Gives an empty text when nothing was reported, as back() on an empty list would be
    // undefined.
    std::string LastMessage() const {
        return messages.entries.empty() ? std::string() : messages.entries.back().text;
    }
};

TEST_F(ExportDialogTest, ExportsToAFileAndImportsIntoTheCurrentUser) {
    MakeSourceUser();
    UserStore source(data);
    ASSERT_TRUE(source.ChooseStartupUser({"jdoe", ""}));
    ExchangeContext ctx;
    ctx.store = &source;
    ctx.commonFolder = common;
    {
        TExportImport dialog(ctx, TExportImport::ExportPage);
        // Whatever name is typed, the archive's name is made safe.
        dialog.SetExportFile(QString::fromStdString((root / "Jane Doe's data.zip").string()));
        Shot(dialog, "export-dialog-export.png");
        ASSERT_TRUE(dialog.Export());
    }
    // The typed "Jane Doe's data.zip" loses its two spaces and its apostrophe, while the folder
    // stays as given.
    const auto archive = root / "JaneDoesdata.zip";
    ASSERT_TRUE(std::filesystem::exists(archive));
    EXPECT_EQ(LastMessage(), "The data of Jane Doe have been exported.\r\n\r\n" + archive.string());

    UserStore there(target / "Data");
    ASSERT_TRUE(there.ChooseStartupUser({"jdoe", "Jane_Doe"}));
    int refreshed = 0;
    ExchangeContext to;
    to.store = &there;
    to.commonFolder = target / "Common";
    to.imported = [&] { ++refreshed; };
    TExportImport dialog(to, TExportImport::ImportPage);
    // Not an archive: said so, nothing to import.
    const auto junk = root / "junk.zip";
    WriteFileAtomic(junk, std::vector<uint8_t>(100, 1));
    dialog.SetImportArchive(QString::fromStdString(junk.string()));
    EXPECT_FALSE(dialog.ImportButton()->isEnabled());
    EXPECT_TRUE(dialog.ImportInfo()->text().startsWith(
        QString::fromStdString(ExchangeText(kTextNotAnArchive))));
    // The archive: whose data, which parts.
    dialog.SetImportArchive(QString::fromStdString(archive.string()));
    EXPECT_TRUE(dialog.ImportButton()->isEnabled());
    EXPECT_EQ(dialog.ImportInfo()->text(), "This archive holds the data of Jane Doe.");
    EXPECT_TRUE(dialog.ImportResults()->isChecked());
    EXPECT_TRUE(dialog.ImportTutor()->isChecked());
    Shot(dialog, "export-dialog-import.png");
    ASSERT_TRUE(dialog.Import());
    // One call in total: choosing the junk file and the archive must not report an import.
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(LastMessage(),
              "The data have been imported.\r\n\r\n3 runs added, 0 were there already.");
    there.LoadResults(0);
    EXPECT_EQ(there.Results().size(), 3u);
    EXPECT_EQ(there.CurrentUser()->Record().LessonPointer(2, 2), 4);
}

TEST_F(ExportDialogTest, MailGetsTheArchiveAsOneArgumentAndOnlyAPlainAddress) {
    const auto log = root / "mail-args";
    const auto script = root / "fake-mail";
    {
        std::ofstream s(script);
        // The quoted "$@" and one printf for each argument put every argument on its own line, so
        // a path split at its spaces would show up as extra lines.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log.string()
          << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("VL_MAIL_COMMAND", script.c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    // The script runs beside the test, so this waits up to 200 times 10 ms for its log. The shell
    // creates the file before the first printf, hence the further 50 ms. Removing the log
    // afterwards makes the next call wait for the next run; when no log appears the result is
    // empty.
    auto readLog = [&] {
        for (int i = 0; i < 200 && !std::filesystem::exists(log); ++i)
            QThread::msleep(10);
        QThread::msleep(50);
        std::ifstream in(log);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        std::filesystem::remove(log);
        return lines;
    };
    const auto archive = root / "mail" / "Jane Doe; rm -rf ~.zip";
    std::filesystem::create_directories(archive.parent_path());
    WriteFileAtomic(archive, std::vector<uint8_t>(10, 0));
    ASSERT_TRUE(SendArchiveByMail(archive, "jane@example.org"));
    EXPECT_EQ(readLog(), (std::vector<std::string>{"--subject", "Virandole", "--attach",
                                                   archive.string(), "jane@example.org"}));
    ASSERT_TRUE(SendArchiveByMail(archive, "--utf8@x"));
    // Left are --subject, its text, --attach and the path; the mail is still sent.
    EXPECT_EQ(readLog().size(), 4u);  // no recipient that reads as an option

    // The export by mail: the archive stays for the mail client to read.
    MakeSourceUser();
    UserStore source(data);
    ASSERT_TRUE(source.ChooseStartupUser({"jdoe", ""}));
    ExchangeContext ctx;
    ctx.store = &source;
    ctx.commonFolder = common;
    ASSERT_TRUE(ExportByTag(ctx, 7));
    const auto args = readLog();
    // Stops here on a short list, since the next lines read entries 3 and 4.
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(args[4], "jane@example.org");
    EXPECT_EQ(std::filesystem::path(args[3]).filename(), "JaneDoe.zip");
    EXPECT_EQ(ReadUserArchive(args[3]).size(), 4u);
    unsetenv("VL_MAIL_COMMAND");
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(ExportDialogTest, TheOlderVersionIsFoundThroughItsSystemSettingsFile) {
    setenv("XDG_CONFIG_DIRS", (root / "xdg").c_str(), 1);
    EXPECT_EQ(OlderVersionInstallDir(), "");
    const auto install = root / "Program Files" / "Virandole";
    std::filesystem::create_directories(install / "Data");
    WriteFileAtomic(install / "Data" / "User.dat", std::vector<uint8_t>(8, 0));
    std::filesystem::create_directories(root / "xdg" / "Halvaro");
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the search below reads it.
    std::ofstream(root / "xdg" / "Halvaro" / "Virandole.ini")
        << "[General]\nInstallDir1=" << install.string() << "\n";
    const std::string dir = OlderVersionInstallDir();
    EXPECT_EQ(dir, install.string());
    auto found = FindOldData(dir);
    ASSERT_TRUE(found);
    // canonical resolves links on both sides, so two spellings of one folder compare equal.
    EXPECT_EQ(std::filesystem::canonical(*found), std::filesystem::canonical(install / "Data"));
    unsetenv("XDG_CONFIG_DIRS");
}

}  // namespace
}  // namespace vl
