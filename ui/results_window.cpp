/*
 * Shows a user's stored exercise runs as a table and as charts, with a status row for the recent
 * period. The settings record is the shared state: menu actions and column drags write to it, and
 * RefreshResultView() reads it back, has the store select the runs, and hands them to the grid
 * model. The model passes bars and lesson titles to the delegate through its own roles, and the
 * delegate paints them. Charts are only marked stale by a refresh and built when their tab is
 * visible. Open() must run first, since the constructor loads no data.
 */
#include "ui/results_window.h"

#include <QAction>
#include <QActionGroup>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "base/clock.h"
#include "base/texts.h"
#include "music/catalog.h"
#include "results_ui/delete_dialog.h"
#include "results_ui/export_results_dialog.h"
#include "results_ui/report_dialog.h"
#include "results_ui/result_bar_paint.h"
#include "results_ui/result_charts.h"
#include "results_ui/result_texts.h"
#include "store/csv_export.h"
#include "store/result_plots.h"
#include "store/result_report.h"
#include "ui/ui_texts.h"

namespace vl {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The column actions: entry of the column table, action name.
constexpr struct {
    // The column number indexes both the window's action array and the record's shown and width
    // settings. Date, attempts and result have no entry here, so the menu cannot switch them
    // directly.
    int column;
    const char* name;
} kColumnActions[] = {
    {kColTime, "Action_ViewColumn_Time"},
    {kColTutor, "Action_ViewColumn_Tutor"},
    {kColLesson, "Action_ViewColumn_Levelname"},
    {kColDuration, "Action_ViewColumn_Duration"},
    {kColAnswerTime, "Action_ViewColumn_Answertime"},
    {kColDetails, "Action_ViewColumn_Details"},
    {kColDetailsText, "Action_ViewColumn_Detailstext"},
};
// Runs parallel to kResultPeriodDays and to the consecutive texts from kPeriod1Day on; the
// constructor uses one index for all three.
constexpr const char* kPeriodNames[5] = {"Action_Resultsum_1day", "Action_Resultsum_3days",
                                         "Action_Resultsum_1week", "Action_Resultsum_2weeks",
                                         "Action_Resultsum_1month"};
constexpr int kMenuOrder[4] = {3, 2, 1, 5};

// The default covers the details column as well as any id without a text of its own, so an
// answer-type id must be sorted out before calling, as headerData() does.
int CaptionText(int id) {
    switch (id) {
        case kColDate:
            return rtxt::kColumnDate;
        case kColTime:
            return rtxt::kColumnTime;
        case kColTutor:
            return rtxt::kColumnTutor;
        case kColLesson:
            return rtxt::kColumnLesson;
        case kColAttempts:
            return rtxt::kColumnAttempts;
        case kColDuration:
            return rtxt::kColumnDuration;
        case kColAnswerTime:
            return rtxt::kColumnAnswerTime;
        case kColResult:
            return rtxt::kColumnResult;
        case kColDetailsText:
            return rtxt::kColumnDetailsText;
        default:
            return rtxt::kColumnDetails;
    }
}

// Paints the bar cells; text cells as usual.
class BarDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Decides by what the model returns: a valid BarRole value is drawn as a bar, a valid
    // LessonTitleRole value as a shortened title, and the rest goes to the base class.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant v = index.data(ResultGridModel::BarRole);
        if (!v.isValid()) {
            const QVariant lesson = index.data(ResultGridModel::LessonTitleRole);
            if (!lesson.isValid()) {
                QStyledItemDelegate::paint(p, option, index);
                return;
            }
            // A tutor lesson's title is shortened inside its quotes: 3 - "Major tri..."
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            const QStringList parts = lesson.toStringList();
            const QString head = parts[0] + " - \"";
            // Reserves 8 pixels of margin and the width of the number, both quotes and the dash.
            // In a cell 120 wide with 30 for those fixed parts, 82 remain for the title; a
            // narrower cell can make this negative, hence the lower bound of 0 below.
            const int room = o.rect.width() - 8 - o.fontMetrics.horizontalAdvance(head + "\"");
            o.text =
                head + o.fontMetrics.elidedText(parts[1], Qt::ElideRight, std::max(room, 0)) + "\"";
            // The text already fits as far as it can. A second shortening by the style could cut
            // off the closing quote.
            o.textElideMode = Qt::ElideNone;
            o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
            return;
        }
        // The base class paints no background on this path, so a selected row would show a gap at
        // its bar cells without this fill.
        if (option.state & QStyle::State_Selected)
            p->fillRect(option.rect, option.palette.highlight().color().lighter(170));
        // Valid only while the view is set directly on a ResultGridModel. With a proxy model in
        // between, index.model() would be the proxy and this cast wrong.
        const auto* model = static_cast<const ResultGridModel*>(index.model());
        const QVariantList parts = v.toList();
        ResultBar bar;
        bar.value = parts[0].toInt();
        bar.filled = parts[1].toBool();
        bar.colour = {parts[2].toInt(), parts[3].toInt(), parts[4].toInt()};
        bar.label = parts[5].toString().toStdString();
        bar.numberText = parts[6].toString().toStdString();
        const bool resultColumn = parts[7].toBool();
        // Bars of the result column pass true in any case, answer-type bars only while the details
        // text is switched on.
        PaintResultBar(*p, option.rect, bar, resultColumn || model->DetailsText());
    }
};

