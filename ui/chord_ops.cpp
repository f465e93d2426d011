/*
 * Builds the item page and keeps its widgets and an ItemPageModel in step. Loading copies the
 * model into the controls and then fills the list; later clicks on rows, check marks and controls
 * write back into the model, and saving hands the model's state to the exercise record. Widget
 * updates made by the code itself run with filling_ set, because they send the same signals as the
 * user's clicks and would otherwise overwrite the model. Playing, editing and the question before
 * deleting are callbacks set by the owner, and an edit or a deletion ends by redrawing its row and
 * updating the actions.
 */
#include "ui/chord_ops.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include "base/texts.h"
#include "ui/item_pictures.h"
#include "ui/setup_texts.h"

namespace vl {

namespace {

// QString::fromStdString reads the text as UTF-8, so both the looked-up texts and the fallbacks
// have to be in that encoding.
QString T(int n, const char* fallback) {
    return QString::fromStdString(SetupText(n, fallback));
}

}  // namespace

TChordOps::TChordOps(QWidget* parent) : QWidget(parent) {
    setObjectName("TChordOps");
    auto* layout = new QHBoxLayout(this);

    listGroup_ = new QGroupBox(this);
    auto* listLayout = new QVBoxLayout(listGroup_);
    list_ = new QListWidget(listGroup_);
    list_->setObjectName("CheckListBox_Items");
    // Columns: entries flow top to bottom and wrap into the next column.
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate paints the rows and asks for tones by row number, so list rows and model
    // entries must share the same order; FillList sees to that by adding them in index order.
    pictures_ = new ItemPictureDelegate(list_);
    pictures_->tonesOf = [this](int row) { return model_.Tones(row); };
    list_->setItemDelegate(pictures_);
    listLayout->addWidget(list_);
    layout->addWidget(listGroup_, 1);

    auto* side = new QVBoxLayout;
    playGroup_ = new QGroupBox(this);
    playGroup_->setObjectName("GroupBox_Playing");
    auto* playLayout = new QVBoxLayout(playGroup_);
    simultan_ = new QCheckBox(playGroup_);
    simultan_->setObjectName("Checkbox_Play_Simultan");
    up_ = new QCheckBox(playGroup_);
    up_->setObjectName("Checkbox_Play_MeloUp");
    down_ = new QCheckBox(playGroup_);
    down_->setObjectName("Checkbox_Play_MeloDown");
    for (QCheckBox* c : {simultan_, up_, down_})
        playLayout->addWidget(c);
    side->addWidget(playGroup_);

    keysGroup_ = new QGroupBox(this);
    keysGroup_->setObjectName("GroupBox_KeysNroot");
    auto* keysLayout = new QVBoxLayout(keysGroup_);
    rangeLabel_ = new QLabel(keysGroup_);
    toneRange_ = new QComboBox(keysGroup_);
    toneRange_->setObjectName("ComboBox_ToneRange");
    // Three blank entries fix the number of ranges; ApplyTexts names them, and the row number
    // itself is the value kept in model_.toneRange.
    toneRange_->addItems({QString(), QString(), QString()});
    rangeLabel_->setBuddy(toneRange_);
    commonRoot_ = new QCheckBox(keysGroup_);
    commonRoot_->setObjectName("CheckBox_AddDeepRoot");
    keysLayout->addWidget(rangeLabel_);
    keysLayout->addWidget(toneRange_);
    keysLayout->addWidget(commonRoot_);
    side->addWidget(keysGroup_);
    side->addStretch(1);
    layout->addLayout(side);

    play_ = new QAction(this);
    play_->setObjectName("Action_Chord_Play");
    new_ = new QAction(this);
    new_->setObjectName("Action_Chord_New");
    edit_ = new QAction(this);
    edit_->setObjectName("Action_Chord_Edit");
    delete_ = new QAction(this);
    delete_->setObjectName("Action_Chord_Delete");
    // The handlers read model_.current when the action is triggered, so they follow the selection
    // without being reconnected.
    connect(play_, &QAction::triggered, this, [this] { PlayItem(model_.current); });
    connect(new_, &QAction::triggered, this, [this] { NewItem(); });
    connect(edit_, &QAction::triggered, this, [this] { EditItem(model_.current); });
    connect(delete_, &QAction::triggered, this, [this] { DeleteItem(model_.current); });

    // Only rows the user picks reach the model here. The setCurrentRow call in FillList raises the
    // same signal, but the row it selects comes from the model already.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_) return;
        model_.SetCurrent(row);
        UpdateActions();
    });
    // itemChanged is sent for a new text or colour as well as for a check mark, which is why
    // RefreshEntry sets filling_ around its changes.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_) return;
        model_.SetChecked(list_->row(item), item->checkState() == Qt::Checked);
    });
    // A double click opens the editor for user entries only; on a built-in entry it does nothing.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (model_.IsUserEntry(row)) EditItem(row);
    });
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // These three actions belong to the window and stay null until SetWindowActions is called,
        // so the menu leaves out those it does not have.
        for (QAction* a : {selectAll_, deselectAll_, compactList_})
            if (a) menu.addAction(a);
        menu.addSeparator();
        menu.addActions({play_, new_, edit_, delete_});
        menu.exec(list_->viewport()->mapToGlobal(at));
    });
    // One handler serves all the controls by copying the whole set, so a change to one of them
    // also writes the current state of the others.
    for (QCheckBox* c : {simultan_, up_, down_, commonRoot_})
        connect(c, &QCheckBox::toggled, this, [this] { ControlsToModel(); });
    connect(toneRange_, &QComboBox::currentIndexChanged, this, [this] { ControlsToModel(); });

    ApplyTexts();
    UpdateActions();
}

