// Images and rectangles.

#include "winlet/platform/core/image.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace Winlet::platform {

Rect intersection(const Rect& a, const Rect& b) {
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x), top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
    const std::int64_t bottom = std::min(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

namespace {

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

Image::Image(int w, int h, std::unique_ptr<ImageStorage> storage)
    : serial_(next_serial()),
      width_(std::max(w, 1)),
      height_(std::max(h, 1)),
      storage_(std::move(storage)),
      data_(storage_->pixels()) {}

void Image::note_changed(const Rect& r) {
    const Rect part = intersection(r, extent());
    if (part.empty()) return;
    if (changed_.empty()) {
        changed_ = part;
        return;
    }
    const int left = std::min(changed_.x, part.x), top = std::min(changed_.y, part.y);
    const int right = std::max(changed_.x + changed_.width, part.x + part.width);
    const int bottom = std::max(changed_.y + changed_.height, part.y + part.height);
    changed_ = {left, top, right - left, bottom - top};
}

Rect Image::take_changed() { return std::exchange(changed_, Rect{}); }

void Image::fill(const Rect& r, std::uint32_t pixel) {
    const Rect part = intersection(r, extent());
    note_changed(part);
    for (int y = part.y; y < part.y + part.height; ++y)
        std::fill_n(row(y) + part.x, part.width, pixel);
}

void Image::copy_from(const Image& other) {
    const int w = std::min(width_, other.width_), h = std::min(height_, other.height_);
    note_changed({0, 0, w, h});
    for (int y = 0; y < h; ++y)
        std::copy_n(other.row(y), w, row(y));
}

}  // namespace Winlet::platform
