#include <gtest/gtest.h>

#include "winlet/drawing/drawing.h"

namespace Winlet {
namespace {

struct ContainsCase {
    Rect rect;
    int px;
    int py;
    bool inside;
};

// Containment is strict: x < px < x + w and y < py < y + h. Points on the left and top lines and on
// the lines at x + w and y + h are outside, so a rectangle one pixel wide or high contains nothing.
TEST(RectTest, ContainmentIsStrict) {
    const ContainsCase cases[] = {
        {{10, 20, 5, 4}, 12, 22, true},   // interior
        {{10, 20, 5, 4}, 11, 21, true},   // first interior pixel
        {{10, 20, 5, 4}, 14, 23, true},   // last pixel before x + w and y + h
        {{10, 20, 5, 4}, 10, 22, false},  // left line
        {{10, 20, 5, 4}, 15, 22, false},  // x + w
        {{10, 20, 5, 4}, 12, 20, false},  // top line
        {{10, 20, 5, 4}, 12, 24, false},  // y + h
        {{10, 20, 5, 4}, 9, 22, false},   // outside left
        {{0, 0, 1, 1}, 0, 0, false},      // 1 x 1
        {{0, 0, 1, 10}, 0, 5, false},     // one pixel wide
        {{0, 0, 10, 1}, 5, 0, false},     // one pixel high
        {{0, 0, 2, 2}, 1, 1, true},       // 2 x 2: its one point off the left and top lines
        {{0, 0, 2, 2}, 0, 1, false},     {{-5, -5, 4, 4}, -3, -3, true},  // negative coordinates
        {{0, 0, -4, 4}, -2, 2, false},                                    // negative width contains nothing
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.contains(c.px, c.py), c.inside)
            << "rect (" << c.rect.x << ", " << c.rect.y << ", " << c.rect.w << ", " << c.rect.h << ") point (" << c.px
            << ", " << c.py << ")";
    }
}

TEST(RectTest, SetInflateDeflateDiffersAndCorners) {
    Rect r;
    r.set(10, 20, 30, 40);
    EXPECT_FALSE(r.differs(Rect{10, 20, 30, 40}));
    for (const Rect other : {Rect{11, 20, 30, 40}, Rect{10, 21, 30, 40}, Rect{10, 20, 31, 40}, Rect{10, 20, 30, 41}})
        EXPECT_TRUE(r.differs(other));

    r.inflate(2, 3);
    EXPECT_FALSE(r.differs(Rect{8, 17, 34, 46}));
    r.deflate(5, 1);
    EXPECT_FALSE(r.differs(Rect{13, 18, 24, 44}));

    const platform::Bounds c = Rect{13, 18, 24, 44}.corners();
    EXPECT_EQ(c, (platform::Bounds{13, 18, 37, 62}));
}

// The platform's colour value: red in the low byte, then green, then blue. (The default scheme's
// colours are checked where they show, in the controls' looks.)
TEST(RectTest, ColourValueIsRedGreenBlueFromTheLowByte) {
    EXPECT_EQ((Rgb{1, 2, 3}).value(), 1u + 256u * 2u + 65536u * 3u);
}

}  // namespace
}  // namespace Winlet
