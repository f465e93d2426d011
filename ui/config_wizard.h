// The configuration wizard of the first start: the MIDI output with its volume and a test, and
// the instrument the user plays best, which sets the answer inputs of every exercise.
//
// The functions above the dialog need no widgets: which pages are due, which device the sound
// page selects, and what the instrument choice writes into the settings.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/settings_record.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;

namespace vl {

class Registry;

// Instruments of the settings: 1 piano, 2 strings, 3 other, 4 not chosen yet.
inline constexpr int kInstrumentPiano = 1;
inline constexpr int kInstrumentStrings = 2;
inline constexpr int kInstrumentOther = 3;
inline constexpr int kInstrumentNotChosen = 4;

struct ConfigWizardPages {
    bool sound = false;
    bool instrument = false;
    bool Any() const { return sound || instrument; }
};

// The pages due: the sound page on the first start or while no output device is stored, the
// instrument page while no instrument is chosen.
ConfigWizardPages PrepareConfigWizard(bool firstStart, const std::string& storedOutput,
                                      const SettingsRecord& settings);

// Whether this computer has the wizard switched off ("ConfigWizard=FALSE" in section [5.0] of
// the system or the user file): set up by an administrator for a class, or by a test home.
bool ConfigWizardSwitchedOff(const Registry& registry);

// The row of the device list the sound page selects: the stored device, else the first.
int WizardDeviceRow(const std::vector<std::string>& devices, const std::string& stored);

// The answer inputs for an instrument (bit numbers: 0 buttons, 1 piano, 2 guitar, 3 staff):
// the instrument's own, plus the buttons on a screen taller than 500 pixels and the staff on
// one taller than 650.
uint8_t InstrumentInputSet(int instrument, int screenHeight);

struct InstrumentChoice {
    int instrument = kInstrumentPiano;
    int tuning = 0;  // strings only: the tuning 0..11
    bool leftHanded = false;
};

// The choice into the settings: the instrument, the answer inputs of the twelve exercises and,
// for strings, the tuning and the left-handed switch.
void ApplyInstrumentChoice(SettingsRecord& settings, const InstrumentChoice& choice,
                           int screenHeight);

// What the sound page works with.
struct ConfigWizardDevices {
    std::vector<std::string> outputs;  // the device list, in its order
    std::string stored;                // the stored device name (may be gone)
    int volume = 240;                  // 0..255
    std::function<void(const std::string&)> open;
    std::function<void(int volume)> setVolume;  // 0..255
    std::function<void()> playTest;
};

class TConfigWizard : public QDialog {
  public:
    // tunings: the captions of the tunings the strings page offers.
    TConfigWizard(QWidget* parent, ConfigWizardPages pages, ConfigWizardDevices devices,
                  std::vector<std::string> tunings, const SettingsRecord& settings);

    ConfigWizardPages Pages() const { return pages_; }
    // The page shown: 0 sound, 1 instrument.
    int CurrentPage() const;
    void Next();
    void Back();
    // The device chosen on the sound page (empty when that page was not shown).
    std::string ChosenDevice() const;
    int ChosenVolume() const;
    InstrumentChoice Choice() const;
    bool InstrumentChosen() const;

  private:
    void ShowPage(int index);
    std::vector<int> Shown() const;

    ConfigWizardPages pages_;
    ConfigWizardDevices devices_;
    QStackedWidget* stack_ = nullptr;
    QListWidget* outputList_ = nullptr;
    QSlider* volume_ = nullptr;
    QButtonGroup* instruments_ = nullptr;
    QComboBox* tuning_ = nullptr;
    QCheckBox* leftHanded_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* step_ = nullptr;
};

}  // namespace vl
