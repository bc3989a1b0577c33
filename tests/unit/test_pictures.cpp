// Checks the committed pictures in forms/pictures (drawn by
// tools/draw_pictures): their PNG headers and a few pixels that a wrong
// drawing, a wrong colour or a broken export would change.

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Decodes each committed PNG with libpng and compares it with a table of expected header values
// and pixel rectangles. pictures() builds the table, partly from fact helpers shared by similar
// drawings, and the instantiation at the end makes one test case of each row. A case finds its
// file through sourcePath, lets decode fill a Decoded with the header as stored and the pixels as
// 8-bit RGBA, and checks the header. It goes on to the pixels only if the size is right, because
// the rectangles index straight into that buffer.
struct Rgba {
  int r, g, b, a;
};

// Every pixel of the rectangle must have colour `want` (exact) and alpha
// within `alphaTol`; for a transparent `want` only the alpha is compared.
struct Fact {
  const char* what;
  int x, y, w, h;
  Rgba want;
  // Facts that leave this out demand the exact alpha. BarShadow with tolerance 3, for example,
  // accepts 74 to 80.
  int alphaTol = 0;
};

struct Picture {
  const char* file;
  int width, height;
  // The type stored in the file, so a palette picture stays PNG_COLOR_TYPE_PALETTE here although
  // its pixels are compared as RGBA.
  int colourType;
  bool trns;
  std::vector<Fact> facts;
};

// The header fields keep the stored values even where the pixels were converted. `error` gets its
// text from decode or, through libpng's error pointer, from onPngError.
struct Decoded {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0, interlace = 0;
  bool trns = false;
  std::vector<png_byte> rgba;  // decoded to 8-bit RGBA
  std::string error;
};

// libpng requires that an error handler does not return. The message is therefore saved first, and
// the jump then lands at the setjmp in decode.
void onPngError(png_structp png, png_const_charp msg) {
  static_cast<Decoded*>(png_get_error_ptr(png))->error = msg;
  std::longjmp(png_jmpbuf(png), 1);
}

// An empty handler replaces libpng's default one, which would print warnings to stderr.
void onPngWarning(png_structp, png_const_charp) {}

// Reads the header as stored, then decodes the pixels to RGBA.
bool decode(const std::string& path, Decoded& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    out.error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // An error in any libpng call of this block comes back here with a nonzero setjmp result. The
  // block is then skipped, `ok` stays false and the cleanup below still runs.
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_read_info(png, info);
    // Must come before the transformations and png_read_update_info, after which libpng describes
    // the converted rows and no longer the stored format.
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, &out.interlace, nullptr, nullptr);
    out.trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Turns palette indices into RGB and a tRNS chunk into a real alpha channel, so both kinds of
    // picture can be compared alike.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where the picture has none. Each pixel then takes 4 bytes, which
    // the buffer size below relies on.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Puts the transformations requested above into effect, so it has to follow them and precede
    // the reading of the pixels.
    png_read_update_info(png, info);
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    std::vector<png_bytep> rows(out.height);
    // The row pointers point into `rgba`, which must not be resized until the image is read. At 30
    // px width, row 1 starts at byte 120.
    for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.rgba.data() + size_t(y) * out.width * 4;
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file cut short after its pixels fails too.
    png_read_end(png, nullptr);
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

// An unset or empty variable means the current directory, which then has to be the repository
// root.
std::string sourcePath(const std::string& name) {
  const char* dir = std::getenv("QUELLOR_SOURCE_DIR");
  return std::string(dir && *dir ? dir : ".") + "/forms/pictures/" + name;
}

constexpr Rgba Clear{0, 0, 0, 0};
constexpr Rgba Slate{38, 52, 63, 255};
constexpr Rgba White{255, 255, 255, 255};
constexpr Rgba OffWhite{245, 245, 245, 255};
constexpr Rgba BarShadow{0, 0, 0, 77};
constexpr Rgba CrossShadow{0, 0, 0, 71};
constexpr Rgba Blue{58, 149, 222, 255};
constexpr Rgba Red{212, 64, 39, 255};

