/*
 * Shows the HTML help pages of a folder in one shared window with a contents list, a search and a
 * browser, and decides which page belongs to a topic, an exercise or a widget. F1 passes through
 * HelpKeyFilter, which asks HelpTopicOf for the topic and calls ShowHelp; that checks the folder,
 * creates or reuses the window and loads the page HelpPageFor names. The folder source, the
 * shortcut source and the window pointer are kept in function-local statics. Both sources should
 * be set before the first ShowHelp: without a folder source no page can be shown.
 */
#include "ui/help_window.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "base/messages.h"
#include "base/texts.h"
#include "core/language/languages.h"
#include "ui/art.h"
#include "ui/dialogs.h"
#include "ui/exercise_window_qt.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

// Besides being the start page, this file decides whether a folder counts as a help folder, and it
// is the answer for unknown topics.
constexpr const char* kContentsPage = "index.html";
constexpr const char* kShortcutPage = "shortcuts.html";
// Where the shortcut page takes the rows of the menus.
constexpr const char* kShortcutMarker = "<!-- shortcut rows -->";
// The dynamic Qt property that SetHelpTopic writes and HelpTopicOf reads.
constexpr const char* kTopicProperty = "vlHelpTopic";

// The help window's texts.
enum : int { kBack = 6090, kForward = 6091, kSearchHint = 6092, kSearch = 6093, kNoHits = 6094 };

// The ampersands that mark menu shortcut letters are removed, because these texts also go into
// titles, tabs and tool buttons.
QString Text(int n, const char* fallback) {
    return QString::fromStdString(CaptionPart(InterfaceTextOr(n, fallback))).remove('&');
}
QString Hint(int n, const char* fallback) {
    return QString::fromStdString(HintPart(InterfaceTextOr(n, fallback)));
}

