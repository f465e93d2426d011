// The help pages and the help window: every topic the program can ask for has a page, every
// link of the pages leads somewhere, and F1 opens the page of the window in front.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/qt_app.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/help_window.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

// Checks the help from the program's side and from the pages' side. Topic numbers are gathered by
// searching the sources as text, looked up in the page table, and the table's pages and their
// links are then followed on disk, so the source tree must be present when the tests run. The
// later tests open the help window on the same pages, first directly and then through F1, where
// the topic comes from the focused control, its window, the window's object name or a fallback.
// The folder source and the key handler are shared by the whole process.
fs::path Source() {
    return VL_SOURCE_DIR;
}
fs::path Pages() {
    return Source() / "help" / "English";
}

// A file that cannot be opened gives an empty text and no error, which is why Unresolved checks
// for the file first.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects the double-quoted values of id and name attributes, whatever element they stand in;
// single-quoted ones are not seen. The raw string needs its rx delimiter because the pattern
// itself contains a bracket followed by a quote.
std::set<std::string> IdsOf(const std::string& html) {
    std::set<std::string> ids;
    static const std::regex id(R"rx(\b(?:id|name)="([^"]+)")rx");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator();
         ++it)
        ids.insert((*it)[1]);
    return ids;
}

// Whether "page.html" or "page.html#anchor" names a page of the folder with that anchor.
std::string Unresolved(const fs::path& folder, const std::string& target) {
    // For "a.html#x" the file is "a.html" and the anchor "x"; without a # the substr takes the
    // whole target. An empty result means resolved, otherwise it is the reason, which the callers'
    // EXPECT_EQ prints.
    const std::string file = target.substr(0, target.find('#'));
    if (!fs::is_regular_file(folder / file)) return "no file " + file;
    if (target.find('#') != std::string::npos) {
        const std::string anchor = target.substr(target.find('#') + 1);
        if (!IdsOf(ReadFile(folder / file)).count(anchor)) return "no anchor " + target;
    }
    return {};
}

// Every help topic number the windows use: the constants of the help namespace, the topic
// constants and literals of the windows' sources and the setup pages, and the topics of the
// exercise actions.
std::set<int> TopicsTheProgramAsksFor() {
    std::set<int> topics;
    const std::string dialogs = ReadFile(Source() / "ui" / "dialogs.h");
    // Cuts the help namespace out of the header by its exact opening and closing text. With the
    // opening gone substr throws, and with the closing comment changed the cut runs on to the end
    // of the file.
    const std::string helpNs =
        dialogs.substr(dialogs.find("namespace help {"),
                       dialogs.find("}  // namespace help") - dialogs.find("namespace help {"));
    // Finds only constants spelled as constexpr int k..., with a plain decimal value.
    static const std::regex constant(R"(constexpr int k\w+ = (\d+);)");
    for (auto it = std::sregex_iterator(helpNs.begin(), helpNs.end(), constant);
         it != std::sregex_iterator(); ++it)
        topics.insert(std::stoi((*it)[1]));
    // Any five-digit number from 10000 in a help context of the sources.
    static const std::regex literal(R"((?:[Hh]elp\w*\s*=\s*|,\s*)(100\d\d)\b)");
    // The pattern takes 10000 to 10099 after a help name's equals sign or after any comma: "Foo(w,
    // 10042)" yields 10042, 10142 yields nothing. A number of that range used for something else
    // after a comma would therefore need a page as well. Subfolders are not searched.
    for (const fs::path& folder : {Source() / "ui", Source() / "setup"})
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string text = ReadFile(e.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), literal);
                 it != std::sregex_iterator(); ++it)
                topics.insert(std::stoi((*it)[1]));
        }
    for (int n = 0; n <= 12; ++n)
        topics.insert(ExerciseHelpTopic(n));
    return topics;
}

