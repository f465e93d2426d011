// The program object shared by the files that make up its work: start-up and shutdown in order
// (program.cpp), creating and wiring the objects (program_wiring.cpp), the settings between the
// record and the windows and devices (program_settings.cpp) and the main window's commands
// (main_commands.cpp). Only those files include this header.
#pragma once

#include <QApplication>
#include <QSplashScreen>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/kernel/kernel.h"
#include "core/kernel/lesson_flow.h"
#include "core/kernel/microphone_port.h"
#include "devices/alsa_mixer.h"
#include "devices/mic_portaudio_capture.h"
#include "devices/midi_devices.h"
#include "devices/wave_player.h"
#include "exercises/base/exercise_families.h"
#include "rhythm/tap_time.h"
#include "settings/folders.h"
#include "settings/registry.h"
#include "settings/settings_file.h"
#include "sound/microphone.h"
#include "sound/mixer.h"
#include "store/user_store.h"
#include "tutor/tutor_course.h"
#include "ui/dialogs.h"
#include "ui/exercise_menu.h"
#include "ui/exercise_window_qt.h"
#include "ui/file_chooser.h"
#include "ui/guitar_tuner.h"
#include "ui/key_filters.h"
#include "ui/main_window.h"
#include "ui/mic_wizard.h"
#include "ui/results_window.h"
#include "ui/settings_dialog.h"
#include "ui/setup_window.h"
#include "ui/test_driver.h"
#include "ui/test_mic_capture.h"
#include "ui/tutor_dialogs.h"
#include "ui/ui_event_pump.h"

namespace vl {

struct ExchangeContext;

inline QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Device threads post into the kernel's queue, which exists only once the kernel does; the
// device system is made before it. Events posted before the kernel is there are dropped.
class LatePoster : public UiEventPoster {
  public:
    void Post(const UiEvent& e) override {
        if (UiEventPoster* t = target.load(std::memory_order_acquire)) t->Post(e);
    }
    std::atomic<UiEventPoster*> target{nullptr};
};

struct ProgramOptions {
    QString screenshot, script, log, fileArg;
};

// The note tools the tone exercises do not use, and the separators between them.
inline constexpr ActionId kHiddenNoteTools[] = {
    ActionId::Action_Note_half,      ActionId::Action_Note_quarter,
    ActionId::Action_Note_eighth,    ActionId::Action_Note_Sixteenth,
    ActionId::Action_Note_32th,      ActionId::Action_Note_RestToggle,
    ActionId::Action_Note_DotToggle, ActionId::Action_Note_TripletToggle,
    ActionId::Action_Note_Tied};

class Program {
  public:
    Program(QApplication& app, ProgramOptions options) : app_(app), options_(std::move(options)) {}
    ~Program() { Shutdown(); }

    bool StartUp();
    int Run();

