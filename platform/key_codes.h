// Qt keys as the virtual-key codes and modifier state that key handlers take.
#pragma once

#include <QKeyEvent>
#include <cstdint>

namespace quellor::platform {

int32_t VirtualKeyCode(const QKeyEvent& event);
// 1 Ctrl, 2 Shift, 4 Alt, added together.
int32_t ModifierState(Qt::KeyboardModifiers modifiers);

}  // namespace quellor::platform
