// The dialogs of the first start and of courses: the file chooser's listing of the two folders,
// typed names and the course information; the user properties' limits and the stored record;
// the configuration wizard's pages and what it writes into the settings; the ranking of a
// high-score file. Screenshots of each go to $VL_SCREENSHOT_DIR (else build/screenshots).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <fstream>
#include <functional>

#include "base/messages.h"
#include "base/texts.h"
#include "core/language/language_loader.h"
#include "display/guitar_geometry.h"
#include "music/catalog.h"
#include "settings/registry.h"
#include "settings/settings_views.h"
#include "store/user_store.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "tutor/course_file.h"
#include "ui/config_wizard.h"
#include "ui/file_chooser.h"
#include "ui/ranking_window.h"
#include "ui/user_properties.h"

namespace vl {
namespace {

// Drives the dialogs the way a user would, by typing, clicking and closing, and then checks what
// they return and what they wrote. Modal dialogs block their caller, so a test first queues its
// actions with OnModal, then opens the dialog, and looks at the collected values after it has
// closed. The wizard is shown without blocking and is driven directly. Helper functions such as
// the name, ranking and settings rules are tested without any window. Tests that open a window
// call App first, which creates the application and loads the English texts they compare with.
QApplication& App() {
    QApplication& app = vltest::TestApp();
    // The texts are loaded once for the whole process. After a failure the flag stays false, so
    // the next test tries again and fails in its own name too.
    static bool loaded = false;
    if (!loaded) {
        loaded = LoadLanguageFile(VL_SOURCE_DIR "/Language/English.lan", kMainTexts);
        EXPECT_TRUE(loaded);
    }
    return app;
}

QString ShotDir() {
    const QByteArray dir = qgetenv("VL_SCREENSHOT_DIR");
    const QString d = dir.isEmpty() ? QStringLiteral(VL_BIN_DIR "/../screenshots") : QString(dir);
    // Creates the folder with its parents; saving an image does not create folders.
    QDir().mkpath(d);
    return d;
}

void Shot(QWidget* w, const char* name) {
    // grab renders the widget itself, so the picture does not depend on what else is on the
    // screen. The images are for looking at; no test compares them.
    w->grab().save(ShotDir() + "/" + name + ".png");
}

// Runs `act` on the modal dialog the next call opens (the dialog must be closed by it).
void OnModal(std::function<void(QWidget*)> act) {
    // A timer of 0 ms fires when an event loop next runs, and that is the loop of the modal
    // dialog. OnModal must therefore be called before the blocking call. The action may capture
    // locals of the test by reference, because that call returns after the action is done.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        // Leaves just this lambda when no dialog is open; the test function itself goes on.
        ASSERT_NE(w, nullptr);
        act(w);
    });
}

