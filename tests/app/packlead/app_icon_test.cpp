#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/packlead/app_icon.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/core/objects.h"

namespace Packlead {
namespace {

namespace pf = Winlet::platform;

constexpr pf::ColorRef white = pf::rgb(255, 255, 255);
constexpr pf::ColorRef black = pf::rgb(0, 0, 0);
constexpr pf::ColorRef body = pf::rgb(235, 210, 0);
constexpr pf::ColorRef bright = pf::rgb(255, 230, 0);

struct Probe {
    int x;
    int y;
    pf::ColorRef colour;
    const char* what;
};

// Pixels of the 32 x 32 picture, worked out from its shapes (right and bottom exclusive, 1-px black
// outlines on the outermost pixels, corner radii half the corner sizes):
// - background white; body RoundRect (0, 2, 24, 30) corners 12;
// - left strip RoundRect (0, 2, 10, 32) corners 12, clipped off (4, 0, 18, 14);
// - snout RoundRect (16, 14, 30, 26) corners 6, clipped off (16, 14, 23, 21) (the notch);
// - nose RoundRect (28, 15, 32, 25) corners 6, black on black;
// - eye Ellipse (16, 8, 20, 14), black outline, white inside.
const Probe probes[] = {
    {12, 0, white, "background above the head"},
    {12, 1, white, "background above the head"},
    {0, 2, white, "rounded top-left corner of the head"},
    {23, 2, white, "rounded top-right corner of the head"},
    {26, 10, white, "background right of the head, above the snout"},
    {31, 12, white, "background above the nose"},
    {12, 30, white, "background below the head"},
    {12, 31, white, "background below the head"},
    {25, 27, white, "background below the snout"},
    {31, 15, white, "rounded corner of the nose"},

    {12, 2, black, "top outline of the head"},
    {12, 29, black, "bottom outline of the head"},
    {23, 12, black, "right outline of the head"},
    {0, 20, black, "left outline of head and strip"},
    {12, 8, body, "body"},
    {12, 20, body, "body"},
    {22, 10, body, "body next to its right outline"},
    {12, 28, body, "body above its bottom outline"},
    {5, 10, body, "body where the strip is clipped off"},
    {9, 12, body, "body where the strip's outline is clipped off"},

    {1, 20, bright, "strip"},
    {5, 20, bright, "strip"},
    {8, 20, bright, "strip next to its outline"},
    {2, 10, bright, "strip left of the clipped-off rectangle"},
    {3, 13, bright, "strip left of the clipped-off rectangle"},
    {8, 14, bright, "strip just below the clipped-off rectangle"},
    {5, 29, bright, "strip over the head's bottom outline"},
    {5, 30, bright, "strip below the head"},
    {9, 14, black, "strip's right outline"},
    {9, 22, black, "strip's right outline"},
    {10, 20, body, "body right of the strip"},

    {25, 20, bright, "snout"},
    {23, 17, bright, "snout over the head's right outline"},
    {23, 20, bright, "snout right of the notch"},
    {18, 22, bright, "snout below the notch"},
    {20, 23, bright, "snout"},
    {24, 14, black, "snout's top outline"},
    {20, 25, black, "snout's bottom outline"},
    {16, 22, black, "snout's left outline below the notch"},
    {18, 17, body, "notch"},
    {21, 19, body, "notch"},
    {16, 16, body, "notch over the snout's left outline"},
    {20, 14, body, "notch over the snout's top outline"},
    {22, 20, body, "last pixel of the notch"},

    {28, 20, black, "nose"},
    {29, 20, black, "nose"},
    {30, 20, black, "nose"},
    {31, 20, black, "nose at the right edge"},
    {30, 16, black, "nose"},
    {29, 23, black, "nose"},

    {16, 11, black, "eye's left outline"},
    {19, 11, black, "eye's right outline"},
    {17, 8, black, "eye's top outline"},
    {18, 13, black, "eye's bottom outline"},
    {17, 10, white, "inside of the eye"},
    {18, 11, white, "inside of the eye"},
    {16, 8, body, "body at the eye box's corner"},
    {20, 11, body, "body right of the eye"},
};

class AppIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        Winlet::_internal::OsState::reset();
        pf::headless::install();
    }
    void TearDown() override { Winlet::_internal::OsState::reset(); }
};

// The picture painted the way the icon maker paints it: on a fresh memory context (black pen,
// white brush) with a 32 x 32 bitmap.
TEST_F(AppIconTest, PaintsTheDogHeadAtItsPixels) {
    const pf::DcHandle screen = pf::get_dc(nullptr);
    const pf::DcHandle dc = pf::create_compatible_dc(screen);
    const pf::BitmapHandle bitmap = pf::create_compatible_bitmap(screen, 32, 32);
    pf::release_dc(nullptr, screen);
    const pf::BitmapHandle original = pf::select_object(dc, bitmap);

    Winlet::Canvas canvas;
    canvas.parms = std::make_unique<Winlet::_internal::win_canvas_parms>();
    canvas.parms->dc = dc;
    canvas.full = true;
    AppIcon icon;
    // Every pen, brush and region the paint makes is given back.
    auto live = [] {
        const pf::Objects& objects = pf::Objects::instance();
        return objects.pens.owned_count() + objects.brushes.owned_count() + objects.regions.owned_count();
    };
    const int live_before = live();
    icon.paint(canvas, Winlet::Rect{0, 0, 32, 32});
    EXPECT_EQ(live(), live_before);

    for (const auto& p : probes) {
        EXPECT_EQ(pf::get_pixel(dc, p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
    }

    // The paint leaves the context as it found it: its pen and brush draw a black and white
    // rectangle, and nothing is clipped.
    pf::rectangle(dc, 0, 0, 32, 32);
    EXPECT_EQ(pf::get_pixel(dc, 18, 0), black);
    EXPECT_EQ(pf::get_pixel(dc, 5, 5), white);
    EXPECT_EQ(pf::get_pixel(dc, 20, 16), white);

    // With WINLET_SHOT_DIR set, the picture is also saved for a person to look at.
    if (const char* folder = std::getenv("WINLET_SHOT_DIR")) {
        icon.paint(canvas, Winlet::Rect{0, 0, 32, 32});
        pf::select_object(dc, original);
        EXPECT_TRUE(pf::headless::save_png(bitmap, std::string(folder) + "/app-icon-32.png"));
    }

    pf::select_object(dc, original);
    pf::delete_dc(dc);
    pf::delete_object(bitmap);
}

// The realised icon shows the picture where it is not white and is transparent where it is (the
// background and the inside of the eye).
TEST_F(AppIconTest, RealisedIconIsThePictureWithWhiteTransparent) {
    AppIcon icon;
    icon.realise();
    ASSERT_NE(icon.parms->icon, nullptr);
    const auto& image = *icon.parms->icon->image;
    auto argb = [&](int x, int y) { return image.row(y)[x]; };
    EXPECT_EQ(argb(12, 0), 0u);
    EXPECT_EQ(argb(17, 10), 0u);
    EXPECT_EQ(argb(12, 8), 0xFF000000u | 0xEBD200u);
    EXPECT_EQ(argb(5, 20), 0xFF000000u | 0xFFE600u);
    EXPECT_EQ(argb(30, 20), 0xFF000000u);
}

}  // namespace
}  // namespace Packlead
