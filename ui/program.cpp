// The program's start-up and shutdown, in their order: the folders, the objects, the
// exercises, the user and their settings, the language, the exercise menu and the window; the
// event loop; then everything taken down in the reverse order.
#include "ui/program.h"

#include <QFile>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <filesystem>

#include "base/messages.h"
#include "base/texts.h"
#include "base/thread_check.h"
#include "core/kernel/device_settings.h"
#include "core/language/language_file.h"
#include "core/language/language_loader.h"
#include "core/language/languages.h"
#include "devices/synth_engine.h"
#include "settings/settings_views.h"
#include "store/login.h"
#include "ui/art.h"
#include "ui/program_parts.h"
#include "ui/settings_apply.h"
#include "ui/stall_trace.h"
#include "ui/ui_texts.h"

namespace vl {

namespace {

// The standard buttons and dialogs of Qt itself (OK, Cancel, Close, the file dialog) in the
// program's language, from Qt's own translations when they are installed.
void InstallQtTranslation(const std::string& language) {
    static QTranslator* installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    for (const auto& row : kLanguageTable) {
        if (language != row.name || std::string_view(row.code) == "en") continue;
        auto* t = new QTranslator;
        if (t->load(QString("qtbase_") + row.code,
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            installed = t;
        } else {
            delete t;
        }
        return;
    }
}

}  // namespace

namespace {

// How long from main() a start may take before the splash is shown.
constexpr qint64 kSplashAfterMs = 300;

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

}  // namespace

bool Program::StartUp() {
    TraceStartup("entry");
    // The thread that runs the event loop is the one the UI-thread-only calls must come from.
    MarkUiThread();
    app_.setApplicationName(kAppTitle);
    // The desktop file the window belongs to (its icon and name in the task bar).
    app_.setDesktopFileName("org.halvaro.VirandoleLumen");
    // No display name: the platform would add it to every window title, which names the
    // program itself.
    app_.setOrganizationName("Halvaro");
    InitArt();
    app_.setWindowIcon(ArtIcon("app_icon"));
    scripted_ = !options_.script.isEmpty();

    // Folders; the splash only if the start turns out slow (see SplashIfSlow).
    folders_ = DiscoverFolders(registry_);
    UseSoundfontChoice(ReadSoundfontChoice(SoundfontChoiceFile(folders_)));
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
    // The first start offers to take over what the older version left on this computer.
    if (firstRun_ && !scripted_) OfferOldData();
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
                settings_.record.SetOn(setting::kTutorWasOn, false);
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
            return;
        }
        // The wizard of the first start, over the menu once the synthesizer is loading (its
        // test sound waits for the soundfont); a run that only takes a screenshot has no one
        // to answer it.
        if (options_.screenshot.isEmpty()) RunConfigWizard();
    });
    return true;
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
        settings_.Load(folders_.data, userId, system, area);
        names = ApplySettingsData(settings_, folders_, registry_, area);
        TapLatencies latencies;
        const auto measured = LoadTapLatencies(registry_, TapLatencies::kLimitMs);
        for (int i = 0; i < kTapSourceCount; ++i)
            latencies.Set(static_cast<TapSource>(i), measured[size_t(i)]);
        kernel_->SetTapLatencies(latencies);
        LoadCustomCatalog(*kernel_, *store_);
        kernel_->ApplyProgramSettings();
        microphone_->ApplyConfig(MicConfigOf(ReadMicView(settings_.record)));
    } catch (const std::exception& e) {
        ShowErrorBox("Error loading settings", e.what());
        settings_.record = DefaultSettingsBlock();
    }
    std::string language = settings_.record.Language();
    if (language.empty()) language = system.name;
    auto file = LanguageFilePath(folders_.language, language);
    if (!file) file = LanguageFilePath(folders_.language, "English");
    LoadLanguageFile(file ? *file : folders_.language / (language + ".lan"), kAllTextGroups);
    InstallQtTranslation(file ? LanguageOfFile(*file) : "English");
    TraceStartup("language loaded");
    // The exercises name their answer buttons from the catalogue when their setup is applied;
    // the catalogue's names come with the language, so the setups are applied again.
    if (kernel_->ActiveExercise() <= 0) kernel_->SetExerciseOption(0xFFF, 0);
    ApplyFont(settings_.record);
    ApplyDisplaySettings();
    main_->RestoreToolLayout(settings_.record);
    main_->RestorePlacement(settings_.record);
    ApplyDeviceSettings(names);
    TraceStartup("settings applied");
}

void Program::SplashIfSlow() {
    // A warm start shows its window in a tenth of a second, before a splash could be read, and
    // the splash's own window would make it later; so the splash is shown only once the start
    // has taken longer than that (a cold disk, a slow machine), at the next of the steps that
    // call this.
    if (splash_ || prompted_ || scripted_ || !options_.screenshot.isEmpty()) return;
    if (StartupElapsedMs() < kSplashAfterMs) return;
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
        driver_->saveSetupAs = [this](const QString& file) { return SaveSetupNamed(file, false); };
        if (scriptedMic_) {
            driver_->singWav = [this](const QString& wav) {
                return scriptedMic_->Play(wav.toStdString());
            };
            driver_->micIdle = [this] { return scriptedMic_->Idle(); };
        }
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
    // The user's own levels come back (and leave this computer's values).
    if (mixerService_) {
        mixerService_->GiveBackLevels();
        mixerService_->CloseMixer();
    }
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

int RunProgram(int argc, char** argv) {
    StartStartupClock();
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
