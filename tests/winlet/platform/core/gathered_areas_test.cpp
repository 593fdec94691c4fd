// The areas a backend gathers for its next copy to the screen: rectangles far apart stay apart,
// overlapping or nearly adjoining ones become one, and there are never more than a few, while every
// pixel added stays covered.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "winlet/platform/core/gathered_areas.h"

namespace Winlet::platform {
namespace {

bool covered(const std::vector<Bounds>& areas, int x, int y) {
    for (const Bounds& b : areas)
        if (b.left <= x && x < b.right && b.top <= y && y < b.bottom) return true;
    return false;
}

TEST(GatheredAreas, KeepsFarRectanglesApartJoinsNearOnesAndCoversEverything) {
    struct Case {
        const char* name;
        std::vector<Bounds> added;
        std::size_t expected;  // rectangles taken
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"an empty rectangle", {{5, 5, 5, 9}}, 0},
        {"two far apart", {{0, 0, 10, 10}, {200, 150, 220, 160}}, 2},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, 1},
        {"touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 1},
        {"one inside the other", {{0, 0, 50, 50}, {10, 10, 20, 20}}, 1},
        {"a small gap between two large ones", {{0, 0, 100, 20}, {0, 22, 100, 40}}, 1},
        {"three in a row, the middle joining the others", {{0, 0, 10, 10}, {40, 0, 50, 10}, {9, 0, 41, 10}}, 1},
        {"twelve scattered", {}, GatheredAreas::most},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bounds> added = c.added;
        if (added.empty() && c.expected == GatheredAreas::most)
            for (int i = 0; i < 12; ++i)
                added.push_back({(i % 4) * 300, (i / 4) * 300, (i % 4) * 300 + 5 + i, (i / 4) * 300 + 7});
        GatheredAreas gathered;
        for (const Bounds& b : added)
            gathered.add(b);
        EXPECT_EQ(gathered.empty(), c.expected == 0);
        const std::vector<Bounds> taken = gathered.take();
        EXPECT_EQ(taken.size(), c.expected);
        EXPECT_TRUE(gathered.empty());
        for (const Bounds& b : added)
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = b.left; x < b.right; ++x)
                    ASSERT_TRUE(covered(taken, x, y)) << x << "," << y;
        std::int64_t added_area = 0, taken_area = 0;
        for (const Bounds& b : added)
            added_area += std::int64_t(b.width()) * b.height();
        for (const Bounds& b : taken)
            taken_area += std::int64_t(b.width()) * b.height();
        // Far apart rectangles are not joined across the space between them.
        if (c.expected == 2) {
            EXPECT_EQ(taken_area, added_area);
        }
    }
}

}  // namespace
}  // namespace Winlet::platform