void WriteCourse(const std::filesystem::path& file, const std::string& title,
                 const std::string& author, const std::string& description) {
    tTutorHeaderV5 h;
    h.title = title;
    h.author = author;
    h.description = description;
    // The course has a header and the built-in chords but no lessons, which is enough for the
    // chooser and the ranking heading.
    const std::vector<uint8_t> bytes = CourseFileBytes(h, BuiltInCatalog(), {});
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the function returns.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A common folder with three courses, a damaged one and a setup; a personal folder with a
// course and two setups.
struct Folders {
    // root has to be declared first: members are initialised in this order, and the two paths
    // below are built from it.
    vltest::TempDir root{"vl_chooser"};
    std::filesystem::path common = root / "common", personal = root / "personal";
    Folders() {
        std::filesystem::create_directories(common);
        std::filesystem::create_directories(personal);
        // The names cover the cases of a listing: extensions in either case, a title that starts
        // in lower case, an empty title, a file that is no course, and a setup among the courses.
        WriteCourse(common / "Lesson.tut", "Basics", "Ana Teacher", "First steps");
        WriteCourse(common / "b.TUT", "advanced ear", "Bo", "Later");
        WriteCourse(common / "untitled.tut", "", "Cy", "");
        WriteText(common / "broken.tut", "not a course");
        WriteText(common / "shared.kel", "x");
        WriteCourse(personal / "Mine.tut", "My own course", "Me", "Mine");
        WriteText(personal / "zeta.kel", "x");
        WriteText(personal / "Alpha.KEL", "x");
    }
    ChooserFolders Chooser() const { return {common, personal, "Anna Berg"}; }
};

std::vector<std::string> Titles(const std::vector<ChooserEntry>& entries) {
    std::vector<std::string> t;
    // Title, file name and author are joined with bars, so that one comparison checks both the
    // order and the content.
    for (const ChooserEntry& e : entries)
        t.push_back(e.title + "|" + e.fileName + "|" + e.author);
    return t;
}

TEST(FileChooser, ListsCoursesByTitleWithAuthorAndSetupsByName) {
    Folders f;
    // The order is by title without regard to case; by byte value Basics would come before
    // advanced ear. The course without a title is listed under its file name, and the damaged file
    // and the setup are left out.
    EXPECT_EQ(Titles(ListChooserFolder(f.common, ChooserKind::Courses)),
              (std::vector<std::string>{"advanced ear|b.TUT|Bo", "Basics|Lesson.tut|Ana Teacher",
                                        "untitled.tut|untitled.tut|Cy"}));
    EXPECT_EQ(Titles(ListChooserFolder(f.personal, ChooserKind::Courses)),
              (std::vector<std::string>{"My own course|Mine.tut|Me"}));
    // Setups have no title of their own and no author, hence the repeated file name and the empty
    // last part.
    EXPECT_EQ(Titles(ListChooserFolder(f.personal, ChooserKind::Setups)),
              (std::vector<std::string>{"Alpha.KEL|Alpha.KEL|", "zeta.kel|zeta.kel|"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ListChooserFolder(f.root / "missing", ChooserKind::Courses).empty());
}

TEST(FileChooser, TypedNamesGetTheExtensionAndFindTheFileAsSpelledOnDisk) {
    struct Case {
        std::string name;
        ChooserKind kind;
        std::string expected;
    } cases[] = {{"lesson", ChooserKind::Courses, "lesson.tut"},
                 {"a.tut.bak", ChooserKind::Courses, "a.tut.bak.tut"},
                 {"A.TUT", ChooserKind::Courses, "A.TUT"},
                 {"mine.tutor", ChooserKind::Courses, "mine.tutor.tut"},
                 {"drill", ChooserKind::Setups, "drill.kel"},
                 {"drill.tut", ChooserKind::Setups, "drill.tut.kel"}};
    // The extension is added unless the name already ends in the one for its kind, whatever the
    // case. A.TUT stays as it is, mine.tutor does not end in .tut and gets it, and drill.tut
    // becomes drill.tut.kel when a setup is wanted.
    for (const Case& c : cases)
        EXPECT_EQ(WithChooserExtension(c.name, c.kind), c.expected) << c.name;

    Folders f;
    const auto entries = ListChooserFolder(f.common, ChooserKind::Courses);
    // The typed name is first completed to lesson.tut and then compared without regard to case.
    // The result uses the spelling on disk, which matters where file names are case-sensitive.
    EXPECT_EQ(ChosenPath(entries, f.common, "lesson", ChooserKind::Courses),
              f.common / "Lesson.tut");
    EXPECT_EQ(ChosenPath(entries, f.common, "B.tut", ChooserKind::Courses), f.common / "b.TUT");
    // Nothing matches, so the completed name is placed in the folder shown.
    EXPECT_EQ(ChosenPath(entries, f.common, "new", ChooserKind::Courses), f.common / "new.tut");
    // The whole name must match; the beginning of one is not enough, and -1 stands for no entry.
    EXPECT_EQ(MatchTypedName(entries, "less", ChooserKind::Courses), -1);
}

TEST(FileChooser, TheCourseDescriptionIsShownAsTextNotAsMarkup) {
    const QString html =
        CourseInfoHtml("<img src=x onerror=y> & more\r\nsecond line", "Author", "<i>Me</i>");
    // The special characters are escaped before the line break is turned into a tag, and CR LF
    // gives one break, not two. The tags in the result are those the function adds itself.
    EXPECT_TRUE(html.startsWith("&lt;img src=x onerror=y&gt; &amp; more<br>second line"))
        << html.toStdString();
    EXPECT_TRUE(html.endsWith("<p><b>Author:</b> &lt;i&gt;Me&lt;/i&gt;")) << html.toStdString();
    EXPECT_FALSE(html.contains("<img"));
    EXPECT_FALSE(html.contains("<i>"));
}

QTreeWidget* ListOf(QWidget* w) {
    return w->findChild<QTreeWidget*>("fileList");
}

QStringList Shown(QWidget* w) {
    QStringList names;
    QTreeWidget* list = ListOf(w);
    // Column 0 is the name the user sees, read from top to bottom.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

TEST(FileChooser, SwitchesBetweenTheTwoFoldersAndRemembersTheOneShown) {
    App();
    Folders f;
    SettingsRecord settings = DefaultSettingsBlock();
    QStringList common, personal;
    QString personalEntry;
    OnModal([&](QWidget* w) {
        // Read before anything is switched: with default settings the chooser starts in the common
        // folder.
        common = Shown(w);
        for (QAction* a : w->findChildren<QAction*>())
            if (a->objectName() == "viewDetails") a->trigger();
        Shot(w, "file-chooser");
        auto* folders = w->findChild<QComboBox*>("folderBox");
        personalEntry = folders->itemText(1);
        folders->setCurrentIndex(1);
        // Setting the index from code does not make a combo box emit activated, which Qt keeps for
        // choices by the user. The signal is therefore sent by hand.
        emit folders->activated(1);
        personal = Shown(w);
        auto* name = w->findChild<QLineEdit*>("fileName");
        name->clear();
        QTest::keyClicks(name, "mine");
        // Return accepts the dialog with the typed name, which is found as Mine.tut in the folder
        // now shown.
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Blocks until the queued action has closed the dialog; the captured lists are filled from
    // here on.
    const auto chosen = ChooseCourseFile(nullptr, f.Chooser(), settings);
    EXPECT_EQ(common, (QStringList{"advanced ear", "Basics", "untitled.tut"}));
    EXPECT_EQ(personal, (QStringList{"My own course"}));
    EXPECT_EQ(personalEntry, "Personal folder of Anna Berg");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (f.personal / "Mine.tut").string());
    // The next chooser starts in the folder shown last.
    EXPECT_EQ(settings.Get(setting::kCommonDefaultFolder), f.personal.string());
    // The view chosen through the details action is kept in the settings as well.
    EXPECT_EQ(settings.Get(setting::kChooserCourseView), 3);
    QStringList again;
    OnModal([&](QWidget* w) {
        again = Shown(w);
        // Closing the dialog is a cancel, so the call returns no path.
        w->close();
    });
    EXPECT_FALSE(ChooseCourseFile(nullptr, f.Chooser(), settings));
    EXPECT_EQ(again, (QStringList{"My own course"}));
}

TEST(FileChooser, TypingSelectsTheEntryAndOpensItWithTheExtension) {
    App();
    Folders f;
    SettingsRecord settings = DefaultSettingsBlock();
    // Names the starting folder outright, so the test does not rest on the default.
    settings.Set(setting::kCommonDefaultFolder, f.common.string());
    QString selected, information;
    OnModal([&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileName");
        name->clear();
        QTest::keyClicks(name, "lesson");
        // Column 1 holds the file name. The entry is selected by typing alone, before Return is
        // pressed.
        selected = ListOf(w)->currentItem() ? ListOf(w)->currentItem()->text(1) : QString();
        // Queued from inside the first action, since the information window is modal as well. The
        // click below opens that window and its loop runs this action, and the click returns once
        // the window is closed.
        OnModal([&](QWidget* info) {
            if (auto* text = info->findChild<QTextBrowser*>()) information = text->toPlainText();
            info->close();
        });
        w->findChild<QPushButton*>("information")->click();
        QTest::keyClick(name, Qt::Key_Return);
    });
    const auto chosen = ChooseCourseFile(nullptr, f.Chooser(), settings);
    EXPECT_EQ(selected, "Lesson.tut");
    EXPECT_TRUE(information.startsWith("First steps")) << information.toStdString();
    EXPECT_TRUE(information.contains("Author: Ana Teacher")) << information.toStdString();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (f.common / "Lesson.tut").string());
}

TEST(FileChooser, SavingAsksBeforeReplacingAndOpeningWantsAFileThatIsThere) {
    App();
    Folders f;
    SettingsRecord settings = DefaultSettingsBlock();
    RecordingMessageSink sink;
    // The recorder hands these answers out in order: the first question gets No, the second Yes.
    sink.answers = {MsgResult::No, MsgResult::Yes};
    SetMessageSink(&sink);
    // A setup that is saved under its name starts at that file. Replacing it is refused once,
    // then agreed to.
    std::vector<std::string> shown;
    bool openAfterNo = false;
    OnModal([&](QWidget* w) {
        for (const QString& s : Shown(w))
            shown.push_back(s.toStdString());
        auto* name = w->findChild<QLineEdit*>("fileName");
        // The name field starts with the file given to the chooser.
        EXPECT_EQ(name->text(), "zeta.kel");
        // Another case and no extension still mean the file on disk, so the question about
        // replacing it must come up.
        name->setText("ZETA");
        QTest::keyClick(name, Qt::Key_Return);
        // After No the dialog has to stay open for another name. The next Return asks the same
        // question again, and Yes then closes it.
        openAfterNo = w->isVisible();
        QTest::keyClick(name, Qt::Key_Return);
    });
    const auto replaced =
        ChooseSetupFile(nullptr, true, f.Chooser(), settings, (f.personal / "zeta.kel").string());
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha.KEL", "zeta.kel"}));
    EXPECT_TRUE(openAfterNo);
    ASSERT_TRUE(replaced);
    // The path keeps the name as it is on disk, not as ZETA was typed.
    EXPECT_EQ(replaced->path, (f.personal / "zeta.kel").string());
    ASSERT_EQ(sink.entries.size(), 2u);
    EXPECT_EQ(sink.entries[0].text, "The file zeta.kel exists already. Do you want to replace it?");

    // A new name is saved with the extension, without a question.
    OnModal([&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileName");
        name->setText("drill");
        QTest::keyClick(name, Qt::Key_Return);
    });
    const auto saved = ChooseSetupFile(nullptr, true, f.Chooser(), settings);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->path, (f.personal / "drill.kel").string());
    EXPECT_FALSE(saved->older);
    // The count is still that of the first part, so nothing was asked for a new name.
    EXPECT_EQ(sink.entries.size(), 2u);
    // Setups remember their folder in a setting separate from the one for courses.
    EXPECT_EQ(settings.Get(setting::kPersonalDefaultFolder), f.personal.string());

    // Opening a name that is not there says so and stays open.
    bool openAfterMissing = false;
    OnModal([&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileName");
        name->setText("nothing");
        QTest::keyClick(name, Qt::Key_Return);
        openAfterMissing = w->isVisible();
        // The refused name leaves the dialog open, so it has to be closed here or the call below
        // would never return.
        w->close();
    });
    EXPECT_FALSE(ChooseSetupFile(nullptr, false, f.Chooser(), settings));
    EXPECT_TRUE(openAfterMissing);
    ASSERT_EQ(sink.entries.size(), 3u);
    EXPECT_EQ(sink.entries[2].text,
              "The file " + (f.personal / "nothing.kel").string() + " does not exist.");
    // The sink is a local variable and must be detached before it goes out of scope.
    SetMessageSink(nullptr);
}

// ---- user properties -----------------------------------------------------------------------

// Key presses that carry each character of the text, as a keyboard layout with them sends.
void TypeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // The character travels as the text of the event and the key code stays unknown, so
        // letters without a key code of their own can be typed too. sendEvent delivers at once, so
        // the field is up to date when the loop ends.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

TEST(UserProperties, TextsAreCutToTheirStoredBytesBetweenCharacters) {
    struct Case {
        QString text;
        size_t max;
        QString expected;
    } cases[] = {
        {QString(40, 'a'), 31, QString(31, 'a')},
        {QString(31, 'a'), 31, QString(31, 'a')},
        // é is one byte of the code page, as every character it holds.
        {QString(40, QChar(0xE9)), 31, QString(31, QChar(0xE9))},
        // A character outside the code page is stored as one '?' and never split in two.
        {QString("ab") + QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(40), 31,
         QString("ab") + QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(29)},
        {QString(200, 'm'), 127, QString(127, 'm')},
    };
    for (const Case& c : cases) {
        // The limit counts stored bytes, not UTF-16 units. With 31 bytes, ab takes two and leaves
        // room for 29 notes at one byte each, although those 29 notes are 58 units in the QString.
        const QString cut = CutToStoredBytes(c.text, c.max);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString();
        // A text that ends in a high surrogate would have lost the second half of its last
        // character.
        EXPECT_FALSE(!cut.isEmpty() && cut.back().isHighSurrogate());
    }
}

TEST(UserProperties, OkStoresBothTextsAndTheSavedRecordHasAValidChecksum) {
    App();
    vltest::TempDir data("vl_userprops");
    UserStore store(data.path());
    TFileUserV5 user = DefaultUserRecord();
    user.SetUserName("ANNA");
    user.SetFullName("Anna");
    // The first save creates the record that the later save has to replace.
    ASSERT_TRUE(store.SaveUser(user, true));

    QString typedName;
    OnModal([&](QWidget* w) {
        Shot(w, "user-properties");
        auto* name = w->findChild<QLineEdit*>("fullName");
        auto* email = w->findChild<QLineEdit*>("email");
        // With everything selected, the first typed character replaces the old name.
        name->selectAll();
        // The field takes 31 characters: Anna_ is 5, Bergström- 10, Lindqvist- 10 and Øster- 6.
        // The rest of the typed name is dropped. In UTF-8 those 31 would be 33 bytes, so the limit
        // is not one of UTF-8 bytes.
        TypeText(name, QString::fromUtf8("Anna_Bergström-Lindqvist-Øster-Åberg"));
        typedName = name->text();
        email->setText("anna@example.org");
        // Return in a text field accepts the dialog as the OK button does.
        QTest::keyClick(email, Qt::Key_Return);
    });
    TFileUserV5 edited = user;
    ASSERT_TRUE(EditUserProperties(nullptr, edited));
    // Typing stops at 31 characters.
    EXPECT_EQ(typedName, QString::fromUtf8("Anna_Bergström-Lindqvist-Øster-"));
    EXPECT_EQ(edited.FullName(), "Anna_Bergström-Lindqvist-Øster-");
    EXPECT_EQ(edited.Email(), "anna@example.org");
    ASSERT_TRUE(store.SaveUser(edited, true));

    for (const auto& file : {store.UsersFile(), store.UsersBackupFile()}) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto records = LoadRecords<TFileUserV5>(bytes);
        // One record in each file shows that the second save replaced the first and did not add to
        // it.
        ASSERT_EQ(records.size(), 1u) << file;
        EXPECT_TRUE(records[0].CrcOk()) << file;
        EXPECT_EQ(records[0].FullName(), "Anna_Bergström-Lindqvist-Øster-");
        EXPECT_EQ(records[0].Email(), "anna@example.org");
    }

    // Cancel keeps the record as it was.
    OnModal([](QWidget* w) {
        w->findChild<QLineEdit*>("fullName")->setText("Someone else");
        // Escape rejects the dialog after a field has been changed, so the changed text must not
        // reach the record.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    TFileUserV5 unchanged = edited;
    EXPECT_FALSE(EditUserProperties(nullptr, unchanged));
    EXPECT_EQ(unchanged, edited);
}

// ---- configuration wizard ------------------------------------------------------------------

TEST(ConfigWizard, PagesAreDueOnTheFirstStartWithoutADeviceAndWithoutAnInstrument) {
    struct Case {
        bool first;
        std::string stored;
        uint8_t instrument;
        bool sound, instrumentPage;
    } cases[] = {{true, "Built-in synthesizer", 4, true, true},
                 {false, "", 1, true, false},
                 {false, "Built-in synthesizer", 4, false, true},
                 {false, "Built-in synthesizer", 2, false, false},
                 {true, "Built-in synthesizer", 3, true, false}};
    // The two pages are decided separately. Sound is due on a first start or when no device name
    // is stored; the instrument page is due when the record holds 4, whichever start it is. The
    // last case is a first start with instrument 3 and gets the sound page alone.
    for (const Case& c : cases) {
        SettingsRecord r = DefaultSettingsBlock();
        r.Set(setting::kInputInstrument, c.instrument);
        const ConfigWizardPages p = PrepareConfigWizard(c.first, c.stored, r);
        EXPECT_EQ(p.sound, c.sound) << c.first << c.stored << int(c.instrument);
        EXPECT_EQ(p.instrument, c.instrumentPage) << c.first << c.stored << int(c.instrument);
    }
    EXPECT_EQ(DefaultSettingsBlock().Get(setting::kInputInstrument), kInstrumentNotChosen);
    // The row counts from 0. A stored name that is not in the list, or an empty one, gives the
    // first row.
    EXPECT_EQ(WizardDeviceRow({"Built-in", "Port A", "Port B"}, "Port B"), 2);
    EXPECT_EQ(WizardDeviceRow({"Built-in", "Port A"}, "Unplugged keyboard"), 0);
    EXPECT_EQ(WizardDeviceRow({"Built-in", "Port A"}, ""), 0);
}

TEST(ConfigWizard, TheInstrumentSetsTheAnswerInputsOfEveryExercise) {
    // Each input is one bit and a setting holds their sum. Piano with buttons and staff is 2 + 1 +
    // 8 = 11.
    const uint8_t buttons = 1, piano = 2, guitar = 4, staff = 8;
    struct Case {
        int instrument, height;
        // The height decides how many inputs fit: for the piano all three at 1024, without the
        // staff at 600, and at 500 the piano alone. The instrument's own input is present at every
        // height.
        uint8_t set;
    } cases[] = {{kInstrumentPiano, 1024, uint8_t(piano | buttons | staff)},
                 {kInstrumentPiano, 600, uint8_t(piano | buttons)},
                 {kInstrumentPiano, 500, piano},
                 {kInstrumentStrings, 1024, uint8_t(guitar | buttons | staff)},
                 {kInstrumentOther, 1024, uint8_t(staff | buttons)},
                 {kInstrumentOther, 400, staff}};
    for (const Case& c : cases) {
        SettingsRecord r = DefaultSettingsBlock();
        // Entry 12 lies past the twelve exercises. Its value is taken before the call to show that
        // the call stops at entry 11.
        const uint8_t beyond = r.Get(setting::kAnswerInput[12]);
        ApplyInstrumentChoice(r, {c.instrument, 0, false}, c.height);
        EXPECT_EQ(r.Get(setting::kInputInstrument), c.instrument);
        for (size_t e = 0; e < 12; ++e)
            EXPECT_EQ(r.Get(setting::kAnswerInput[e]), c.set) << c.instrument << " " << c.height;
        EXPECT_EQ(r.Get(setting::kAnswerInput[12]), beyond);
    }
    // Strings keep their tuning and hand; the others leave the guitar as it was.
    SettingsRecord r = DefaultSettingsBlock();
    ApplyInstrumentChoice(r, {kInstrumentStrings, 5, true}, 1024);
    EXPECT_EQ(ReadGuitarView(r).tuning, 5);
    EXPECT_TRUE(ReadGuitarView(r).leftHanded);
    SettingsRecord p = DefaultSettingsBlock();
    // The same tuning and hand are passed with the piano, and the guitar settings must not take
    // them over.
    ApplyInstrumentChoice(p, {kInstrumentPiano, 5, true}, 1024);
    EXPECT_EQ(ReadGuitarView(p).tuning, ReadGuitarView(DefaultSettingsBlock()).tuning);
    EXPECT_FALSE(ReadGuitarView(p).leftHanded);
}

TEST(ConfigWizard, ASwitchOfTheComputerLeavesTheWizardOut) {
    vltest::TempDir dir("vl_wizard_reg");
    Registry none(dir / "system.ini", dir / "user.ini");
    // Neither file exists yet, and a missing switch leaves the wizard on.
    EXPECT_FALSE(ConfigWizardSwitchedOff(none));
    WriteText(dir / "system.ini", "[5.0]\nConfigWizard=FALSE\n");
    EXPECT_TRUE(ConfigWizardSwitchedOff(Registry(dir / "system.ini", dir / "user.ini")));
    WriteText(dir / "system.ini", "[5.0]\nConfigWizard=TRUE\n");
    WriteText(dir / "user.ini", "[5.0]\nFirsttime=FALSE\nConfigWizard=FALSE\n");
    // The user's value wins over the TRUE in the system file.
    EXPECT_TRUE(ConfigWizardSwitchedOff(Registry(dir / "system.ini", dir / "user.ini")));
    // The switch appended to a file that has the section already (as the test homes do).
    WriteText(dir / "user.ini", "[5.0]\nFirsttime=FALSE\n\n[5.0]\nConfigWizard=FALSE\n");
    Registry appended(dir / "system.ini", dir / "user.ini");
    EXPECT_TRUE(ConfigWizardSwitchedOff(appended));
    // A repeated section adds to the first one; the key set before it can still be read.
    EXPECT_EQ(appended.UserValue("5.0/Firsttime"), "FALSE");
}

std::vector<std::string> Tunings() {
    std::vector<std::string> t;
    // Twelve captions, so the index in the tuning box is also the tuning number that the settings
    // keep.
    for (int i = 0; i < 12; ++i)
        t.push_back(TuningCaption(i));
    return t;
}

TEST(ConfigWizard, TheSoundPageOpensTheChosenDeviceAndTheStringsPageTakesItsTuning) {
    App();
    // The callbacks below capture these by reference. They are declared before the wizard and so
    // outlive it.
    std::vector<std::string> opened;
    std::vector<int> volumes;
    int tests = 0;
    ConfigWizardDevices devices;
    devices.outputs = {"Built-in synthesizer", "Port A"};
    // A name that is not among the outputs, as when a device was unplugged since the last start.
    devices.stored = "Gone keyboard";
    devices.volume = 200;
    devices.open = [&](const std::string& name) { opened.push_back(name); };
    devices.setVolume = [&](int v) { volumes.push_back(v); };
    devices.playTest = [&] { ++tests; };
    SettingsRecord settings = DefaultSettingsBlock();
    // Both pages are asked for. The wizard is shown without a blocking call, so no action has to
    // be queued.
    TConfigWizard wizard(nullptr, {true, true}, devices, Tunings(), settings);
    wizard.show();
    auto* list = wizard.findChild<QListWidget*>("outputDevices");
    auto* next = wizard.findChild<QPushButton*>("next");
    auto* back = wizard.findChild<QPushButton*>("back");
    // The stored device is gone: the first is selected, and nothing is opened yet.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(wizard.findChild<QSlider*>("volume")->value(), 200);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_EQ(next->text(), "&Next >");
    Shot(&wizard, "config-wizard-sound");
    // A change of row opens that device; selecting the first row when the page was built did not.
    list->setCurrentRow(1);
    wizard.findChild<QSlider*>("volume")->setValue(128);
    wizard.findChild<QPushButton*>("playTest")->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"Port A"}));
    // One entry alone: the starting volume of 200 was shown on the slider but not sent to the
    // device.
    EXPECT_EQ(volumes, (std::vector<int>{128}));
    EXPECT_EQ(tests, 1);

    next->click();
    EXPECT_EQ(wizard.CurrentPage(), 1);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(next->text(), "&Finish");
    auto* tuning = wizard.findChild<QComboBox*>("tuning");
    // The tuning belongs to string instruments and stays locked until they are chosen.
    EXPECT_FALSE(tuning->isEnabled());
    wizard.findChild<QAbstractButton*>("strings")->click();
    EXPECT_TRUE(tuning->isEnabled());
    tuning->setCurrentIndex(3);
    wizard.findChild<QCheckBox*>("leftHanded")->setChecked(true);
    Shot(&wizard, "config-wizard-instrument");
    // On the last page the same button finishes the wizard.
    next->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.ChosenDevice(), "Port A");
    EXPECT_EQ(wizard.ChosenVolume(), 128);
    ASSERT_TRUE(wizard.InstrumentChosen());
    // The test applies the choice itself, with a height at which all inputs fit. For strings that
    // is 1 + 4 + 8: buttons, guitar and staff.
    ApplyInstrumentChoice(settings, wizard.Choice(), 1024);
    EXPECT_EQ(settings.Get(setting::kInputInstrument), kInstrumentStrings);
    EXPECT_EQ(settings.Get(setting::kAnswerInput[0]), 1 | 4 | 8);
    EXPECT_EQ(ReadGuitarView(settings).tuning, 3);
    EXPECT_TRUE(ReadGuitarView(settings).leftHanded);
}

