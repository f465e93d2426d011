// The yardstick of the start-up bench: a bare Qt window, started and measured as the program is
// (bench/startup_bench.sh). It shows an empty QMainWindow and, once the first events after
// showing it are processed, prints that moment the way VL_STARTUP_TRACE does and quits.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>
#include <chrono>
#include <cstdio>

namespace {

QElapsedTimer& StartClock() {
    static QElapsedTimer clock;
    return clock;
}

void Trace(const char* what) {
    const auto epoch = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "startup %8.1f ms  %s  (epoch ns %lld)\n",
                 static_cast<double>(StartClock().nsecsElapsed()) / 1e6, what,
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::nanoseconds>(epoch).count()));
}

}  // namespace

int main(int argc, char** argv) {
    StartClock().start();
    QApplication app(argc, argv);
    Trace("entry");
    QMainWindow window;
    window.setWindowTitle("Bare window");
    window.resize(1024, 720);
    window.show();
    Trace("main window shown");
    QTimer::singleShot(0, &window, [&window] {
        Trace("first events processed");
        window.close();
        QApplication::quit();
    });
    return app.exec();
}
