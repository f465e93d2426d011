// The configuration wizard: a sound page and an instrument page, either of them left out when
// it is not due.
#include "ui/config_wizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "base/texts.h"
#include "settings/registry.h"
#include "settings/settings_views.h"
#include "ui/art.h"
#include "ui/dialog_texts.h"

namespace vl {

namespace {

// Takes no fallback, unlike the helper of the same name on the item page; the text is read as
// UTF-8.
QString T(int n) {
    return QString::fromStdString(InterfaceText(n));
}

// These numbers are also the positions in stack_, so the constructor has to add the sound page
// first and the instrument page second.
constexpr int kSoundPage = 0;
constexpr int kInstrumentPage = 1;
// The tunings the wizard offers; the custom strings need a dialog of their own.
constexpr int kWizardTunings = 12;

}  // namespace

// Decides the two pages separately: a first start always brings the sound page, later it returns
// only while no output is stored. The instrument page depends on the settings alone, so a first
// start with an instrument already chosen shows just the sound page.
ConfigWizardPages PrepareConfigWizard(bool firstStart, const std::string& storedOutput,
                                      const SettingsRecord& settings) {
    ConfigWizardPages pages;
    pages.sound = firstStart || storedOutput.empty();
    pages.instrument = settings.Get(setting::kInputInstrument) == kInstrumentNotChosen;
    return pages;
}

// One value of exactly "FALSE" in either place is enough; a missing value or another spelling such
// as "false" leaves the wizard on.
bool ConfigWizardSwitchedOff(const Registry& registry) {
    try {
        for (const auto& value :
             {registry.SystemValue("5.0/ConfigWizard"), registry.UserValue("5.0/ConfigWizard")})
            if (value && *value == "FALSE") return true;
    } catch (const std::exception&) {
        // An unreadable file switches nothing off.
    }
    return false;
}

// A stored name that is not in the list gives row 0, and so does an empty list, so the caller has
// to check that there are devices before selecting the row. With devices A, B, C and B stored the
// result is 1.
int WizardDeviceRow(const std::vector<std::string>& devices, const std::string& stored) {
    const auto it = std::find(devices.begin(), devices.end(), stored);
    return it == devices.end() ? 0 : static_cast<int>(it - devices.begin());
}

// Builds a bit set of answer inputs from the instrument and the screen height. Strings set bit 2,
// value 4; a height of 600 adds bit 0 and gives 5, a height of 700 adds bit 3 as well and gives
// 13. The limits themselves do not count: exactly 500 adds nothing.
uint8_t InstrumentInputSet(int instrument, int screenHeight) {
    // Piano answers on the piano (bit 1), strings on the guitar (bit 2), other on the staff.
    const int own = std::clamp(instrument, kInstrumentPiano, kInstrumentOther);
    uint8_t set = static_cast<uint8_t>(1u << own);
    if (screenHeight > 500) set |= 1u << 0;
    if (screenHeight > 650) set |= 1u << 3;
    return set;
}

void ApplyInstrumentChoice(SettingsRecord& settings, const InstrumentChoice& choice,
                           int screenHeight) {
    // Clamped before it is stored, so an instrument number out of range never reaches the settings
    // and the input set is built from the same value.
    const int instrument = std::clamp(choice.instrument, kInstrumentPiano, kInstrumentOther);
    settings.Set(setting::kInputInstrument, static_cast<uint8_t>(instrument));
    const uint8_t set = InstrumentInputSet(instrument, screenHeight);
    // The same set goes to all twelve exercises and replaces whatever was chosen for them before.
    for (size_t e = 0; e < 12; ++e)
        settings.Set(setting::kAnswerInput[e], set);
    if (instrument == kInstrumentStrings) {
        // The view is read first and written back whole, so guitar settings other than tuning and
        // hand keep their values. For piano and other instruments the guitar settings are not
        // touched.
        GuitarSettingsView guitar = ReadGuitarView(settings);
        guitar.tuning = std::clamp(choice.tuning, 0, kWizardTunings - 1);
        guitar.leftHanded = choice.leftHanded;
        WriteGuitarView(settings, guitar);
    }
}

// ---- the dialog -------------------------------------------------------------------------------

TConfigWizard::TConfigWizard(QWidget* parent, ConfigWizardPages pages, ConfigWizardDevices devices,
                             std::vector<std::string> tunings, const SettingsRecord& settings)
    : QDialog(parent), pages_(pages), devices_(std::move(devices)) {
    // The constructor's devices argument has been moved from by now, so the body works with
    // devices_ only.
    setObjectName("TConfigWizard");
    setWindowTitle(T(dlgtxt::kWizardCaption));
    auto* layout = new QVBoxLayout(this);
    // Both pages are built even when one is not due; pages_ only decides which of them navigation
    // reaches. The result methods can therefore use every control without testing for null.
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);

