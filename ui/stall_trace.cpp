/*
 * Measures startup time and event-loop delays and prints them to stderr. A shared clock gives the
 * startup times, a short timer notices when the loop comes round late, and notify times single
 * events to name the receiver behind a delay. The stall and event reports need VL_STALL_TRACE, the
 * startup lines VL_STARTUP_TRACE; being set is enough, whatever the value.
 */
#include "ui/stall_trace.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace vl {

namespace {

QElapsedTimer& StartClock() {
    static QElapsedTimer clock;
    return clock;
}

}  // namespace

void StartStartupClock() {
    StartClock().start();
}

// StartStartupClock has to run first; Qt leaves the elapsed time of a timer never started
// undefined.
qint64 StartupElapsedMs() {
    return StartClock().elapsed();
}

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

void WatchStalls(QObject* owner) {
    if (!qEnvironmentVariableIsSet("VL_STALL_TRACE")) return;
    auto* timer = new QTimer(owner);
    auto* clock = new QElapsedTimer();
    clock->start();
    auto longest = std::make_shared<qint64>(0);
    timer->setInterval(5);
    // Ticks are due about 5 ms apart, so a longer gap shows how long the loop was held: 80 ms is
    // printed, 30 ms only counts towards the longest.
    QObject::connect(timer, &QTimer::timeout, owner, [clock, longest] {
        const qint64 gap = clock->restart();
        *longest = std::max(*longest, gap);
        if (gap > 50) std::fprintf(stderr, "UI stall of %lld ms\n", static_cast<long long>(gap));
    });
    // The clock has no parent to free it, so it is deleted here, after the final report.
    QObject::connect(owner, &QObject::destroyed, [clock, longest] {
        std::fprintf(stderr, "longest UI stall: %lld ms\n", static_cast<long long>(*longest));
        delete clock;
    });
    timer->start();
}

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
    static const bool on = qEnvironmentVariableIsSet("VL_STALL_TRACE");
    // Paints inside an event already being timed get a lower limit, 8 ms instead of 30, and leave
    // depth_ alone.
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
    // Read before delivery, since handling the event may delete the receiver.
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

}  // namespace vl
