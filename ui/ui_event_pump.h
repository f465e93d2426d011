// Delivers the events of a UiEventQueue (sound/ui_event_queue.h) on the Qt thread that created
// the pump, as soon as that thread's event loop runs, to `handler` in the order posted. The
// program's handler gives each event to the kernel, which decodes it.
#pragma once

#include <QObject>
#include <functional>

#include "sound/ui_event_queue.h"

class QSocketNotifier;

namespace vl {

class UiEventPump : public QObject {
  public:
    UiEventPump(UiEventQueue& queue, std::function<void(const UiEvent&)> handler,
                QObject* parent = nullptr);
    ~UiEventPump() override;

  private:
    UiEventQueue& queue_;
    std::function<void(const UiEvent&)> handler_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vl