    auto heading = [](const QString& text, QWidget* page) {
        auto* label = new QLabel(text, page);
        QFont f = label->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        label->setFont(f);
        return label;
    };
    auto paragraph = [](const QString& text, QWidget* page) {
        auto* label = new QLabel(text, page);
        label->setWordWrap(true);
        return label;
    };

    // Sound: the output devices, the volume and a test.
    auto* sound = new QWidget(stack_);
    auto* soundLayout = new QVBoxLayout(sound);
    soundLayout->addWidget(heading(T(dlgtxt::kSoundHeading), sound));
    soundLayout->addWidget(paragraph(T(dlgtxt::kSoundText), sound));
    auto* outputLabel = new QLabel(T(dlgtxt::kOutputDevice), sound);
    outputList_ = new QListWidget(sound);
    outputList_->setObjectName("outputDevices");
    outputLabel->setBuddy(outputList_);
    for (const std::string& name : devices_.outputs)
        outputList_->addItem(QString::fromStdString(name));
    soundLayout->addWidget(outputLabel);
    soundLayout->addWidget(outputList_, 1);
    auto* volumeRow = new QHBoxLayout;
    auto* volumeLabel = new QLabel(T(dlgtxt::kVolume), sound);
    volume_ = new QSlider(Qt::Horizontal, sound);
    volume_->setObjectName("volume");
    volume_->setRange(0, 255);
    // Set before the signal is connected, so opening the wizard does not call setVolume.
    volume_->setValue(std::clamp(devices_.volume, 0, 255));
    volumeLabel->setBuddy(volume_);
    auto* play = new QPushButton(ArtIcon("ctrl_play_question"), T(dlgtxt::kPlayTest), sound);
    play->setObjectName("playTest");
    volumeRow->addWidget(volumeLabel);
    volumeRow->addWidget(volume_, 1);
    volumeRow->addWidget(play);
    soundLayout->addLayout(volumeRow);
    stack_->addWidget(sound);
    if (!devices_.outputs.empty())
        outputList_->setCurrentRow(WizardDeviceRow(devices_.outputs, devices_.stored));
    // Connected after the first selection: the stored device is open already.
    connect(outputList_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list was filled from devices_.outputs in order, so the row is also the index there.
        // A row of -1 means no selection and opens nothing.
        if (row >= 0 && devices_.open) devices_.open(devices_.outputs[size_t(row)]);
    });
    connect(volume_, &QSlider::valueChanged, this, [this](int v) {
        if (devices_.setVolume) devices_.setVolume(v);
    });
    connect(play, &QPushButton::clicked, this, [this] {
        if (devices_.playTest) devices_.playTest();
    });

    // Instrument: three picture buttons; strings bring the tuning and the left hand.
    auto* instrument = new QWidget(stack_);
    auto* instrumentLayout = new QVBoxLayout(instrument);
    instrumentLayout->addWidget(heading(T(dlgtxt::kInstrumentHeading), instrument));
    instrumentLayout->addWidget(paragraph(T(dlgtxt::kInstrumentText), instrument));
    auto* buttonRow = new QHBoxLayout;
    instruments_ = new QButtonGroup(this);
    // With exclusive buttons and one checked below, checkedId always names a single instrument.
    instruments_->setExclusive(true);
    const struct {
        int id, text;
        const char *art, *name;
    } kButtons[] = {{kInstrumentPiano, dlgtxt::kPiano, "act_input_piano", "piano"},
                    {kInstrumentStrings, dlgtxt::kStrings, "act_input_guitar", "strings"},
                    {kInstrumentOther, dlgtxt::kOther, "act_input_staff", "other"}};
    const int stored = settings.Get(setting::kInputInstrument);
    for (const auto& b : kButtons) {
        auto* button = new QToolButton(instrument);
        button->setObjectName(b.name);
        button->setText(T(b.text));
        button->setIcon(ArtIcon(b.art));
        button->setIconSize(QSize(64, 64));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setMinimumSize(110, 100);
        // The chosen instrument stands out more than a pressed tool button does.
        button->setStyleSheet(
            "QToolButton { border: 1px solid #9aa7b4; border-radius: 4px; background: #fbfbfb; }"
            "QToolButton:checked { border: 2px solid #24476b; background: #d6e6f5; }");
        // A stored value outside 1 to 3, such as the one for an instrument not chosen yet,
        // preselects the piano.
        button->setChecked(b.id == (stored >= 1 && stored <= 3 ? stored : kInstrumentPiano));
        // The instrument number doubles as the button id, which lets the result methods use
        // checkedId directly; that call returns -1 when no button is checked.
        instruments_->addButton(button, b.id);
        buttonRow->addWidget(button);
    }
    buttonRow->addStretch(1);
    instrumentLayout->addLayout(buttonRow);
    auto* tuningRow = new QHBoxLayout;
    auto* tuningLabel = new QLabel(T(dlgtxt::kTuning), instrument);
    tuning_ = new QComboBox(instrument);
    tuning_->setObjectName("tuning");
    tuningLabel->setBuddy(tuning_);
    // The row number is the tuning number, so entries may only be cut off at the end, never
    // skipped or sorted.
    for (size_t i = 0; i < tunings.size() && i < size_t(kWizardTunings); ++i)
        tuning_->addItem(QString::fromStdString(tunings[i]));
    const GuitarSettingsView guitar = ReadGuitarView(settings);
    // A stored tuning beyond the list shows the last row: 14 with twelve entries becomes 11. The
    // inner max keeps the upper bound at 0 when there are no tunings, since std::clamp needs a
    // bound that is not below the lower one.
    tuning_->setCurrentIndex(std::clamp(guitar.tuning, 0, std::max(0, tuning_->count() - 1)));
    leftHanded_ = new QCheckBox(T(dlgtxt::kLeftHanded), instrument);
    leftHanded_->setObjectName("leftHanded");
    leftHanded_->setChecked(guitar.leftHanded);
    tuningRow->addWidget(tuningLabel);
    tuningRow->addWidget(tuning_, 1);
    instrumentLayout->addLayout(tuningRow);
    instrumentLayout->addWidget(leftHanded_);
    instrumentLayout->addStretch(1);
    stack_->addWidget(instrument);
    auto stringsOnly = [this] {
        const bool strings = instruments_->checkedId() == kInstrumentStrings;
        tuning_->setEnabled(strings);
        leftHanded_->setEnabled(strings);
    };
    // idClicked is sent for clicks but not for setChecked, so the function is also called once
    // directly to match the preselected instrument.
    connect(instruments_, &QButtonGroup::idClicked, this, stringsOnly);
    stringsOnly();

    auto* buttons = new QHBoxLayout;
    step_ = new QLabel(this);
    back_ = new QPushButton(T(dlgtxt::kWizardBack), this);
    back_->setObjectName("back");
    next_ = new QPushButton(this);
    next_->setObjectName("next");
    next_->setDefault(true);
    auto* cancel = new QPushButton(T(dlgtxt::kWizardCancel), this);
    cancel->setObjectName("cancel");
    buttons->addWidget(step_);
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(back_, &QPushButton::clicked, this, [this] { Back(); });
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 420);
    const std::vector<int> shown = Shown();
    // Has to wait until the buttons and the step label exist, because ShowPage changes them. With
    // no page due the sound page is shown on its own.
    ShowPage(shown.empty() ? kSoundPage : shown.front());
}

