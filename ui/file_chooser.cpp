// The course and setup file chooser: a list of the common or the personal folder, a typed name
// matched against it, Browse for files elsewhere, and the information of a course.
#include "ui/file_chooser.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "base/messages.h"
#include "base/texts.h"
#include "setup/setup_file_choice.h"
#include "tutor/tutor_course.h"
#include "ui/dialog_texts.h"

namespace vl {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 would be where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Lowers the name but not ext, so ext must be given in lower case. "BASIC.TUT" ends with ".tut"; a
// name shorter than the extension is turned away before substr could be given a wrapped position.
bool EndsWithNoCase(const std::string& name, const std::string& ext) {
    return name.size() >= ext.size() && Lower(name.substr(name.size() - ext.size())) == ext;
}

QString T(int n) {
    return QString::fromStdString(InterfaceText(n));
}

// The placement entry that keeps the chooser's size.
constexpr int kChooserPlacement = 5;
// Written to the settings as the chosen course view and compared when the dialog opens, so
// changing either number would change the meaning of settings already stored.
constexpr int kViewList = 2;
constexpr int kViewDetails = 3;

}  // namespace

const char* ChooserExtension(ChooserKind kind) {
    return kind == ChooserKind::Courses ? ".tut" : kSetupExtension;
}

// Gives the matching files of one folder, without its subfolders, sorted for display. A folder
// that is missing or cannot be read gives an empty list, not an error. For courses each matching
// file is opened to read its header, so the cost grows with the number of files.
std::vector<ChooserEntry> ListChooserFolder(const std::filesystem::path& folder, ChooserKind kind) {
    std::vector<ChooserEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    const std::string ext = ChooserExtension(kind);
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so a file whose type cannot be determined is skipped and the loop
        // goes on to the next one.
        std::error_code fileEc;
        if (!it->is_regular_file(fileEc)) continue;
        const std::string name = it->path().filename().string();
        if (!EndsWithNoCase(name, ext)) continue;
        ChooserEntry e;
        e.path = it->path();
        e.fileName = name;
        // The file name stands in as the title for setups; for courses the header's title replaces
        // it below.
        e.title = name;
        if (kind == ChooserKind::Courses) {
            // A file that is no course is not offered.
            const std::optional<tTutorHeaderV5> header = ReadCourseHeader(it->path());
            if (!header) continue;
            e.title = header->title;
            e.author = header->author;
            e.description = header->description;
        }
        entries.push_back(std::move(e));
    }
    // The directory iterator has no defined order. Titles are compared without regard to case, and
    // equal titles fall back to the file name, so two courses with the same title keep the same
    // order from one listing to the next.
    std::sort(entries.begin(), entries.end(), [](const ChooserEntry& a, const ChooserEntry& b) {
        const std::string la = Lower(a.title), lb = Lower(b.title);
        return la != lb ? la < lb : a.fileName < b.fileName;
    });
    return entries;
}

// Adds the extension unless the name ends with it in some mix of case: "basic" becomes
// "basic.tut", "Basic.TUT" stays, and "basic.txt" becomes "basic.txt.tut" because another
// extension is not replaced.
std::string WithChooserExtension(const std::string& name, ChooserKind kind) {
    const std::string ext = ChooserExtension(kind);
    return EndsWithNoCase(name, ext) ? name : name + ext;
}

// Returns the position in entries, or -1 for no match or an empty name. Typed "basic" finds
// "Basic.tut", since case is ignored and the extension may be missing. Titles are not compared,
// just file names. Where names differ in case alone, the first in list order wins.
int MatchTypedName(const std::vector<ChooserEntry>& entries, const std::string& typed,
                   ChooserKind kind) {
    if (typed.empty()) return -1;
    const std::string plain = Lower(typed);
    const std::string withExt = Lower(WithChooserExtension(typed, kind));
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string name = Lower(entries[i].fileName);
        if (name == plain || name == withExt) return static_cast<int>(i);
    }
    return -1;
}

