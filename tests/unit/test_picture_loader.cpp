// The picture loader on small pictures written here with libpng and libjpeg: every PNG
// colour format ends up as the same straight RGBA, and broken or oversized input gives a
// null image instead of a crash or a huge allocation.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "platform/picture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The fixtures fill this by position, so inserting or moving a field changes what their values
// mean. An empty palette or paletteAlpha means that the chunk is not written.
struct PngPicture {
  int width, height, colourType, bitDepth;
  bool interlaced = false;
  std::vector<png_color> palette = {};
  std::vector<png_byte> paletteAlpha = {};
  // The bytes of row y, as the colour type and bit depth lay them out.
  std::function<Bytes(int y)> row;
};

// libpng calls this many times for one picture, with a piece of the file each time; the pointer it
// gives back is the vector that WritePng registered with png_set_write_fn.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

Bytes WritePng(const PngPicture& p) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports an error by jumping back to this point, where
  // setjmp then returns nonzero. The first, direct call returns 0 and carries on below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the fixture";
    return {};
  }
  png_set_write_fn(png, &out, AppendToBytes, nullptr);
  png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
               p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), static_cast<int>(p.palette.size()));
  if (!p.paletteAlpha.empty())
    png_set_tRNS(png, info, p.paletteAlpha.data(), static_cast<int>(p.paletteAlpha.size()), nullptr);
  // The palette and its alpha have to be set before this call, which writes the chunks that come
  // ahead of the pixels.
  png_write_info(png, info);
  // All rows are built before their addresses are taken, and they stay alive until the image is
  // written, because an interlaced picture is read in several passes over the same rows.
  std::vector<Bytes> rows;
  for (int y = 0; y < p.height; ++y) rows.push_back(p.row(y));
  std::vector<png_bytep> pointers;
  for (Bytes& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());  // runs the interlace passes itself
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Pixel (x, y) is colour(x, y) as {r, g, b}.
Bytes WriteJpeg(int width, int height, const std::function<Bytes(int x, int y)>& colour) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // The error manager is set before the compressor is created, since creating it can already
  // report an error.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates the memory itself and enlarges it as needed.
  // The caller owns it afterwards, hence the free at the end.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that is set first; the quality comes after,
  // or this call would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines advances next_scanline, which is why the loop has no counter of its own.
  while (info.next_scanline < info.image_height) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
      const Bytes rgb = colour(x, static_cast<int>(info.next_scanline));
      row.insert(row.end(), rgb.begin(), rgb.end());
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  // The buffer and its size are final only once compression has finished, and the bytes are copied
  // out before the buffer is freed.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// A PNG that is no more than its signature and a valid header for the given size.
Bytes PngHeaderOnly(uint32_t width, uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores numbers highest byte first: 100000 becomes 00 01 86 a0.
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
  out.insert(out.end(), {8, PNG_COLOR_TYPE_RGB_ALPHA, 0, 0, 0});
  // The checksum covers the chunk's type and data but not its length. It therefore starts at 12,
  // after 8 signature bytes and 4 length bytes, and runs over 4 + 13 = 17. With a correct
  // checksum, the claimed size is what the decoder has to refuse: 8000 x 8000 would need
  // 256,000,000 bytes as RGBA.
  const uLong crc = crc32(0, out.data() + 12, 17);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(crc >> shift));
  return out;
}

struct Pixel {
  int x, y;
  QRgb rgba;  // qRgba(r, g, b, a), straight alpha
};

