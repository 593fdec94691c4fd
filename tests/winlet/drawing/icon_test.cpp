#include <gtest/gtest.h>

#include <vector>

#include "tests/winlet/drawing/surface.h"
#include "winlet/drawing/icon.h"
#include "winlet/platform/core/objects.h"

namespace Winlet::testing {
namespace {

using IconTest = HeadlessTest;

// Records every paint. Every paint first reads the bitmap's far corner, which is black in a fresh
// bitmap, so a second paint into the first bitmap (instead of a fresh mask bitmap) shows. The
// first paint (the colour image) is red all over; the second (the mask) is white on its left half
// and blue on its right half, so the icon must be transparent on the left and red on the right.
class RecordingIcon final : public Icon {
public:
    struct Call {
        Rect area;
        bool full;
        bool has_dc;
        pf::ColorRef corner_before;
    };
    std::vector<Call> calls;

    void paint(Canvas& canvas, const Rect& area) override {
        calls.push_back({area, canvas.full, canvas.dc() != nullptr, pf::get_pixel(canvas.dc(), 31, 31)});
        if (calls.size() == 1) {
            canvas.fill(area, red);
        } else {
            canvas.fill(Rect{0, 0, 16, 32}, white);
            canvas.fill(Rect{16, 0, 16, 32}, blue);
        }
    }
};

TEST_F(IconTest, RealisePaintsColourAndMaskOnceEach) {
    RecordingIcon icon;
    EXPECT_EQ(icon.parms->icon, nullptr);
    const LiveObjects before = LiveObjects::now();
    icon.realise();
    ASSERT_EQ(icon.calls.size(), 2u);
    for (const auto& call : icon.calls) {
        EXPECT_FALSE(call.area.differs(Rect{0, 0, 32, 32}));
        EXPECT_TRUE(call.full);
        EXPECT_TRUE(call.has_dc);
        EXPECT_EQ(call.corner_before, black.value()) << "each paint starts on a fresh 32 x 32 bitmap";
    }
    EXPECT_NE(icon.parms->icon, nullptr);
    // Both bitmaps and the memory context are given back; only the icon remains.
    LiveObjects expected = before;
    ++expected.icons;
    EXPECT_EQ(LiveObjects::now(), expected);

    const pf::IconHandle made = icon.parms->icon;
    icon.realise();
    EXPECT_EQ(icon.calls.size(), 2u);
    EXPECT_EQ(icon.parms->icon, made);
}

// The icon is the first paint where the second paint is not white.
TEST_F(IconTest, IconShowsColourImageThroughMask) {
    RecordingIcon icon;
    icon.realise();
    ASSERT_NE(icon.parms->icon, nullptr);
    const auto& image = *icon.parms->icon->image;
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const auto argb = image.row(y)[x];
            ASSERT_EQ(argb, x < 16 ? 0u : 0xFFFF0000u) << x << "," << y;
        }
}

// Destroying a realised icon destroys its native icon; one never realised has none to destroy.
TEST_F(IconTest, DestructionDestroysTheNativeIcon) {
    auto live_icons = [] {
        int n = 0;
        pf::Objects::instance().icons.for_each([&](const pf::IconObject&) { ++n; });
        return n;
    };
    const int before = live_icons();
    {
        RecordingIcon icon;
        icon.realise();
        EXPECT_EQ(live_icons(), before + 1);
    }
    EXPECT_EQ(live_icons(), before);
    { RecordingIcon never_realised; }
    EXPECT_EQ(live_icons(), before);
}

}  // namespace
}  // namespace Winlet::testing