TEST(ConfigWizard, OnlyTheInstrumentPageWhenTheSoundIsSetUp) {
    App();
    SettingsRecord settings = DefaultSettingsBlock();
    // With no sound page the devices can be left empty: the callbacks are unset and must not be
    // called.
    TConfigWizard wizard(nullptr, {false, true}, {}, Tunings(), settings);
    wizard.show();
    // Pages keep their numbers, so the instrument page is 1 even when it is the one page shown.
    // There is nothing to go back to, and the button already says Finish.
    EXPECT_EQ(wizard.CurrentPage(), 1);
    EXPECT_FALSE(wizard.findChild<QPushButton*>("back")->isEnabled());
    EXPECT_EQ(wizard.findChild<QPushButton*>("next")->text(), "&Finish");
    wizard.findChild<QAbstractButton*>("piano")->click();
    wizard.Next();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Without the sound page no device is chosen, and the empty name tells the caller so.
    EXPECT_EQ(wizard.ChosenDevice(), "");
    EXPECT_EQ(wizard.Choice().instrument, kInstrumentPiano);
}

// ---- ranking window ------------------------------------------------------------------------

// A course of two lessons per offered exercise: exercise e has lessons T[e-1]..T[e]-1.
HighScoreCourse Course() {
    HighScoreCourse c;
    c.title = "Standard course";
    // Exercise 4 starts and ends at 6, so it has no lessons, and exercise 5 has lessons 6 and 7.
    const int16_t table[20] = {0, 2, 4, 6, 6, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0};
    std::copy(std::begin(table), std::end(table), c.table.begin());
    return c;
}