struct Case {
  const char* name;
  std::function<Bytes()> bytes;
  QSize size;                 // empty: a null image is expected
  std::vector<Pixel> pixels;  // checked within `tolerance` per channel
  int tolerance = 0;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of Case; failures
// then show the name and not the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Bytes Truncated(Bytes bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// 4 × 3, pixel (x, y) in RGBA: red x*60, green y*100, blue 7, alpha 255 - x*50.
PngPicture Rgba8() {
  // Red and alpha follow the column and green follows the row, so swapped rows or columns give a
  // wrong pixel. At (3, 2) the values are 180, 200, 7 and 105. A wider or taller picture would
  // soon overflow a byte.
  return {4, 3, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, [](int y) {
            Bytes r;
            for (int x = 0; x < 4; ++x)
              r.insert(r.end(), {static_cast<unsigned char>(x * 60), static_cast<unsigned char>(y * 100), 7,
                                 static_cast<unsigned char>(255 - x * 50)});
            return r;
          }};
}

const std::vector<Case>& Cases() {
  // Each case holds a function, not finished bytes, so the pictures are written while their own
  // test runs and a failure to write one is reported there.
  static const std::vector<Case> cases = {
      {"RgbaPng",
       [] { return WritePng(Rgba8()); },
       {4, 3},
       {{0, 0, qRgba(0, 0, 7, 255)}, {3, 2, qRgba(180, 200, 7, 105)}}},
      {"PaletteWithTransparencyPng",
       [] {
         // Pixel (1, 1) is fully transparent but must still read as 0, 0, 255: premultiplied
         // colours would have lost the blue.
         return WritePng(
             {3, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {{200, 48, 0}, {0, 0, 255}, {9, 9, 9}}, {255, 0, 128}, [](int y) {
                return Bytes{0, 1, static_cast<unsigned char>(y == 0 ? 2 : 0)};
              }});
       },
       {3, 2},
       {{0, 0, qRgba(200, 48, 0, 255)}, {1, 1, qRgba(0, 0, 255, 0)}, {2, 0, qRgba(9, 9, 9, 128)}}},
      {"GreyPng",
       [] {
         return WritePng({2, 2, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, [](int) { return Bytes{77, 200}; }});
       },
       {2, 2},
       {{0, 1, qRgba(77, 77, 77, 255)}, {1, 0, qRgba(200, 200, 200, 255)}}},
      {"GreyWithAlphaPng",
       [] {
         // Both pixels have grey 100 and differ only in alpha. If the loader premultiplied, the
         // second would come out near 25.
         return WritePng({2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, [](int) {
                            return Bytes{100, 255, 100, 64};
                          }});
       },
       {2, 1},
       {{0, 0, qRgba(100, 100, 100, 255)}, {1, 0, qRgba(100, 100, 100, 64)}},
       1},
      {"SixteenBitPng",  // 16-bit samples without a gAMA chunk are sRGB, as every viewer shows them
       [] {
         // Each sample takes two bytes, and repeating the byte scales exactly: 0xc8c8 is 200 x
         // 257, so it comes down to 200.
         return WritePng({2, 1, PNG_COLOR_TYPE_RGB, 16, false, {}, {}, [](int) {
                            return Bytes{0xc8, 0xc8, 0x30, 0x30, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
                          }});
       },
       {2, 1},
       {{0, 0, qRgba(200, 48, 0, 255)}, {1, 0, qRgba(255, 255, 255, 255)}},
       1},
      {"InterlacedPng",
       [] {
         PngPicture p = Rgba8();
         p.interlaced = true;
         return WritePng(p);
       },
       {4, 3},
       {{1, 0, qRgba(60, 0, 7, 205)}, {2, 1, qRgba(120, 100, 7, 155)}, {3, 2, qRgba(180, 200, 7, 105)}}},
      {"Jpeg",
       [] { return WriteJpeg(16, 8, [](int, int) {
              // A single flat colour has no edges to blur, so the tolerance of 6 only has to
              // absorb the rounding of a lossy format.
              return Bytes{200, 48, 0};
            }); },
       {16, 8},
       {{8, 4, qRgba(200, 48, 0, 255)}},
       6},
      {"TruncatedPng", [] { return Truncated(WritePng(Rgba8())); }, {}, {}},
      // Cut in the middle of the scan data, which libjpeg would pad with grey.
      {"TruncatedJpeg",
       [] {
         return Truncated(WriteJpeg(64, 64, [](int x, int y) {
           // The uneven pattern compresses badly, which makes the scan data long enough for the
           // halfway cut to fall inside it. The cast keeps the low byte of x * y * 37, so 146853
           // at (63, 63) becomes 165.
           return Bytes{static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4),
                        static_cast<unsigned char>(x * y * 37)};
         }));
       },
       {},
       {}},
      {"Garbage", [] { return Bytes{'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}; }, {}, {}},
      {"Empty", [] { return Bytes{}; }, {}, {}},
      {"PngSignatureAlone", [] { return Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }, {}, {}},
      {"PngHeaderClaimingAHugePicture", [] { return PngHeaderOnly(100000, 100000); }, {}, {}},
      {"PngHeaderClaimingTooManyPixels", [] { return PngHeaderOnly(8000, 8000); }, {}, {}},
  };
  return cases;
}

class PictureLoader : public ::testing::TestWithParam<Case> {};

TEST_P(PictureLoader, DecodesToStraightRgbaOrNull) {
  const Case& c = GetParam();
  const Bytes bytes = c.bytes();
  const QImage image = quellor::platform::DecodePicture(bytes);
  // A case that gives {} as its size gets a default QSize, which counts as empty. It ends here,
  // since a null image has no pixels to compare.
  if (c.size.isEmpty()) {
    EXPECT_TRUE(image.isNull()) << "decoded to " << image.width() << " x " << image.height();
    return;
  }
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), c.size);
  for (const Pixel& want : c.pixels) {
    const QColor got = image.pixelColor(want.x, want.y);
    const QColor expected = QColor::fromRgba(want.rgba);
    const auto near = [&](int a, int b) { return std::abs(a - b) <= c.tolerance; };
    EXPECT_TRUE(near(got.red(), expected.red()) && near(got.green(), expected.green()) &&
                near(got.blue(), expected.blue()) && near(got.alpha(), expected.alpha()))
        << "(" << want.x << ", " << want.y << ") is " << got.red() << "," << got.green() << "," << got.blue() << ","
        << got.alpha() << ", expected " << expected.red() << "," << expected.green() << "," << expected.blue() << ","
        << expected.alpha();
  }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, PictureLoader, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