// The order of these eight values is a contract with BarDelegate::paint(), which reads them back
// by position: value, filled, three colour parts, two texts and the column flag.
QVariant BarVariant(const ResultBar& b, bool resultColumn) {
    return QVariantList{b.value,    b.filled,   b.colour.r,      b.colour.g,
                        b.colour.b, Q(b.label), Q(b.numberText), resultColumn};
}

}  // namespace

// ---- the grid's model ----

void ResultGridModel::Reset(std::vector<const TResultInfo*> runs, std::vector<GridColumn> columns,
                            bool detailsText, std::vector<std::string> names) {
    // The model keeps plain pointers to the runs and does not own them; they must stay alive until
    // the next Reset(). The begin and end calls make attached views drop their old indexes.
    beginResetModel();
    runs_ = std::move(runs);
    columns_ = std::move(columns);
    detailsText_ = detailsText;
    names_ = std::move(names);
    endResetModel();
}

// The table is flat, so a valid parent has no children. The extra row for an empty list has no run
// behind it; Run() gives null for it and data() then returns nothing.
int ResultGridModel::rowCount(const QModelIndex& parent) const {
    // Without runs one empty row under the header.
    return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(runs_.size()));
}

int ResultGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

const TResultInfo* ResultGridModel::Run(int row) const {
    return row >= 0 && row < static_cast<int>(runs_.size()) ? runs_[static_cast<size_t>(row)]
                                                            : nullptr;
}