// A file that cannot be opened gives an empty string, which LoadContents takes as a page to leave
// out.
QString ReadPage(const std::filesystem::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The match is the shortest one and may run over line breaks, so a title wrapped in the HTML is
// still found.
QString TitleOf(const QString& html, const QString& fallback) {
    static const QRegularExpression title("<title>(.*?)</title>",
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto m = title.match(html);
    return m.hasMatch() ? m.captured(1).trimmed() : fallback;
}

// The help browser fills the shortcut page from the menus as it loads it.
class HelpBrowser : public QTextBrowser {
  public:
    explicit HelpBrowser(HelpWindow& owner) : QTextBrowser(&owner), owner_(owner) {}

    // The rows are asked for at each load of the page, so they follow the menus as they are at
    // that moment. Without a shortcutRows function the page is loaded like the others. Action and
    // keys are escaped, since a "<" or "&" in them would otherwise be read as markup.
    QVariant loadResource(int type, const QUrl& url) override {
        if (type == QTextDocument::HtmlResource && url.isLocalFile() &&
            url.fileName() == kShortcutPage && owner_.shortcutRows) {
            QString html = ReadPage(url.toLocalFile().toStdString());
            QString rows;
            for (const auto& [action, keys] : owner_.shortcutRows())
                rows += QString("<tr><td>%1</td><td>%2</td></tr>\n")
                            .arg(action.toHtmlEscaped(), keys.toHtmlEscaped());
            return html.replace(kShortcutMarker, rows);
        }
        return QTextBrowser::loadResource(type, url);
    }

  private:
    HelpWindow& owner_;
};

// Empty until SetHelpFolderSource is called; ShowHelp then works with an empty folder path.
std::function<std::filesystem::path()>& FolderSource() {
    static std::function<std::filesystem::path()> source;
    return source;
}
std::function<std::vector<std::pair<QString, QString>>()>& ShortcutSource() {
    static std::function<std::vector<std::pair<QString, QString>>()> source;
    return source;
}
// The QPointer turns null when the window is deleted, whether after closing or together with its
// owner, so no dangling pointer stays behind.
QPointer<HelpWindow>& TheWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

}  // namespace

// Several topics may share a page and differ only in the anchor after "#". File names must match
// those in the help folder, and the anchors those inside the pages.
const std::vector<HelpPage>& HelpPages() {
    static const std::vector<HelpPage> pages = {
        {help::kContents, "index.html"},
        {help::kIntervalComparison, "interval-comparison.html"},
        {help::kIdentification, "identification.html"},
        {help::kIntervalSinging, "other-exercises.html#singing"},
        {help::kChordProgressions, "other-exercises.html#progressions"},
        {help::kMelodyDictation, "other-exercises.html#melody"},
        {help::kRhythmReading, "rhythm-reading.html"},
        {help::kRhythmNotation, "other-exercises.html#notation"},
        {help::kRhythmCorrection, "other-exercises.html#correction"},
        {help::kExerciseSetup, "exercise-setup.html"},
        {help::kRhythmSetup, "rhythm-options.html"},
        {help::kExerciseMenu, "exercise-menu.html"},
        {help::kChordEditor, "chord-editor.html"},
        {help::kResults, "results.html"},
        {help::kTutor, "tutor.html"},
        {help::kProgramSettings, "settings.html"},
        {help::kMidiSetup, "midi.html"},
        {help::kMicrophone, "microphone.html"},
        {help::kNoSound, "no-sound.html"},
        {help::kAnswering, "answering.html"},
        {help::kFirstStart, "first-start.html"},
        {help::kUserProperties, "users.html"},
        {help::kHighScores, "tutor.html#high-scores"},
        {help::kFileChooser, "files.html"},
        {help::kKeyboardShortcuts, "shortcuts.html"},
        {help::kTheoryIntervals, "theory-intervals.html"},
        {help::kTheoryIdentifyingIntervals, "theory-identifying-intervals.html"},
        {help::kTheoryScales, "theory-scales.html"},
        {help::kTheoryChords, "theory-chords.html"},
        {help::kTheoryChordProgressions, "theory-progressions.html"},
    };
    return pages;
}

// Returns the page with its anchor, such as "tutor.html#high-scores" for kHighScores; ShowPage
// splits the two. A topic missing from the table leads to the contents page.
std::string HelpPageFor(int topic) {
    for (const HelpPage& p : HelpPages())
        if (p.topic == topic) return p.page;
    return kContentsPage;
}

// Maps an exercise number to its topic. Several exercises share one: 1, 2, 7 and 8 all lead to
// identification. Numbers outside 0..12 give the contents.
int ExerciseHelpTopic(int exercise) {
    switch (exercise) {
        case 0:
            return help::kExerciseMenu;
        case 1:
        case 2:
        case 7:
        case 8:
            return help::kIdentification;
        case 3:
            return help::kIntervalComparison;
        case 4:
        case 5:
            return help::kRhythmReading;
        case 6:
            return help::kRhythmCorrection;
        case 9:
            return help::kMelodyDictation;
        case 10:
            return help::kChordProgressions;
        case 11:
            return help::kRhythmNotation;
        case 12:
            return help::kIntervalSinging;
        default:
            return help::kContents;
    }
}

// The topic also covers the widget's children, because HelpTopicOf climbs from a child to its
// parents until it meets a topic. A null widget is ignored.
void SetHelpTopic(QWidget* widget, int topic) {
    if (widget) widget->setProperty(kTopicProperty, topic);
}

// The names are compared with the object name of a window, so renaming a window's object breaks
// its entry here.
const std::vector<std::pair<const char*, int>>& WindowHelpTopics() {
    static const std::vector<std::pair<const char*, int>> windows = {
        {"TExSetupParentForm", help::kExerciseSetup},
        {"TChordEdit", help::kChordEditor},
        {"TConfigWizard", help::kFirstStart},
        {"TUserProperties", help::kUserProperties},
        {"THighscore", help::kHighScores},
        {"TVLfileChooser", help::kFileChooser},
    };
    return windows;
}

// Climbs from the widget to its parents and takes the nearest answer; on the same widget a set
// topic wins over the window's name. The climb does not stop at a window: a dialog without a topic
// of its own gets that of the window owning it. A null widget gives the fallback at once.
int HelpTopicOf(const QWidget* widget, int fallback) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kTopicProperty);
        if (v.isValid()) return v.toInt();
        if (w->isWindow())
            for (const auto& [name, topic] : WindowHelpTopics())
                if (w->objectName() == name) return topic;
    }
    return fallback;
}

