// The program entry of Virandole Lumen.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <QStatusBar>
#include <cstdio>
#include <memory>

#include "base/messages.h"
#ifdef VL_HAVE_SOUND
#include "base/clock.h"
#include "devices/midi_devices.h"
#include "sound/midi_out.h"
#include "sound/midi_texts.h"
#include "sound/ui_event_queue.h"
#endif

namespace {

// --screenshot FILE: save a picture of the main window once it is shown, then quit.
QString TakeScreenshotOption(QStringList& args) {
    // A flag that comes last, with no file after it, gives an empty name and stays in args.
    // Otherwise the flag and its file are both taken out of args.
    int i = args.indexOf("--screenshot");
    if (i < 0 || i + 1 >= args.size()) return {};
    QString file = args[i + 1];
    args.remove(i, 2);
    return file;
}

#ifdef VL_HAVE_SOUND
// The sound output from the start: the built-in synthesizer loads in the background and the
// window says when there is no audio output. (The kernel takes these objects over.)
struct SoundOutput {
    // The order of these members matters: out is built from devices, player and events, and player
    // from clock, so each comes after what it refers to. Destruction runs the other way, which
    // makes the pump go first.
    vl::UiEventQueue events;
    vl::SystemClock clock;
    vl::DeviceMidiSystem devices{vl::DeviceMidiSystem::Options{}, &events};
    vl::MidiBufferPlayer player{clock};
    vl::TMidiOut out{devices, player, &events};
    std::unique_ptr<vl::UiEventPump> pump;

    explicit SoundOutput(QMainWindow& window) {
        player.StartThread();
        // The handler keeps this object and the window by reference, so both must outlive the
        // pump.
        pump = std::make_unique<vl::UiEventPump>(events, [this, &window](const vl::UiEvent& e) {
            if (e.type == vl::kEvSynthStatus && e.param1 != vl::kSynthReady) {
                window.statusBar()->showMessage(QString::fromStdString(
                    vl::Text(e.param1 == vl::kSynthNoAudio ? vl::kTextNoAudioOutput
                                                           : vl::kTextNoSoundfont)));
            }
            // Every event goes on to out, including a status that was just shown in the status
            // bar.
            out.HandleUiEvent(e);
        });
        out.ChangeDevice(std::string());
    }
    // The body runs before the members are destroyed, so the thread stops while the clock it was
    // given still exists.
    ~SoundOutput() { player.StopThread(); }
};
#endif

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(vl::kAppTitle);
    QApplication::setOrganizationName("Halvaro");
    QStringList args = QApplication::arguments();
    QString shot = TakeScreenshotOption(args);

    QMainWindow window;
    window.setWindowTitle(vl::kAppTitle);
    auto* label = new QLabel(QString("<h1>%1</h1><p>Ear training</p>").arg(vl::kAppTitle));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 400);
    window.show();
#ifdef VL_HAVE_SOUND
    // Declared after the window, so it is destroyed before it and the handler's window reference
    // stays valid.
    SoundOutput sound(window);
#endif

    if (!shot.isEmpty()) {
        // The timer can fire only once exec() runs the event loop, and the delay leaves time for
        // painting. The name is captured by value. The exit code, 0 when saved and 1 when not,
        // becomes the result of exec().
        QTimer::singleShot(800, &window, [&window, shot]() {
            bool ok = window.grab().save(shot);
            std::fprintf(ok ? stdout : stderr, "%s %s\n",
                         ok ? "screenshot saved:" : "cannot save screenshot:",
                         shot.toLocal8Bit().constData());
            QApplication::exit(ok ? 0 : 1);
        });
    }
    return QApplication::exec();
}