// Answers the view and the delegate for one cell. An invalid index has row -1, which Run() turns
// into null, so it ends at the first check along with the empty placeholder row.
QVariant ResultGridModel::data(const QModelIndex& index, int role) const {
    const TResultInfo* r = Run(index.row());
    if (!r || index.column() >= static_cast<int>(columns_.size())) return {};
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    const auto& h = r->header;
    const bool previewed = IsPreviewedRun(*r);
    if (role == Qt::ForegroundRole) return r->origin == 0 ? QVariant(QColor(Qt::red)) : QVariant();
    if (role == BarRole) {
        if (c.id == kColResult) return BarVariant(RunResultBar(*r), true);
        // A run may have no bar for this answer type; the cell then stays blank.
        if (c.id >= kColFirstAnswerType)
            if (auto bar = AnswerTypeBar(*r, c)) return BarVariant(*bar, false);
        return {};
    }
    if (role == LessonTitleRole) {
        // Lesson number 0 means the run has no lesson title to shorten. The delegate then falls
        // back to the ordinary text from LessonCellText().
        if (c.id != kColLesson || h.LessonNumber() == 0) return {};
        return QStringList{QString::number(h.LessonNumber()), Q(h.LessonTitle())};
    }
    if (role == Qt::TextAlignmentRole && c.id == kColAttempts)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip repeats the cell's text, so a title shortened by the delegate can still be read
    // in full. Bar columns reach the default case below and have neither.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const QLocale locale;
    switch (c.id) {
        case kColDate:
            return previewed ? rtxt::QText(rtxt::kPreviewedDate)
                             : rtxt::ShortDateText(rtxt::QtDateTime(h.Start()).date());
        case kColTime:
            return previewed
                       ? rtxt::QText(rtxt::kPreviewedTime)
                       : locale.toString(rtxt::QtDateTime(h.Start()).time(), QLocale::ShortFormat);
        case kColTutor:
            return Q(h.CourseTitle());
        case kColLesson:
            return Q(LessonCellText(*r));
        case kColAttempts:
            return r->attempts != 0 ? QVariant(r->attempts) : QVariant();
        case kColDuration:
            return Q(FormatDuration(h.Duration(), true, true, rtxt::Text(rtxt::kSecondsFormat)));
        case kColAnswerTime:
            return Q(FormatDuration(h.AnswerTime(), true, true, rtxt::Text(rtxt::kSecondsFormat)));
        default:
            return {};
    }
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= static_cast<int>(columns_.size())) return {};
    const GridColumn& c = columns_[static_cast<size_t>(section)];
    if (c.id < kColFirstAnswerType) return rtxt::QText(CaptionText(c.id));
    // Answer types count from 1 and names_ from 0: type 3 reads names_[2]. A type beyond the names
    // shows a question mark, and a column without a positive type shows its custom name.
    if (c.answerType > 0) {
        const size_t i = static_cast<size_t>(c.answerType - 1);
        return i < names_.size() ? Q(names_[i]) : QString("?");
    }
    return Q(c.customName);
}

// ---- the status row's bar ----

void ResultBarView::SetBar(std::optional<ResultBar> bar) {
    // An empty optional clears the bar, since paintEvent() then draws nothing.
    bar_ = std::move(bar);
    update();
}

void ResultBarView::paintEvent(QPaintEvent*) {
    if (!bar_) return;
    QPainter p(this);
    PaintResultBar(p, rect(), *bar_, true);
}

// ---- the window ----