// An empty language is looked up as English. When no contents page is found the result is an empty
// path, which ShowHelp treats as missing help.
std::filesystem::path HelpFolderFor(const std::filesystem::path& helpRoot,
                                    const std::string& language) {
    // The contents page stands for the folder: the language files' rules for a help file
    // choose among <language>/index.html.
    const std::string entry = std::string("/") + kContentsPage;
    if (auto page = HelpFileFor(helpRoot, language.empty() ? "English" : language, entry))
        return page->parent_path();
    return {};
}

// Builds the panes and fills the contents but loads no page into the browser. The caller can
// therefore still set shortcutRows before the first ShowPage.
HelpWindow::HelpWindow(const std::filesystem::path& folder, QWidget* parent)
    : QMainWindow(parent, Qt::Window), folder_(folder) {
    setObjectName("HelpWindow");
    // Closing the window also deletes it, so callers must not keep the pointer; OpenHelpWindow
    // gives the current one.
    setAttribute(Qt::WA_DeleteOnClose);
    // A replaceable member: the link handler looks it up at each click, so a function set later is
    // used.
    openExternal = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    browser_ = new HelpBrowser(*this);
    browser_->setObjectName("HelpBrowser");
    // The browser must not follow links by itself, or web and mail addresses would be loaded as
    // help pages instead of reaching the handler below.
    browser_->setOpenLinks(false);
    browser_->setSearchPaths({QString::fromStdString(folder_.string())});
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto") {
            if (openExternal) openExternal(url);
            return;
        }
        browser_->setSource(url);
    });
    // Runs for every way of changing the page, including back and forward. The file name leaves
    // out the anchor, so "other-exercises.html#melody" selects the row of "other-exercises.html".
    // Selecting a row from here emits neither of the signals that open a page, so there is no
    // loop.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        setWindowTitle(Text(uitxt::kMenuHelp, "Help") + " - " + browser_->documentTitle());
        const QString page = url.fileName();
        for (int i = 0; i < contents_->count(); ++i)
            if (contents_->item(i)->data(Qt::UserRole).toString() == page)
                contents_->setCurrentRow(i);
    });

    contents_ = new QListWidget(this);
    contents_->setObjectName("HelpContents");
    // A single click does not count as activation on every platform, so both signals open the
    // page; the hits below do the same.
    connect(contents_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });
    connect(contents_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ShowPage(item->data(Qt::UserRole).toString()); });

    auto* searchPane = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchPane);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(searchPane);
    search_->setObjectName("HelpSearch");
    search_->setClearButtonEnabled(true);
    hits_ = new QListWidget(searchPane);
    hits_->setObjectName("HelpHits");
    searchLayout->addWidget(search_);
    searchLayout->addWidget(hits_);
    connect(search_, &QLineEdit::returnPressed, this, [this] { Search(search_->text()); });
    auto openHit = [this](QListWidgetItem* item) {
        const QString page = item->data(Qt::UserRole).toString();
        // The line saying that nothing was found carries no page and cannot be opened.
        if (page.isEmpty()) return;
        // The page has to be loaded first, since find searches the document being shown. A word
        // that occurs only in the title is not found there, and the page is then just opened.
        ShowPage(page);
        // The first place of the first word, marked.
        const QString first = search_->text().split(' ', Qt::SkipEmptyParts).value(0);
        if (!first.isEmpty()) browser_->find(first);
    };
    connect(hits_, &QListWidget::itemActivated, this, openHit);
    connect(hits_, &QListWidget::itemClicked, this, openHit);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName("HelpPanes");
    tabs->addTab(contents_, QString());
    tabs->addTab(searchPane, QString());
    auto* split = new QSplitter(this);
    split->addWidget(tabs);
    split->addWidget(browser_);
    split->setStretchFactor(1, 3);
    setCentralWidget(split);

    auto* bar = addToolBar(QString());
    bar->setObjectName("HelpToolbar");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QString());
    back_->setObjectName("HelpBack");
    back_->setShortcuts(QKeySequence::Back);
    // Disabled until the browser reports a page to go back to, through the signals connected
    // below; the same holds for forward.
    back_->setEnabled(false);
    forward_ = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QString());
    forward_->setObjectName("HelpForward");
    forward_->setShortcuts(QKeySequence::Forward);
    forward_->setEnabled(false);
    home_ = bar->addAction(ArtIcon("act_help"), QString());
    home_->setObjectName("HelpHome");
    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(home_, &QAction::triggered, this, [this] { ShowPage(kContentsPage); });
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
    // Ctrl+F goes to the search field.
    auto* find = new QAction(this);
    find->setShortcuts(QKeySequence::Find);
    // This action is in no menu or toolbar; only by being added to the window does its shortcut
    // work.
    addAction(find);
    connect(find, &QAction::triggered, this, [this, tabs] {
        // Index 1 is the search pane, as added above. It is brought to the front first, because a
        // field on a hidden tab cannot take the focus.
        tabs->setCurrentIndex(1);
        search_->setFocus();
        search_->selectAll();
    });

    // Needs the actions and the search field, so it comes after they are created.
    ApplyTexts();
    tabs->setTabText(0, Text(uitxt::kHelpContents, "Contents"));
    tabs->setTabText(1, Text(kSearch, "Search"));
    LoadContents();
    resize(900, 640);
}

