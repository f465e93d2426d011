// The ranking window: a choice of sum and the users ranked by it.
#include "ui/ranking_window.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/messages.h"
#include "base/texts.h"
#include "store/names.h"
#include "tutor/tutor_course.h"
#include "ui/dialog_texts.h"
#include "ui/exercise_window_qt.h"

namespace vl {

namespace {

QString T(int n) {
    return QString::fromStdString(InterfaceText(n));
}

// The exercise's name as its action shows it.
QString ExerciseName(int exercise) {
    // Indexed by exercise number, so exercise 3 takes interface text 600 and exercise 5 takes
    // 1000. Slot 4 is a filler that keeps 5 in its place, and numbers outside 1 to 5 fall back to
    // text 0 instead of reading past the table.
    static constexpr int kCaption[] = {0, 200, 400, 600, 0, 1000};
    const int n = exercise >= 1 && exercise <= 5 ? kCaption[exercise] : 0;
    return QString::fromStdString(CaptionPart(InterfaceText(n))).remove('&');
}

}  // namespace

const std::vector<int>& RankingChoices() {
    // The position in this list is also the row in the window's combo box. The box is filled from
    // it in order and the chosen row is looked up in it again, so reordering it here moves both
    // together.
    static const std::vector<int> choices{0, 3, 2, 1, 5};
    return choices;
}

QString RankingName(const std::string& storedName) {
    return QString::fromStdString(DisplayName(storedName)).trimmed();
}

// RankHighScores picks and orders the users; this only formats them. The position is a running
// count, so two users with equal sums still get different positions. sumIndex goes straight into
// the item's sums without a range check, so callers pass a value from RankingChoices().
std::vector<RankingRow> RankingRows(const HighScoreList& list, int sumIndex) {
    std::vector<RankingRow> rows;
    int position = 0;
    for (const tHighScoreListItem* item : RankHighScores(list, sumIndex)) {
        RankingRow row;
        row.position = QString::asprintf("%6d.", ++position);
        row.score = QString::asprintf("%6d", item->sums[size_t(sumIndex)]);
        row.name = RankingName(item->displayName);
        row.className = QString::fromStdString(item->className);
        row.userId = item->userId;
        rows.push_back(row);
    }
    return rows;
}

void ShowHighScores(QWidget* parent, const std::filesystem::path& courseFile,
                    uint16_t currentUserId) {
    try {
        // Stays empty when no course is chosen or ReadHighScores gives no list. The window still
        // opens then, with an empty table, and the title comes from the course header if that can
        // be read.
        std::optional<HighScoreList> list;
        QString title;
        if (!courseFile.empty()) {
            list = ReadHighScores(HighScoreFileOf(courseFile));
            if (list) {
                title = QString::fromStdString(list->title);
            } else if (auto header = ReadCourseHeader(courseFile)) {
                title = QString::fromStdString(header->title);
            }
        }
        QDialog dialog(parent);
        dialog.setObjectName("THighscore");
        dialog.setWindowTitle(T(dlgtxt::kHighScoreFor) + " " + title);
        auto* layout = new QVBoxLayout(&dialog);
        auto* heading = new QLabel(&dialog);
        heading->setTextFormat(Qt::PlainText);
        heading->setText(courseFile.empty() ? T(dlgtxt::kNoCourse)
                                            : T(dlgtxt::kHighScoreFor) + " " + title);
        QFont big = heading->font();
        big.setPointSizeF(big.pointSizeF() * 1.3);
        big.setBold(true);
        heading->setFont(big);
        layout->addWidget(heading);
        auto* choice = new QComboBox(&dialog);
        choice->setObjectName("sumChoice");
        for (int sum : RankingChoices())
            choice->addItem(sum == 0 ? T(dlgtxt::kTotalOfAll) : ExerciseName(sum), sum);
        layout->addWidget(choice);
        auto* table = new QTreeWidget(&dialog);
        table->setObjectName("ranking");
        table->setRootIsDecorated(false);
        table->setAllColumnsShowFocus(true);
        table->setHeaderLabels({T(dlgtxt::kPositionColumn), T(dlgtxt::kScoreColumn),
                                T(dlgtxt::kNameColumn), T(dlgtxt::kClassColumn)});
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        layout->addWidget(table, 1);
        auto* empty = new QLabel(T(dlgtxt::kNoScores), &dialog);
        empty->setObjectName("noScores");
        layout->addWidget(empty);
        // The list, the course file and the user id are captured by reference, which holds because
        // exec() below does not return before the dialog is done. The widget pointers are copied.
        auto fill = [&, table, empty, fixed](int index) {
            table->clear();
            // A combo box reports index -1 when it has no current item; that is treated as row 0,
            // the total.
            const int sum = RankingChoices()[size_t(std::max(index, 0))];
            const std::vector<RankingRow> rows =
                list ? RankingRows(*list, sum) : std::vector<RankingRow>{};
            for (const RankingRow& r : rows) {
                auto* item = new QTreeWidgetItem({r.position, r.score, r.name, r.className});
                // Position and score are padded to six places, so they line up in a column only in
                // a fixed-width font.
                item->setFont(0, fixed);
                item->setFont(1, fixed);
                table->addTopLevelItem(item);
                if (r.userId == currentUserId) table->setCurrentItem(item);
            }
            // Without a course the heading already says so, and the label about missing scores
            // would mislead.
            empty->setVisible(rows.empty() && !courseFile.empty());
            for (int c = 0; c < 4; ++c)
                table->resizeColumnToContents(c);
        };
        // Connected after the items were added, because adding the first one already changes the
        // current index. The first filling is therefore the explicit call below.
        QObject::connect(choice, &QComboBox::currentIndexChanged, &dialog, fill);
        fill(0);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.resize(460, 380);
        dialog.exec();
    } catch (const std::exception& e) {
        ShowErrorBox("Error initializing Highscore form", e.what());
    }
}

}  // namespace vl