ResultsWindow::ResultsWindow(UserStore& store, SettingsRecord& record, QWidget* parent)
    : QWidget(parent, Qt::Window), store_(store), record_(record) {
    // Only builds and connects the widgets. The checked states, the period and the runs come with
    // Open(), so the handlers below can count on the record being shown first.
    setObjectName("TUserResult");
    setWindowTitle(rtxt::QText(rtxt::kResultsGroup));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);

    QMenu* period = bar->addMenu(rtxt::QText(rtxt::kPeriodMenu));
    periodGroup_ = new QActionGroup(this);
    for (int i = 0; i < 5; ++i) {
        QAction* a = period->addAction(rtxt::QText(rtxt::kPeriod1Day + i));
        a->setObjectName(kPeriodNames[i]);
        a->setCheckable(true);
        a->setData(kResultPeriodDays[static_cast<size_t>(i)]);
        // Qt's digit keys are consecutive, so the five periods get Alt+1 to Alt+5.
        a->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)));
        periodGroup_->addAction(a);
        periods_[static_cast<size_t>(i)] = a;
        // Listens to triggered, not toggled: ChoosePeriod() checks the action itself, and that
        // must not call it again.
        connect(a, &QAction::triggered, this, [this, i] { ChoosePeriod(i, false); });
    }

    QMenu* view = bar->addMenu(rtxt::QText(rtxt::kViewMenu));
    QMenu* columns = view->addMenu(rtxt::QText(rtxt::kColumns));
    for (const auto& ca : kColumnActions) {
        QAction* a = columns->addAction(rtxt::QText(CaptionText(ca.column)));
        a->setObjectName(ca.name);
        a->setCheckable(true);
        columns_[static_cast<size_t>(ca.column)] = a;
        const int column = ca.column;
        // A toggled signal also comes from setChecked() in code, which is why Open() blocks
        // signals while it sets the check marks. Otherwise opening the window would change the
        // stored widths.
        connect(a, &QAction::toggled, this, [this, column](bool on) {
            if (column == kColDetailsText) {
                // The number texts need room: the answer-type columns grow and shrink with them.
                const int w = record_.Get(setting::kStatsColumnWidth[kColDetails]);
                record_.Set(
                    setting::kStatsColumnWidth[kColDetails],
                    int32_t(std::max(0, w + (on ? kDetailsTextExtra : -kDetailsTextExtra))));
            }
            record_.Set(setting::kStatsColumnShown[static_cast<size_t>(column)],
                        uint8_t(on ? 1 : 0));
            RefreshResultView();
        });
    }
    allAttempts_ = view->addAction(rtxt::QText(rtxt::kShowAllAttempts));
    allAttempts_->setObjectName("Action_ViewAllAttempts");
    allAttempts_->setCheckable(true);
    connect(allAttempts_, &QAction::toggled, this, [this](bool on) {
        // The menu item says the opposite of the setting: showing all attempts is checked when
        // best-only is off.
        record_.SetOn(setting::kStatsBestOnly, !on);
        // The attempts column belongs to the best-only view.
        record_.Set(setting::kStatsColumnShown[kColAttempts], uint8_t(on ? 0 : 1));
        RefreshResultView();
    });
    onlyTutor_ = view->addAction(rtxt::QText(rtxt::kOnlyTutor));
    onlyTutor_->setObjectName("Action_ViewOnlyTutorResults");
    onlyTutor_->setCheckable(true);
    connect(onlyTutor_, &QAction::toggled, this, [this](bool on) {
        record_.SetOn(setting::kStatsTutorOnly, on);
        RefreshResultView();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(rtxt::QText(rtxt::kExercise), this));
    exerciseBox_ = new QComboBox(this);
    exerciseBox_->setObjectName("ExerciseChoice");
    for (int e : kMenuOrder)
        exerciseBox_->addItem(rtxt::ExerciseName(e), e);
    // The activated signal comes only from a choice by the user, so setCurrentIndex() in
    // RefreshResultView() does not lead back here. The item's data is the exercise number, not its
    // row: row 0 is exercise 3.
    connect(exerciseBox_, &QComboBox::activated, this,
            [this](int i) { RefreshResultView(exerciseBox_->itemData(i).toInt()); });
    top->addWidget(exerciseBox_);
    top->addStretch(1);
    auto button = [&](int text, const char* name, void (ResultsWindow::*slot)()) {
        auto* b = new QPushButton(rtxt::QText(text), this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        top->addWidget(b);
    };
    button(rtxt::kDeleteButton, "DeleteResults", &ResultsWindow::ShowDeleteResults);
    button(rtxt::kReportButton, "Reports", &ResultsWindow::ShowReports);
    button(rtxt::kExportButton, "ExportResults", &ResultsWindow::ShowExportResults);
    layout->addLayout(top);

    tabs_ = new QTabWidget(this);
    grid_ = new QTableView(tabs_);
    grid_->setObjectName("ResultGrid");
    model_ = new ResultGridModel(grid_);
    grid_->setModel(model_);
    // A view does not take ownership of its delegate or model; the grid as parent object deletes
    // them.
    grid_->setItemDelegate(new BarDelegate(grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    // Fixed row heights: the view never measures rows it does not show.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->setWordWrap(false);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // The answer-type columns share the width entry of the details column, so dragging
                // one of them sets the width that all of them take from the record at the next
                // refresh.
                const auto& cols = model_->Columns();
                if (section < 0 || section >= static_cast<int>(cols.size())) return;
                const int id = cols[static_cast<size_t>(section)].id;
                const size_t entry =
                    static_cast<size_t>(id < kColFirstAnswerType ? id : kColDetails);
                record_.Set(setting::kStatsColumnWidth[entry], int32_t(size));
            });
    tabs_->addTab(grid_, rtxt::QText(rtxt::kRunsTab));
    plots_ = new QWidget(tabs_);
    plots_->setObjectName("Plots");
    auto* pl = new QVBoxLayout(plots_);
    auto* charts = new QHBoxLayout;
    scoreView_ = new QChartView(plots_);
    itemView_ = new QChartView(plots_);
    scoreView_->setRenderHint(QPainter::Antialiasing);
    itemView_->setRenderHint(QPainter::Antialiasing);
    charts->addWidget(scoreView_, 1);
    charts->addWidget(itemView_, 1);
    pl->addLayout(charts, 1);
    auto* note = new QLabel(rtxt::QText(rtxt::kTakenForUnknown), plots_);
    note->setWordWrap(true);
    pl->addWidget(note);
    tabs_->addTab(plots_, rtxt::QText(rtxt::kPlotsTab));
    // Charts are built on the first visit after a refresh, so changing filters on the runs tab
    // does not pay for them.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
        if (tabs_->widget(i) == plots_ && plotsStale_) BuildPlots();
    });
    layout->addWidget(tabs_, 1);

    auto* status = new QHBoxLayout;
    periodLabel_ = new QLabel(this);
    durationLabel_ = new QLabel(this);
    answerLabel_ = new QLabel(this);
    recentBar_ = new ResultBarView(this);
    recentBar_->setMinimumWidth(200);
    status->addWidget(periodLabel_);
    status->addWidget(durationLabel_);
    status->addWidget(answerLabel_);
    status->addWidget(recentBar_);
    status->addStretch(1);
    layout->addLayout(status);
    // A plain widget does not close on Escape as a dialog does, so the key gets its own action.
    auto* close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
    resize(900, 520);
}