struct Scores {
    vltest::TempDir dir{"vl_ranking"};
    // The course file itself is never written. The path gives the score file its place, and
    // Course() supplies the title and table stored in it.
    std::filesystem::path course = dir / "Stdtut_English.tut";
    void Add(uint16_t id, const std::string& name, const std::string& cls, int exercise, int points,
             int lesson) {
        // ASSERT_TRUE returns without a value, which a constructor does not allow under
        // GoogleTest's rules, so it stands in this void function. A failure leaves Add, and the
        // constructor carries on.
        ASSERT_TRUE(UpdateHighScore(
            course, [] { return std::optional(Course()); }, {id, name, cls}, exercise, points,
            lesson));
    }
    Scores() {
        // The totals follow from these calls: Bo has 50, Anna 30 + 5 = 35, Cy 20 + 10 = 30 and Dee
        // 0. Users 1 and 3 appear twice and must be added up under their id.
        Add(1, "Anna_Berg", "2b", 1, 30, 1);
        Add(2, "Bo", "", 2, 50, 1);
        Add(3, "Cy Dahl", "2b", 3, 20, 2);
        Add(3, "Cy Dahl", "2b", 1, 10, 2);
        Add(4, "Dee", "", 5, 0, 1);
        Add(1, "Anna_Berg", "2b", 5, 5, 1);
    }
};

