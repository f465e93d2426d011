// Tracing of the start-up and of the UI thread's stalls, for the start-up and stall benches.
// VL_STARTUP_TRACE=1 prints the moments of the start-up; VL_STALL_TRACE=1 names every event
// handled for more than 30 ms, every paint of more than 8 ms inside one, every gap of more than
// 50 ms in a 5 ms timer, and the longest gap at the end.
#pragma once

#include <QApplication>
#include <QtGlobal>

class QObject;
class QEvent;

namespace vl {

// Starts the clock of the start-up moments (at the top of main()).
void StartStartupClock();
// Milliseconds since StartStartupClock.
qint64 StartupElapsedMs();

// Moments of the start-up in milliseconds since the program started, for the start-up bench
// (VL_STARTUP_TRACE=1 prints them on stderr).
void TraceStartup(const char* what);

// VL_STALL_TRACE=1: a timer every 5 ms, owned by `owner`, measures how long the UI thread was
// kept from it; the longest gap is printed when the owner goes.
void WatchStalls(QObject* owner);

// The application object of the program: under VL_STALL_TRACE=1 it times every event.
class TimedApplication : public QApplication {
  public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    int depth_ = 0;
};

}  // namespace vl
