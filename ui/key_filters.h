// Keyboard handling of the main window, as application-wide event filters:
//   ClapKeyFilter turns the Ctrl keys into clap keys: one press and one release per stroke of
//   each Ctrl key, however long it is held (auto-repeat is ignored), left and right apart.
//   ExerciseKeyFilter previews every key for the active exercise (Escape, Ctrl+F5, the tone
//   exercises' answer keys) before the focused widget sees it.
#pragma once

#include <QObject>
#include <Qt>
#include <array>
#include <functional>

class QWidget;

namespace vl {

// The virtual keys the Ctrl keys are reported with.
inline constexpr int kLeftControlKey = 162;
inline constexpr int kRightControlKey = 163;

class ClapKeyFilter : public QObject {
  public:
    explicit ClapKeyFilter(QObject* parent = nullptr) : QObject(parent) {}
    // key: kLeftControlKey or kRightControlKey; pressed: down (true) or up; stampMs: the key
    // event's own time stamp (the window system's clock, 0 when it has none).
    std::function<void(int key, bool pressed, qint64 stampMs)> onControl;
    // The time stamp of every key and mouse button event (not 0), so the clock of the stamps is
    // known before a tap needs it.
    std::function<void(qint64 stampMs)> onStamp;
    bool Down(int side) const { return down_[size_t(side)]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::array<bool, 2> down_{};
};

class ExerciseKeyFilter : public QObject {
  public:
    ExerciseKeyFilter(QWidget* mainWindow, QObject* parent = nullptr)
        : QObject(parent), main_(mainWindow) {}
    // Returns whether the key was used (then no widget sees it).
    std::function<bool(int key, bool ctrl)> onKey;
    // Keys the active exercise takes even with Alt held, before any shortcut or menu mnemonic
    // (interval comparison's A and B).
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> claims;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* main_;
};

}  // namespace vl