std::vector<std::string> Rows(const std::vector<RankingRow>& rows) {
    std::vector<std::string> r;
    for (const RankingRow& row : rows)
        r.push_back(
            (row.position + "|" + row.score + "|" + row.name + "|" + row.className).toStdString());
    return r;
}

TEST(Ranking, UsersAreRankedByTheChosenSumWithTheirDisplayNames) {
    Scores s;
    const auto list = ReadHighScores(HighScoreFileOf(s.course));
    ASSERT_TRUE(list);
    // The choices in the order offered: 0 is the total, the others are exercise numbers. Exercise
    // 4 has no entry.
    EXPECT_EQ(RankingChoices(), (std::vector<int>{0, 3, 2, 1, 5}));
    // Anna and Cy have equal totals: both listed, one after the other; Dee has no points.
    EXPECT_EQ(Rows(RankingRows(*list, 0)),
              (std::vector<std::string>{"     1.|    50|Bo|", "     2.|    35|Anna Berg|2b",
                                        "     3.|    30|Cy Dahl|2b"}));
    // For a single exercise just its own points count: Anna's 5 from exercise 5 are left out, and
    // users without points in exercise 1 do not appear.
    EXPECT_EQ(Rows(RankingRows(*list, 1)), (std::vector<std::string>{"     1.|    30|Anna Berg|2b",
                                                                     "     2.|    10|Cy Dahl|2b"}));
    EXPECT_EQ(Rows(RankingRows(*list, 3)), (std::vector<std::string>{"     1.|    20|Cy Dahl|2b"}));
    // Underscores become spaces for display, and a space at the end is removed.
    EXPECT_EQ(RankingName("Anna_Berg"), "Anna Berg");
    EXPECT_EQ(RankingName("Bo "), "Bo");
}

