#include "ui/program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/messages.h"
#include "base/texts.h"
#include "core/kernel/device_settings.h"
#include "core/kernel/kernel.h"
#include "core/kernel/microphone_port.h"
#include "core/language/language_loader.h"
#include "core/language/languages.h"
#include "devices/mic_portaudio_capture.h"
#include "devices/midi_devices.h"
#include "devices/wave_player.h"
#include "display/custom_tuning.h"
#include "display/guitar_geometry.h"
#include "settings/folders.h"
#include "settings/registry.h"
#include "settings/settings_file.h"
#include "sound/microphone.h"
#include "sound/midi_texts.h"
#include "store/login.h"
#include "store/user_store.h"
#include "tutor/tutor_course.h"
#include "ui/art.h"
#include "ui/dialogs.h"
#include "ui/exercise_menu.h"
#include "ui/exercise_window_qt.h"
#include "ui/gm_names.h"
#include "ui/key_filters.h"
#include "ui/main_window.h"
#include "ui/settings_apply.h"
#include "ui/test_driver.h"
#include "ui/ui_event_pump.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

QElapsedTimer& StartClock() {
    static QElapsedTimer clock;
    return clock;
}

// How long from main() a start may take before the splash is shown.
constexpr qint64 kSplashAfterMs = 300;