// One text number serves both the button and its tooltip: Text takes the caption part, Hint the
// hint part.
void HelpWindow::ApplyTexts() {
    back_->setText(Text(kBack, "Back"));
    back_->setToolTip(Hint(kBack, "Back"));
    forward_->setText(Text(kForward, "Forward"));
    forward_->setToolTip(Hint(kForward, "Forward"));
    home_->setText(Text(uitxt::kHelpContents, "Contents"));
    search_->setPlaceholderText(Text(kSearchHint, "Search the help pages"));
}

// Fills the contents list and the text that Search looks through, both in the same order. Pages
// that the contents page does not link to appear in neither.
void HelpWindow::LoadContents() {
    // The contents are the pages the contents page links to, in its order.
    const QString index = ReadPage(folder_ / kContentsPage);
    // The contents page does not need to link to itself to be listed first.
    QStringList order{kContentsPage};
    // Accepts plain lower-case file names only, up to the closing quote or an anchor:
    // "tutor.html#high-scores" gives "tutor.html". Web addresses do not match, because ":" and "/"
    // are not allowed in the name.
    static const QRegularExpression link("href=\"([a-z0-9-]+\\.html)[\"#]");
    for (auto it = link.globalMatch(index); it.hasNext();) {
        const QString page = it.next().captured(1);
        // A page linked several times, for instance once per anchor, keeps its first place.
        if (!order.contains(page)) order << page;
    }
    for (const QString& page : order) {
        const QString html = ReadPage(folder_ / page.toStdString());
        if (html.isEmpty()) continue;
        // The document serves only to turn the HTML into plain text, so a search does not hit tags
        // or attributes.
        QTextDocument doc;
        doc.setHtml(html);
        pages_.push_back({page, TitleOf(html, page), doc.toPlainText()});
        auto* item = new QListWidgetItem(pages_.back().title, contents_);
        item->setData(Qt::UserRole, page);
    }
}

// A page is a hit when every word occurs in its text or its title, in any order and without regard
// to case; parts of words count too. With "minor scale", one word may be in the title and the
// other in the text. Returns the file names in contents order and fills the hit list alongside.
QStringList HelpWindow::Search(const QString& words) {
    const QStringList wanted = words.split(' ', Qt::SkipEmptyParts);
    QStringList found;
    // Cleared before the check for empty input, so searching for nothing empties the list without
    // a message.
    hits_->clear();
    if (wanted.isEmpty()) return found;
    for (const Entry& e : pages_) {
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&e](const QString& w) {
            return e.text.contains(w, Qt::CaseInsensitive) ||
                   e.title.contains(w, Qt::CaseInsensitive);
        });
        if (!all) continue;
        found << e.page;
        auto* item = new QListWidgetItem(e.title, hits_);
        item->setData(Qt::UserRole, e.page);
    }
    if (found.isEmpty())
        new QListWidgetItem(
            QString::fromStdString(FormatText(InterfaceTextOr(kNoHits, "No page contains \"%s\"."),
                                              {words.toStdString()})),
            hits_);
    return found;
}

void HelpWindow::ShowTopic(int topic) {
    ShowPage(QString::fromStdString(HelpPageFor(topic)));
}