TEST(Ranking, TheWindowSelectsTheCurrentUserAndFollowsTheChoice) {
    App();
    Scores s;
    QString heading;
    QStringList total, byInterval;
    QString selected;
    OnModal([&](QWidget* w) {
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().startsWith("High score for")) heading = l->text();
        auto* table = w->findChild<QTreeWidget*>("ranking");
        // Column 2 is the name; the position and the score stand before it.
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            total << table->topLevelItem(i)->text(2);
        selected = table->currentItem() ? table->currentItem()->text(2) : QString();
        Shot(w, "ranking-window");
        // The index is a place in the list of choices, not an exercise number: place 1 holds
        // exercise 3. The table is refilled within this call, so it can be read straight
        // afterwards.
        w->findChild<QComboBox*>("sumChoice")->setCurrentIndex(1);  // interval comparison
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            byInterval << table->topLevelItem(i)->text(2);
        w->close();
    });
    // User 3 is Cy, ranked last in the total, so the selection cannot be a default on the first
    // row.
    ShowHighScores(nullptr, s.course, 3);
    // The title comes from the score file, as there is no course file to read it from.
    EXPECT_EQ(heading, "High score for Standard course");
    EXPECT_EQ(total, (QStringList{"Bo", "Anna Berg", "Cy Dahl"}));
    EXPECT_EQ(selected, "Cy Dahl");
    EXPECT_EQ(byInterval, (QStringList{"Cy Dahl"}));
}

}  // namespace
}  // namespace vl