QString Q(const std::string& s) {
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

MicConfig MicConfigOf(const SettingsRecord& r) {
    MicConfig c;
    c.clapSensitivity = std::clamp<int>(r.b[so::kClapSensitivity], 0, 9);
    c.pitchSensitivity = std::clamp<int>(r.b[so::kPitchSensitivity], 0, 6);
    c.largeWindow = r.b[so::kLargeAnalysisWindow] != 0;
    c.harmonicChoice = std::clamp<int>(r.get<int16_t>(so::kHarmonics), 0, 2);
    const int ref = r.get<int16_t>(so::kReferencePitch);
    c.referencePitchTenths = ref >= 4300 && ref <= 4500 ? ref : 4400;
    return c;
}

struct ProgramOptions {
    QString screenshot, script, log, fileArg;
};

ProgramOptions ParseOptions(QStringList args) {
    ProgramOptions o;
    auto take = [&args](const char* name) {
        const int i = args.indexOf(name);
        if (i < 0 || i + 1 >= args.size()) return QString();
        QString v = args[i + 1];
        args.remove(i, 2);
        return v;
    };
    o.screenshot = take("--screenshot");
    o.script = take("--test-script");
    o.log = take("--test-log");
    if (args.size() > 1) o.fileArg = args[1];
    return o;
}

// The actions whose windows belong to other parts of the program that this version does not
// have yet (setup dialog, result views, tutor lessons, imports and exports, settings dialog,
// wizards). They stay disabled instead of doing nothing.
constexpr ActionId kUnavailable[] = {
    ActionId::Action_ExSetup,
    ActionId::Action_Results,
    ActionId::Action_Highscore,
    ActionId::Action_Print,
    ActionId::Action_Tutor,
    ActionId::Action_Tutor_Open,
    ActionId::Action_Tutor_LessonInfo,
    ActionId::Action_TutorEdit,
    ActionId::Action_UsersStatistics,
    ActionId::Action_LoginUserInfo,
    ActionId::Action_MicrophoneTuneWiz,
    ActionId::Menub_Programsettings,
    ActionId::Menub_Import,
    ActionId::Menub_Export,
};
constexpr const char* kUnavailableItems[] = {"Menub_ShowGuitarTuner", "Menub_DeleteResults",
                                             "Menub_MidiDevices"};

// The note tools the tone exercises do not use, and the separators between them.
constexpr ActionId kHiddenNoteTools[] = {
    ActionId::Action_Note_half,      ActionId::Action_Note_quarter,
    ActionId::Action_Note_eighth,    ActionId::Action_Note_Sixteenth,
    ActionId::Action_Note_32th,      ActionId::Action_Note_RestToggle,
    ActionId::Action_Note_DotToggle, ActionId::Action_Note_TripletToggle,
    ActionId::Action_Note_Tied};

GuitarSettings GuitarSettingsOf(const SettingsRecord& r) {
    GuitarSettings g;
    g.tuningIndex = std::clamp<int>(r.b[so::kGuitarTuning], 0, kTuningCount - 1);
    g.custom = CustomStringsOf(r);
    g.leftHanded = (r.b[so::kGuitarBits] & 1) != 0;
    g.showDots = (r.b[so::kGuitarBits] & 2) != 0;
    return g;
}

class Program {
  public:
    Program(QApplication& app, ProgramOptions options) : app_(app), options_(std::move(options)) {}
    ~Program() { Shutdown(); }

    bool StartUp();
    int Run();

  private:
    void CreateObjects();
    void LoadSettings(uint16_t userId);
    void ApplyDisplaySettings();
    void ApplyDeviceSettings(const MidiDeviceNames& names);
    void CollectSettings();
    void SaveComputerSettings();
    // The custom-strings dialog; false when it was cancelled.
    bool EditCustomStrings();
    void Wire();
    void Command(MainCommand command, int tag);
    MenuState MenuStateNow();
    void LoadSetupFile();
    void SaveSetupAs();
    void Shutdown();
    void Entering(int exercise);
    void WarmUp();
    void SplashIfSlow();

    QApplication& app_;
    ProgramOptions options_;
    Registry registry_ = Registry::ForThisComputer();
    Folders folders_;
    bool firstRun_ = false;
    // The user was asked for a name: the start is slow because of them, not a splash moment.
    bool prompted_ = false;
    std::unique_ptr<QSplashScreen> splash_;
    LatePoster poster_;
    std::unique_ptr<DeviceMidiSystem> devices_;
    std::unique_ptr<PortAudioCapture> capture_;
    std::unique_ptr<Microphone> microphone_;
    std::unique_ptr<MicrophonePort> micPort_;
    std::unique_ptr<UserStore> store_;
    CourseTitleCache courseTitles_;
    WavePlayer wavePlayer_;
    std::unique_ptr<QtExerciseWindow> window_;
    std::unique_ptr<tKelKernel> kernel_;
    std::unique_ptr<TVirandoleMain> main_;
    ExerciseMenu* menu_ = nullptr;
    std::unique_ptr<UiEventPump> pump_;
    QtMessageSink sink_;
    ClapKeyFilter clapKeys_;
    std::unique_ptr<ExerciseKeyFilter> keys_;
    std::unique_ptr<TestDriver> driver_;
    int textsId_ = -1;
    bool shutDown_ = false;
    bool scripted_ = false;
};

// ---- start-up ---------------------------------------------------------------------------

void Program::CreateObjects() {
    // The exercise window first, then the kernel, the main window and the exercise menu.
    window_ = std::make_unique<QtExerciseWindow>();
    DeviceMidiSystem::Options devOptions;
    // Scripted runs are silent: the synthesizer plays into FluidSynth's null sink.
    if (scripted_) devOptions.synth.drivers = {"null"};
    // VL_AUDIO_DRIVERS: the audio drivers to try, comma-separated ("alsa,jack"); empty: none,
    // the synthesizer is then silent as on a machine without audio output.
    if (qEnvironmentVariableIsSet("VL_AUDIO_DRIVERS")) {
        devOptions.synth.drivers.clear();
        const QStringList drivers =
            qEnvironmentVariable("VL_AUDIO_DRIVERS").split(',', Qt::SkipEmptyParts);
        for (const QString& d : drivers)
            devOptions.synth.drivers.push_back(d.trimmed().toStdString());
    }
    // The soundfont is read once the window is up (see StartUp); notes wait for it.
    devOptions.synth.deferLoading = true;
    devices_ = std::make_unique<DeviceMidiSystem>(devOptions, &poster_);
    store_ = std::make_unique<UserStore>(folders_.data);
    // The microphone opens its device only when an exercise first asks for it.
    capture_ = std::make_unique<PortAudioCapture>();
    microphone_ = std::make_unique<Microphone>(*capture_, poster_);
    micPort_ = std::make_unique<MicrophonePort>(*microphone_);
    KernelDeps deps;
    deps.microphone = micPort_.get();
    deps.window = window_.get();
    deps.midiOut = devices_.get();
    deps.midiIn = devices_.get();
    deps.store = store_.get();
    deps.personalFolder = folders_.personal;
    deps.commonFolder = folders_.common;
    deps.firstRun = firstRun_;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        deps.workArea = {g.x(), g.y(), g.width(), g.height()};
    }
    kernel_ = std::make_unique<tKelKernel>(CurrentSettings(), deps);
    poster_.target.store(&kernel_->Events(), std::memory_order_release);
    window_->SetInput(kernel_.get());
    TraceStartup("kernel created");

    main_ = std::make_unique<TVirandoleMain>(*window_);
    menu_ = new ExerciseMenu(main_.get());
    main_->SetExerciseMenu(menu_);
    sink_.parent = main_.get();
    SetMessageSink(&sink_);
    TraceStartup("windows created");
}