// Tries three readings in turn: an absolute path stands for itself, a name in the list gives that
// entry's path, and the rest is taken relative to the folder shown. The list comes before the
// plain join so that the spelling on disk is used: "basic" with "Basic.tut" listed opens the
// existing file even where the file system tells case apart.
std::filesystem::path ChosenPath(const std::vector<ChooserEntry>& entries,
                                 const std::filesystem::path& folder, const std::string& typed,
                                 ChooserKind kind) {
    const std::filesystem::path typedPath(typed);
    if (typedPath.is_absolute()) return WithChooserExtension(typed, kind);
    if (int i = MatchTypedName(entries, typed, kind); i >= 0)
        return entries[static_cast<size_t>(i)].path;
    return folder / WithChooserExtension(typed, kind);
}

// Builds the HTML from escaped pieces, so the tags in the result are just the ones added here.
QString CourseInfoHtml(const std::string& description, const std::string& authorCaption,
                       const std::string& author) {
    // The texts come from the course file, written by whoever made it: they are shown as text,
    // never as markup of their own.
    QString body = QString::fromStdString(description).toHtmlEscaped();
    // Line breaks are replaced after the escaping, which would otherwise turn the <br> tags into
    // visible text. The pair goes first, or its \r would be left standing in front of the tag.
    body.replace("\r\n", "<br>");
    body.replace("\n", "<br>");
    return body + "<p><b>" + QString::fromStdString(authorCaption).toHtmlEscaped() + ":</b> " +
           QString::fromStdString(author).toHtmlEscaped();
}

// ---- the dialog -------------------------------------------------------------------------------

