// The setup window in its setup mode: one page per offered exercise (the item page for chord
// identification, interval identification and interval comparison, the rhythm page for rhythm
// reading), exercise, view, item and help menus with their toolbars, OK and cancel. It edits
// the copies of the setup object; changes made on several pages accumulate until OK or cancel.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "settings/settings_record.h"
#include "setup/setup_object.h"
#include "ui/chord_edit.h"
#include "ui/chord_ops.h"
#include "ui/rhythm_page_slot.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace vl {

class TExSetupParentForm : public QDialog, public SetupWindowHost {
    Q_OBJECT
  public:
    TExSetupParentForm(QWidget* parent, SettingsRecord& settings);
    ~TExSetupParentForm() override;

    // Shows the window modally; true with OK. The settings' placement, item display and
    // compact-list flag are read before and written after.
    bool RunModal(TExSetupParentObject& setup, int exercise) override;
    // The parts of RunModal around the modal loop, for driving the window without one.
    void Open(TExSetupParentObject& setup, int exercise);
    void Close();

    // Shows the page of exercise `exercise` filled from the setup object's copies.
    void ShowExercisePage(int exercise);
    // The exercise action of `exercise`: the page shown is saved into the copies first.
    void SwitchExercise(int exercise);
    // The page shown, which TakeSetup lets write its controls into the copies.
    SetupPage* ShownPage();

    TChordOps* ItemPage() const { return itemPage_; }
    RhythmPageSlot* RhythmPage() const { return rhythmPage_.get(); }
    QAction* ExerciseAction(int exercise) const;
    QAction* SelectAllAction() const { return selectAll_; }
    QAction* DeselectAllAction() const { return deselectAll_; }
    QAction* CompactListAction() const { return compactList_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QMenu* ItemMenu() const { return itemMenu_; }

    // The chord editor, made on the first edit; nullptr before.
    TChordEdit* ChordEditor() const { return editor_; }

    // Preview of an item and help topics; editChord replaces the chord editor (see TChordOps).
    std::function<void(const std::vector<tToneDef>& tones, int style, bool guitar)> playTones;
    std::function<bool(std::vector<tToneDef>& tones, std::string& name, uint8_t previewStyle,
                       uint8_t itemInstrument)>
        editChord;
    std::function<void(int topic)> showHelp;
    // For the chord editor: sounding a note, and its MIDI input (see TChordEdit).
    std::function<void(int note, bool on, bool guitar)> soundNote;
    std::function<void(bool listen)> listenMidi;

  private:
    class RhythmCollector;
    void CreateActions();
    void CreateMenus();
    void ApplyTexts();
    void AdjustForPage();
    void SetItemInstrument(uint8_t instrument);
    bool ConfirmDelete();

    SettingsRecord& settings_;
    TExSetupParentObject* setup_ = nullptr;
    uint8_t storedInstrument_ = 0;  // the settings' item display when the window opened
    uint8_t openedInstrument_ = 1;  // the display the window opened with
    std::array<QAction*, 13> exerciseActions_{};
    QActionGroup* exerciseGroup_ = nullptr;
    QActionGroup* displayGroup_ = nullptr;
    QAction *selectAll_ = nullptr, *deselectAll_ = nullptr, *compactList_ = nullptr;
    QAction *lockToolbars_ = nullptr, *help_ = nullptr;
    QAction *showOnStaff_ = nullptr, *showOnGuitar_ = nullptr, *showOnPiano_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QMenu *exerciseMenu_ = nullptr, *viewMenu_ = nullptr, *itemMenu_ = nullptr,
          *helpMenu_ = nullptr;
    QToolBar *exerciseBar_ = nullptr, *instrumentBar_ = nullptr, *itemBar_ = nullptr;
    QStackedWidget* upper_ = nullptr;
    TChordOps* itemPage_ = nullptr;
    TChordEdit* editor_ = nullptr;
    std::unique_ptr<RhythmPageSlot> rhythmPage_;
    std::unique_ptr<RhythmCollector> rhythmCollector_;
    QLabel* exerciseLabel_ = nullptr;
    QPushButton *ok_ = nullptr, *cancel_ = nullptr;
};

}  // namespace vl
