// Build and run from the repository root:
//   g++ -std=c++20 -O2 tools/draw_pictures/draw_pictures.cpp -lpng -o /tmp/draw_pictures && /tmp/draw_pictures forms/pictures
//
// Draws the program's pictures (gear icon, title-bar buttons, dialog icons)
// from simple shapes and writes them as PNG. Each pixel is split into
// SS x SS subsamples; every subsample is given one "material" (a colour with
// alpha) and the pixel becomes the alpha-weighted mean of its subsamples.
// Keeping the per-pixel material counts lets the palette pictures be
// quantised by coarsening the coverage, so the flat colours stay exact.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int SS = 8;  // subsamples per pixel along each axis
constexpr double PI = std::numbers::pi;

struct Vec {
  double x = 0, y = 0;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double len(Vec a) { return std::hypot(a.x, a.y); }
Vec unit(Vec a) { return a * (1.0 / len(a)); }

struct RGBA {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  auto operator<=>(const RGBA&) const = default;
};

// ---- shapes (coordinates in pixels, y down) --------------------------------

bool inCircle(Vec p, Vec c, double r) { return len(p - c) <= r; }

bool inRing(Vec p, Vec c, double rInner, double rOuter) {
  const double d = len(p - c);
  return d >= rInner && d <= rOuter;
}

// Rectangle of half-width h around the segment a-b, square (butt) ends.
bool inBar(Vec p, Vec a, Vec b, double h) {
  const Vec u = unit(b - a);
  const double t = dot(p - a, u);
  return t >= 0 && t <= len(b - a) && std::abs(cross(u, p - a)) <= h;
}

// Band of half-width h around a circular arc; angles in screen terms
// (0 = +x, growing towards +y, i.e. clockwise on screen), a0 < a1.
bool inArc(Vec p, Vec c, double r, double h, double a0, double a1) {
  const Vec d = p - c;
  if (std::abs(len(d) - r) > h) return false;
  double a = std::atan2(d.y, d.x);
  while (a < a0) a += 2 * PI;
  return a <= a1;
}

bool inRoundedRect(Vec p, double x0, double y0, double x1, double y1, double r) {
  if (p.x < x0 || p.x > x1 || p.y < y0 || p.y > y1) return false;
  const double cx = std::clamp(p.x, x0 + r, x1 - r);
  const double cy = std::clamp(p.y, y0 + r, y1 - r);
  return len(p - Vec{cx, cy}) <= r;
}

double segmentDistance(Vec p, Vec a, Vec b) {
  const Vec ab = b - a;
  const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
  return len(p - (a + ab * t));
}

struct Polygon {
  std::vector<Vec> v;

  bool contains(Vec p) const {
    bool in = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
        in = !in;
    }
    return in;
  }

  double boundaryDistance(Vec p) const {
    double d = 1e9;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) d = std::min(d, segmentDistance(p, v[j], v[i]));
    return d;
  }
};

// ---- rasteriser --------------------------------------------------------------

// A picture as per-pixel counts of up to four materials.
struct Coverage {
  int w = 0, h = 0;
  std::vector<std::array<int, 4>> counts;
};

Coverage rasterise(int w, int h, const std::function<int(Vec)>& material) {
  Coverage c{w, h, std::vector<std::array<int, 4>>(size_t(w) * h)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto& n = c.counts[size_t(y) * w + x];
      n.fill(0);
      for (int sy = 0; sy < SS; ++sy)
        for (int sx = 0; sx < SS; ++sx) ++n[material({x + (sx + 0.5) / SS, y + (sy + 0.5) / SS})];
    }
  return c;
}

// Reduces a pixel's counts to `levels` steps (largest remainder), so fewer
// distinct mixes exist; pure pixels are left as they are.
std::array<int, 4> coarsen(const std::array<int, 4>& n, int levels) {
  constexpr int total = SS * SS;
  std::array<int, 4> q{};
  std::array<double, 4> rest{};
  int sum = 0;
  for (int i = 0; i < 4; ++i) {
    const double exact = double(n[i]) * levels / total;
    q[i] = int(std::floor(exact));
    rest[i] = exact - q[i];
    sum += q[i];
  }
  while (sum < levels) {
    const int i = int(std::max_element(rest.begin(), rest.end()) - rest.begin());
    ++q[i];
    rest[i] = -1;
    ++sum;
  }
  return q;
}

std::vector<RGBA> resolve(const Coverage& c, const std::array<RGBA, 4>& mats, int levels) {
  std::vector<RGBA> out(c.counts.size());
  for (size_t i = 0; i < c.counts.size(); ++i) {
    const auto n = levels == SS * SS ? c.counts[i] : coarsen(c.counts[i], levels);
    const int total = n[0] + n[1] + n[2] + n[3];
    double a = 0, r = 0, g = 0, b = 0;
    for (int m = 0; m < 4; ++m) {
      const double wgt = double(n[m]) * mats[m].a;
      a += wgt;
      r += wgt * mats[m].r;
      g += wgt * mats[m].g;
      b += wgt * mats[m].b;
    }
    if (a <= 0) {
      out[i] = {0, 0, 0, 0};
      continue;
    }
    out[i] = {uint8_t(std::lround(r / a)), uint8_t(std::lround(g / a)), uint8_t(std::lround(b / a)),
              uint8_t(std::lround(a / total))};
  }
  return out;
}

