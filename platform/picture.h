// The picture loader: PNG through libpng, JPEG through libjpeg.
#pragma once

#include <QImage>
#include <span>

namespace quellor::platform {

// A null image when the bytes are no picture that the loader can decode.
QImage DecodePicture(std::span<const unsigned char> bytes);

}  // namespace quellor::platform
