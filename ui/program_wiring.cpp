// Creating the program's objects in their order and wiring them together: the hooks of the
// main window, the exercise window and the exercise menu, the device events, the keys.
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "base/texts.h"
#include "core/kernel/device_settings.h"
#include "core/language/language_loader.h"
#include "exercises/base/exercise_families.h"
#include "settings/settings_views.h"
#include "sound/midi_texts.h"
#include "ui/gm_names.h"
#include "ui/program_parts.h"
#include "ui/settings_apply.h"
#include "ui/stall_trace.h"

namespace vl {

namespace {

// The actions whose windows belong to other parts of the program that this version does not
// have yet (the course editor, the users' statistics). They
// stay disabled instead of doing nothing.
constexpr ActionId kUnavailable[] = {
    ActionId::Action_TutorEdit,
    ActionId::Action_UsersStatistics,
};

}  // namespace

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
    // Scripted runs may sing into it from WAV files instead (VL_TEST_MICROPHONE=wav).
    if (scripted_ && qEnvironmentVariable("VL_TEST_MICROPHONE") == "wav") {
        auto scripted = std::make_unique<ScriptedMicCapture>();
        scriptedMic_ = scripted.get();
        capture_ = std::move(scripted);
    } else {
        capture_ = std::make_unique<PortAudioCapture>();
    }
    microphone_ = std::make_unique<Microphone>(*capture_, poster_);
    micPort_ = std::make_unique<MicrophonePort>(*microphone_);
    // The tutor: the course is loaded and the lessons run by the flow, whose dialogs belong to
    // the main window once it exists.
    tutor_ = std::make_unique<TutorCourse>(TutorFoldersNow());
    tutorDialogs_ = std::make_unique<QtTutorDialogs>();
    LessonFlow::Deps flowDeps;
    flowDeps.course = tutor_.get();
    flowDeps.store = store_.get();
    flowDeps.dialogs = tutorDialogs_.get();
    flowDeps.folders = TutorFoldersNow();
    flowDeps.personalFolder = folders_.personal;
    lessonFlow_ = std::make_unique<LessonFlow>(flowDeps);
    KernelDeps deps;
    deps.tutor = tutor_.get();
    deps.tutorFlow = lessonFlow_.get();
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
    kernel_ = std::make_unique<tKelKernel>(settings_, deps);
    lessonFlow_->Attach(*kernel_);
    poster_.target.store(&kernel_->Events(), std::memory_order_release);
    window_->SetInput(kernel_.get());
    TraceStartup("kernel created");

    main_ = std::make_unique<TVirandoleMain>(*window_, settings_);
    menu_ = new ExerciseMenu(main_.get());
    main_->SetExerciseMenu(menu_);
    tutorDialogs_->parent = main_.get();
    sink_.parent = main_.get();
    SetMessageSink(&sink_);
    TraceStartup("windows created");
}

