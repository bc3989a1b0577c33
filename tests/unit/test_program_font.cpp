// The program's own font, cut from the system CJK face, draws the program's texts exactly
// as that face does, and leaves any other character to it.
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "platform/colour.h"
#include "platform/gbk.h"
#include "platform/program_font.h"

namespace quellor::testing {
namespace {

using platform::FontSpec;

QImage Drawn(const QFont& font, const QString& text) {
  QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(QColor(0x00, 0x88, 0xff));
  p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  return image;
}

TEST(ProgramFontTest, DrawsEveryTextAsTheFaceItWasCutFrom) {
  platform::RegisterProgramFont();
  if (!QFontDatabase::hasFamily(platform::kProgramFontSource)) GTEST_SKIP() << "no system CJK face";
  ASSERT_FALSE(platform::ProgramFontFamily().isEmpty()) << "the resource UI_FONT is not registered";
  struct {
    const char* text;
    int height, weight;
  } rows[] = {
      {"已就绪", -19, 700},
      {"工作中 已暂停", -19, 700},
      {"暂停 托盘 恢复", -12, 400},
      {"系统时间：09：05", -14, 400},
      {"时间设定：", -14, 700},
      {" ：", -16, 700},
      {"分钟设置错误(00-59)", -12, 400},
      {"23", -16, 400},
      // not among the program's texts: drawn by the system face
      {"龍鳳 Ωж", -16, 400},
      {"龍", -19, 700},
  };
  for (const auto& r : rows) {
    FontSpec spec;
    spec.height = r.height;
    spec.weight = r.weight;
    spec.face = platform::ToGbk(QStringLiteral("微软雅黑"));
    QFont system = platform::ToQFont(&spec);
    system.setFamilies({platform::kProgramFontSource});
    const QString text = QString::fromUtf8(r.text);
    EXPECT_EQ(Drawn(platform::ToQFont(&spec), text), Drawn(system, text)) << r.text << " at " << r.height;
  }
}

}  // namespace
}  // namespace quellor::testing
