// The microphone wizard TMicrophoneWizard: six pages that set the microphone up for singing and
// clapping (welcome; input level with the capture level; a sung tone and the pitch sensitivity;
// harmonics and reference pitch; transposition; claps and the clap sensitivity with eight marks
// that a clap moves on one step). The level bar and the tone shown are live: the kernel hands the
// microphone's results to the wizard while it owns the microphone (owners 20 and 21).
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "settings/settings_record.h"

class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

namespace vl {

// What the wizard drives.
struct WizardMicrophone {
    std::function<bool(int owner)> start;
    std::function<void()> stop;
    std::function<bool()> isOpen;
    std::function<void(int clap, int pitch, bool largeWindow)> setSensitivity;
    std::function<void(int choice)> setHarmonics;
    std::function<void(double hz)> setReferencePitch;
    // The capture level 0..65535 (absent or false: no capture control).
    std::function<bool(uint16_t& level)> getCaptureLevel;
    std::function<bool(uint16_t level)> setCaptureLevel;
    // Opens the desktop's sound settings; empty when there are none to open.
    std::function<void()> openSoundSettings;
};

// The desktop's sound settings program with its arguments (started without a shell).
struct SoundSettingsProgram {
    QString program;
    QStringList arguments;
};
// The first of the usual desktop mixers that `find` (a path search) finds; none when there is
// none, and the wizard's button is then hidden.
std::optional<SoundSettingsProgram> FindSoundSettingsProgram(
    const std::function<QString(const QString&)>& find);

inline constexpr int kWizardPageCount = 6;
inline constexpr int kClapMarkerCount = 8;
// The lit clap marker's colour.
inline constexpr unsigned kClapMarkerLit = 0x75EA68;  // RGB of $68EA75 (BGR)

// The marker after `step`: one on, the eighth back to the first.
inline int NextClapStep(int step) {
    return step >= kClapMarkerCount - 1 ? 0 : step + 1;
}

class TMicrophoneWizard : public QDialog {
  public:
    // `record` is changed as the user moves the sliders and lists; the completed flag is set
    // only by finishing.
    TMicrophoneWizard(SettingsRecord& record, WizardMicrophone mic,
                      const QStringList& transpositions, QWidget* parent = nullptr);
    ~TMicrophoneWizard() override;

    int PageIndex() const;
    void Next();
    void Back();
    // The kernel's pitch message for owner 20, its clap message for owner 21 and the level for
    // both.
    void ShowWizardPitch(int note, int cents, double frequency);
    void AdvanceClapMarker();
    void ShowLevel(int level);
    int ClapStep() const { return clapStep_; }
    QString ToneShown() const;

  protected:
    void done(int r) override;

  private:
    void UpdateButtons();
    void SensitivityChanged();
    void PaintMarkers();

    SettingsRecord& record_;
    WizardMicrophone mic_;
    bool ready_ = false;
    int clapStep_ = 0;
    QStackedWidget* pages_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QLabel* step_ = nullptr;
    QProgressBar* level_ = nullptr;
    QSlider* capture_ = nullptr;
    QSlider* pitch_ = nullptr;  // TrackBar2: 6 - pitch sensitivity
    QSlider* clap_ = nullptr;   // TrackBar3: 9 - clap sensitivity
    QComboBox* harmonics_ = nullptr;
    QSlider* reference_ = nullptr;
    QComboBox* transposition_ = nullptr;
    QSpinBox* micTransposition_ = nullptr;
    std::array<QLabel*, 3> tones_{};  // Label6, Label10, Label14
    QLabel* frequency_ = nullptr;
    std::array<QFrame*, kClapMarkerCount> markers_{};
};

// Runs the wizard modally with the microphone on owner 20; finishing sets the completed flag
// (cancelling keeps what was applied and stored, but not the flag). Returns whether finished.
bool RunMicrophoneWizard(TMicrophoneWizard& wizard, SettingsRecord& record,
                         const WizardMicrophone& mic);

}  // namespace vl
