// The program's own font: the few glyphs its texts use, cut at build time from the system
// CJK face and linked in as the resource UI_FONT.
#pragma once

#include <QString>

namespace quellor::platform {

// The face the program's font was cut from; it draws whatever the cut lacks.
inline constexpr char kProgramFontSource[] = "WenQuanYi Micro Hei";

// Registers UI_FONT, drawn with the settings fontconfig gives its source face. Without the
// resource, or without the source face on this system, nothing is registered.
void RegisterProgramFont();

// The registered family, empty when there is none.
QString ProgramFontFamily();

}  // namespace quellor::platform
