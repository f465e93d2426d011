/*
 * Watches the queue's wake descriptor and drains the queue into the handler whenever it becomes
 * readable; the queue is held by reference and must outlive the pump.
 */
#include "ui/ui_event_pump.h"

#include <QSocketNotifier>

namespace vl {

UiEventPump::UiEventPump(UiEventQueue& queue, std::function<void(const UiEvent&)> handler,
                         QObject* parent)
    : QObject(parent), queue_(queue), handler_(std::move(handler)) {
    notifier_ = new QSocketNotifier(queue_.WakeDescriptor(), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this,
                     [this]() { queue_.Drain(handler_); });
}

UiEventPump::~UiEventPump() = default;

}  // namespace vl