ResultsWindow::~ResultsWindow() = default;

QAction* ResultsWindow::ColumnAction(int column) const {
    return column >= 0 && column < kResultColumnEntries ? columns_[static_cast<size_t>(column)]
                                                        : nullptr;
}

ResultColumnSettings ResultsWindow::ColumnSettings() const {
    ResultColumnSettings s;
    for (size_t c = 0; c < s.size(); ++c) {
        s[c].shown = record_.Get(setting::kStatsColumnShown[c]) != 0;
        s[c].width = record_.Get(setting::kStatsColumnWidth[c]);
    }
    return s;
}

// Brings the window in line with the record and shows it, also when it is already open. The period
// is chosen before the refresh, so the refresh already calculates with the right number of days.
void ResultsWindow::Open(int exercise) {
    // The actions show what the record holds, without running their handlers.
    const ResultColumnSettings s = ColumnSettings();
    for (const auto& ca : kColumnActions) {
        QAction* a = columns_[static_cast<size_t>(ca.column)];
        const QSignalBlocker block(a);
        a->setChecked(s[static_cast<size_t>(ca.column)].shown);
    }
    {
        const QSignalBlocker b1(allAttempts_), b2(onlyTutor_);
        allAttempts_->setChecked(!record_.On(setting::kStatsBestOnly));
        onlyTutor_->setChecked(record_.On(setting::kStatsTutorOnly));
    }
    // Any other number, such as 0 for no active exercise, leaves the exercise shown last.
    if (exercise == 1 || exercise == 2 || exercise == 3 || exercise == 5) exercise_ = exercise;
    // Opening executes the stored period even when its day count is unchanged.
    ChoosePeriod(ValidPeriodIndex(record_.Get(setting::kResultPeriod)), true);
    RefreshResultView(exercise_);
    show();
    raise();
    activateWindow();
}

