/*
 * Translates Qt keys into Windows virtual-key codes, with 0 for a key that has none here, and Qt
 * modifiers into the runtime's own bits.
 */
#include "platform/key_codes.h"

#include "platform/types.h"

namespace quellor::platform {

int32_t VirtualKeyCode(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers() & Qt::KeypadModifier;
  // Qt's digit keys equal their ASCII codes: 5 in the main row gives 0x35, on the keypad 0x65.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return keypad ? 0x60 + (key - Qt::Key_0) : key;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // same codes as 'A'..'Z'
  // F5 gives 0x70 + 4 = 0x74.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, yet it is the same physical key.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
    case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
    case Qt::Key_Period: return keypad ? 0x6E : 0xBE;
    case Qt::Key_Comma: return 0xBC;
    // Off the keypad this is the code of the 8 key, which carries the asterisk on a US layout.
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0x38;
    case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
    default: return 0;
  }
}

// Bits add up when several modifiers are held; others, such as the keypad flag, are dropped.
int32_t ModifierState(Qt::KeyboardModifiers modifiers) {
  int32_t state = 0;
  if (modifiers & Qt::ControlModifier) state |= modifier::Ctrl;
  if (modifiers & Qt::ShiftModifier) state |= modifier::Shift;
  if (modifiers & Qt::AltModifier) state |= modifier::Alt;
  return state;
}

}  // namespace quellor::platform