namespace {

// Keeps three things in step: the name edit, the list and the folder box. The name edit is what
// counts: TryAccept and ShowInformation read it, and the list just fills it or follows it.
// ShowFolder replaces entries_ and the list rows together, and StoreLayout saves the layout
// however the dialog ends.
class TVLfileChooser : public QDialog {
  public:
    // Creates the widgets, connects them and then shows the start folder, in that order, because
    // ShowFolder relies on the connections to fill the name edit. The settings are held by
    // reference and written when the dialog closes, so they must outlive it.
    TVLfileChooser(QWidget* parent, const ChooserRequest& request, const ChooserFolders& folders,
                   SettingsRecord& settings)
        : QDialog(parent), request_(request), folders_(folders), settings_(settings) {
        setObjectName("TVLfileChooser");
        const bool courses = request.kind == ChooserKind::Courses;
        setWindowTitle(T(courses ? (request.saving ? dlgtxt::kSaveCourse : dlgtxt::kOpenCourse)
                                 : (request.saving ? dlgtxt::kSaveSetup : dlgtxt::kOpenSetup)));
        auto* layout = new QVBoxLayout(this);

        auto* top = new QHBoxLayout;
        auto* folderLabel = new QLabel(T(dlgtxt::kFolder), this);
        folderBox_ = new QComboBox(this);
        folderBox_->setObjectName("folderBox");
        folderLabel->setBuddy(folderBox_);
        // The folder box works by position: 0 is the common folder, 1 the personal one, and
        // ShowFolder adds a third at 2 when needed. New entries before these would break both
        // places.
        folderBox_->addItem(T(dlgtxt::kCommonFolder));
        folderBox_->addItem(QString::fromStdString(
            FormatText(InterfaceText(dlgtxt::kPersonalFolder), {folders.displayName})));
        browse_ = new QPushButton(T(dlgtxt::kBrowse), this);
        browse_->setObjectName("browse");
        top->addWidget(folderLabel);
        top->addWidget(folderBox_, 1);
        top->addWidget(browse_);
        layout->addLayout(top);

        list_ = new QTreeWidget(this);
        list_->setObjectName("fileList");
        list_->setRootIsDecorated(false);
        list_->setAllColumnsShowFocus(true);
        // Row i of the list has to be entries_[i], since the handlers go from one to the other by
        // index. Sorting by the widget would break that; the order comes from ListChooserFolder.
        list_->setSortingEnabled(false);
        if (courses) {
            list_->setHeaderLabels(
                {T(dlgtxt::kTitleColumn), T(dlgtxt::kFileColumn), T(dlgtxt::kAuthorColumn)});
            auto* bar = new QToolBar(this);
            auto* group = new QActionGroup(this);
            listView_ = bar->addAction(T(dlgtxt::kViewList));
            detailsView_ = bar->addAction(T(dlgtxt::kViewDetails));
            listView_->setObjectName("viewList");
            detailsView_->setObjectName("viewDetails");
            for (QAction* a : {listView_, detailsView_}) {
                a->setCheckable(true);
                group->addAction(a);
            }
            // Compared with the list value alone, so an unset or unknown setting gives the details
            // view.
            const bool details = settings.Get(setting::kChooserCourseView) != kViewList;
            (details ? detailsView_ : listView_)->setChecked(true);
            connect(group, &QActionGroup::triggered, this, [this] { ApplyViewStyle(); });
            layout->addWidget(bar);
        } else {
            list_->setHeaderLabels({T(dlgtxt::kFileColumn)});
        }
        layout->addWidget(list_, 1);
        // Widths of 20 or less are ignored and leave Qt's default, so a column stored as 0 does
        // not come back invisible. The limit of 3 keeps the index within the stored widths.
        for (int c = 0; c < list_->columnCount() && c < 3; ++c)
            if (int w = settings.Get(setting::kChooserColumns[size_t(c)]); w > 20)
                list_->setColumnWidth(c, w);
        ApplyViewStyle();

        auto* nameRow = new QHBoxLayout;
        auto* nameLabel = new QLabel(T(dlgtxt::kFileName), this);
        name_ = new QLineEdit(this);
        name_->setObjectName("fileName");
        nameLabel->setBuddy(name_);
        nameRow->addWidget(nameLabel);
        nameRow->addWidget(name_, 1);
        layout->addLayout(nameRow);

        buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons_->button(QDialogButtonBox::Ok)
            ->setText(T(request.saving ? dlgtxt::kSaveButton : dlgtxt::kOpenButton));
        if (courses) {
            // Created for courses alone, so info_ stays null for setups and has to be tested
            // before use, as NameTyped does.
            info_ = buttons_->addButton(T(dlgtxt::kInformation), QDialogButtonBox::HelpRole);
            info_->setObjectName("information");
            connect(info_, &QPushButton::clicked, this, [this] { ShowInformation(); });
        }
        layout->addWidget(buttons_);

        // Goes to TryAccept instead of straight to accept, so that the dialog stays open when the
        // file is missing or may not be replaced.
        connect(buttons_, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
        connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
        // activated is emitted for a choice by the user and not for setCurrentIndex, so ShowFolder
        // can set the box without being called again from here. Choosing the third entry does
        // nothing, as its folder is the one already shown.
        connect(folderBox_, &QComboBox::activated, this, [this](int index) {
            if (index == 0) ShowFolder(folders_.common, {});
            if (index == 1) ShowFolder(folders_.personal, {});
        });
        connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
        connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            // typing_ is true while NameTyped moves the selection to follow the text; without the
            // test the user's text would be overwritten in the middle of typing. The item is null
            // when the list is emptied.
            if (!item || typing_) return;
            const int i = list_->indexOfTopLevelItem(item);
            if (i >= 0) name_->setText(QString::fromStdString(entries_[size_t(i)].fileName));
        });
        connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { TryAccept(); });
        connect(name_, &QLineEdit::textChanged, this, [this] { NameTyped(); });

        const WindowPlacement p = settings.Placement(kChooserPlacement);
        // A stored size is used if it is at least 300 by 200; 0 by 0 or 300 by 199 gives 560 by
        // 400 instead.
        resize(p.width >= 300 && p.height >= 200 ? QSize(p.width, p.height) : QSize(560, 400));

