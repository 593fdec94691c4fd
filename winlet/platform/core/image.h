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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

    // What was drawn since the last take_changed, as the tiles of tile x tile pixels it touched.
    // The drawing calls of the platform note what they write, so that a window's backing store
    // is shown on the screen only where it changed: a diagram and a text field at the other end
    // of the window are two areas, not everything between them.
    static constexpr int tile_shift = 5;
    static constexpr int tile = 1 << tile_shift;
    void note_changed(const Rect& r);
    // The same for a rectangle that lies on the image and is not empty (a part of a drawable area).
    void note_changed_within(const Rect& r) {
        const int first = r.x >> tile_shift, last = (r.x + r.width - 1) >> tile_shift;
        const int top = r.y >> tile_shift, bottom = (r.y + r.height - 1) >> tile_shift;
        for (int ty = top; ty <= bottom; ++ty) {
            std::uint64_t* row = changed_.data() + std::size_t(ty) * std::size_t(words_per_row_);
            for (int tx = first; tx <= last;) {
                // The bits of this word from tx on, up to last.
                const int bit = tx & 63, end = std::min(last - (tx - bit), 63);
                const std::uint64_t mask = (end == 63 ? ~std::uint64_t(0) : (std::uint64_t(1) << (end + 1)) - 1) &
                                           ~((std::uint64_t(1) << bit) - 1);
                row[tx >> 6] |= mask;
                tx += end - bit + 1;
            }
        }
        any_changed_ = true;
    }
    // The changed tiles as rectangles (each cut to the image; none overlap), and nothing changed
    // any more.
    std::vector<Rect> take_changed();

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
    int words_per_row_;
    std::vector<std::uint64_t> changed_;  // a bit per tile, row by row
    bool any_changed_ = false;
};

// The opaque pixel of an image for a colour given as red, green and blue.
constexpr std::uint32_t opaque_pixel_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace Winlet::platform
