#include "platform/picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <png.h>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace quellor::platform {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Keeps a header that claims a huge picture from asking for hundreds of megabytes.
constexpr unsigned kMaxSide = 16384;
constexpr unsigned long long kMaxPixels = 4096ull * 4096ull;

bool SizeAllowed(unsigned width, unsigned height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         static_cast<unsigned long long>(width) * height <= kMaxPixels;
}

QImage DecodePng(std::span<const unsigned char> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  if (!SizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return {};
  }
  // RGBA with straight alpha: palettes with tRNS, grey, 16-bit and interlaced all end up here.
  image.format = PNG_FORMAT_RGBA;
  // Without a gAMA or sRGB chunk libpng takes 16-bit samples as linear light and would
  // brighten them; tools write them sRGB-encoded, as 8-bit ones.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  QImage out(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_RGBA8888);
  if (out.isNull()) {
    png_image_free(&image);
    return {};
  }
  if (!png_image_finish_read(&image, nullptr, out.bits(), static_cast<png_int_32>(out.bytesPerLine()), nullptr)) {
    png_image_free(&image);
    return {};
  }
  return out;
}

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void SilenceJpegMessage(j_common_ptr) {}
// libjpeg pads a cut-off stream with grey and only warns; a cut-off picture counts as broken.
void OnJpegWarning(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnJpegError(info);
}

// No C++ object lives across the setjmp: the pixels go to a plain heap block first.
unsigned char* ReadJpeg(std::span<const unsigned char> bytes, int* width, int* height) {
  jpeg_decompress_struct info{};
  JpegError error{};
  unsigned char* volatile pixels = nullptr;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = SilenceJpegMessage;
  error.manager.emit_message = OnJpegWarning;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::free(pixels);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (!SizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const size_t stride = static_cast<size_t>(info.output_width) * 3;
  pixels = static_cast<unsigned char*>(std::malloc(stride * info.output_height));
  if (pixels == nullptr) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

QImage DecodeJpeg(std::span<const unsigned char> bytes) {
  int width = 0, height = 0;
  unsigned char* pixels = ReadJpeg(bytes, &width, &height);
  if (pixels == nullptr) return {};
  QImage out = QImage(pixels, width, height, width * 3, QImage::Format_RGB888).copy();
  std::free(pixels);
  return out;
}

}  // namespace

QImage DecodePicture(std::span<const unsigned char> bytes) {
  if (bytes.size() >= sizeof kPngSignature && std::equal(kPngSignature, kPngSignature + 8, bytes.begin()))
    return DecodePng(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes);
  return {};
}

}  // namespace quellor::platform