// Makes a period current and recalculates the user's recent figures. Without force, choosing a
// period with the same day count changes nothing but the check mark. The choice reaches the record
// only in StoreSettings().
void ResultsWindow::ChoosePeriod(int index, bool force) {
    index = ValidPeriodIndex(index);
    QAction* a = periods_[static_cast<size_t>(index)];
    a->setChecked(true);
    periodIndex_ = index;
    const int days = kResultPeriodDays[static_cast<size_t>(index)];
    if (force || days != store_.recentDays) {
        store_.recentDays = days;
        if (TUserInfo* u = store_.CurrentUser()) store_.CalculateUser(u->data, true);
        periodLabel_->setText(rtxt::QText(rtxt::kRecentResults) + " - " + a->text().remove('&') +
                              " :");
        UpdateStatus();
    }
}

// Passing 0 keeps the current exercise. The steps run in order: load the user's results, select,
// add the preview, rebuild the model, restore the view, then recalculate the status and charts.
void ResultsWindow::RefreshResultView(int exercise) {
    if (exercise != 0) exercise_ = exercise;
    for (int i = 0; i < exerciseBox_->count(); ++i)
        if (exerciseBox_->itemData(i).toInt() == exercise_) exerciseBox_->setCurrentIndex(i);
    TUserInfo* u = store_.CurrentUser();
    const int uid = u ? u->Record().Id() : 0;
    // Results are loaded again only when the user has changed; id 0 stands for no current user.
    if (store_.LoadedResultsUser() != uid) store_.LoadResults(uid);
    const bool bestOnly = record_.On(setting::kStatsBestOnly);
    store_.SelectResults(exercise_, bestOnly, record_.On(setting::kStatsTutorOnly), -1);
    std::vector<const TResultInfo*> runs(store_.ViewList().begin(), store_.ViewList().end());
    preview_.reset();
    if (previewedRun) preview_ = previewedRun(exercise_);
    // The model keeps this address, so the previewed run lives in a member. A local copy would be
    // gone by the time the grid paints.
    if (preview_) runs.push_back(&*preview_);

    // Both must be read before the model is reset, which clears the current index. They are row
    // numbers, not runs: after a new selection the same row may hold another run. Each is -1 when
    // there is no such row.
    const int keepRow = grid_->currentIndex().row();
    const int keepTop = grid_->rowAt(0);
    ResultColumnSettings s = ColumnSettings();
    std::vector<std::string> names;
    if (HasAnswerTypeCounts(exercise_)) {
        const CsvNaming naming = CatalogCsvNaming(BuiltInCatalog());
        if (naming.builtinAnswerTypes) names = naming.builtinAnswerTypes(exercise_);
    }
    // The runs are copied, not moved, because GridColumns() reads them in the same call and the
    // order in which arguments are evaluated is not fixed.
    model_->Reset(runs, GridColumns(runs, exercise_, s, bestOnly), s[kColDetailsText].shown,
                  std::move(names));
    ApplyColumnWidths();
    if (keepTop >= 0 && keepTop < model_->rowCount())
        grid_->scrollTo(model_->index(keepTop, 0), QAbstractItemView::PositionAtTop);
    if (keepRow >= 0 && keepRow < model_->rowCount())
        grid_->setCurrentIndex(model_->index(keepRow, 0));
    if (u) store_.CalculateUser(u->data, true);
    UpdateStatus();
    plotsStale_ = true;
    if (tabs_->currentWidget() == plots_) BuildPlots();
}

void ResultsWindow::ApplyColumnWidths() {
    const auto& cols = model_->Columns();
    QHeaderView* h = grid_->horizontalHeader();
    // Without the block, setting the widths would come back through sectionResized and be stored
    // as if dragged. A stored width of 0 is shown as 20 but stays 0 in the record.
    const QSignalBlocker block(h);
    for (size_t i = 0; i < cols.size(); ++i)
        h->resizeSection(static_cast<int>(i), std::max(cols[i].width, 20));
}