namespace vl {
namespace {

// Covers the two ways to an empty table. An empty path means no course was chosen, and the note
// about missing scores stays hidden. A course without a score file is named in the heading, with
// its title read from the course file, and the note is shown.
TEST(Ranking, WithoutACourseOrWithoutScoresTheWindowSaysSo) {
    App();
    vltest::TempDir dir("vl_ranking_empty");
    const auto course = dir / "Mine.tut";
    WriteCourse(course, "My course", "Me", "");
    struct Case {
        std::filesystem::path file;
        QString heading;
        bool noScores;
    } cases[] = {{{}, "No tutor course has been chosen yet.", false},
                 {course, "High score for My course", true}};
    for (const Case& c : cases) {
        QStringList headings;
        bool noScores = false;
        // Starts at a count no table can have, so the check for 0 fails if the queued action never
        // ran.
        int rows = -1;
        OnModal([&](QWidget* w) {
            // Hidden labels are passed over, as their texts could hold the expected heading
            // without the user seeing it.
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible()) headings << l->text();
            noScores = w->findChild<QLabel*>("noScores")->isVisible();
            rows = w->findChild<QTreeWidget*>("ranking")->topLevelItemCount();
            w->close();
        });
        ShowHighScores(nullptr, c.file, 1);
        EXPECT_TRUE(headings.contains(c.heading)) << headings.join(" / ").toStdString();
        EXPECT_EQ(noScores, c.noScores);
        EXPECT_EQ(rows, 0);
    }
}

}  // namespace
}  // namespace vl
