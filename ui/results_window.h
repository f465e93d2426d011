// The result window: the runs of the chosen exercise in a grid with result bars (filled as rows
// come into view, so a long history opens at once), the recent sums of the chosen period in the
// status row, the plots of the exercise, and the delete, report and export dialogs.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "settings/settings_record.h"
#include "store/result_view.h"
#include "store/user_store.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QTabWidget;
class QTableView;
class QChartView;

namespace vl {

class TDeleteDialog;
class TReports;

// The grid's rows: the view list of the store (and a previewed run at the end), read as the
// view asks for them.
class ResultGridModel : public QAbstractTableModel {
  public:
    enum Role { BarRole = Qt::UserRole + 1, LessonTitleRole };
    using QAbstractTableModel::QAbstractTableModel;
    void Reset(std::vector<const TResultInfo*> runs, std::vector<GridColumn> columns,
               bool detailsText, std::vector<std::string> answerTypeNames);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    const std::vector<GridColumn>& Columns() const { return columns_; }
    const TResultInfo* Run(int row) const;
    bool DetailsText() const { return detailsText_; }

  private:
    std::vector<const TResultInfo*> runs_;
    std::vector<GridColumn> columns_;
    std::vector<std::string> names_;
    bool detailsText_ = false;
};

// The result bar of the status row.
class ResultBarView : public QWidget {
  public:
    using QWidget::QWidget;
    void SetBar(std::optional<ResultBar> bar);
    QSize sizeHint() const override { return {200, 22}; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::optional<ResultBar> bar_;
};

class ResultsWindow : public QWidget {
  public:
    ResultsWindow(UserStore& store, SettingsRecord& record, QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // Shows the exercise's runs (one of 1, 2, 3, 5) and the window.
    void Open(int exercise);
    // Reloads when the user or the runs changed and shows the selection again.
    void RefreshResultView(int exercise = 0);
    int Exercise() const { return exercise_; }
    // Writes the column widths and flags, the view options and the period into the record.
    void StoreSettings();

    QTableView* Grid() const { return grid_; }
    ResultGridModel* Model() const { return model_; }
    QTabWidget* Tabs() const { return tabs_; }
    QAction* PeriodAction(int index) const { return periods_[static_cast<size_t>(index)]; }
    QAction* ColumnAction(int column) const;
    QAction* AllAttemptsAction() const { return allAttempts_; }
    QAction* OnlyTutorAction() const { return onlyTutor_; }
    QLabel* PeriodLabel() const { return periodLabel_; }
    QLabel* DurationLabel() const { return durationLabel_; }
    ResultBarView* RecentBar() const { return recentBar_; }
    void ShowDeleteResults();
    void ShowReports();
    void ShowExportResults();
    // Builds the plots of the shown exercise (done when the plots tab is first shown).
    void BuildPlots();

    // The run of the exercise held for a preview, if any (the kernel supplies it).
    std::function<std::optional<TResultInfo>(int exercise)> previewedRun;
    // The exercise active in the program, 0 none (the export dialog's preselection).
    std::function<int()> activeExercise;
    // The folder the export dialog starts in.
    QString exportFolder;

  protected:
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    void ChoosePeriod(int index, bool force);
    void UpdateStatus();
    void ApplyColumnWidths();
    ResultColumnSettings ColumnSettings() const;
    void RetexAll();

    UserStore& store_;
    SettingsRecord& record_;
    int exercise_ = 1;
    QComboBox* exerciseBox_;
    QTabWidget* tabs_;
    QTableView* grid_;
    ResultGridModel* model_;
    QWidget* plots_;
    QChartView* scoreView_ = nullptr;
    QChartView* itemView_ = nullptr;
    bool plotsStale_ = true;
    QLabel* periodLabel_;
    QLabel* durationLabel_;
    QLabel* answerLabel_;
    ResultBarView* recentBar_;
    std::array<QAction*, 5> periods_{};
    QActionGroup* periodGroup_;
    std::array<QAction*, kResultColumnEntries> columns_{};
    QAction* allAttempts_;
    QAction* onlyTutor_;
    std::optional<TResultInfo> preview_;
    TDeleteDialog* deleteDialog_ = nullptr;
    TReports* reports_ = nullptr;
    int periodIndex_ = -1;
};

}  // namespace vl