void Program::LoadSettings(uint16_t userId) {
    // The user's record (or a new one), then the data parts, the language, the kernel's part,
    // the displays and the tool-window layout; finally the MIDI output.
    WorkArea area;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        area = {g.x(), g.y(), g.width(), g.height()};
    }
    LanguageChoice system;
    try {
        const DefaultLanguageChoice d = DefaultLanguage(folders_.language, UserLocaleLanguage());
        system.name = d.language.substr(0, kMaxLanguageNameLength);
        system.charset = uint32_t(CharsetFor(system.name));
    } catch (const std::exception&) {
        // English stays; the language file's absence is reported when it is read.
    }
    MidiDeviceNames names;
    try {
        // The record is made for a new user with the system's language; the data parts and
        // this computer's values follow, then the kernel takes its part.
        CurrentSettings().Load(folders_.data, userId, system, area);
        names = ApplySettingsData(CurrentSettings(), folders_, registry_, area);
        LoadCustomCatalog(*kernel_, *store_);
        kernel_->ApplyProgramSettings();
        microphone_->ApplyConfig(MicConfigOf(CurrentSettings().record));
    } catch (const std::exception& e) {
        ShowErrorBox("Error loading settings", e.what());
        CurrentSettings().record = DefaultSettingsBlock();
    }
    std::string language = CurrentSettings().record.Language();
    if (language.empty()) language = system.name;
    auto file = LanguageFilePath(folders_.language, language);
    if (!file) file = LanguageFilePath(folders_.language, "English");
    LoadLanguageFile(file ? *file : folders_.language / (language + ".lan"), kAllTextGroups);
    TraceStartup("language loaded");
    // The exercises name their answer buttons from the catalogue when their setup is applied;
    // the catalogue's names come with the language, so the setups are applied again.
    if (kernel_->ActiveExercise() <= 0) kernel_->SetExerciseOption(0xFFF, 0);
    ApplyFont(CurrentSettings().record);
    ApplyDisplaySettings();
    main_->RestoreToolLayout(CurrentSettings().record);
    main_->RestorePlacement(CurrentSettings().record);
    ApplyDeviceSettings(names);
    TraceStartup("settings applied");
}

void Program::ApplyDeviceSettings(const MidiDeviceNames& names) {
    // A stored device that is not there this time is named in the status bar, not in a box.
    QStringList news;
    for (const std::string& text : OpenStoredDevices(*kernel_, names))
        news << Q(text);
    ShowDeviceStatus(main_.get(), news.join("  "));
}

void Program::CollectSettings() {
    // Before the kernel saves the record: what the devices and menus hold.
    CollectDeviceSettings(*kernel_);
}

void Program::SaveComputerSettings() {
    // After the record: the user's own catalogue entries and this computer's devices and delay.
    SaveCustomCatalog(*kernel_, *store_);
    SaveMidiDeviceNames(registry_, CurrentSettings().record, ChosenDeviceNames(*kernel_));
}

bool Program::EditCustomStrings() {
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    TMidiOut& out = kernel_->MidiOut();
    const bool accepted = vl::EditCustomStrings(
        main_.get(), CurrentSettings().record, [&out](const std::vector<int>& pitches, int ticks) {
            // One string after another on the guitar sound.
            const tMidiSound& g = out.Config().guitar;
            for (size_t i = 0; i < pitches.size(); ++i)
                out.PlayNote(g.Channel, pitches[i], g.Attack, -1, ticks, i == 0,
                             i + 1 == pitches.size());
        });
    if (active) kernel_->ResumeExercise(suspend);
    return accepted;
}

void Program::ApplyDisplaySettings() {
    const SettingsRecord& r = CurrentSettings().record;
    ApplyGuitarSettings(CurrentTuning(), GuitarSettingsOf(r));
    ExercisePanel* panel = window_->Panel();
    panel->Guitar()->TuningChanged();
    StaffSettings staff;
    staff.mouseAccidentals = r.b[so::kMouseAccidentals] != 0;
    staff.showKeySignature = r.b[so::kShowKeySignature] != 0;
    staff.showKeyName = r.b[so::kShowKeyName] != 0;
    panel->Staff()->ApplySettings(staff);
    // The piano's caption names the stored piano sound, and steps from it.
    const int piano = std::clamp<int>(r.get<uint16_t>(so::kPianoSound + 2), 0, 127);
    panel->Piano()->SetInstrument(piano, Q(std::string(GeneralMidiName(piano))));
    std::array<QString, 13> captions;
    const CustomStrings custom = CustomStringsOf(r);
    for (int k = 0; k < 13; ++k)
        captions[size_t(k)] = Q(TuningCaption(k, custom));
    main_->SetTuningCaptions(captions, CurrentTuning().index);
    if (QAction* left = main_->ItemNamed("Menub_Guitar_Lefthanded"))
        left->setChecked(r.b[so::kGuitarBits] & 1);
    if (QAction* dots = main_->ItemNamed("Menub_Guitar_ShowDots"))
        dots->setChecked(r.b[so::kGuitarBits] & 2);
    window_->SetActionCaption(
        ActionId::Action_AnswerInput_Guitar,
        InstrumentKindName(StringTuningEntry(CurrentTuning().index, custom).kind));
}