// Without a current user the labels and the bar keep their last contents.
void ResultsWindow::UpdateStatus() {
    TUserInfo* u = store_.CurrentUser();
    if (!u) return;
    const TCalculateItem& item = u->data.calc.Item(exercise_);
    durationLabel_->setText(
        rtxt::QText(rtxt::kRecentDuration) + " " +
        Q(FormatDuration(item.recentDuration, true, true, rtxt::Text(rtxt::kSecondsFormat))));
    answerLabel_->setText(
        rtxt::QText(rtxt::kAverageAnswerTime) + " " +
        Q(FormatDuration(item.recentAnswerTime, true, true, rtxt::Text(rtxt::kSecondsFormat))));
    // Point exercises carry the average per run in the score sum.
    recentBar_->SetBar(MakeResultBar(static_cast<int>(item.recentScoreSum),
                                     static_cast<int>(item.recentQuestionSum),
                                     PercentageForm(exercise_)));
}

void ResultsWindow::BuildPlots() {
    plotsStale_ = false;
    std::vector<std::string> names;
    const CsvNaming naming = CatalogCsvNaming(BuiltInCatalog());
    if (HasAnswerTypeCounts(exercise_) && naming.builtinAnswerTypes)
        names = naming.builtinAnswerTypes(exercise_);
    // The charts get the store's results, not the view list behind the grid, and the previewed run
    // is not added to them.
    const auto& runs = store_.Results();
    // A chart view gives the chart it held back to the caller, who deletes it.
    auto replace = [](QChartView* view, QChart* chart) {
        // The old chart is fetched before the exchange, since afterwards the view no longer knows
        // it, and deleted only once the view has let go of it.
        QChart* old = view->chart();
        view->setChart(chart);
        delete old;
    };
    replace(scoreView_, MakeScoreChart(ScoreOverTime(runs, exercise_), PercentageForm(exercise_)));
    replace(itemView_, MakeItemChart(ItemStats(runs, exercise_, names)));
    itemView_->setVisible(HasAnswerTypeCounts(exercise_));
}

void ResultsWindow::StoreSettings() {
    // A negative index means no period has been chosen yet; the stored one is then left alone.
    if (periodIndex_ >= 0) record_.Set(setting::kResultPeriod, uint16_t(periodIndex_));
}

void ResultsWindow::changeEvent(QEvent* e) {
    // Runs stored or deleted elsewhere while the window stood behind show when it comes back.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        RefreshResultView();
    QWidget::changeEvent(e);
}

// Closing a window hides it too, so this one place covers Escape, the close button and hiding by
// the program. Column settings need no saving here; their handlers write at once.
void ResultsWindow::hideEvent(QHideEvent* e) {
    StoreSettings();
    QWidget::hideEvent(e);
}

void ResultsWindow::ShowDeleteResults() {
    TUserInfo* u = store_.CurrentUser();
    if (!u) return;
    // Created on first use and kept, with this window as owner. Prepare() therefore runs before
    // every showing to set the current user and caption.
    if (!deleteDialog_) {
        deleteDialog_ = new TDeleteDialog(store_, this);
        deleteDialog_->deleted = [this] { RefreshResultView(); };
    }
    // The dialog is captioned as the menu item that opens it, without its hint and dots.
    QString caption = Q(InterfaceTextOr(uitxt::kDeleteResults, "&Delete results..."));
    // The hint follows a vertical bar and is cut first. The fallback text "&Delete results..."
    // becomes "Delete results".
    caption = caption.section('|', 0, 0).remove('&').remove("...");
    deleteDialog_->Prepare(u->Record(), caption);
    deleteDialog_->exec();
}

void ResultsWindow::ShowReports() {
    // Kept after the first use, unlike the export form below, which is built anew each time with
    // the exercise active at that moment.
    if (!reports_) reports_ = new TReports(store_, record_, this);
    reports_->exec();
}

void ResultsWindow::ShowExportResults() {
    TExportResultsForm form(store_, activeExercise ? activeExercise() : 0, exportFolder, this);
    form.exec();
}

}  // namespace vl