void TChordOps::SetWindowActions(QAction* selectAll, QAction* deselectAll, QAction* compactList) {
    selectAll_ = selectAll;
    deselectAll_ = deselectAll;
    compactList_ = compactList;
}

// The text of new_ is missing here because it depends on the page; LoadItemPage sets it from the
// page's parameters.
void TChordOps::ApplyTexts() {
    listGroup_->setTitle(T(setuptxt::kItemList, "Items"));
    playGroup_->setTitle(T(setuptxt::kPlayStyles, "Play"));
    playGroup_->setToolTip(T(setuptxt::kPlayStylesHint, ""));
    simultan_->setText(T(setuptxt::kPlaySimultan, "Simultaneously"));
    up_->setText(T(setuptxt::kPlayUp, "Arpeggio upward"));
    down_->setText(T(setuptxt::kPlayDown, "Arpeggio downward"));
    keysGroup_->setTitle(T(setuptxt::kKeysGroup, "Keys and roots"));
    rangeLabel_->setText(T(setuptxt::kToneRangeLabel, "Tone range"));
    toneRange_->setItemText(0, T(setuptxt::kOneOctave, "One octave"));
    toneRange_->setItemText(1, T(setuptxt::kTwoOctaves, "Two octaves"));
    toneRange_->setItemText(2, T(setuptxt::kThreeOctaves, "Three octaves"));
    play_->setText(T(setuptxt::kPlayItem, "Play"));
    edit_->setText(T(setuptxt::kEditItem, "Edit..."));
    delete_->setText(T(setuptxt::kDeleteItem, "Delete"));
}

void TChordOps::LoadItemPage(int exercise, uint8_t itemInstrument, const tChordData& data,
                             const tToneExSetup& record) {
    model_.LoadItemPage(exercise, itemInstrument, data, record);
    const ItemPageParams& p = model_.Params();
    new_->setText(T(p.newItemText, "New") + "...");
    // Without the flag the first setChecked would call ControlsToModel and copy controls not yet
    // set over the loaded values. With playUp loaded as true and up_ still clear, a change of
    // simultan_ would turn playUp to false before its own line is reached.
    filling_ = true;
    simultan_->setChecked(model_.playSimultan);
    up_->setChecked(model_.playUp);
    down_->setChecked(model_.playDown);
    toneRange_->setCurrentIndex(model_.toneRange);
    // The check box asks for a common root in interval comparison; elsewhere it is the deep
    // root, which this version does not offer.
    commonRoot_->setText(exercise == 3 ? T(setuptxt::kCommonRoot, "Common root")
                                       : T(setuptxt::kDeepRoot, "Add a deep root"));
    commonRoot_->setEnabled(model_.CommonRootEnabled());
    commonRoot_->setChecked(model_.commonRoot);
    filling_ = false;
    FillList();
    // Comes last because it passes the instrument to the delegate and lays out the rows that
    // FillList has just created.
    SetItemInstrument(itemInstrument);
}

void TChordOps::FillList() {
    filling_ = true;
    list_->clear();
    for (int i = 0; i < model_.ItemCount; ++i) {
        // Giving the list as parent appends the item at once, so it already sits at row i when
        // RefreshEntry looks it up.
        auto* item = new QListWidgetItem(list_);
        // The editable flag is left out, so the user can tick an entry but not type over its text
        // in the list.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        RefreshEntry(i);
    }
    list_->setCurrentRow(model_.current);
    filling_ = false;
    UpdateActions();
}

void TChordOps::RefreshEntry(int index) {
    QListWidgetItem* item = list_->item(index);
    if (!item) return;
    // The previous value is put back at the end instead of false, since FillList calls this in its
    // loop and still needs the flag set for the remaining rows.
    const bool wasFilling = filling_;
    filling_ = true;
    const ItemPageModel::Entry& e = model_.entries[index];
    item->setText(QString::fromStdString(e.text));
    item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
    // Built-in entries black, the user's chords green, empty user entries silver.
    QColor colour = Qt::black;
    if (model_.IsUserEntry(index)) colour = e.emptyText ? QColor(0xC0, 0xC0, 0xC0) : Qt::darkGreen;
    item->setForeground(colour);
    filling_ = wasFilling;
}