MenuState Program::MenuStateNow() {
    MenuState s;
    const SettingsRecord& r = CurrentSettings().record;
    s.tutorWasOn = r.b[so::kTutorWasOn] != 0;
    s.lastExercise = r.b[so::kLastExercise];
    s.mayOpenCourses = kernel_->MayOpenTutor();
    s.mayEditSetups = kernel_->MayEditSetups();
    s.tutorAvailable = false;  // no lesson flow in this version
    TutorFolders tf{folders_.common, folders_.language, r.Language()};
    // The built-in courses are found by a marked path in the common folder.
    auto titleOf = [&](bool jazz) -> std::optional<std::string> {
        const auto stored = FindCourseFile(jazz, tf);
        const auto file = stored ? ResolveCoursePath(*stored, tf) : std::nullopt;
        if (!file) return std::nullopt;
        std::string title = courseTitles_.TitleOf(*file);
        if (title.empty()) return std::nullopt;
        return title;
    };
    s.standardCourse = titleOf(false);
    s.jazzCourse = titleOf(true);
    if (TUserInfo* u = store_->CurrentUser()) {
        const TFileUserV5& rec = u->Record();
        s.currentCourse = std::clamp(CourseKindOfPath(CoursePathOf(rec, tf)), 0, 2);
        s.lastSetup = rec.LastSetupPath();
        s.lastSetupNamed = rec.SetupOrigin() == 1 && !s.lastSetup.empty() &&
                           s.lastSetup.find(kAutosaveName) == std::string::npos;
        std::error_code ec;
        s.lastSetupExists = !s.lastSetup.empty() && std::filesystem::exists(s.lastSetup, ec);
    }
    return s;
}

