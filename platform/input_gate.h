// Where the user's input enters the runtime: a window that refuses input (disabled, or
// behind a modal window) and a disabled unit take none, whatever the unit's type, and
// a key held down is told apart from a key pressed again.
#pragma once

#include <QObject>
#include <set>

class QKeyEvent;

namespace quellor::platform {

class InputGate : public QObject {
 public:
  // Filters the application's events from now until it is destroyed.
  InputGate();
  ~InputGate() override;

  // The one gate while the runtime runs, or nullptr.
  static InputGate* Current();
  // A key event Qt marks as repeated, or, where the server reports repeats as presses
  // alone, a press of a key that is already down.
  static bool IsRepeat(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Track(const QKeyEvent& key);

  const bool tracksPresses_;
  std::set<int> down_;  // keys pressed and not yet let go
  int lastPressed_ = 0;
  bool lastPressRepeats_ = false;
};

}  // namespace quellor::platform