void TChordOps::UpdateActions() {
    play_->setEnabled(model_.CanPlay());
    edit_->setEnabled(model_.CanEdit());
    delete_->setEnabled(model_.CanDelete());
    new_->setEnabled(model_.CanAddNew());
}

void TChordOps::ControlsToModel() {
    if (filling_) return;
    model_.playSimultan = simultan_->isChecked();
    model_.playUp = up_->isChecked();
    model_.playDown = down_->isChecked();
    // A combo box without a selection reports -1, which is stored as 0, the one-octave range.
    model_.toneRange = std::max(0, toneRange_->currentIndex());
    // A tick in a disabled box does not count: the model gets true only when the page allows the
    // common root and the box is checked.
    model_.commonRoot = commonRoot_->isEnabled() && commonRoot_->isChecked();
}

// Reads the controls once more before storing, then redraws the rows, since the model may change
// its entries while saving. The result is the model's own report of a change.
bool TChordOps::SaveItemPage(int exercise, tToneExSetup& record, tChordData& data) {
    ControlsToModel();
    const bool changed = model_.SaveItemPage(exercise, record, data);
    // The page shows what was stored (empty entries unchecked, entry 1 when nothing was left).
    for (int i = 0; i < model_.ItemCount; ++i)
        RefreshEntry(i);
    return changed;
}

// Saves only when the page is loaded and holds the exercise asked for; otherwise it returns false
// and leaves setup and data as they were, so one exercise's items cannot land in another's record.
bool TChordOps::Collect(int exercise, tExSetupV5& setup, tChordData& data) {
    if (!model_.Loaded() || exercise != model_.PageExercise) return false;
    return SaveItemPage(exercise, setup.ToneEx(exercise), data);
}

void TChordOps::SetItemInstrument(uint8_t instrument) {
    model_.ItemInstrument = instrument;
    SetShowTonesByItem(model_.ShowTonesByItem);
}

// The delegate must know the new display before LayOutList runs, because the grid takes its height
// from the delegate's RowHeight.
void TChordOps::SetShowTonesByItem(bool on) {
    model_.ShowTonesByItem = on;
    pictures_->SetDisplay(model_.ItemInstrument, on);
    LayOutList();
}

void TChordOps::LayOutList() {
    // The compact list has two columns, three in a wide window; with tone pictures one column.
    const bool pictures = model_.ShowTonesByItem;
    const int columns = pictures ? 1 : (window()->width() > 795 ? 3 : 2);
    // Four pixels are held back before the division, and a column never gets narrower than 120. A
    // viewport of 604 gives 300 each for two columns and 200 for three; one of 304 with three
    // columns would give 100 and is raised to 120.
    const int width = std::max(120, (list_->viewport()->width() - 4) / columns);
    list_->setWrapping(!pictures);
    list_->setGridSize(QSize(width, pictures_->RowHeight()));
    list_->doItemsLayout();
    list_->viewport()->update();
}

void TChordOps::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutList();
}

void TChordOps::SelectAllItems() {
    model_.SelectAllItems();
    for (int i = 0; i < model_.ItemCount; ++i)
        RefreshEntry(i);
}

void TChordOps::DeselectAllItems() {
    model_.DeselectAllItems();
    for (int i = 0; i < model_.ItemCount; ++i)
        RefreshEntry(i);
}

void TChordOps::PlayItem(int index) {
    // The range check covers a current index that points at no entry, and calling an empty
    // std::function would throw.
    if (index < 0 || index >= model_.ItemCount || !playTones) return;
    playTones(model_.Tones(index), model_.PreviewStyle, model_.ItemInstrument == 2);
}

void TChordOps::EditItem(int index) {
    if (!model_.IsUserEntry(index) || !editChord) return;
    // The editor works on copies, so leaving it without OK keeps the entry unchanged; ApplyEdit is
    // the one place where the result enters the model.
    std::vector<tToneDef> tones = model_.Tones(index);
    std::string name = model_.EditorName(index);
    if (!editChord(tones, name, model_.PreviewStyle, model_.ItemInstrument)) return;
    model_.ApplyEdit(index, tones, name);
    RefreshEntry(index);
    UpdateActions();
}

void TChordOps::DeleteItem(int index) {
    // The kind of entry is checked before the question is asked, so built-in entries neither
    // prompt nor change.
    if (!model_.IsUserEntry(index)) return;
    if (confirmDelete && !confirmDelete()) return;
    model_.DeleteItem(index);
    RefreshEntry(index);
    UpdateActions();
}

void TChordOps::NewItem() {
    const int index = model_.NewItemIndex();
    // A negative index means that there is no entry to use for a new chord, and nothing is
    // selected or opened.
    if (index < 0) return;
    model_.SetCurrent(index);
    // Selecting the row shows the user which entry is being filled. The selection stays there even
    // when the editor is left without OK.
    list_->setCurrentRow(index);
    EditItem(index);
}

}  // namespace vl
