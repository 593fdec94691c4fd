#pragma once
// The pixel images of the platform layer: a window's backing store, a bitmap, an icon's picture.
//
// An image is 32 bits a pixel, one std::uint32_t each, 0xAARRGGBB (the bytes blue, green, red,
// alpha in memory on a little-endian machine), rows stored top to bottom with no padding. Opaque
// images (backing stores, bitmaps) keep 0xFF in the alpha byte where the shared code writes them
// and ignore it when they read; icon pictures carry alpha, premultiplied. An image is given its
// memory, which the raster driver makes (it may need memory of its own kind to draw into); the
// shared drawing code writes the pixels directly.

#include <algorithm>
#include <cstdint>
#include <memory>

namespace Winlet::platform {

// A rectangle as position and size; empty when width or height is not positive.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool operator==(const Rect&) const = default;
};

// The part of a that also lies in b; empty (all zero) if none. The edges are added up in 64 bits, so
// that a rectangle at the end of the int range does not overflow.
Rect intersection(const Rect& a, const Rect& b);

// The memory behind an image, made by the raster driver: at least width * height pixels, zero.
class ImageStorage {
public:
    virtual ~ImageStorage() = default;
    virtual std::uint32_t* pixels() = 0;
};

class Image {
public:
    // An image of w x h pixels (at least 1 x 1) in `storage`, which holds at least that many pixels,
    // every one 0 (black, fully transparent). The raster driver makes the storage: make_image
    // (raster_driver.h) gives an image with the storage of this build's driver.
    Image(int w, int h, std::unique_ptr<ImageStorage> storage);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t* row(int y) { return data_ + std::ptrdiff_t(y) * width_; }
    const std::uint32_t* row(int y) const { return data_ + std::ptrdiff_t(y) * width_; }
    std::uint32_t* data() { return data_; }
    const std::uint32_t* data() const { return data_; }
    Rect extent() const { return {0, 0, width_, height_}; }

    // Sets every pixel of r (cut to the image) to pixel.
    void fill(const Rect& r, std::uint32_t pixel);
    // Copies what fits of other, from its top left corner, to this image's top left corner.
    void copy_from(const Image& other);

    // The smallest rectangle holding every pixel drawn since the last take_changed (empty: none).
    // The drawing calls of the platform note what they write, so that a window's backing store
    // is shown on the screen only where it changed.
    void note_changed(const Rect& r);
    // The same for a rectangle that lies on the image and is not empty (a part of a drawable area).
    void note_changed_within(const Rect& r) {
        if (changed_.width <= 0) {
            changed_ = r;
            return;
        }
        const int right = std::max(changed_.x + changed_.width, r.x + r.width);
        const int bottom = std::max(changed_.y + changed_.height, r.y + r.height);
        changed_.x = std::min(changed_.x, r.x);
        changed_.y = std::min(changed_.y, r.y);
        changed_.width = right - changed_.x;
        changed_.height = bottom - changed_.y;
    }
    Rect take_changed();

    // The driver's memory, for the driver that made it.
    ImageStorage& storage() { return *storage_; }
    // A number no other image of the process has had, so that a driver can tell a new image from
    // an old one at the same address.
    std::uint64_t serial() const { return serial_; }

private:
    std::uint64_t serial_;
    int width_;
    int height_;
    std::unique_ptr<ImageStorage> storage_;
    std::uint32_t* data_;
    Rect changed_;
};

// The opaque pixel of an image for a colour given as red, green and blue.
constexpr std::uint32_t opaque_pixel_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace Winlet::platform