void HelpWindow::ShowPage(const QString& page) {
    const QString file = page.section('#', 0, 0);
    QUrl url = QUrl::fromLocalFile(QString::fromStdString((folder_ / file.toStdString()).string()));
    if (page.contains('#')) url.setFragment(page.section('#', 1));
    browser_->setSource(url);
}

// The file name without folder or anchor; empty before the first page.
QString HelpWindow::CurrentPage() const {
    return browser_->source().fileName();
}

// The function is called at every ShowHelp, so it may answer with another folder later.
void SetHelpFolderSource(std::function<std::filesystem::path()> source) {
    FolderSource() = std::move(source);
}

// The function is copied into a help window when that is created; setting another one does not
// reach a window already open.
void SetHelpShortcutSource(std::function<std::vector<std::pair<QString, QString>>()> source) {
    ShortcutSource() = std::move(source);
}

// Null while there is no help window.
HelpWindow* OpenHelpWindow() {
    return TheWindow().data();
}

// Returns the window, or null when the pages are missing and a message or the shortcut list was
// shown instead.
HelpWindow* ShowHelp(QWidget* parent, int topic) {
    const std::filesystem::path folder =
        FolderSource() ? FolderSource()() : std::filesystem::path();
    // With an error code, a failing file check counts as a missing page instead of throwing.
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(folder / kContentsPage, ec)) {
        // Without the pages the shortcuts are still listed, from the menus themselves.
        if (topic == help::kKeyboardShortcuts && parent) {
            ShowShortcutList(parent->window());
            return nullptr;
        }
        ShowMessageBox(Text(uitxt::kMenuHelp, "Help").toStdString(),
                       InterfaceText(uitxt::kHelpMissing), {}, MsgButtons::Ok,
                       MsgIcon::Information);
        return nullptr;
    }
    // A modal dialog blocks every window outside it: the help window then belongs to it.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = parent ? parent->window() : nullptr;
    QPointer<HelpWindow>& window = TheWindow();
    if (window && window->Folder() != folder) window->close();
    if (!window) {
        window = new HelpWindow(folder, owner);
        // Must come before ShowTopic: if the first page is the shortcut page, the browser needs
        // this function while loading it.
        window->shortcutRows = ShortcutSource();
    } else if (window->parentWidget() != owner) {
        // Changing the parent hides the window and may move it, so its place is kept and set
        // again, and show below brings it back. The Qt::Window flag keeps it a window of its own
        // instead of a child inside the owner.
        const QRect at = window->geometry();
        window->setParent(owner, Qt::Window);
        window->setGeometry(at);
    }
    window->ShowTopic(topic);
    window->show();
    // A window that was already open may lie behind others, and show alone would not bring it
    // forward.
    window->raise();
    window->activateWindow();
    return window;
}

void ShowHelpTopic(QWidget* parent, int topic) {
    ShowHelp(parent, topic);
}

namespace {

// Opens the help on F1 for the whole application. As an application-wide filter it sees the events
// of all objects, so it passes on everything but a plain F1 meant for a widget.
class HelpKeyFilter : public QObject {
  public:
    HelpKeyFilter(QObject* parent, std::function<int()> fallback)
        : QObject(parent), fallback_(std::move(fallback)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key press reaches a widget only when no shortcut took it: F1 of the windows that
        // have none of their own.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
        auto* w = static_cast<QWidget*>(watched);
        // An unhandled key press is offered to the parents in turn, and the filter sees each of
        // these. Only the focus widget is answered, so the topic is looked up from there; without
        // a focus widget any receiver will do.
        if (w != QApplication::focusWidget() && QApplication::focusWidget()) return false;
        // F1 inside the help window must not replace the page being read.
        if (w->window()->objectName() == "HelpWindow") return false;
        // The fallback is asked at the key press, so it can depend on what the program shows at
        // that moment.
        ShowHelp(w, HelpTopicOf(w, fallback_ ? fallback_() : help::kContents));
        // The key is used up here and goes no further to the widget.
        return true;
    }

  private:
    std::function<int()> fallback_;
};

}  // namespace

// The filter is a child of the application object and is deleted with it. The application must not
// be null.
void InstallHelpKey(QObject* application, std::function<int()> fallback) {
    application->installEventFilter(new HelpKeyFilter(application, std::move(fallback)));
}

}  // namespace vl