void Program::Wire() {
    // The texts of the windows after each load of the main texts (after the kernel's).
    textsId_ = RegisterComposedTexts(kMainTexts, [this](int) {
        window_->ApplyTexts();
        main_->ApplyTexts();
        // The welcome heading greets the user.
        if (TUserInfo* u = store_->CurrentUser()) menu_->greeting = u->Record().FullName();
        menu_->ApplyTexts();
    });

    for (ActionId id : kUnavailable)
        window_->SetUnavailable(id);
    for (const char* name : kUnavailableItems)
        if (QAction* a = main_->ItemNamed(name)) a->setEnabled(false);
    for (ActionId id : kHiddenNoteTools)
        window_->SetActionVisible(id, false);

    main_->canClose = [this] {
        CollectSettings();
        if (!kernel_->CanClose()) return false;
        SaveComputerSettings();
        return true;
    };
    main_->activeExercise = [this] { return kernel_->ActiveExercise(); };
    main_->tutorMode = [this] { return kernel_->TutorMode(); };
    main_->onCommand = [this](MainCommand c, int tag) { Command(c, tag); };
    // The answer sounds come from the media folder; a setting names a file there, no path.
    window_->playWave = [this](const std::string& file) {
        const std::filesystem::path name = std::filesystem::path(file).filename();
        if (!name.empty()) wavePlayer_.Play(folders_.media / name);
    };
    window_->showTip = [this](int n) {
        if (!scripted_) ShowTipWindow(main_.get(), n);
    };
    window_->instrumentStepped = [this](int program) {
        SettingsRecord& r = CurrentSettings().record;
        r.set<uint16_t>(so::kPianoSound + 2, uint16_t(program));
        kernel_->MidiOut().Config().piano.Instrument = uint16_t(program);
        kernel_->Player().ProgramChangeNow(program, kernel_->MidiOut().Config().piano.Channel);
        window_->Panel()->Piano()->SetInstrument(program, Q(std::string(GeneralMidiName(program))));
    };

    menu_->state = [this] { return MenuStateNow(); };
    menu_->switching = [this] { return kernel_->Switching(); };
    menu_->exerciseAvailable = [this](int n) { return kernel_->Exercise(n) != nullptr; };
    // The exercises share the answer buttons and name them when their setup is applied; an
    // exercise being entered applies its setup again so that the buttons carry its names.
    window_->beforeReport = [this](ActionId id) {
        const int n = static_cast<int>(id) - static_cast<int>(ActionId::Action_Overview);
        if (n >= 1 && n <= kExerciseCount) Entering(n);
    };
    menu_->begin = [this](int n) {
        Entering(n);
        // The mode shown is the mode chosen, whether the user clicked it or it was preselected.
        if (int tag = menu_->ChosenMode(); tag >= 103) menu_->modeChosen(tag);
        kernel_->SetRestoreTutor(true);
        kernel_->ActionExecuted(ExerciseAction(n));
    };
    menu_->modeChosen = [this](int tag) {
        SettingsRecord& r = CurrentSettings().record;
        if (tag >= 103) {
            r.b[so::kTutorWasOn] = 0;
            if (TUserInfo* u = store_->CurrentUser())
                u->Record().SetSetupOrigin(tag == 104 ? 1 : 0);
        }
    };
    menu_->loadSetup = [this] { LoadSetupFile(); };
    menu_->help = [this] { ShowHelpTopic(main_.get(), 10019); };

    QObject::connect(window_->Action(ActionId::Action_LoadExSetup), &QAction::triggered,
                     main_.get(), [this] { LoadSetupFile(); });
    QObject::connect(window_->Action(ActionId::Action_SaveAsExSetup), &QAction::triggered,
                     main_.get(), [this] { SaveSetupAs(); });
    QObject::connect(window_->Action(ActionId::Action_HelpContext), &QAction::triggered,
                     main_.get(), [this] { ShowHelpTopic(main_.get(), 0); });

    // The kernel decodes every event; the test driver watches them go by.
    pump_ = std::make_unique<UiEventPump>(kernel_->Events(), [this](const UiEvent& e) {
        kernel_->HandleUiEvent(e);
        if (driver_) driver_->Observe(e);
    });

    keys_ = std::make_unique<ExerciseKeyFilter>(main_.get());
    keys_->onKey = [this](int key, bool ctrl) { return kernel_->KeyPressed(key, ctrl); };
    // Interval comparison answers with A and B, Alt held or not, before the menu mnemonics.
    keys_->claims = [this](int key, Qt::KeyboardModifiers mods) {
        return kernel_->ActiveExercise() == exercise::kIntervalComparison &&
               (key == Qt::Key_A || key == Qt::Key_B) &&
               !(mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier));
    };
    app_.installEventFilter(keys_.get());
    clapKeys_.onControl = [this](int, bool pressed) {
        // The rhythm exercises take the Ctrl keys as claps.
        if (pressed && family::Clap(kernel_->ActiveExercise()))
            kernel_->KeyPressed(keys::kControl, true);
    };
    app_.installEventFilter(&clapKeys_);
}

