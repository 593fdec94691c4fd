// Regions against plain pixel sets: every operation on random regions covers exactly the pixels
// it should, and the result is in the canonical banded form, so that equal sets list the same
// rectangles.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "winlet/platform/core/region.h"

namespace Winlet::platform::testing {
namespace {

constexpr int side = 16;
using Pixels = std::array<bool, side * side>;

Pixels pixels_of(const Region& region) {
    Pixels p{};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            p[std::size_t(y * side + x)] = region.contains(x, y);
    return p;
}

// Sorted by top then left; one band's rectangles share top and bottom and are apart; touching
// bands differ.
void expect_canonical(const Region& region) {
    const std::vector<Rect>& rects = region.rects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        ASSERT_FALSE(rects[i].empty());
        if (i == 0) continue;
        const Rect& a = rects[i - 1];
        const Rect& b = rects[i];
        if (a.y == b.y) {
            EXPECT_EQ(a.height, b.height);
            EXPECT_LT(a.x + a.width, b.x) << "rectangles of one band touch or overlap";
        } else {
            EXPECT_GE(b.y, a.y + a.height) << "bands overlap";
        }
    }
    // Touching bands with the same spans would be one band.
    std::vector<std::vector<Rect>> bands;
    for (const Rect& r : rects) {
        if (bands.empty() || bands.back().front().y != r.y) bands.emplace_back();
        bands.back().push_back(r);
    }
    for (std::size_t i = 1; i < bands.size(); ++i) {
        const Rect& above = bands[i - 1].front();
        if (above.y + above.height != bands[i].front().y || bands[i - 1].size() != bands[i].size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < bands[i].size(); ++k)
            same = same && bands[i][k].x == bands[i - 1][k].x && bands[i][k].width == bands[i - 1][k].width;
        EXPECT_FALSE(same) << "two touching bands have the same spans";
    }
}

std::uint32_t next(std::uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }

Rect random_rect(std::uint32_t& seed) {
    const int x = int(next(seed) >> 8) % (side + 4) - 2, y = int(next(seed) >> 8) % (side + 4) - 2;
    return {x, y, int(next(seed) >> 8) % 9 - 1, int(next(seed) >> 8) % 9 - 1};
}

Region random_region(std::uint32_t& seed) {
    Region region;
    const int n = int(next(seed) >> 8) % 5;
    for (int i = 0; i < n; ++i)
        region.unite(random_rect(seed));
    return region;
}

TEST(Regions, OperationsCoverTheRightPixelsInCanonicalForm) {
    std::uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        const Region a = random_region(seed), b = random_region(seed);
        const Pixels pa = pixels_of(a), pb = pixels_of(b);
        struct Case {
            const char* name;
            Region result;
            bool (*keep)(bool, bool);
        };
        Region i = a, u = a, s = a;
        i.intersect(b);
        u.unite(b);
        s.subtract(b);
        for (const Case& c : {Case{"intersect", i, [](bool x, bool y) { return x && y; }},
                              Case{"unite", u, [](bool x, bool y) { return x || y; }},
                              Case{"subtract", s, [](bool x, bool y) { return x && !y; }}}) {
            const Pixels got = pixels_of(c.result);
            for (std::size_t k = 0; k < got.size(); ++k)
                ASSERT_EQ(got[k], c.keep(pa[k], pb[k])) << c.name << " round " << round << " pixel " << k;
            expect_canonical(c.result);
        }
        // The same set reached another way lists the same rectangles.
        Region other = b;
        other.unite(a);
        EXPECT_EQ(other, u) << "round " << round;
        // One rectangle cut by another, the quick way, agrees with the general way.
        const Rect r = random_rect(seed), t = random_rect(seed);
        Region quick(r);
        quick.intersect(t);
        Region general(r);
        general.intersect(Region(t));
        EXPECT_EQ(quick, general);
        EXPECT_EQ(quick.extents(), intersection(r, t));
    }
}

TEST(Regions, EmptyRegionsAndExtents) {
    EXPECT_TRUE(Region(Rect{3, 3, 0, 5}).empty());
    EXPECT_TRUE(Region(Rect{3, 3, 5, -1}).empty());
    EXPECT_EQ(Region().extents(), Rect{});
    Region l(Rect{0, 0, 4, 2});
    l.unite(Rect{0, 2, 2, 3});
    EXPECT_EQ(l.rects().size(), 2u);
    EXPECT_EQ(l.extents(), (Rect{0, 0, 4, 5}));
    l.subtract(Rect{-10, -10, 100, 100});
    EXPECT_TRUE(l.empty());
}

}  // namespace
}  // namespace Winlet::platform::testing