// ---- PNG output -----------------------------------------------------------

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* file = nullptr;
  ~PngWriter() {
    if (png) png_destroy_write_struct(&png, &info);
    if (file) std::fclose(file);
  }
};

// Palette pictures store the index of each pixel in `rows`; the palette is
// ordered with the translucent entries first so tRNS stays short.
bool writePng(const std::string& path, int w, int h, const std::vector<RGBA>& pixels, bool paletted) {
  std::vector<RGBA> palette;
  std::vector<uint8_t> rows;
  if (paletted) {
    std::map<RGBA, int> seen;
    for (const RGBA& p : pixels) seen.emplace(p, 0);
    if (seen.size() > 256) return false;
    for (const auto& [colour, idx] : seen) palette.push_back(colour);
    std::stable_sort(palette.begin(), palette.end(),
                     [](const RGBA& a, const RGBA& b) { return (a.a < 255) > (b.a < 255); });
    for (size_t i = 0; i < palette.size(); ++i) seen[palette[i]] = int(i);
    for (const RGBA& p : pixels) rows.push_back(uint8_t(seen[p]));
  } else {
    for (const RGBA& p : pixels) rows.insert(rows.end(), {p.r, p.g, p.b, p.a});
  }

  PngWriter wr;
  wr.file = std::fopen(path.c_str(), "wb");
  if (!wr.file) return false;
  wr.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!wr.png) return false;
  wr.info = png_create_info_struct(wr.png);
  if (!wr.info) return false;
  if (setjmp(png_jmpbuf(wr.png))) return false;

  png_init_io(wr.png, wr.file);
  png_set_compression_level(wr.png, 9);
  png_set_IHDR(wr.png, wr.info, png_uint_32(w), png_uint_32(h), 8,
               paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  std::vector<png_byte> trns;
  if (paletted) {
    for (const RGBA& p : palette) {
      plte.push_back({p.r, p.g, p.b});
      if (p.a < 255) trns.push_back(p.a);
    }
    png_set_PLTE(wr.png, wr.info, plte.data(), int(plte.size()));
    // Always written: readers look for it to know the picture has alpha.
    if (trns.empty()) trns.push_back(255);
    png_set_tRNS(wr.png, wr.info, trns.data(), int(trns.size()), nullptr);
  }
  png_write_info(wr.png, wr.info);
  const size_t stride = size_t(w) * (paletted ? 1 : 4);
  for (int y = 0; y < h; ++y) png_write_row(wr.png, rows.data() + stride * y);
  png_write_end(wr.png, nullptr);
  return true;
}

bool writeRgba(const std::string& path, const Coverage& c, const std::array<RGBA, 4>& mats) {
  return writePng(path, c.w, c.h, resolve(c, mats, SS * SS), false);
}

// Coarsens the coverage only as far as needed to fit 256 palette entries.
bool writePaletted(const std::string& path, const Coverage& c, const std::array<RGBA, 4>& mats) {
  for (int levels : {64, 48, 32, 24, 16, 12, 8, 4}) {
    const auto pixels = resolve(c, mats, levels);
    std::map<RGBA, int> distinct;
    for (const RGBA& p : pixels) distinct.emplace(p, 0);
    if (distinct.size() <= 256) {
      if (levels != 64) std::printf("%s: coverage reduced to %d levels\n", path.c_str(), levels);
      return writePng(path, c.w, c.h, pixels, true);
    }
  }
  return false;
}

// ---- the pictures -----------------------------------------------------------

constexpr RGBA Clear{0, 0, 0, 0};

// Gear: the outline of a disc with eight tapered teeth, stroked just inside
// the silhouette so nothing spills past the picture's edge, and a ring at the
// centre. Laid out on the 16 px grid (tooth tips and rings on pixel borders)
// and scaled as a whole, stroke included, for the bigger sizes.
Coverage gear(int size) {
  const double s = size / 16.0;
  const Vec c{8 * s, 8 * s};
  const double stroke = 1.0 * s;
  const double rootR = 6.0 * s, tipR = 8.0 * s;
  const double tipHalf = 1.5 * s, baseHalf = 2.0 * s;  // teeth taper outwards
  const double ringOuter = 3.0 * s;

  Polygon outline;
  const int teeth = 8;
  const double toothAngle = std::asin(baseHalf / rootR);
  const double baseDepth = std::sqrt(rootR * rootR - baseHalf * baseHalf);
  for (int i = 0; i < teeth; ++i) {
    const double axis = -PI / 2 + i * 2 * PI / teeth;
    const Vec u{std::cos(axis), std::sin(axis)};
    const Vec side{-u.y, u.x};
    outline.v.push_back(c + u * baseDepth - side * baseHalf);
    outline.v.push_back(c + u * tipR - side * tipHalf);
    outline.v.push_back(c + u * tipR + side * tipHalf);
    outline.v.push_back(c + u * baseDepth + side * baseHalf);
    // Root arc to the next tooth.
    const double a0 = axis + toothAngle, a1 = axis + 2 * PI / teeth - toothAngle;
    const int steps = 12;
    for (int k = 1; k < steps; ++k) {
      const double a = a0 + (a1 - a0) * k / steps;
      outline.v.push_back(c + Vec{std::cos(a), std::sin(a)} * rootR);
    }
  }

  return rasterise(size, size, [&](Vec p) {
    if (inRing(p, c, ringOuter - stroke, ringOuter)) return 1;
    if (outline.contains(p) && outline.boundaryDistance(p) <= stroke) return 1;
    return 0;
  });
}