// The gear is the same drawing at every size: facts on the 16 px grid.
std::vector<Fact> gearFacts(int size) {
  // Whole-number scale, so `size` must be a multiple of 16. At 32 px it is 2, and the top tooth
  // tip (7, 0, 2, 1) becomes (14, 0, 4, 2).
  const int s = size / 16;
  auto at = [s](const char* what, int x, int y, int w, int h, Rgba want, int tol = 0) {
    return Fact{what, x * s, y * s, w * s, h * s, want, tol};
  };
  // The ring fact bypasses `at` because it stays two rows high at every size: rows 7 and 8 at 16
  // px, rows 31 and 32 at 64 px. Its tolerance accepts alpha 200 to 255, since the curved edge
  // covers some pixels only partly.
  return {
      // Left side of the ring, across its horizontal middle.
      Fact{"ring", 5 * s, 8 * s - 1, s, 2, {38, 52, 63, 228}, 28},
      at("corner", 0, 0, 2, 2, Clear),
      at("top tooth tip", 7, 0, 2, 1, Slate),
      at("left tooth tip", 0, 7, 1, 2, Slate),
      at("gap between teeth", 4, 0, 2, 1, Clear),
      at("between body and ring", 7, 3, 2, 2, Clear),
      at("hole in the ring", 7, 7, 2, 2, Clear),
  };
}

// Minimize button: the 10 x 2 bar at (10, 17) and every pixel around it.
std::vector<Fact> minimizeFacts(Rgba bar, Rgba around, int barAlphaTol) {
  // The five rectangles cover the 30 x 27 picture without overlap: 20 + 510 + 240 + 20 + 20 = 810
  // pixels.
  return {
      {"bar", 10, 17, 10, 2, bar, barAlphaTol},    {"above the bar", 0, 0, 30, 17, around},
      {"below the bar", 0, 19, 30, 8, around},     {"left of the bar", 0, 17, 10, 2, around},
      {"right of the bar", 20, 17, 10, 2, around},
  };
}

// A dialog icon: rounded square (transparent corners), flat colour away from
// the symbol, the shade towards the lower right, the symbol's own colour.
std::vector<Fact> iconFacts(Rgba square, Rgba shade, Fact symbol) {
  // Apart from `symbol`, which brings its own tolerance, these facts are exact, so they must lie
  // where no edge blends two colours.
  return {
      {"top-left corner", 0, 0, 1, 1, Clear},
      {"top-right corner", 47, 0, 1, 1, Clear},
      {"bottom-left corner", 0, 47, 1, 1, Clear},
      {"bottom-right corner", 47, 47, 1, 1, Clear},
      {"edge of the square", 0, 12, 1, 24, square},
      {"square above the symbol", 16, 2, 16, 6, square},
      {"square lower left", 3, 38, 4, 4, square},
      {"shade", 39, 39, 2, 2, shade},
      symbol,
  };
}