        // Start folder: a given file's own folder and name; else the stored default folder,
        // else the personal folder.
        std::filesystem::path folder = folders.personal;
        std::string proposed;
        // For "/data/basic.tut" the folder becomes "/data" and the name edit starts with
        // "basic.tut", whether or not such a file is in the list, so a new name can be proposed
        // for saving.
        if (!request.currentPath.empty()) {
            const std::filesystem::path current(request.currentPath);
            folder = current.parent_path();
            proposed = current.filename().string();
        } else {
            const std::string stored = settings.Get(courses ? setting::kCommonDefaultFolder
                                                            : setting::kPersonalDefaultFolder);
            std::error_code ec;
            // A stored folder that no longer exists is passed over. Courses then start in the
            // common folder, while setups keep the personal folder set above.
            if (!stored.empty() && std::filesystem::is_directory(stored, ec))
                folder = stored;
            else if (courses)
                folder = folders.common;
        }
        ShowFolder(folder, proposed);
        name_->setFocus();
    }

    const std::optional<ChooserAnswer>& Answer() const { return answer_; }

    // Accepting and rejecting both pass through here, so size, columns and folder are stored on
    // Cancel too.
    void done(int r) override {
        StoreLayout();
        QDialog::done(r);
    }

  private:
    // Makes a folder the current one: reads its entries, sets the folder box, refills the list and
    // settles the name. With select given, that name goes into the edit; otherwise the first entry
    // is chosen, or the edit is cleared when the folder has none.
    void ShowFolder(const std::filesystem::path& folder, const std::string& select) {
        folder_ = folder;
        entries_ = ListChooserFolder(folder, request_.kind);
        std::error_code ec;
        // Asks the file system whether both paths lead to the same folder, so a link or a
        // different spelling still counts as the common or personal folder. An error, as for a
        // missing folder, counts as different.
        const auto same = [&](const std::filesystem::path& other) {
            return !other.empty() && std::filesystem::equivalent(folder, other, ec);
        };
        // A third entry names a folder that is neither of the two.
        while (folderBox_->count() > 2)
            folderBox_->removeItem(2);
        if (same(folders_.common)) {
            folderBox_->setCurrentIndex(0);
        } else if (same(folders_.personal)) {
            folderBox_->setCurrentIndex(1);
        } else {
            folderBox_->addItem(QString::fromStdString(folder.string()));
            folderBox_->setCurrentIndex(2);
        }
        list_->clear();
        for (const ChooserEntry& e : entries_) {
            QStringList columns{QString::fromStdString(e.title)};
            if (request_.kind == ChooserKind::Courses)
                columns << QString::fromStdString(e.fileName) << QString::fromStdString(e.author);
            list_->addTopLevelItem(new QTreeWidgetItem(columns));
        }
        if (!select.empty()) {
            name_->setText(QString::fromStdString(select));
        } else if (!entries_.empty()) {
            // Choosing the row fills the name edit through the currentItemChanged handler, so the
            // name is not set here.
            list_->setCurrentItem(list_->topLevelItem(0));
        } else {
            name_->clear();
        }
        // Called directly because textChanged stays silent when the text is the same as before,
        // while entries_ is new. Without it the selection and the buttons could still reflect the
        // previous folder.
        NameTyped();
    }

    // Brings the rest of the dialog in line with the typed name: OK needs some text after
    // trimming, Information needs a match in the list. The name itself is left as typed.
    void NameTyped() {
        const std::string typed = name_->text().trimmed().toStdString();
        buttons_->button(QDialogButtonBox::Ok)->setEnabled(!typed.empty());
        const int i = MatchTypedName(entries_, typed, request_.kind);
        typing_ = true;
        if (i >= 0) list_->setCurrentItem(list_->topLevelItem(i));
        typing_ = false;
        if (info_) info_->setEnabled(i >= 0);
    }

    // The list view shows the first column without a header, the details view shows the columns
    // and their header. For setups detailsView_ is null and the header is hidden in both cases.
    // The constructor calls this once, as setChecked does not emit triggered.
    void ApplyViewStyle() {
        const bool details = detailsView_ && detailsView_->isChecked();
        list_->setHeaderHidden(!details && request_.kind == ChooserKind::Courses);
        for (int c = 1; c < list_->columnCount(); ++c)
            list_->setColumnHidden(c, !details);
        if (request_.kind == ChooserKind::Setups) list_->setHeaderHidden(true);
    }

    // The gate for OK and for a double click. It trims the name just as NameTyped does, so both
    // judge the same text. A missing file when opening, or a refusal to replace one when saving,
    // returns with the dialog still open.
    void TryAccept() {
        const std::string typed = name_->text().trimmed().toStdString();
        if (typed.empty()) return;
        const std::filesystem::path path = ChosenPath(entries_, folder_, typed, request_.kind);
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        if (!request_.saving && !exists) {
            ShowMessageBox("", FormatText(InterfaceText(dlgtxt::kFileMissing), {path.string()}), "",
                           MsgButtons::Ok, MsgIcon::Warning);
            return;
        }
        if (request_.saving && exists && !MayReplace(path)) return;
        // The answer is set before accept, because ChooseFile reads it once exec has returned.
        answer_ = ChooserAnswer{path.string(), false};
        accept();
    }

    bool MayReplace(const std::filesystem::path& path) {
        return ShowMessageBox(
                   "", FormatText(InterfaceText(dlgtxt::kReplaceFile), {path.filename().string()}),
                   "", MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
    }

    void Browse() {
        const bool courses = request_.kind == ChooserKind::Courses;
        const QString start = QString::fromStdString(folder_.string());
        if (!request_.saving) {
            const QString filter =
                courses ? "Virandole 5.0/4.0 (*.tut)" : "Virandole 5.0/4.0 (*.kel)";
            const QString file = QFileDialog::getOpenFileName(this, windowTitle(), start, filter);
            if (file.isEmpty()) return;
            const std::filesystem::path path = file.toStdString();
            // A setup is taken at once, as the list has nothing more to tell about it. A course
            // goes back to the list, where its title, author and information can be seen before
            // OK.
            if (!courses) {
                answer_ = ChooserAnswer{path.string(), false};
                accept();
                return;
            }
            // A course elsewhere: its folder is listed with the course chosen.
            ShowFolder(path.parent_path(), path.filename().string());
            return;
        }
        const std::vector<SetupFileFilter> filters =
            courses ? std::vector<SetupFileFilter>{{"Virandole 5.0 (*.tut)", false}}
                    : SetupSaveFilters();
        QFileDialog dialog(this, windowTitle(), start, QString::fromStdString(FilterList(filters)));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The file dialog's own question is switched off because it would ask about the name
        // before WithChooserExtension has completed it. MayReplace asks about the final path
        // instead, so the user sees one question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Qt expects the suffix without its dot, so ".tut" is passed as "tut".
        dialog.setDefaultSuffix(QString(ChooserExtension(request_.kind)).mid(1));
        // Runs the same file dialog again after a refusal, so it opens with the state the user
        // left. Cancelling it leaves the loop and returns to the chooser with no answer set.
        while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            const std::filesystem::path path =
                WithChooserExtension(dialog.selectedFiles().front().toStdString(), request_.kind);
            std::error_code ec;
            // No lets the user choose again.
            if (std::filesystem::exists(path, ec) && !MayReplace(path)) continue;
            answer_ = ChooserAnswer{
                path.string(),
                OlderFormatChosen(filters, dialog.selectedNameFilter().toStdString())};
            // Set before accept, since that leads through done to StoreLayout, which saves folder_
            // as the next default folder.
            folder_ = path.parent_path();
            accept();
            return;
        }
    }

    // Looks the course up by the name in the edit, by the same match that enables the button, so
    // the two agree. The index is tested before it is used on entries_.
    void ShowInformation() {
        const int i =
            MatchTypedName(entries_, name_->text().trimmed().toStdString(), request_.kind);
        if (i < 0) return;
        const ChooserEntry& e = entries_[size_t(i)];
        QDialog box(this);
        box.setObjectName("courseInformation");
        box.setWindowTitle(QString::fromStdString(e.title));
        auto* layout = new QVBoxLayout(&box);
        auto* text = new QTextBrowser(&box);
        // A click on a link does not make the browser load another page in place of the text.
        text->setOpenLinks(false);
        text->setHtml(
            CourseInfoHtml(e.description, InterfaceText(dlgtxt::kAuthorColumn), e.author));
        layout->addWidget(text);
        auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &box);
        connect(close, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        layout->addWidget(close);
        box.resize(420, 280);
        box.exec();
    }

    // Called from done while the widgets still exist, since the values are read from them.
    void StoreLayout() {
        // Hidden columns are left out because Qt reports their width as 0, which would wipe the
        // stored widths each time the dialog closes in list view. The clamp keeps a width within
        // 16 bits before the cast.
        for (int c = 0; c < list_->columnCount() && c < 3; ++c)
            if (!list_->isColumnHidden(c))
                settings_.Set(setting::kChooserColumns[size_t(c)],
                              static_cast<uint16_t>(std::clamp(list_->columnWidth(c), 0, 65535)));
        // The view actions exist for courses alone, so closing a setup chooser leaves the stored
        // course view as it is.
        if (detailsView_)
            settings_.Set(
                setting::kChooserCourseView,
                static_cast<uint16_t>(detailsView_->isChecked() ? kViewDetails : kViewList));
        // The stored placement is read first and just its size is changed, so its other fields are
        // written back as they were.
        WindowPlacement p = settings_.Placement(kChooserPlacement);
        p.width = width();
        p.height = height();
        settings_.SetPlacement(kChooserPlacement, p);
        // The folder shown becomes the default folder, unless its path cannot be stored whole.
        if (auto stored = StorableSetupFolder(folder_.string()))
            settings_.Set(request_.kind == ChooserKind::Courses ? setting::kCommonDefaultFolder
                                                                : setting::kPersonalDefaultFolder,
                          *stored);
    }

    ChooserRequest request_;
    ChooserFolders folders_;
    SettingsRecord& settings_;
    std::filesystem::path folder_;
    std::vector<ChooserEntry> entries_;
    QComboBox* folderBox_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* info_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QAction* listView_ = nullptr;
    QAction* detailsView_ = nullptr;
    // True just while NameTyped moves the selection; tells the selection handler to leave the name
    // edit alone.
    bool typing_ = false;
    std::optional<ChooserAnswer> answer_;
};

}  // namespace

