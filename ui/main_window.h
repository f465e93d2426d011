// TVirandoleMain: the program's only top-level window. It carries the menu bar, the tool
// windows and toolbars (their layout kept in the settings record's 22-byte entries), the
// results status bar, and shows either the exercise menu or the exercise panel. Closing asks
// the kernel first.
#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QWidgetAction>
#include <array>
#include <functional>
#include <initializer_list>

#include "display/guitar_geometry.h"
#include "exercises/base/window_ids.h"
#include "settings/settings_file.h"
#include "ui/status_widgets.h"
#include "ui/tool_layout.h"

namespace vl {

class QtExerciseWindow;
class ExercisePanel;
class ExerciseMenu;
// An entry of a menu's table (main_window.cpp).
struct MenuEntry;
struct CommandEntry;

// Items of the main window that are not actions of the exercise window; the program routes
// them to the kernel or to the peripheral windows.
enum class MainCommand : int {
    GuitarTuning,      // tag: tuning 0..12
    GuitarLeftHanded,  // tag: checked
    GuitarShowDots,    // tag: checked
    AllNotesOff,
    ResetControllers,
    ProgramSettings,
    MidiDevices,
    Export,  // tag: bit 0 by e-mail, 1 tutor part, 2 results, 3 the export dialog
    ExportResults,
    ImportUser,
    GuitarTuner,
    DeleteResults,
    HelpTopic,  // tag: help context
    ProductPage,
    CheckUpdates,
    Support,
    Suggest,
    About,
    TapLatency,
};

// The tag of an export item: how the archive goes out and what it holds.
namespace export_tag {
inline constexpr int kByMail = 1;     // without it, written to a chosen folder
inline constexpr int kTutorPart = 2;  // the user's tutor state and own course
inline constexpr int kResults = 4;
inline constexpr int kDialog = 8;  // opens the export dialog, which chooses the rest
}  // namespace export_tag

class TVirandoleMain : public QMainWindow {
  public:
    // The window reads and changes `settings`, which outlives it.
    TVirandoleMain(QtExerciseWindow& exerciseWindow, ProgramSettings& settings,
                   QWidget* parent = nullptr);
    ~TVirandoleMain() override;

    // ---- what the exercise window shows here ----
    // The exercise panel in the client area (nullptr takes it out).
    void ShowExercisePanel(ExercisePanel* panel);
    void ShowExerciseMenu(bool shown);
    void ShowToolWindow(ToolWindowId id, bool visible);
    bool ToolWindowShown(ToolWindowId id) const;
    int ClientWidth() const;
    void SetProgress(int percent);
    void SetMidiInLamp(MidiInLamp lamp);
    void SetInputLevel(int level);
    void ShowPitch(int deviation, int note);
    void ShowBeat(int beat, int beatsPerBar);
    // Lays the results status bar out for the texts it shows now.
    void StatusLayout();

    // The exercise menu shown while no exercise is active.
    void SetExerciseMenu(ExerciseMenu* menu);
    ExerciseMenu* Menu() const { return menuPage_; }

    // ---- layout of the tool windows ----
    // Places the tool windows as the record's entries say, and locks them when it says so.
    void RestoreToolLayout(const SettingsRecord& record);
    // Writes the current places into the record's entries, with the window placement 0.
    void StoreToolLayout(SettingsRecord& record) const;
    void RestorePlacement(const SettingsRecord& record);
    QToolBar* ToolWindow(ToolWindowId id) const;

    // Applies the interface texts to the menus, tool windows and labels.
    void ApplyTexts();
    // The guitar-tuning items' captions (composed by the display layer).
    void SetTuningCaptions(const std::array<QString, kTuningCount>& captions, int checked);

    // ---- hooks the program fills ----
    std::function<bool()> canClose;
    std::function<void(MainCommand, int tag)> onCommand;
    // The number of the active exercise (status bar sample texts).
    std::function<int()> activeExercise;
    std::function<bool()> tutorMode;
    // The test hook's scripted input and screenshots reach the window through these.
    QMenu* MenuNamed(const QString& objectName) const;
    QAction* ItemNamed(const QString& objectName) const;
    ResultsStatus* Status() const { return status_; }
    // Puts the results toolbar back into its place in its dock row.
    void ArrangeResults();
    ProgressBox* Progress() const { return status_->progress; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildMenus();
    void BuildToolWindows();
    QAction* Item(const char* name, int text, QMenu* menu, const char* icon = nullptr);
    QMenu* Menu(const char* name, int text, QMenu* parent = nullptr);
    QAction* A(ActionId id) const;
    // Adds the table's items, each running its command with its tag, to the menu.
    void AddCommands(QMenu* menu, std::initializer_list<CommandEntry> entries);
    // Adds the table's actions, with its separators, to the menu.
    void Add(QMenu* menu, std::initializer_list<MenuEntry> entries);
    QWidgetAction* SpinItem(QMenu* menu, const char* name, int text, int min, int max, int value,
                            SpinId spin);
    void ToggleToolWindow(ToolWindowId id);
    void Command(MainCommand command, int tag = 0);
    void LockToolbars(bool locked);

    QtExerciseWindow& ex_;
    ProgramSettings& settings_;
    QStackedWidget* stack_;
    QWidget* emptyPage_;
    ExerciseMenu* menuPage_ = nullptr;
    QWidget* panelPage_;
    std::array<QToolBar*, kToolWindowCount> tools_{};
    std::array<bool, kToolWindowCount> toolWanted_{};
    ResultsStatus* status_ = nullptr;
    MetronomeView* metronome_ = nullptr;
    PitchMeterView* pitchMeter_ = nullptr;
    MidiLed* midiLed_ = nullptr;
    QAction* midiLedAction_ = nullptr;
    QProgressBar* level_ = nullptr;
    QSpinBox* tempoSpin_ = nullptr;
    QMenu* tunings_ = nullptr;
    std::array<QAction*, kTuningCount> tuningItems_{};
    std::vector<std::pair<QObject*, int>> texts_;  // widgets and menus with their text number
    std::vector<std::pair<QWidget*, int>> names_;  // widgets named (not captioned) by a text
    QAction* lockToolbars_ = nullptr;
    std::array<QAction*, 5> viewItems_{};
    bool closing_ = false;
};

}  // namespace vl
