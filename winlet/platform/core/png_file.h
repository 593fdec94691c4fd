#pragma once
// PNG files of images, written and read with zlib: 8 bits a channel, RGB for opaque images and RGBA
// for images with alpha (premultiplied in the image, straight in the file). File names are UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "winlet/platform/core/image.h"

namespace Winlet::platform {

// Writes the top left w x h pixels of image (at most its size) to path; false if it cannot, with
// errno telling why: the system's reason when the file cannot be opened, written or closed (ENOENT
// for a folder that does not exist, ENOSPC for a full disk, ...), EINVAL for a size out of range and
// ENOMEM when the memory for the file's bytes cannot be had. A file that failed part way is left as
// far as it was written.
bool write_png(const Image& image, int w, int h, bool alpha, const std::string& path);

// A picture read from a PNG file: 0xAARRGGBB pixels, rows top to bottom (alpha 0xFF without an
// alpha channel, not premultiplied).
struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
// Reads an 8-bit RGB or RGBA PNG file (not interlaced); none if it is not one or cannot be read.
std::optional<PngPicture> read_png(const std::string& path);

}  // namespace Winlet::platform