// The one source of the page order for ShowPage, Next and Back; a further page has to be added
// here as well as to the stack.
std::vector<int> TConfigWizard::Shown() const {
    std::vector<int> shown;
    if (pages_.sound) shown.push_back(kSoundPage);
    if (pages_.instrument) shown.push_back(kInstrumentPage);
    return shown;
}

int TConfigWizard::CurrentPage() const {
    return stack_->currentIndex();
}

void TConfigWizard::ShowPage(int index) {
    stack_->setCurrentIndex(index);
    const std::vector<int> shown = Shown();
    // The position counts only the pages that are due, not the stack. With the instrument page
    // alone, index 1 is at position 0, so Back is disabled, the button reads as finish and the
    // step label shows "1 / 1".
    const auto at = std::find(shown.begin(), shown.end(), index) - shown.begin();
    const bool last = at + 1 >= static_cast<long>(shown.size());
    back_->setEnabled(at > 0);
    // The ampersand makes the first letter of the text the button's keyboard shortcut.
    next_->setText(last ? T(dlgtxt::kWizardFinish) : "&" + T(dlgtxt::kWizardNext) + " >");
    // The lower limit of 1 keeps the label at "1 / 1" when no page is due.
    step_->setText(QString("%1 / %2").arg(at + 1).arg(std::max<size_t>(shown.size(), 1)));
}

