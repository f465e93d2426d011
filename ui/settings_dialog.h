// The program settings dialog TProgramSettings: five pages (environment; sound and MIDI devices
// with the synchronisation test; instruments; MIDI remote control, learned from a MIDI keyboard;
// microphone and effects). It shows a SettingsDialogValues and gives one back; loading it from
// the record and taking it back is the program's (settings_dialog_model.h).
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>
#include <array>
#include <functional>

#include "ui/settings_dialog_model.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QFrame;

namespace vl {

// The pages in their order.
enum SettingsPage : int {
    kPageEnvironment = 0,
    kPageDevices = 1,
    kPageInstruments = 2,
    kPageRemote = 3,
    kPageMicrophone = 4,
    kSettingsPageCount = 5,
};

// What the lists of the dialog offer.
struct SettingsDialogLists {
    QStringList languages;   // the .lan files' names, sorted
    QStringList waves;       // the .wav files of the media folder
    QStringList midiInputs;  // device names
    QStringList midiOutputs;
    QStringList transpositions;  // the 39 entries, shift +12 down to -26
    QStringList instruments;     // the 128 General MIDI names
    bool waveLine = true;        // the wave volume can be set
};

// The 39 entries of the transposition list: for each shift s = +12 .. -26, its name, the key s
// semitones from C and the instruments of text 5660 - s.
QStringList TranspositionEntries();

class TProgramSettings : public QDialog {
  public:
    explicit TProgramSettings(QWidget* parent = nullptr);

    void SetLists(const SettingsDialogLists& lists);
    void ShowPage(int page);
    int Page() const;
    void Load(const SettingsDialogValues& v);
    SettingsDialogValues Values() const;
    // The microphone's values and the transposition anew (after the wizard changed them).
    void LoadMicrophoneValues(const SettingsDialogValues& v);

    // A MIDI message for the dialog (MIDI-input target 15): while Learn is pressed, it becomes
    // the selected remote command.
    void RemoteMidiIn(uint32_t message);
    bool Learning() const;
    // A synchronisation mark of the test playback (addressee 254): code 1 flashes, code 2 ends
    // a pass (the next one starts while the test runs).
    void SyncMark(int code);
    bool SyncTestRunning() const { return syncRunning_; }
    // The last delay measured from a pass's start to its flash, in ms (-1 none yet).
    int MeasuredSyncDelay() const { return measuredMs_; }

    // ---- what the dialog asks of the program ----
    std::function<void(const QString& wave)> playWave;
    // The test sound on the chosen output device with the volume shown (0..255).
    std::function<void(int volume)> playOutputTest;
    // One pass of the synchronisation test with the delay shown; the program queues the marks.
    std::function<void(int delayMs, bool first)> syncPass;
    std::function<void()> syncStop;
    // The user picked another device: the program opens it at once (so that Play sounds on it).
    std::function<void(const QString& input, const QString& output)> devicesSwitched;
    std::function<void()> runWizard;
    // Asks for a font (a font dialog unless replaced); false when cancelled.
    std::function<bool(QString& name, int& size, int& style)> chooseFont;

    QTabWidget* Pages() const { return tabs_; }

  protected:
    void done(int r) override;

  private:
    QWidget* EnvironmentPage();
    QWidget* DevicesPage();
    QWidget* InstrumentsPage();
    QWidget* RemotePage();
    QWidget* MicrophonePage();
    void ShowFont();
    static QString CaptionText(const QString& s);
    void ShowRemote(int index);
    void StoreRemote();
    void SyncButton();
    void UpdateEffects();
    void UpdateInstrumentLists();

    QTabWidget* tabs_ = nullptr;
    SettingsDialogValues values_;
    SettingsDialogLists lists_;
    // environment
    QListWidget* language_ = nullptr;
    QPushButton* font_ = nullptr;
    QSlider* spacing_ = nullptr;
    QSpinBox* pass_ = nullptr;
    QComboBox* transposition_ = nullptr;
    QCheckBox* resetTips_ = nullptr;
    // devices
    QComboBox* midiIn_ = nullptr;
    QSpinBox* inTransposition_ = nullptr;
    QCheckBox* oneByOne_ = nullptr;
    QComboBox* midiOut_ = nullptr;
    QSlider* outVolume_ = nullptr;
    QSpinBox* syncDelay_ = nullptr;
    QPushButton* syncBegin_ = nullptr;
    QFrame* flash_ = nullptr;
    QLabel* measured_ = nullptr;
    // instruments: piano, guitar, rhythm, metronome first, metronome other
    struct SoundRow {
        QSpinBox* channel = nullptr;
        QComboBox* instrument = nullptr;
        QSpinBox* velocity = nullptr;
        QSpinBox* tone = nullptr;
        bool drums = false;  // the list has the drum kit entry
    };
    std::array<SoundRow, 5> sounds_;
    QComboBox* clapWave_ = nullptr;
    QCheckBox* sendProgram_ = nullptr;
    // remote
    QCheckBox* remoteOn_ = nullptr;
    QListWidget* commands_ = nullptr;
    QSpinBox* remoteChannel_ = nullptr;
    QComboBox* remoteType_ = nullptr;
    QSpinBox* remoteValue_ = nullptr;
    QPushButton* learn_ = nullptr;
    std::array<MidiRemoteEntry, kRemoteCommandCount> remote_{};
    int shownRemote_ = -1;
    // microphone and effects
    QCheckBox* intro_ = nullptr;
    QCheckBox* effects_ = nullptr;
    QComboBox* correct_ = nullptr;
    QComboBox* wrong_ = nullptr;
    QSlider* waveVolume_ = nullptr;
    QSpinBox* autoInsert_ = nullptr;
    QSlider* clap_ = nullptr;
    QSlider* pitch_ = nullptr;
    QCheckBox* largeWindow_ = nullptr;
    QSpinBox* micTransposition_ = nullptr;

    bool syncRunning_ = false;
    QElapsedTimer passClock_;
    int measuredMs_ = -1;
    bool flashOn_ = false;
};

}  // namespace vl
