// polyline_to draws what move_to and a line_to to each point draw, on every clip and with thin and
// wide pens, and leaves the current position at its last point.

#include <string>
#include <vector>

#include "tests/winlet/platform/picture.h"

namespace Winlet::platform::testing {
namespace {

TEST_F(SurfaceTest, APolylineIsItsLinesOneAfterTheOther) {
    make(24, 18);
    struct Clip {
        const char* name;
        void (*apply)(DcHandle);
    };
    const Clip clips[] = {
        {"none", [](DcHandle) {}},
        {"hole", [](DcHandle dc) { exclude_clip_rect(dc, 6, 4, 13, 11); }},
        {"two holes",
         [](DcHandle dc) {
             exclude_clip_rect(dc, 2, 2, 5, 16);
             exclude_clip_rect(dc, 15, 0, 18, 9);
         }},
    };
    // Steps of every kind: slanted both ways, rows, columns, a point repeated, and far off the surface.
    const std::vector<Point> points = {{3, 15},   {9, 2},   {9, 2},   {20, 2},  {20, 16}, {1, 9}, {23, 10},
                                       {12, -40}, {12, 40}, {-30, 5}, {70, 17}, {5, 5},   {6, 6}, {22, 1}};
    for (const int width : {1, 3})
        for (const Clip& clip : clips) {
            const std::string where = std::string(clip.name) + ", pen " + std::to_string(width);
            select_object(dc, pen(width, black));
            fill(0, 0, 24, 18, white);
            int saved = save_dc(dc);
            clip.apply(dc);
            move_to(dc, 1, 1);
            for (const Point& p : points)
                line_to(dc, p.x, p.y);
            restore_dc(dc, saved);
            const std::vector<std::string> lines = pixels();

            fill(0, 0, 24, 18, white);
            saved = save_dc(dc);
            clip.apply(dc);
            move_to(dc, 1, 1);
            ASSERT_TRUE(polyline_to(dc, points.data(), points.size()));
            const Point at = move_to(dc, 0, 0);
            restore_dc(dc, saved);
            EXPECT_EQ(pixels(), lines) << where;
            EXPECT_EQ(at.x, points.back().x) << where;
            EXPECT_EQ(at.y, points.back().y) << where;
        }
}

}  // namespace
}  // namespace Winlet::platform::testing