MenuState Program::MenuStateNow() {
    MenuState s;
    const SettingsRecord& r = settings_.record;
    s.tutorWasOn = r.On(setting::kTutorWasOn);
    s.lastExercise = r.Get(setting::kLastExercise);
    s.mayOpenCourses = kernel_->MayOpenTutor();
    s.mayEditSetups = kernel_->MayEditSetups();
    s.tutorAvailable = true;
    TutorFolders tf = TutorFoldersNow();
    // The built-in courses are found by a marked path in the common folder.
    // A course's title when its file is there, and the lessons it has for each exercise.
    auto titleOf = [&](const std::optional<std::string>& stored,
                       int course) -> std::optional<std::string> {
        const auto file = stored ? ResolveCoursePath(*stored, tf) : std::nullopt;
        if (!file) return std::nullopt;
        std::string title = courseTitles_.TitleOf(*file);
        if (title.empty()) return std::nullopt;
        if (const auto header = ReadCourseHeader(*file))
            for (int e = 1; e <= kExerciseCount; ++e) {
                int lessons = IsOfferedExercise(e) ? header->Lessons(e) : 0;
                if (course < 2 && lessons > LessonLimit(course, e))
                    lessons = LessonLimit(course, e);
                s.courseLessons[size_t(course)][size_t(e - 1)] = lessons;
            }
        return title;
    };
    s.standardCourse = titleOf(FindCourseFile(false, tf), 0);
    s.jazzCourse = titleOf(FindCourseFile(true, tf), 1);
    if (TUserInfo* u = store_->CurrentUser()) {
        const TFileUserV5& rec = u->Record();
        if (!rec.OtherCoursePath().empty()) s.ownCourse = titleOf(rec.OtherCoursePath(), 2);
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
    // A tap with the MIDI output delayed sounds from the clap sound of the rhythm sound set.
    kernel_->SetTapWave([this] {
        const int set = std::clamp(kernel_->MidiOut().Config().rhythmSound, 0, 1);
        const std::filesystem::path name =
            std::filesystem::path(settings_.record.Get(setting::kClapSounds[size_t(set)]))
                .filename();
        std::error_code ec;
        if (name.empty() || !std::filesystem::is_regular_file(folders_.media / name, ec))
            return false;
        wavePlayer_.Play(folders_.media / name);
        return true;
    });
    window_->showTip = [this](int n) {
        if (!scripted_) ShowTipWindow(main_.get(), settings_.record, n);
    };
    window_->instrumentStepped = [this](int program) {
        MidiSettingsView midi = ReadMidiView(settings_.record);
        midi.pianoInstrument = program;
        WriteMidiView(settings_.record, midi);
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
        if (int tag = menu_->ChosenMode(); tag >= menu_mode::kCustomSetup) menu_->modeChosen(tag);
        kernel_->SetRestoreTutor(true);
        kernel_->ActionExecuted(ExerciseAction(n));
    };
    menu_->modeChosen = [this](int tag) {
        if (tag < menu_mode::kCustomSetup) {
            // A course: the user's course from now on, and the tutor on when an exercise starts.
            settings_.record.SetOn(setting::kTutorWasOn, true);
            if (TUserInfo* u = store_->CurrentUser())
                u->Record().SetCurrentCourse(tag - menu_mode::kStandardCourse);
        } else {
            settings_.record.SetOn(setting::kTutorWasOn, false);
            if (TUserInfo* u = store_->CurrentUser())
                u->Record().SetSetupOrigin(tag == menu_mode::kSavedSetup ? 1 : 0);
        }
    };
    menu_->loadSetup = [this] { LoadSetupFile(); };
    // The microphone's services and the wizard before the first microphone answer.
    kernel_->wizardPitch = [this](int note, int cents, double f) {
        if (wizard_) wizard_->ShowWizardPitch(note, cents, f);
    };
    kernel_->wizardClap = [this] {
        if (wizard_) wizard_->AdvanceClapMarker();
    };
    kernel_->wizardLevel = [this](int level) {
        if (wizard_) wizard_->ShowLevel(level);
    };
    kernel_->tunerPitch = [this](int note, int cents, double f) {
        if (tuner_) tuner_->ShowTunerPitch(note, cents, f);
    };
    kernel_->microphoneWizard = [this] { RunMicWizard(); };
    // Queued, as the setup window: whoever triggered the action is not held in the modal loop.
    QObject::connect(
        window_->Action(ActionId::Action_MicrophoneTuneWiz), &QAction::triggered, main_.get(),
        [this] { RunMicWizard(); }, Qt::QueuedConnection);
    WireTutor();
    // Begin in the customized mode opens the setup window of the exercise entered.
    kernel_->customSetupChosen = [this] { return menu_->ChosenMode() == menu_mode::kCustomSetup; };
    kernel_->exerciseSetupCommand = [this] {
        window_->Action(ActionId::Action_ExSetup)->trigger();
    };
    menu_->help = [this] { ShowHelpTopic(main_.get(), help::kExerciseMenu); };

    // Queued: the file chooser's modal loop does not run inside the trigger (see below).
    QObject::connect(
        window_->Action(ActionId::Action_LoadExSetup), &QAction::triggered, main_.get(),
        [this] { LoadSetupFile(); }, Qt::QueuedConnection);
    QObject::connect(
        window_->Action(ActionId::Action_SaveAsExSetup), &QAction::triggered, main_.get(),
        [this] { SaveSetupAs(); }, Qt::QueuedConnection);
    // Queued: the action returns before the window's modal loop runs, so whoever triggered it
    // (a menu, a shortcut, the test script) is not held inside that loop.
    QObject::connect(
        window_->Action(ActionId::Action_ExSetup), &QAction::triggered, main_.get(),
        [this] { EditExerciseSetup(); }, Qt::QueuedConnection);
    // The result window and its report; queued like the setup window, for the same reason.
    QObject::connect(
        window_->Action(ActionId::Action_Results), &QAction::triggered, main_.get(),
        [this] { Results().Open(kernel_->ActiveExercise()); }, Qt::QueuedConnection);
    QObject::connect(
        window_->Action(ActionId::Action_Print), &QAction::triggered, main_.get(),
        [this] { Results().ShowReports(); }, Qt::QueuedConnection);
    WireHelp();
    // Queued like the setup window: the dialogs' modal loops do not run inside the trigger.
    QObject::connect(
        window_->Action(ActionId::Action_LoginUserInfo), &QAction::triggered, main_.get(),
        [this] { EditUserInfo(); }, Qt::QueuedConnection);
    QObject::connect(
        window_->Action(ActionId::Action_Highscore), &QAction::triggered, main_.get(),
        [this] { ShowRanking(); }, Qt::QueuedConnection);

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
    // The rhythm exercises take the Ctrl keys as claps, pressed and released, each at the
    // moment of its key event; so do the clap pad and the rhythm rows.
    clapKeys_.onControl = [this](int, bool pressed, qint64 stampMs) {
        if (kernel_->tapProbe)
            kernel_->tapProbe(TapSource::kKeyboard, pressed, TapMoment(stampMs));
        else if (family::Clap(kernel_->ActiveExercise()))
            kernel_->Tap(TapSource::kKeyboard, pressed, TapMoment(stampMs));
    };
    clapKeys_.onStamp = [this](qint64 stampMs) {
        eventClock_.ToMonotonic(stampMs, DefaultClock().MonotonicNs());
    };
    window_->tapped = [this](TapSource source, bool pressed, qint64 stampMs) {
        kernel_->Tap(source, pressed, TapMoment(stampMs));
    };
    app_.installEventFilter(&clapKeys_);
}

int64_t Program::TapMoment(qint64 stampMs) {
    if (stampMs == 0) return 0;
    return eventClock_.ToMonotonic(stampMs, DefaultClock().MonotonicNs());
}

TutorFolders Program::TutorFoldersNow() const {
    return TutorFolders{folders_.common, folders_.language, settings_.record.Language()};
}

void Program::WireTutor() {
    LessonFlow& flow = *lessonFlow_;
    // Every exercise with lessons has its window.
    flow.exercisePlayable = [](int) { return true; };
    // The interface language is known only once the settings are read.
    flow.foldersNow = [this] { return TutorFoldersNow(); };
    flow.exerciseName = [this](int n) {
        QString name = Q(window_->ActionCaption(ExerciseAction(n)));
        return name.remove('&').toStdString();
    };
    flow.selectLater = [this](int n) {
        QTimer::singleShot(0, main_.get(), [this, n] {
            if (QAction* a = window_->Action(ExerciseAction(n)); a && a->isEnabled()) a->trigger();
        });
    };
    flow.menuChanged = [this] {
        if (kernel_->ActiveExercise() == 0) menu_->RefreshMenu();
    };
    tutorDialogs_->chooseCourse = [this] { return ChooseCourseFile(); };
    tutorDialogs_->readMore = [this] { ShowAboutBox(main_.get()); };
    menu_->openCourse = [this] { lessonFlow_->OpenCourse(); };
    // Queued, as the setup window: the dialogs' own loops do not run inside the trigger.
    QObject::connect(
        window_->Action(ActionId::Action_Tutor_Open), &QAction::triggered, main_.get(),
        [this] { lessonFlow_->OpenCourse(); }, Qt::QueuedConnection);
    QObject::connect(
        window_->Action(ActionId::Action_Tutor_LessonInfo), &QAction::triggered, main_.get(),
        [this] { lessonFlow_->LessonInfo(); }, Qt::QueuedConnection);
}

void Program::Entering(int n) {
    if (n != kernel_->ActiveExercise() && !kernel_->Switching() && kernel_->Exercise(n) &&
        !kernel_->TutorMode())
        kernel_->SetExerciseOption(1u << (n - 1), 0);
}

}  // namespace vl