bool Program::StartUp() {
    TraceStartup("entry");
    app_.setApplicationName(kAppTitle);
    // No display name: the platform would add it to every window title, which names the
    // program itself.
    app_.setOrganizationName("Halvaro");
    InitArt();
    app_.setWindowIcon(ArtIcon("app_icon"));
    scripted_ = !options_.script.isEmpty();

    // Folders; the splash only if the start turns out slow (see SplashIfSlow).
    folders_ = DiscoverFolders(registry_);
    SplashIfSlow();
    firstRun_ = registry_.IsFirstStart();

    try {
        CreateObjects();
    } catch (const std::exception& e) {
        ShowErrorBox("Error creating Kernel objects", e.what());
        return false;
    }
    SplashIfSlow();
    Wire();

    // 1-3: the exercise objects in their slots.
    try {
        kernel_->CreateExercises();
    } catch (const std::exception& e) {
        ShowErrorBox("Error creating Kernel objects", e.what());
    }
    SplashIfSlow();
    // An exercise without an object to run it is not offered.
    for (int n = 1; n <= kExerciseCount; ++n)
        if (!kernel_->Exercise(n)) window_->SetActionVisible(ExerciseAction(n), false);
    main_->setWindowTitle(kAppTitle);

    // 11-13: the user from the login name, the rights, the settings.
    const LoginInfo login = CurrentLogin();
    bool loaded = false;
    const bool ok = store_->ChooseStartupUser(
        login,
        [this, &loaded](uint16_t id) {
            LoadSettings(id);
            loaded = true;
        },
        [this]() -> std::string {
            if (scripted_) return "Tester";
            prompted_ = true;
            bool accepted = false;
            const QString name =
                QInputDialog::getText(nullptr, QString(), Q(InterfaceText(uitxt::kUserNamePrompt)),
                                      QLineEdit::Normal, QString(), &accepted);
            return accepted ? name.toStdString() : std::string();
        });
    kernel_->ApplyUserRights();
    if (ok && !loaded) LoadSettings(store_->CurrentUser()->Record().Id());
    if (!ok) LoadSettings(1);
    SplashIfSlow();
    for (ActionId id : kHiddenNoteTools)
        window_->SetActionVisible(id, false);
    // A new user's own setup starts as the default setup, kept in the autosave file, so that
    // returning to the exercise menu finds it (and never loads it again over a running session).
    {
        const std::filesystem::path autosave = folders_.personal / kAutosaveName;
        std::error_code ec;
        if (!std::filesystem::exists(autosave, ec)) {
            std::filesystem::create_directories(folders_.personal, ec);
            kernel_->SaveExerciseSetup(autosave.string(), false);
        }
    }

    // 14: the result summary, a file named on the command line, then the window.
    if (TUserInfo* u = store_->CurrentUser()) {
        try {
            store_->CalculateUser(u->data, true);
        } catch (const std::exception&) {
            // The summary is a convenience; the store has reported what went wrong.
        }
        if (!options_.fileArg.isEmpty()) {
            const std::filesystem::path file = options_.fileArg.toStdString();
            std::error_code ec;
            if (std::filesystem::exists(file, ec) && file.extension() == ".kel") {
                u->Record().SetLastSetupPath(file.string());
                u->Record().SetSetupOrigin(1);
                CurrentSettings().record.b[so::kTutorWasOn] = 0;
            }
        }
    }
    if (!kernel_->StartupDone()) kernel_->ApplyUserRights();
    // The welcome heading greets the user by name.
    if (TUserInfo* u = store_->CurrentUser()) menu_->greeting = u->Record().FullName();
    menu_->BuildWelcomeText();
    PrepareGlyphs(menu_);
    // The menu is in place before the window shows: its first picture is the menu.
    kernel_->SelectExercise(0);
    TraceStartup("menu shown");
    main_->show();
    TraceStartup("main window shown");
    QTimer::singleShot(0, main_.get(), [this] {
        TraceStartup("first events processed");
        // The splash stays until the window is on the screen; waiting for that turns the loop.
        if (splash_) splash_->finish(main_.get());
        devices_->Synth().LoadDeferred();
        WarmUp();
        // The start-up bench measures up to here and ends the program.
        if (qEnvironmentVariable("VL_STARTUP_TRACE") == "quit") {
            main_->canClose = [] { return true; };
            main_->close();
            QApplication::quit();
        }
    });
    return true;
}

void Program::SplashIfSlow() {
    // A warm start shows its window in a tenth of a second, before a splash could be read, and
    // the splash's own window would make it later; so the splash is shown only once the start
    // has taken longer than that (a cold disk, a slow machine), at the next of the steps that
    // call this.
    if (splash_ || prompted_ || scripted_ || !options_.screenshot.isEmpty()) return;
    if (StartClock().elapsed() < kSplashAfterMs) return;
    QPixmap pm(360, 140);
    pm.fill(QColor(0x24, 0x47, 0x6B));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    PaintArt(p, "app_icon", QRectF(20, 38, 64, 64));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(100, 30, 250, 80), Qt::AlignVCenter, kAppTitle);
    p.end();
    splash_ = std::make_unique<QSplashScreen>(pm);
    splash_->show();
}

void Program::WarmUp() {
    // The first picture of each display loads fonts and glyphs; done here, one display per
    // turn of the event loop while the user reads the menu, the first exercise opens at once.
    ExercisePanel* panel = window_->Panel();
    const qreal dpr = main_->devicePixelRatioF();
    std::vector<std::function<void()>> steps = {
        [panel, dpr] { panel->Staff()->Render(dpr); },
        [panel, dpr] { panel->Piano()->Render(dpr); },
        [panel, dpr] { panel->Guitar()->Render(dpr); },
        [panel] { panel->Control(0)->grab(); },
    };
    for (size_t i = 0; i < steps.size(); ++i)
        QTimer::singleShot(int(150 + 60 * i), main_.get(), steps[i]);
}

void Program::Entering(int n) {
    if (n != kernel_->ActiveExercise() && !kernel_->Switching() && kernel_->Exercise(n) &&
        !kernel_->TutorMode())
        kernel_->SetExerciseOption(1u << (n - 1), 0);
}

// ---- commands of the main window --------------------------------------------------------

