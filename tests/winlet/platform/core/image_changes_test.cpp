// What an image notes as drawn is taken as the tiles it touched, joined into rectangles that do
// not overlap and hold every pixel noted, and nothing between changes far apart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "winlet/platform/core/image.h"
#include "winlet/platform/core/raster_driver.h"

namespace Winlet::platform {
namespace {

TEST(ImageChanges, AreTheTouchedTilesAsRectanglesThatHoldEveryPixelNoted) {
    constexpr int t = Image::tile;
    struct Case {
        const char* name;
        int w, h;
        std::vector<Rect> noted;
        std::size_t rectangles;
        std::int64_t area;  // of the rectangles taken
    };
    // The sizes are chosen around the tile edges. With t at 32, columns 390 to 394 and rows 290 to
    // 294 fall in the last, cut tile, which starts at 384, 288 and keeps 16 by 12 pixels of a 400
    // by 300 image. The L touches four tiles along the top, since 100 passes 3 * 32 = 96, and
    // three more below the first, hence 4 + 3 tiles in two rectangles.
    const Case cases[] = {
        {"nothing", 200, 150, {}, 0, 0},
        {"one pixel", 200, 150, {{40, 40, 1, 1}}, 1, t * t},
        {"two far apart, one cut at the corner",
         400,
         300,
         {{1, 1, 3, 3}, {390, 290, 5, 5}},
         2,
         t * t + (400 - 12 * t) * (300 - 9 * t)},
        {"a tall column", 200, 300, {{70, 5, 2, 280}}, 1, std::int64_t(t) * 9 * t},
        {"an L", 200, 200, {{0, 0, 100, 10}, {0, 0, 10, 100}}, 2, std::int64_t(4) * t * t + 3 * t * t},
        {"the whole image, cut at its edges", 100, 70, {{-5, -5, 500, 500}}, 1, 100 * 70},
        {"off the image", 100, 70, {{200, 200, 5, 5}}, 0, 0},
        {"across the 64th tile", 64 * t + 40, 40, {{63 * t + 3, 2, t + 10, 3}}, 1, 2 * t * t},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Image> made = make_image(c.w, c.h);
        Image& image = *made;
        for (const Rect& r : c.noted)
            image.note_changed(r);
        const std::vector<Rect> taken = image.take_changed();
        EXPECT_EQ(taken.size(), c.rectangles);
        std::int64_t area = 0;
        // Inserting a pixel a second time returns false, so a pixel held by two rectangles fails
        // at once. With no overlap, the summed area is the exact number of pixels taken.
        std::set<std::pair<int, int>> seen;
        for (const Rect& r : taken) {
            area += std::int64_t(r.width) * r.height;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= c.w && r.y + r.height <= c.h);
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x)
                    EXPECT_TRUE(seen.insert({x, y}).second) << "overlap at " << x << "," << y;
        }
        EXPECT_EQ(area, c.area);
        // Noted rectangles are cut to the image before the check: -5, -5, 500, 500 becomes columns
        // 0 to 99 and rows 0 to 69, while one wholly outside gives loops that never run.
        for (const Rect& r : c.noted)
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, c.h); ++y)
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, c.w); ++x)
                    ASSERT_TRUE(seen.count({x, y})) << x << "," << y;
        // Taking also clears what was noted, so a second take with no drawing between gives
        // nothing.
        EXPECT_TRUE(image.take_changed().empty());
    }
}

}  // namespace
}  // namespace Winlet::platform