void TConfigWizard::Next() {
    const std::vector<int> shown = Shown();
    const auto at = std::find(shown.begin(), shown.end(), CurrentPage());
    // The test for end has to come first, since at + 1 is not valid on an end iterator. A page
    // that is not among the due ones finishes the wizard as the last page does.
    if (at == shown.end() || at + 1 == shown.end()) {
        accept();
        return;
    }
    ShowPage(*(at + 1));
}

void TConfigWizard::Back() {
    const std::vector<int> shown = Shown();
    const auto at = std::find(shown.begin(), shown.end(), CurrentPage());
    // On the first page, or on one that is not due, nothing happens.
    if (at != shown.end() && at != shown.begin()) ShowPage(*(at - 1));
}

// Empty when the sound page was not due, although the hidden list may well have a selected row
// from the constructor; the caller can thus tell a choice from a mere default.
std::string TConfigWizard::ChosenDevice() const {
    const int row = outputList_->currentRow();
    if (!pages_.sound || row < 0 || size_t(row) >= devices_.outputs.size()) return {};
    return devices_.outputs[size_t(row)];
}

int TConfigWizard::ChosenVolume() const {
    return volume_->value();
}

// True whenever the instrument page was due, even without a click, because the constructor always
// checks one of the buttons.
bool TConfigWizard::InstrumentChosen() const {
    return pages_.instrument && instruments_->checkedId() > 0;
}

// Tuning and left hand are reported for every instrument, also while their controls are disabled;
// ApplyInstrumentChoice uses them for strings only.
InstrumentChoice TConfigWizard::Choice() const {
    InstrumentChoice c;
    c.instrument = instruments_->checkedId() > 0 ? instruments_->checkedId() : kInstrumentPiano;
    c.tuning = std::max(0, tuning_->currentIndex());
    c.leftHanded = leftHanded_->isChecked();
    return c;
}

}  // namespace vl