TEST(HelpPages, EveryTopicTheProgramAsksForHasItsOwnPage) {
    // The fixed list below guards the search itself: if a pattern stopped matching, the set would
    // shrink and the loop over it would pass with less to check.
    const std::set<int> topics = TopicsTheProgramAsksFor();
    // The setup pages, the menu, the editor, the shortcut list and the theory topics at least.
    for (int t : {10002, 10003, 10007, 10013, 10014, 10019, 10020, 10039, 10042, 10046})
        EXPECT_TRUE(topics.count(t)) << t;
    std::set<int> inTable;
    for (const HelpPage& p : HelpPages()) {
        EXPECT_TRUE(inTable.insert(p.topic).second) << "topic twice in the table: " << p.topic;
        EXPECT_EQ(Unresolved(Pages(), p.page), "") << p.topic;
    }
    for (int t : topics) {
        EXPECT_TRUE(inTable.count(t)) << "no page for help topic " << t;
        // Unknown numbers answer index.html too, as 12345 does below, so only the contents topic
        // may give that page.
        if (t != help::kContents) {
            EXPECT_NE(HelpPageFor(t), "index.html") << t;
        }
    }
    // The dialogs known by their object name still carry that name.
    std::string sources;
    for (const auto& e : fs::directory_iterator(Source() / "ui"))
        if (e.path().extension() == ".cpp") sources += ReadFile(e.path());
    // The table is keyed by object name, and a renamed dialog would lose its topic without any
    // error from the compiler.
    for (const auto& [window, topic] : WindowHelpTopics()) {
        EXPECT_NE(sources.find(std::string("setObjectName(\"") + window + "\")"), std::string::npos)
            << "no window " << window;
        EXPECT_TRUE(inTable.count(topic)) << window;
    }
    EXPECT_EQ(HelpPageFor(help::kExerciseMenu), "exercise-menu.html");
    EXPECT_EQ(HelpPageFor(help::kExerciseSetup), "exercise-setup.html");
    EXPECT_EQ(HelpPageFor(help::kKeyboardShortcuts), "shortcuts.html");
    EXPECT_EQ(HelpPageFor(12345), "index.html");
    EXPECT_EQ(ExerciseHelpTopic(0), 10019);
    EXPECT_EQ(ExerciseHelpTopic(1), 10003);
    EXPECT_EQ(ExerciseHelpTopic(3), 10002);
    EXPECT_EQ(ExerciseHelpTopic(5), 10007);
}

TEST(HelpPages, EveryLinkResolvesAndEveryPageIsInTheContents) {
    std::set<std::string> linked{"index.html"}, files;
    // The * lets an empty href match, so that it is reported below instead of being skipped.
    static const std::regex href(R"rx(\b(?:href|src)="([^"]*)")rx");
    for (const auto& e : fs::directory_iterator(Pages())) {
        const std::string name = e.path().filename().string();
        ASSERT_EQ(e.path().extension(), ".html") << "not a page: " << name;
        files.insert(name);
        const std::string html = ReadFile(e.path());
        EXPECT_NE(html.find("<title>"), std::string::npos) << name;
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos) << name;
        int links = 0;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), href);
             it != std::sregex_iterator(); ++it, ++links) {
            std::string target = (*it)[1];
            ASSERT_FALSE(target.empty()) << name;
            // Pages of the web open in the browser; the help has none built in.
            EXPECT_EQ(target.find("://"), std::string::npos) << name << ": " << target;
            // A link inside the page gets the page's own name: "#top" in results.html becomes
            // "results.html#top".
            if (target[0] == '#') target = name + target;
            EXPECT_EQ(Unresolved(Pages(), target), "") << "in " << name;
            // Only links from the contents count, so a page reached just from another page fails
            // the comparison at the end.
            if (name == "index.html") linked.insert(target.substr(0, target.find('#')));
        }
        if (name != "index.html") {
            EXPECT_GT(links, 0) << name << " leads nowhere";
        }
    }
    EXPECT_GE(files.size(), 20u);
    EXPECT_EQ(linked, files) << "every page is reachable from the contents";
}

TEST(HelpPages, TheLanguagesHelpFolderFallsBackToEnglish) {
    vltest::TempDir root;
    EXPECT_EQ(HelpFolderFor(root.path(), "English"), fs::path());
    fs::create_directories(root / "English");
    std::ofstream(root / "English" / "index.html") << "<title>x</title>";
    EXPECT_EQ(HelpFolderFor(root.path(), "English"), root / "English");
    EXPECT_EQ(HelpFolderFor(root.path(), "Deutsch"), root / "English");
    EXPECT_EQ(HelpFolderFor(root.path(), ""), root / "English");
    fs::create_directories(root / "Dansk");
    std::ofstream(root / "Dansk" / "index.html") << "<title>x</title>";
    // With a Dansk folder there, Norsk gets it although the English one exists too.
    EXPECT_EQ(HelpFolderFor(root.path(), "Norsk"), root / "Dansk");
}

