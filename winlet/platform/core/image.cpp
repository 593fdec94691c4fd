// Images and rectangles.

#include "winlet/platform/core/image.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace Winlet::platform {

// Cuts rectangles to one another and records, one bit per 32 x 32 tile, where an image was drawn
// on. fill and copy_from mark their area before writing pixels; note_changed cuts a rectangle to
// the image first, because note_changed_within indexes the bits unchecked. take_changed turns the
// bits into rectangles and clears them for the next round. Right and bottom edges are exclusive
// throughout, so rectangles that merely touch have an empty intersection.
Rect intersection(const Rect& a, const Rect& b) {
    const std::int64_t left = std::max<std::int64_t>(a.x, b.x), top = std::max<std::int64_t>(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t(a.x) + a.width, std::int64_t(b.x) + b.width);
    const std::int64_t bottom = std::min(std::int64_t(a.y) + a.height, std::int64_t(b.y) + b.height);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

namespace {

std::uint64_t next_serial() {
    // Atomic, so images made on different threads still get different numbers; the first one is 1,
    // which leaves 0 unused.
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

}  // namespace

// The initialisers lean on member order: storage_ must be set before data_ asks it for pixels, and
// width_ before words_per_row_. A width of 2100 gives 66 tiles, so 2 words a row.
Image::Image(int w, int h, std::unique_ptr<ImageStorage> storage)
    : serial_(next_serial()),
      width_(std::max(w, 1)),
      height_(std::max(h, 1)),
      storage_(std::move(storage)),
      data_(storage_->pixels()),
      words_per_row_((((width_ + tile - 1) >> tile_shift) + 63) / 64),
      changed_(std::size_t(words_per_row_) * std::size_t((height_ + tile - 1) >> tile_shift), 0) {}

void Image::note_changed(const Rect& r) {
    const Rect part = intersection(r, extent());
    if (part.empty()) return;
    note_changed_within(part);
}

std::vector<Rect> Image::take_changed() {
    std::vector<Rect> areas;
    if (!any_changed_) return areas;
    any_changed_ = false;
    const int tiles_x = (width_ + tile - 1) >> tile_shift, tiles_y = (height_ + tile - 1) >> tile_shift;
    // Runs of changed tiles in each row of tiles; a run with the same columns as a rectangle that
    // reaches down to this row continues that rectangle.
    std::vector<std::size_t> open, reaching;
    for (int ty = 0; ty < tiles_y; ++ty) {
        std::uint64_t* row = changed_.data() + std::size_t(ty) * std::size_t(words_per_row_);
        reaching.clear();
        for (int tx = 0; tx < tiles_x;) {
            if (!(row[tx >> 6] >> (tx & 63) & 1)) {
                ++tx;
                continue;
            }
            const int start = tx;
            while (tx < tiles_x && (row[tx >> 6] >> (tx & 63) & 1))
                ++tx;
            const int x = start << tile_shift, y = ty << tile_shift;
            // Tiles at the right and bottom edges may stick out of the image, so the run is cut:
            // at width 100, tile 3 covers x 96 to 100, 4 pixels wide.
            const Rect run{x, y, std::min(tx << tile_shift, width_) - x, std::min(y + tile, height_) - y};
            std::size_t index = areas.size();
            // open holds the rectangles that reached the row of tiles above. Only an identical
            // start and width extends one; a run of another shape begins a new rectangle, which
            // keeps them from overlapping.
            for (const std::size_t i : open)
                if (areas[i].x == run.x && areas[i].width == run.width) index = i;
            if (index == areas.size())
                areas.push_back(run);
            else
                areas[index].height += run.height;
            reaching.push_back(index);
        }
        // Cleared only once the runs of this row have been read from it.
        std::fill_n(row, words_per_row_, 0);
        std::swap(open, reaching);
    }
    return areas;
}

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