const std::vector<Picture>& pictures() {
  // A function-local static is built on first use, which is when the suite below is instantiated.
  static const std::vector<Picture> table = {
      {"gear16.png", 16, 16, PNG_COLOR_TYPE_RGB_ALPHA, false, gearFacts(16)},
      {"gear32.png", 32, 32, PNG_COLOR_TYPE_RGB_ALPHA, false, gearFacts(32)},
      {"gear64.png", 64, 64, PNG_COLOR_TYPE_RGB_ALPHA, false, gearFacts(64)},
      {"minimize_out.png", 30, 27, PNG_COLOR_TYPE_RGB_ALPHA, false, minimizeFacts(BarShadow, Clear, 3)},
      {"minimize_in.png", 30, 27, PNG_COLOR_TYPE_RGB_ALPHA, false, minimizeFacts(White, Blue, 0)},
      {"close_out.png",
       30,
       27,
       PNG_COLOR_TYPE_RGB_ALPHA,
       false,
       {{"centre of the cross", 14, 14, 1, 1, CrossShadow, 7},
        {"top-left arm end", 10, 10, 1, 1, CrossShadow, 7},
        {"bottom-right arm end", 18, 18, 1, 1, CrossShadow, 7},
        {"between the top arms", 14, 10, 1, 2, Clear},
        {"above the box", 0, 0, 30, 10, Clear},
        {"below the box", 0, 19, 30, 8, Clear},
        {"left of the box", 0, 10, 10, 9, Clear},
        {"right of the box", 19, 10, 11, 9, Clear}}},
      {"close_in.png",
       30,
       27,
       PNG_COLOR_TYPE_RGB_ALPHA,
       false,
       {{"centre of the cross", 14, 14, 1, 1, White},
        {"top-right arm end", 18, 10, 1, 1, White},
        {"between the top arms", 14, 10, 1, 2, Red},
        {"above the box", 0, 0, 30, 10, Red},
        {"below the box", 0, 19, 30, 8, Red}}},
      {"error_icon.png", 48, 48, PNG_COLOR_TYPE_RGB_ALPHA, false,
       iconFacts({200, 48, 0, 255}, {153, 37, 0, 255}, {"centre of the cross", 23, 23, 2, 2, OffWhite})},
      {"question_icon.png", 48, 48, PNG_COLOR_TYPE_PALETTE, true,
       [] {
         auto f = iconFacts({228, 70, 32, 255}, {174, 54, 24, 255}, {"stem of the sign", 23, 26, 2, 2, White});
         f.push_back({"dot of the sign", 23, 33, 2, 2, White});
         // Inside the hook and in the gap above the dot the shade shows, not the plain square
         // colour.
         f.push_back({"shade inside the hook", 23, 18, 1, 1, {174, 54, 24, 255}});
         f.push_back({"gap between stem and dot", 23, 29, 2, 1, {174, 54, 24, 255}});
         return f;
       }()},
      {"success_icon.png", 48, 48, PNG_COLOR_TYPE_PALETTE, true,
       [] {
         auto f =
             iconFacts({140, 202, 55, 255}, {107, 154, 42, 255}, {"long stroke of the tick", 26, 24, 1, 1, OffWhite});
         f.push_back({"short stroke of the tick", 17, 26, 1, 1, OffWhite});
         return f;
       }()},
  };
  return table;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in Picture's namespace.
void PrintTo(const Picture& p, std::ostream* os) { *os << p.file; }

class Pictures : public ::testing::TestWithParam<Picture> {};

TEST_P(Pictures, HeaderAndPixels) {
  const Picture& want = GetParam();
  Decoded got;
  ASSERT_TRUE(decode(sourcePath(want.file), got)) << got.error;

  EXPECT_EQ(got.width, png_uint_32(want.width));
  EXPECT_EQ(got.height, png_uint_32(want.height));
  EXPECT_EQ(got.colourType, want.colourType);
  EXPECT_EQ(got.bitDepth, 8);
  EXPECT_EQ(got.interlace, PNG_INTERLACE_NONE);
  EXPECT_EQ(got.trns, want.trns);
  // Asserted again because a smaller picture would make the loops below read past the buffer. The
  // EXPECTs come first so that every header mismatch is reported.
  ASSERT_EQ(got.width, png_uint_32(want.width)) << "pixel facts need the right size";
  ASSERT_EQ(got.height, png_uint_32(want.height)) << "pixel facts need the right size";

  for (const Fact& f : want.facts) {
    int wrong = 0;
    std::string first;
    for (int y = f.y; y < f.y + f.h; ++y)
      for (int x = f.x; x < f.x + f.w; ++x) {
        // At 30 px width, pixel (14, 14) starts at byte (14 * 30 + 14) * 4 = 1736.
        const png_byte* p = &got.rgba[(size_t(y) * got.width + x) * 4];
        const bool ok = f.want.a == 0 ? p[3] == 0
                                      : p[0] == f.want.r && p[1] == f.want.g && p[2] == f.want.b &&
                                            std::abs(p[3] - f.want.a) <= f.alphaTol;
        // `wrong` grows only for bad pixels, and its old value 0 singles out the first one for the
        // message.
        if (!ok && wrong++ == 0)
          first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(p[0]) + "," +
                  std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
      }
    EXPECT_EQ(wrong, 0) << f.what << ": " << wrong << " pixel(s) off, first " << first;
  }
}

INSTANTIATE_TEST_SUITE_P(Committed, Pictures, ::testing::ValuesIn(pictures()),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                           // Test names cannot contain a dot, so "gear16.png" becomes "gear16".
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('.'));
                           return name;
                         });

}  // namespace
