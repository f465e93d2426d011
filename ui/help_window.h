// The help pages: HTML pages of our own, one folder per language below the help folder
// (help/English/...), shown in a help window with the list of contents, back and forward and a
// search over every page. Each help topic the windows ask for has its page in one table
// (HelpPages); F1 opens the page of the window or control in front.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QUrl;

namespace vl {

// A help topic and its page below the language's help folder ("page.html" or
// "page.html#anchor").
struct HelpPage {
    int topic;
    const char* page;
};
// Every help topic the program asks for, with its page.
const std::vector<HelpPage>& HelpPages();
// The page of a topic; the contents page for a topic the table does not know.
std::string HelpPageFor(int topic);
// The help topic of exercise n's action; 0 is the exercise menu.
int ExerciseHelpTopic(int exercise);

// A window or control can carry a help topic of its own; F1 in it opens that page.
void SetHelpTopic(QWidget* widget, int topic);
// The windows that have a topic by their object name (the dialogs of the program).
const std::vector<std::pair<const char*, int>>& WindowHelpTopics();
// The topic of the widget or of the nearest widget around it that has one (its own, or its
// window's by WindowHelpTopics); else `fallback`.
int HelpTopicOf(const QWidget* widget, int fallback);

// The help pages of a language: help/<language>, for Norsk the Danish and for Catala the
// Spanish ones, for a name with "_" those of the part before it, else the English ones; empty
// when none of them is installed.
std::filesystem::path HelpFolderFor(const std::filesystem::path& helpRoot,
                                    const std::string& language);

// The window that shows the pages of one help folder.
class HelpWindow : public QMainWindow {
  public:
    explicit HelpWindow(const std::filesystem::path& folder, QWidget* parent = nullptr);

    void ShowTopic(int topic);
    // A page of the folder, "page.html" or "page.html#anchor".
    void ShowPage(const QString& page);
    // The page shown, relative to the folder, without its anchor.
    QString CurrentPage() const;
    // The pages that hold every word of `words` (case ignored), in the order of the contents;
    // also listed in the search pane.
    QStringList Search(const QString& words);
    const std::filesystem::path& Folder() const { return folder_; }
    QTextBrowser* Browser() const { return browser_; }

    // The rows of the keyboard-shortcut page (action, keys), taken from the menus when asked.
    std::function<std::vector<std::pair<QString, QString>>()> shortcutRows;
    // Opens a link that leads out of the help pages (the desktop's browser by default).
    std::function<void(const QUrl&)> openExternal;

  private:
    void LoadContents();
    void ApplyTexts();

    std::filesystem::path folder_;
    QTextBrowser* browser_ = nullptr;
    QListWidget* contents_ = nullptr;
    QListWidget* hits_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction *back_ = nullptr, *forward_ = nullptr, *home_ = nullptr;
    // (page, title, plain text) of every page of the contents.
    struct Entry {
        QString page, title, text;
    };
    std::vector<Entry> pages_;
};

// Where the program's help pages are: asked each time help is shown, so that a change of the
// language is followed.
void SetHelpFolderSource(std::function<std::filesystem::path()> source);
// Where the rows of the keyboard-shortcut page come from (the main window's menus).
void SetHelpShortcutSource(std::function<std::vector<std::pair<QString, QString>>()> source);
// Opens the one help window of the program on the topic's page, raised in front of the window
// in front (a modal dialog included); null, after a message, when the pages are not installed.
HelpWindow* ShowHelp(QWidget* parent, int topic);
// The help window when it is open.
HelpWindow* OpenHelpWindow();
// F1 in a window that has no F1 action of its own opens the topic of the focused control
// (SetHelpTopic), else `fallback()`.
void InstallHelpKey(QObject* application, std::function<int()> fallback);

}  // namespace vl