TEST(HelpWindow, ShowsTopicsGoesBackAndForthAndSearchesEveryPage) {
    vltest::TestApp();
    HelpWindow w(Pages());
    w.shortcutRows = [] {
        return std::vector<std::pair<QString, QString>>{{"New question", "F5, Alt+N"}};
    };
    auto* contents = w.findChild<QListWidget*>("HelpContents");
    ASSERT_NE(contents, nullptr);
    EXPECT_GE(contents->count(), 20);
    EXPECT_EQ(contents->item(0)->text(), "Virandole Lumen Help");

    w.ShowTopic(help::kExerciseMenu);
    EXPECT_EQ(w.CurrentPage(), "exercise-menu.html");
    EXPECT_EQ(w.Browser()->documentTitle(), "The exercise menu");
    ASSERT_NE(contents->currentItem(), nullptr)
        << w.windowTitle().toStdString() << " row " << contents->currentRow();
    // The selected row follows ShowTopic; the page's file name is kept under UserRole, as the
    // visible text is a title.
    EXPECT_EQ(contents->currentItem()->data(Qt::UserRole).toString(), "exercise-menu.html");
    w.ShowTopic(help::kRhythmReading);
    EXPECT_EQ(w.CurrentPage(), "rhythm-reading.html");
    auto* back = w.findChild<QAction*>("HelpBack");
    auto* forward = w.findChild<QAction*>("HelpForward");
    ASSERT_TRUE(back && forward);
    EXPECT_TRUE(back->isEnabled());
    back->trigger();
    EXPECT_EQ(w.CurrentPage(), "exercise-menu.html");
    EXPECT_TRUE(forward->isEnabled());
    forward->trigger();
    EXPECT_EQ(w.CurrentPage(), "rhythm-reading.html");

    // The shortcut page lists the menus' keys.
    w.ShowTopic(help::kKeyboardShortcuts);
    EXPECT_TRUE(w.Browser()->toPlainText().contains("F5, Alt+N"));

    // Every word must be on the page; case does not matter.
    const QStringList metronome = w.Search("METRONOME");
    EXPECT_TRUE(metronome.contains("rhythm-reading.html"));
    EXPECT_FALSE(metronome.contains("theory-chords.html"));
    const QStringList both = w.Search("soundfont timgm6mb");
    EXPECT_TRUE(both.contains("no-sound.html"));
    EXPECT_TRUE(w.Search("xylophonequark").isEmpty());
    EXPECT_EQ(w.findChild<QListWidget*>("HelpHits")->count(), 1);  // the "nothing found" line
}

TEST(HelpWindow, F1InADialogOpensTheTopicOfTheControlInFront) {
    vltest::TestApp();
    SetHelpFolderSource([] { return Pages(); });
    InstallHelpKey(&vltest::TestApp(), [] { return help::kExerciseMenu; });

    QDialog dialog;
    dialog.setObjectName("SomeDialog");
    auto* layout = new QVBoxLayout(&dialog);
    auto* plain = new QLineEdit(&dialog);
    auto* results = new QLineEdit(&dialog);
    SetHelpTopic(results, help::kResults);
    SetHelpTopic(&dialog, help::kProgramSettings);
    layout->addWidget(plain);
    layout->addWidget(results);
    dialog.show();
    // A widget gets the keyboard focus only in the active window, so the dialog is activated
    // before setFocus.
    QApplication::setActiveWindow(&dialog);

    results->setFocus();
    QTest::keyClick(results, Qt::Key_F1);
    HelpWindow* help = OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), "results.html");

    // A control without a topic of its own has that of its window.
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_F1);
    // The second F1 turns the page of the window already open instead of making another.
    EXPECT_EQ(OpenHelpWindow(), help);
    EXPECT_EQ(help->CurrentPage(), "settings.html");

    // A dialog of the program is known by its name.
    QDialog ranking;
    // No topic is set on this dialog or its field, so only the object name can lead to a page.
    ranking.setObjectName("THighscore");
    auto* list = new QLineEdit(&ranking);
    ranking.show();
    QApplication::setActiveWindow(&ranking);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F1);
    EXPECT_EQ(OpenHelpWindow()->CurrentPage(), "tutor.html");
    EXPECT_NE(OpenHelpWindow()->Browser()->toPlainText().indexOf("High scores"), -1);

    // Without a topic anywhere, F1 shows the fallback's.
    QLineEdit lone;
    lone.show();
    QApplication::setActiveWindow(&lone);
    lone.setFocus();
    QTest::keyClick(&lone, Qt::Key_F1);
    EXPECT_EQ(OpenHelpWindow()->CurrentPage(), "exercise-menu.html");
    OpenHelpWindow()->close();
    QApplication::processEvents();
    // An empty function takes the page source of this test out again for the tests that follow.
    SetHelpFolderSource({});
}

}  // namespace
}  // namespace vl
