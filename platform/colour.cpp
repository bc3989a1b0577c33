/*
 * Builds a QFont from a stored font by listing faces in order of preference, so that Qt can fall
 * back on a later one; a null spec gets the list alone.
 */
#include "platform/colour.h"

#include <QStringList>

#include "platform/gbk.h"
#include "platform/program_font.h"

namespace quellor::platform {

QFont ToQFont(const FontSpec* spec) {
  QFont font;
  QStringList families;
  if (spec && !spec->face.empty()) families << FromGbk(spec->face);
  families << "Microsoft YaHei";
  // Cut from the face that follows it, which draws whatever it lacks.
  if (const QString own = ProgramFontFamily(); !own.isEmpty()) families << own;
  families << kProgramFontSource << "Noto Sans CJK SC";
  font.setFamilies(families);
  if (spec == nullptr) return font;
  // Heights of -12 and 12 both give 12 pixels; 0 keeps Qt's default size.
  if (spec->height != 0) font.setPixelSize(spec->height < 0 ? -spec->height : spec->height);
  font.setWeight(spec->weight >= 700 ? QFont::Bold : QFont::Normal);
  font.setItalic(spec->italic);
  font.setUnderline(spec->underline);
  font.setStrikeOut(spec->strikeOut);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace quellor::platform
