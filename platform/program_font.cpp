/*
 * Registers the font resource with Qt, then loads a rule into fontconfig's current configuration
 * so that the font is rendered with the settings found for its source face. The family name is
 * published only after both steps succeed; if the rule cannot be built or loaded, the font is
 * removed again.
 */
#include "platform/program_font.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <string>

namespace quellor::platform {
namespace {
// Empty until registration succeeds, so a call after a failure tries again and one after a success
// does nothing.
QString g_family;

// fontconfig's settings for the installed source face (its own rules switch hinting off),
// as a rule that assigns the same values to `family`; empty when the face is not installed.
std::string RenderSettingsRule(const QString& family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kProgramFontSource));
  // The configuration's rules and the defaults have to be in the pattern before matching;
  // FcFontMatch does not add them itself.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return {};
  std::string edits;
  FcChar8* matched = nullptr;
  // FcFontMatch returns the nearest font when the face is missing, so the name is compared to keep
  // another font's settings out.
  if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
      std::string(reinterpret_cast<const char*>(matched)) == kProgramFontSource) {
    // A setting the match does not carry gets no edit.
    for (const char* name : {FC_HINTING, FC_AUTOHINT, FC_ANTIALIAS, FC_EMBEDDED_BITMAP}) {
      FcBool on;
      if (FcPatternGetBool(match, name, 0, &on) == FcResultMatch)
        edits += std::string("<edit name=\"") + name + "\" mode=\"assign\"><bool>" + (on ? "true" : "false") +
                 "</bool></edit>";
    }
    for (const char* name : {FC_HINT_STYLE, FC_RGBA, FC_LCD_FILTER}) {
      int value;
      if (FcPatternGetInteger(match, name, 0, &value) == FcResultMatch)
        edits +=
            std::string("<edit name=\"") + name + "\" mode=\"assign\"><int>" + std::to_string(value) + "</int></edit>";
    }
  }
  // matched points into this pattern, so it is released only after the comparison.
  FcPatternDestroy(match);
  if (edits.empty()) return {};
  return "<fontconfig><match target=\"font\"><test name=\"family\"><string>" + family.toStdString() +
         "</string></test>" + edits + "</match></fontconfig>";
}
}  // namespace

void RegisterProgramFont() {
  if (!g_family.isEmpty()) return;
  const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/UI_FONT"));
  if (id < 0) return;
  const QString family = QFontDatabase::applicationFontFamilies(id).value(0);
  const std::string rule = RenderSettingsRule(family);
  if (family.isEmpty() || rule.empty() ||
      !FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(rule.c_str()), FcFalse)) {
    QFontDatabase::removeApplicationFont(id);  // the system face draws everything, as without it
    return;
  }
  g_family = family;
}

QString ProgramFontFamily() { return g_family; }

}  // namespace quellor::platform