// Title-bar buttons, 30 x 27.
bool inMinimizeBar(Vec p) { return p.x >= 10 && p.x <= 20 && p.y >= 17 && p.y <= 19; }

bool inCloseCross(Vec p) {
  // 9 x 9 box at (10, 10); the strokes are cut off at its edges.
  if (p.x < 10 || p.x > 19 || p.y < 10 || p.y > 19) return false;
  const double h = 1.0;
  return inBar(p, {9, 9}, {20, 20}, h) || inBar(p, {20, 9}, {9, 20}, h);
}

// Dialog icons, 48 x 48: rounded square, symbol, long shade of the symbol.
constexpr double IconSize = 48;

bool inIconSquare(Vec p) { return inRoundedRect(p, 0, 0, IconSize, IconSize, 10); }

bool errorSymbol(Vec p) {
  const Vec c{24, 24};
  const double h = 2.5, arm = 11.6;  // arms reach about 10 px each way
  const Vec d1 = unit({1, 1}) * arm, d2 = unit({1, -1}) * arm;
  return inBar(p, c - d1, c + d1, h) || inBar(p, c - d2, c + d2, h);
}

bool questionSymbol(Vec p) {
  const Vec hook{24, 18.5};
  const double r = 6.0, h = 2.5;
  const double start = PI, end = 2.5 * PI;  // left, over the top, down to the bottom
  if (inArc(p, hook, r, h, start, end)) return true;
  if (inCircle(p, hook + Vec{-r, 0}, h)) return true;  // round end of the hook
  if (inBar(p, {24, hook.y + r}, {24, 29}, h)) return true;
  return inCircle(p, {24, 34}, 3.0);
}

bool successSymbol(Vec p) {
  const double h = 2.5;
  const Vec joint{21, 30};
  const Vec shortDir = unit({-1, -1}), longDir = unit({1, -1});
  // Each arm starts h behind the joint, which squares off the corner.
  return inBar(p, joint - shortDir * h, joint + shortDir * 9, h) ||
         inBar(p, joint - longDir * h, joint + longDir * 17, h);
}

Coverage icon(const std::function<bool(Vec)>& symbol) {
  return rasterise(int(IconSize), int(IconSize), [&](Vec p) {
    if (!inIconSquare(p)) return 0;
    if (symbol(p)) return 3;
    // Shade: the symbol swept towards the lower right.
    for (double t = 0.125; p.x - t >= 0 && p.y - t >= 0; t += 0.125)
      if (symbol({p.x - t, p.y - t})) return 2;
    return 1;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);

  constexpr RGBA slate{38, 52, 63, 255};
  constexpr RGBA white{255, 255, 255, 255};
  constexpr RGBA offWhite{245, 245, 245, 255};

  bool ok = true;
  for (int size : {16, 32, 64})
    ok &= writeRgba(dir + "/gear" + std::to_string(size) + ".png", gear(size), {Clear, slate});

  const auto bar = rasterise(30, 27, [](Vec p) { return inMinimizeBar(p) ? 1 : 0; });
  ok &= writeRgba(dir + "/minimize_out.png", bar, {Clear, RGBA{0, 0, 0, 77}});
  ok &= writeRgba(dir + "/minimize_in.png", bar, {RGBA{58, 149, 222, 255}, white});

  const auto cross = rasterise(30, 27, [](Vec p) { return inCloseCross(p) ? 1 : 0; });
  ok &= writeRgba(dir + "/close_out.png", cross, {Clear, RGBA{0, 0, 0, 72}});
  ok &= writeRgba(dir + "/close_in.png", cross, {RGBA{212, 64, 39, 255}, white});

  ok &= writeRgba(dir + "/error_icon.png", icon(errorSymbol),
                  {Clear, RGBA{200, 48, 0, 255}, RGBA{153, 37, 0, 255}, offWhite});
  ok &= writePaletted(dir + "/question_icon.png", icon(questionSymbol),
                      {Clear, RGBA{228, 70, 32, 255}, RGBA{174, 54, 24, 255}, white});
  ok &= writePaletted(dir + "/success_icon.png", icon(successSymbol),
                      {Clear, RGBA{140, 202, 55, 255}, RGBA{107, 154, 42, 255}, offWhite});

  if (!ok) {
    std::fprintf(stderr, "draw_pictures: could not write every picture\n");
    return 1;
  }
  return 0;
}
