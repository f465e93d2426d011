// The item page of the setup window for chord identification, interval identification and
// interval comparison: the check list of catalogue items, the play styles, the tone range of the
// random roots and the common root. The rules live in ItemPageModel; this widget shows the
// model and forwards clicks to it.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "setup/item_page.h"
#include "setup/setup_object.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QResizeEvent;

namespace vl {

class ItemPictureDelegate;

class TChordOps : public QWidget, public SetupPage {
    Q_OBJECT
  public:
    explicit TChordOps(QWidget* parent);

    void LoadItemPage(int exercise, uint8_t itemInstrument, const tChordData& data,
                      const tToneExSetup& record);
    bool SaveItemPage(int exercise, tToneExSetup& record, tChordData& data);
    bool Collect(int exercise, tExSetupV5& setup, tChordData& data) override;

    void SetItemInstrument(uint8_t instrument);
    void SetShowTonesByItem(bool on);
    void SelectAllItems();
    void DeselectAllItems();
    void PlayItem(int index);
    void EditItem(int index);
    void DeleteItem(int index);
    void NewItem();

    const ItemPageModel& Model() const { return model_; }
    QListWidget* List() const { return list_; }
    QCheckBox* PlaySimultan() const { return simultan_; }
    QCheckBox* PlayUp() const { return up_; }
    QCheckBox* PlayDown() const { return down_; }
    QComboBox* ToneRange() const { return toneRange_; }
    QCheckBox* CommonRoot() const { return commonRoot_; }
    QAction* PlayAction() const { return play_; }
    QAction* NewAction() const { return new_; }
    QAction* EditAction() const { return edit_; }
    QAction* DeleteAction() const { return delete_; }
    // The pop-up menu's select all, deselect all and compact list (the window's actions).
    void SetWindowActions(QAction* selectAll, QAction* deselectAll, QAction* compactList);

    // Plays tones in a style, on the guitar sound when the flag is set.
    std::function<void(const std::vector<tToneDef>& tones, int style, bool guitar)> playTones;
    // Asks before a user entry is deleted; without it the entry is deleted at once.
    std::function<bool()> confirmDelete;
    // Runs the chord editor on tones and a name; true with OK, the arguments then changed.
    std::function<bool(std::vector<tToneDef>& tones, std::string& name, uint8_t previewStyle,
                       uint8_t itemInstrument)>
        editChord;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ApplyTexts();
    void LayOutList();
    void FillList();
    void RefreshEntry(int index);
    void UpdateActions();
    void ControlsToModel();

    ItemPageModel model_;
    ItemPictureDelegate* pictures_ = nullptr;
    bool filling_ = false;
    QGroupBox* listGroup_ = nullptr;
    QListWidget* list_ = nullptr;
    QGroupBox* playGroup_ = nullptr;
    QCheckBox *simultan_ = nullptr, *up_ = nullptr, *down_ = nullptr;
    QGroupBox* keysGroup_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    QComboBox* toneRange_ = nullptr;
    QCheckBox* commonRoot_ = nullptr;
    QAction *play_ = nullptr, *new_ = nullptr, *edit_ = nullptr, *delete_ = nullptr;
    QAction *selectAll_ = nullptr, *deselectAll_ = nullptr, *compactList_ = nullptr;
};

}  // namespace vl