void Program::Command(MainCommand command, int tag) {
    SettingsRecord& r = CurrentSettings().record;
    switch (command) {
        case MainCommand::GuitarTuning: {
            // The custom tuning is chosen with its strings; cancelled, the tuning stays.
            if (tag == kCustomTuning && !EditCustomStrings()) {
                ApplyDisplaySettings();
                break;
            }
            GuitarSoundState state;
            state.tuningIndex = r.b[so::kGuitarTuning];
            state.instrument = r.get<uint16_t>(so::kGuitarSound + 2);
            for (int k = 0; k < kInstrumentKindCount; ++k)
                state.kindPrograms[size_t(k)] =
                    r.get<uint16_t>(so::kGuitarPrograms + 2 * size_t(k));
            state.octaveLower = r.b[so::kGuitarOctaveDown] != 0;
            const bool programChanged = SelectTuning(state, tag, CustomStringsOf(r));
            r.b[so::kGuitarTuning] = uint8_t(state.tuningIndex);
            r.set<uint16_t>(so::kGuitarSound + 2, uint16_t(state.instrument));
            for (int k = 0; k < kInstrumentKindCount; ++k)
                r.set<uint16_t>(so::kGuitarPrograms + 2 * size_t(k),
                                uint16_t(state.kindPrograms[size_t(k)]));
            r.b[so::kGuitarOctaveDown] = state.octaveLower;
            kernel_->MidiOut().Config().guitar.Instrument = uint16_t(state.instrument);
            kernel_->MidiOut().Config().guitarOctaveDown = state.octaveLower;
            if (programChanged)
                kernel_->Player().ProgramChangeNow(state.instrument,
                                                   kernel_->MidiOut().Config().guitar.Channel);
            ApplyDisplaySettings();
            window_->Relayout();
            break;
        }
        case MainCommand::GuitarLeftHanded:
        case MainCommand::GuitarShowDots: {
            const uint8_t bit = command == MainCommand::GuitarLeftHanded ? 1 : 2;
            r.b[so::kGuitarBits] =
                uint8_t(tag ? r.b[so::kGuitarBits] | bit : r.b[so::kGuitarBits] & ~bit);
            ApplyDisplaySettings();
            break;
        }
        case MainCommand::AllNotesOff:
            kernel_->MidiOut().AllNotesOff();
            break;
        case MainCommand::ResetControllers:
            kernel_->MidiOut().ResetAllControllers();
            break;
        case MainCommand::HelpTopic:
            ShowHelpTopic(main_.get(), tag);
            break;
        case MainCommand::About:
        case MainCommand::ProductPage:
        case MainCommand::CheckUpdates:
        case MainCommand::Support:
        case MainCommand::Suggest:
            ShowAboutBox(main_.get());
            break;
        default:
            break;
    }
}

void Program::LoadSetupFile() {
    const QString start = Q(CurrentSettings().record.PersonalDefaultFolder());
    const bool active = kernel_->ActiveExercise() > 0;
    SuspendRecord suspend;
    if (active) kernel_->SuspendExercise(suspend);
    const QString file = QFileDialog::getOpenFileName(
        main_.get(), Q(CaptionPart(InterfaceText(uitxt::kLoadSetup))).remove('&'), start,
        "Exercise setups (*.kel)");
    if (!file.isEmpty()) {
        if (active) {
            // Loading applies the options to the active exercise itself.
            kernel_->LoadExerciseSetup(file.toStdString(), false);
        } else if (TUserInfo* u = store_->CurrentUser()) {
            CurrentSettings().record.b[so::kTutorWasOn] = 0;
            u->Record().SetLastSetupPath(file.toStdString());
            u->Record().SetSetupOrigin(file.contains(kAutosaveName) ? 0 : 1);
            menu_->RefreshMenu();
        }
    }
    if (active) kernel_->ResumeExercise(suspend);
}

void Program::SaveSetupAs() {
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    const QString start =
        kernel_->IsAutosave()
            ? Q(CurrentSettings().record.PersonalDefaultFolder())
            : Q(std::filesystem::path(kernel_->SetupFileName()).parent_path().string());
    QString file = QFileDialog::getSaveFileName(
        main_.get(), Q(CaptionPart(InterfaceText(uitxt::kSaveSetupAs))).remove('&'), start,
        "Exercise setups (*.kel)");
    if (!file.isEmpty()) {
        if (!file.endsWith(".kel")) file += ".kel";
        kernel_->SaveExerciseSetup(file.toStdString(), true);
    }
    if (active) kernel_->ResumeExercise(suspend);
}

// ---- running and shutdown ---------------------------------------------------------------