// The chooser lives on the stack and runs modally. Both places that call accept set the answer
// first, so an accepted dialog has one; a rejected one gives nullopt but may have changed the
// settings.
std::optional<ChooserAnswer> ChooseFile(QWidget* parent, const ChooserRequest& request,
                                        const ChooserFolders& folders, SettingsRecord& settings) {
    TVLfileChooser chooser(parent, request, folders, settings);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    return chooser.Answer();
}

// Opens and does not save, so the path is the whole answer and the flag beside it, which is false
// for an opened file, is dropped.
std::optional<std::string> ChooseCourseFile(QWidget* parent, const ChooserFolders& folders,
                                            SettingsRecord& settings,
                                            const std::string& currentPath) {
    const auto answer =
        ChooseFile(parent, {ChooserKind::Courses, false, currentPath}, folders, settings);
    if (!answer) return std::nullopt;
    return answer->path;
}

// Returns the whole answer, because on saving its flag carries what OlderFormatChosen made of the
// filter picked in Browse; a name accepted in the chooser itself leaves it false.
std::optional<ChooserAnswer> ChooseSetupFile(QWidget* parent, bool saving,
                                             const ChooserFolders& folders,
                                             SettingsRecord& settings,
                                             const std::string& currentPath) {
    return ChooseFile(parent, {ChooserKind::Setups, saving, currentPath}, folders, settings);
}

}  // namespace vl