  private:
    // ---- start-up and shutdown (program.cpp) ----
    void LoadSettings(uint16_t userId);
    void Shutdown();
    void WarmUp();
    void SplashIfSlow();
    // ---- creating and wiring the objects (program_wiring.cpp) ----
    void CreateObjects();
    void Wire();
    // The help window's pages, F1 and the Help menu's web pages (program_help.cpp).
    void WireHelp();
    // The address of a web page of the Help menu, when this computer has one configured.
    std::optional<QUrl> WebPage(MainCommand command) const;
    MenuState MenuStateNow();
    void Entering(int exercise);
    // A key or mouse event's time stamp on the monotonic clock (0: none, now).
    int64_t TapMoment(qint64 stampMs);
    // ---- the settings between the record and the windows and devices (program_settings.cpp)
    void ApplyDisplaySettings();
    void ApplyDeviceSettings(const MidiDeviceNames& names);
    void CollectSettings();
    void SaveComputerSettings();
    // ---- the main window's commands (main_commands.cpp) ----
    void Command(MainCommand command, int tag);
    void LoadSetupFile();
    void SaveSetupAs();
    // Save As with the file named (the extension is added when missing).
    bool SaveSetupNamed(const QString& file, bool older);
    // The custom-strings dialog; false when it was cancelled.
    bool EditCustomStrings();
    // The setup window on the active exercise's page; with OK its setup becomes current.
    void EditExerciseSetup();
    // The setup window's run and, with OK, its setup and chords made current.
    void TakeEditedSetup(bool active);
    void PreviewTones(const std::vector<tToneDef>& tones, int style, bool guitar);
    // A course file chosen by the user in the file chooser; nothing when cancelled.
    std::optional<std::string> ChooseCourseFile();
    // ---- the tutor (program_wiring.cpp) ----
    void WireTutor();
    TutorFolders TutorFoldersNow() const;
    // ---- the dialogs of the user and the start (program_user_dialogs.cpp) ----
    // The configuration wizard when its pages are due; the settings saved after it.
    void RunConfigWizard();
    void EditUserInfo();
    // The ranking window of the user's current course.
    void ShowRanking();
    // The folders the file chooser lists (ChooseCourseFile, ChooseSetupFile).
    ChooserFolders ChooserFoldersNow();
    // Export and import of the user, the takeover of the older version's data.
    ExchangeContext Exchange();
    void StorePendingRuns();
    void ExportCommand(int tag);
    void ImportCommand();
    void OfferOldData();
    // ---- the settings dialog, the microphone wizard, the tuner, the mixer (program_dialogs.cpp)
    void ShowProgramSettings(int page);
    void RunMicWizard();
    void RunTuner();
    WizardMicrophone WizardMic();
    void SetUpMixer();
    // The volumes to store at the end (before the record is saved).
    void CollectMixerVolumes();
    // The result window of the active exercise (made on first use, owned by the main window).
    ResultsWindow& Results();
    // The tap-latency measurement; OK keeps its values for this computer.
    void MeasureTapLatency();

    QApplication& app_;
    ProgramOptions options_;
    // The settings of the running program; every window that reads or changes them is given
    // this one.
    ProgramSettings settings_;
    Registry registry_ = Registry::ForThisComputer();
    Folders folders_;
    bool firstRun_ = false;
    // The user was asked for a name: the start is slow because of them, not a splash moment.
    bool prompted_ = false;
    std::unique_ptr<QSplashScreen> splash_;
    LatePoster poster_;
    std::unique_ptr<DeviceMidiSystem> devices_;
    std::unique_ptr<AudioCapture> capture_;
    ScriptedMicCapture* scriptedMic_ = nullptr;  // capture_ in scripted runs that sing
    std::unique_ptr<Microphone> microphone_;
    std::unique_ptr<MicrophonePort> micPort_;
    std::unique_ptr<UserStore> store_;
    CourseTitleCache courseTitles_;
    // The loaded course, the dialogs of the lesson flow and the flow itself (made before the
    // kernel, which is given them).
    std::unique_ptr<TutorCourse> tutor_;
    std::unique_ptr<QtTutorDialogs> tutorDialogs_;
    std::unique_ptr<LessonFlow> lessonFlow_;
    WavePlayer wavePlayer_;
    std::unique_ptr<QtExerciseWindow> window_;
    std::unique_ptr<tKelKernel> kernel_;
    std::unique_ptr<TVirandoleMain> main_;
    TExSetupParentObject setupObject_;
    // Made on first use; the main window owns it and takes it down with itself.
    TExSetupParentForm* setupForm_ = nullptr;
    ResultsWindow* results_ = nullptr;
    ExerciseMenu* menu_ = nullptr;
    std::unique_ptr<UiEventPump> pump_;
    QtMessageSink sink_;
    ClapKeyFilter clapKeys_;
    // Key and mouse events are stamped by the window system's clock.
    SourceClockMap eventClock_;
    std::unique_ptr<ExerciseKeyFilter> keys_;
    std::unique_ptr<TestDriver> driver_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<LevelStore> levels_;
    std::unique_ptr<MixerService> mixerService_;
    // Made on first use; the main window owns them.
    TProgramSettings* settingsDialog_ = nullptr;
    TGuitarTuner* tuner_ = nullptr;
    TMicrophoneWizard* wizard_ = nullptr;  // while it runs
    bool devicesSwitched_ = false;
    int textsId_ = -1;
    bool shutDown_ = false;
    bool scripted_ = false;
};

}  // namespace vl