// VL_STALL_TRACE=1: a timer every 5 ms measures how long the UI thread was kept from it; the
// longest gap after start-up is printed at the end.
void WatchStalls(QObject* owner) {
    if (!qEnvironmentVariableIsSet("VL_STALL_TRACE")) return;
    auto* timer = new QTimer(owner);
    auto* clock = new QElapsedTimer();
    clock->start();
    auto longest = std::make_shared<qint64>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, owner, [clock, longest] {
        const qint64 gap = clock->restart();
        *longest = std::max(*longest, gap);
        if (gap > 50) std::fprintf(stderr, "UI stall of %lld ms\n", static_cast<long long>(gap));
    });
    QObject::connect(owner, &QObject::destroyed, [clock, longest] {
        std::fprintf(stderr, "longest UI stall: %lld ms\n", static_cast<long long>(*longest));
        delete clock;
    });
    timer->start();
}

int Program::Run() {
    WatchStalls(main_.get());
    if (!options_.screenshot.isEmpty()) {
        const QString shot = options_.screenshot;
        QTimer::singleShot(1200, main_.get(), [this, shot]() {
            const bool saved = main_->grab().save(shot);
            std::fprintf(saved ? stdout : stderr, "%s %s\n",
                         saved ? "screenshot saved:" : "cannot save screenshot:",
                         shot.toLocal8Bit().constData());
            main_->close();
            QApplication::exit(saved ? 0 : 1);
        });
    }
    if (scripted_) {
        sink_.scripted = true;
        driver_ = std::make_unique<TestDriver>(*main_, *window_, *menu_, *kernel_, sink_,
                                               options_.script, options_.log);
        driver_->Start();
    }
    return QApplication::exec();
}

void Program::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // The microphone and mixer belong to the kernel's services; the kernel frees MIDI input
    // and output, the exercises and the pending results; then the windows go.
    if (textsId_ >= 0) UnregisterComposedTexts(textsId_);
    driver_.reset();
    app_.removeEventFilter(&clapKeys_);
    if (keys_) app_.removeEventFilter(keys_.get());
    pump_.reset();
    if (window_) {
        window_->SetClosing();
        window_->SetInput(nullptr);
    }
    poster_.target.store(nullptr);
    if (microphone_) microphone_->CloseMicrophone();
    kernel_.reset();
    micPort_.reset();
    microphone_.reset();
    capture_.reset();
    SetMessageSink(nullptr);
    main_.reset();
    window_.reset();
    store_.reset();
    devices_.reset();
    splash_.reset();
}

}  // namespace

void TraceStartup(const char* what) {
    static const bool on = qEnvironmentVariableIsSet("VL_STARTUP_TRACE");
    if (!on) return;
    // The wall-clock moment too, so that a bench can add the time before main().
    const auto epoch = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "startup %8.1f ms  %s  (epoch ns %lld)\n",
                 StartClock().nsecsElapsed() / 1e6, what,
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::nanoseconds>(epoch).count()));
}

namespace {
// VL_STALL_TRACE=1: every event whose handling keeps the UI thread longer than 30 ms is named
// on stderr with its receiver.
class TimedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        static const bool on = qEnvironmentVariableIsSet("VL_STALL_TRACE");
        if (on && depth_ > 0 && event->type() == QEvent::Paint) {
            QElapsedTimer t;
            t.start();
            const char* cls = receiver->metaObject()->className();
            const bool r = QApplication::notify(receiver, event);
            if (t.elapsed() > 8)
                std::fprintf(stderr, "  paint of %s: %lld ms\n", cls,
                             static_cast<long long>(t.elapsed()));
            return r;
        }
        if (!on || depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer t;
        t.start();
        const int type = event->type();
        const QString name = receiver->objectName();
        const char* cls = receiver->metaObject()->className();
        const bool r = QApplication::notify(receiver, event);
        --depth_;
        if (t.elapsed() > 30)
            std::fprintf(stderr, "slow event %d to %s %s: %lld ms\n", type, cls,
                         name.toUtf8().constData(), static_cast<long long>(t.elapsed()));
        return r;
    }

  private:
    int depth_ = 0;
};
}  // namespace

int RunProgram(int argc, char** argv) {
    StartClock().start();
    TimedApplication app(argc, argv);
    ProgramOptions options = ParseOptions(QApplication::arguments());
    // A scripted run that cannot read its script or write its log would wait for nothing.
    if (!options.script.isEmpty() && !QFile(options.script).open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the test script %s\n",
                     options.script.toLocal8Bit().constData());
        return 2;
    }
    if (!options.log.isEmpty() && !QFile(options.log).open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the test log %s\n",
                     options.log.toLocal8Bit().constData());
        return 2;
    }
    Program program(app, std::move(options));
    if (!program.StartUp()) return 1;
    return program.Run();
}

}  // namespace vl
