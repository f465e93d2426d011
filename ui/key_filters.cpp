#include "ui/key_filters.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>

namespace vl {

namespace {

constexpr quint32 kXkControlR = 0xFFE4;      // X keysym of the right Ctrl key
constexpr quint32 kRightCtrlScanCode = 105;  // evdev scan code of the right Ctrl key

bool IsRightControl(const QKeyEvent* e) {
    return e->nativeVirtualKey() == kXkControlR || e->nativeScanCode() == kRightCtrlScanCode;
}

}  // namespace

bool ClapKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (onStamp && (type == QEvent::KeyPress || type == QEvent::KeyRelease ||
                    type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease))
        if (const ulong stamp = static_cast<QInputEvent*>(event)->timestamp(); stamp != 0)
            onStamp(qint64(stamp));
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Control && !e->isAutoRepeat()) {
            const int side = IsRightControl(e) ? 1 : 0;
            const bool pressed = event->type() == QEvent::KeyPress;
            // A key event travels to the parents too; only a change of state counts.
            if (down_[size_t(side)] != pressed) {
                down_[size_t(side)] = pressed;
                if (onControl)
                    onControl(side ? kRightControlKey : kLeftControlKey, pressed,
                              qint64(e->timestamp()));
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ExerciseKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((event->type() != QEvent::KeyPress && !override) || !onKey)
        return QObject::eventFilter(watched, event);
    auto* e = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    const bool claimed = claims && w && w->window() == main_ && !e->isAutoRepeat() &&
                         !QApplication::activePopupWidget() && !qobject_cast<QLineEdit*>(w) &&
                         !qobject_cast<QAbstractSpinBox*>(w) && claims(e->key(), e->modifiers());
    if (override) {
        // Accepting the override keeps the key from the shortcuts and the menu bar.
        if (claimed) {
            e->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (claimed && (w == QApplication::focusWidget() || w == main_ || w->hasFocus())) {
        onKey(e->key(), false);
        e->accept();
        return true;
    }
    // Only keys meant for the main window, once (at the focus widget), and not while typing.
    if (!w || w->window() != main_ || (w != QApplication::focusWidget() && w != main_) ||
        QApplication::activePopupWidget() || qobject_cast<QAbstractSpinBox*>(w) ||
        qobject_cast<QLineEdit*>(w) || e->isAutoRepeat() || e->key() == Qt::Key_Control ||
        e->key() == Qt::Key_Shift || e->key() == Qt::Key_Alt)
        return QObject::eventFilter(watched, event);
    if (e->modifiers() & Qt::AltModifier) return QObject::eventFilter(watched, event);
    if (onKey(e->key(), e->modifiers() & Qt::ControlModifier)) {
        e->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vl
