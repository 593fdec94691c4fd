#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/winlet/drawing/surface.h"

namespace Winlet::testing {
namespace {

using CanvasTest = HeadlessTest;

// Selects a pen and a brush of distinct colours through the platform and gives them back (and
// deletes them) at the end, so that a test can see whether the code under test restored them.
class MarkedObjects {
public:
    MarkedObjects(pf::DcHandle dc, Rgb pen_colour, Rgb brush_colour) : dc_(dc) {
        pen_ = pf::create_pen(pf::PenStyle::solid, 1, pen_colour.value());
        brush_ = pf::create_solid_brush(brush_colour.value());
        previous_pen_ = pf::select_object(dc_, pen_);
        previous_brush_ = pf::select_object(dc_, brush_);
    }
    ~MarkedObjects() {
        pf::select_object(dc_, previous_pen_);
        pf::select_object(dc_, previous_brush_);
        pf::delete_object(pen_);
        pf::delete_object(brush_);
    }
    MarkedObjects(const MarkedObjects&) = delete;
    MarkedObjects& operator=(const MarkedObjects&) = delete;

private:
    pf::DcHandle dc_;
    pf::PenHandle pen_;
    pf::BrushHandle brush_;
    pf::PenHandle previous_pen_;
    pf::BrushHandle previous_brush_;
};

// fill covers the whole area, its outline pixels included, in its colour and nothing else; then
// the context has its own pen and brush again.
TEST_F(CanvasTest, FillPaintsAreaIncludingOutlineInItsColour) {
    const Rect areas[] = {{3, 4, 7, 5}, {0, 0, 1, 1}, {10, 2, 2, 9}, {0, 0, 16, 14}};
    for (const Rect& area : areas) {
        Surface s(16, 14);
        MarkedObjects marked(s.dc, green, blue);
        s.canvas.fill(area, red);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                const bool covered = area.x <= x && x < area.x + area.w && area.y <= y && y < area.y + area.h;
                ASSERT_EQ(s.pixel(x, y), covered ? red : white)
                    << "area " << area.x << "," << area.y << " pixel " << x << "," << y;
            }
        // The context's pen and brush are back: a rectangle now has their colours.
        pf::rectangle(s.dc, 12, 10, 16, 14);
        EXPECT_EQ(s.pixel(12, 10), green);
        EXPECT_EQ(s.pixel(13, 11), blue);
    }
}

// outline draws the rectangle's outermost pixels with the selected pen, leaves the inside alone and
// gives the context its brush back.
TEST_F(CanvasTest, OutlineUsesSelectedPenOverHollowBrush) {
    Surface s(20, 16);
    MarkedObjects marked(s.dc, green, blue);
    s.canvas.outline(Rect{2, 3, 8, 6});
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const bool inside_box = 2 <= x && x < 10 && 3 <= y && y < 9;
            const bool edge = inside_box && (x == 2 || x == 9 || y == 3 || y == 8);
            ASSERT_EQ(s.pixel(x, y), edge ? green : white) << x << "," << y;
        }
    pf::rectangle(s.dc, 12, 10, 16, 14);
    EXPECT_EQ(s.pixel(13, 11), blue);
}

struct TextCase {
    std::wstring text;
    Rect area;
    std::uint32_t format;
};

// The text is centred in the area whatever the format says, cut to area.w - 4 pixels showing its
// middle. The reference is the same text drawn whole at the expected place by the platform, from
// which the test keeps only the expected box. With DejaVu Sans 10 ("W" 13 x 17, "555" 24 x 17), "W"
// in 40 x 30 at (10, 5) lands at left 10 + 27 / 2 = 23, top 5 + 13 / 2 = 11, and "555" in 12 wide
// at x 20 is 8 wide at left 20 + 4 / 2 = 22, showing its middle 8 columns.
TEST_F(CanvasTest, DrawTextCentresAndCutsToAreaWidthLessFour) {
    Surface measure(1, 1);
    const pf::Size w = pf::text_extent(measure.dc, L"W");
    // A cut text loses as many columns on either side: the area is one wider where the text's
    // width is odd (how an odd half would be rounded is the platform's own matter).
    const int cut_w = 12 + pf::text_extent(measure.dc, L"555").w % 2;
    const TextCase cases[] = {
        {L"W", {10, 5, 40, 30}, pf::dt_center | pf::dt_vcenter},
        {L"W", {10, 5, 40, 30}, pf::dt_center},
        {L"W", {10, 5, 40, 30}, pf::dt_left},
        // Exactly area.w - 4 wide: nothing is cut.
        {L"W", {4, 2, w.w + 4, 17}, pf::dt_center},
        // An area lower than the text: the top is above the area (truncated towards zero).
        {L"W", {10, 10, 30, w.h - 7}, pf::dt_center},
        // Wider than the area: cut to its middle.
        {L"555", {20, 10, cut_w, 20}, pf::dt_center},
        {L"555", {20, 10, cut_w, 20}, pf::dt_center | pf::dt_vcenter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "area " << c.area.x << "," << c.area.y << "," << c.area.w << ","
                                          << c.area.h << " format " << c.format);
        const pf::Size extent = pf::text_extent(measure.dc, c.text);
        const int width = std::min(c.area.w - 4, extent.w);
        const int left = c.area.x + (c.area.w - width) / 2;
        const int top = c.area.y + (c.area.h - extent.h) / 2;
        const int cut = (extent.w - width) / 2;
        Surface drawn(64, 40);
        drawn.canvas.draw_text(c.text, c.area, c.format);

        Surface reference(64, 40);
        const int start = left - cut;
        pf::draw_text(reference.dc, c.text, {start, top, start + 200, top + extent.h}, pf::dt_left, {0, 0, 64, 40});

        // A cut text shows only its middle, area.w - 4 wide; a text that fits shows all its ink in
        // the area, past its measured box too where the glyphs reach there.
        const bool fits = width == extent.w;
        const int clip_left = fits ? c.area.x : left, clip_right = fits ? c.area.x + c.area.w : left + width;
        const int clip_top = std::min(top, c.area.y), clip_bottom = std::max(top + extent.h, c.area.y + c.area.h);
        int ink = 0;
        for (int y = 0; y < drawn.h; ++y)
            for (int x = 0; x < drawn.w; ++x) {
                const bool in_box = clip_left <= x && x < clip_right && clip_top <= y && y < clip_bottom;
                const Rgb expected = in_box ? reference.pixel(x, y) : white;
                if (in_box && expected != white) ++ink;
                ASSERT_EQ(drawn.pixel(x, y), expected) << x << "," << y;
            }
        EXPECT_GT(ink, 10);
    }
}

// Bold and italic glyphs put ink past the box their text measures. A text that fits its area shows
// all of that ink: it is clipped at the area, not at its measured box.
TEST_F(CanvasTest, DrawTextShowsInkThatReachesPastTheMeasuredBox) {
    Surface drawn(120, 40), alone(120, 40);
    pf::FontSpec spec = pf::caption_font();
    spec.bold = spec.italic = true;
    const pf::FontHandle slanted = pf::create_font(spec);
    pf::select_object(drawn.dc, slanted);
    pf::select_object(alone.dc, slanted);
    int overhanging = 0;
    for (const std::wstring_view text : {L"f", L"Ave: 27.95672", L"Wyf"}) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        drawn.clear(white);
        alone.clear(white);
        const pf::Size extent = pf::text_extent(drawn.dc, text);
        const Rect area{10, 5, extent.w + 4 + 20, extent.h + 10};
        drawn.canvas.draw_text(text, area, pf::dt_center);
        const int left = area.x + (area.w - extent.w) / 2, top = area.y + (area.h - extent.h) / 2;
        pf::draw_text(alone.dc, text, {left, top, left + extent.w, top + extent.h}, pf::dt_left, {0, 0, 120, 40});
        for (int y = 0; y < drawn.h; ++y)
            for (int x = 0; x < drawn.w; ++x) {
                const bool in_area = area.x <= x && x < area.x + area.w && area.y <= y && y < area.y + area.h;
                const bool in_box = left <= x && x < left + extent.w && top <= y && y < top + extent.h;
                if (!in_box && alone.pixel(x, y) != white) ++overhanging;
                ASSERT_EQ(drawn.pixel(x, y), in_area ? alone.pixel(x, y) : white) << x << "," << y;
            }
    }
    pf::select_object(drawn.dc, _internal::toolkit_font());
    pf::select_object(alone.dc, _internal::toolkit_font());
    pf::delete_object(slanted);
    // The font must overhang for this to show anything.
    EXPECT_GT(overhanging, 0) << "no glyph of the slanted font reaches past its box";
}

// An area of 4 pixels or less leaves no width for the text: nothing is drawn.
TEST_F(CanvasTest, DrawTextInNarrowAreaDrawsNothing) {
    for (const int w : {0, 3, 4}) {
        Surface s(20, 30);
        s.canvas.draw_text(L"W", Rect{8, 5, w, 20}, pf::dt_center | pf::dt_vcenter);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                ASSERT_EQ(s.pixel(x, y), white) << "w " << w << " at " << x << "," << y;
    }
}

// A scope set twice gives back, when it ends, the pen and text colour from before its first set;
// while it lasts, its last pen and colour are current.
TEST_F(CanvasTest, PenScopeSetTwiceRestoresFirstPenAndTextColour) {
    Surface s(20, 20);
    MarkedObjects marked(s.dc, green, white);
    const pf::ColorRef text_before = pf::rgb(0, 0, 200);
    pf::set_text_color(s.dc, text_before);
    {
        PenScope pen(s.canvas);
        pen.set(red, 1);
        pen.set(blue, 1);
        s.canvas.outline(Rect{1, 1, 6, 6});
        EXPECT_EQ(s.pixel(1, 1), blue);
        EXPECT_EQ(s.pixel(6, 4), blue);
        const pf::ColorRef during = pf::set_text_color(s.dc, blue.value());
        EXPECT_EQ(during, blue.value());
    }
    s.canvas.outline(Rect{10, 10, 6, 6});
    EXPECT_EQ(s.pixel(10, 10), green);
    EXPECT_EQ(s.pixel(15, 12), green);
    EXPECT_EQ(pf::set_text_color(s.dc, 0), text_before);
}

// A scope that was never set changes nothing.
TEST_F(CanvasTest, PenScopeNeverSetLeavesContextAlone) {
    Surface s(10, 10);
    MarkedObjects marked(s.dc, green, white);
    pf::set_text_color(s.dc, red.value());
    { PenScope pen(s.canvas); }
    s.canvas.outline(Rect{0, 0, 5, 5});
    EXPECT_EQ(s.pixel(0, 0), green);
    EXPECT_EQ(pf::set_text_color(s.dc, 0), red.value());
}

// Every paint runs these many times: each gives back every pen, brush and region it made.
TEST_F(CanvasTest, DrawingGivesBackWhatItMakes) {
    Surface s(30, 30);
    const LiveObjects before = LiveObjects::now();
    s.canvas.fill(Rect{1, 1, 10, 10}, red);
    EXPECT_EQ(LiveObjects::now(), before) << "fill";
    s.canvas.outline(Rect{1, 1, 10, 10});
    EXPECT_EQ(LiveObjects::now(), before) << "outline";
    s.canvas.draw_text(L"W", Rect{0, 0, 30, 30}, pf::dt_center);
    EXPECT_EQ(LiveObjects::now(), before) << "draw_text";
    {
        PenScope pen(s.canvas);
        pen.set(red, 1);
        pen.set(blue, 2);
        pen.set(green, 1);
    }
    EXPECT_EQ(LiveObjects::now(), before) << "a pen scope set three times";
    {
        ClipScope clip(s.canvas);
        pf::exclude_clip_rect(s.dc, 0, 0, 5, 5);
    }
    EXPECT_EQ(LiveObjects::now(), before) << "clip scope";
}

struct ClipCase {
    const char* name;
    void (*clip)(pf::DcHandle);
    bool (*painted)(int x, int y);  // where a fill of the whole surface lands inside the scope
};

// Inside a scope a clip limits drawing; after the scope the whole surface can be drawn again, even if
// the painter left a save of its own unbalanced.
TEST_F(CanvasTest, ClipScopeRestoresTheClip) {
    const ClipCase cases[] = {
        {"exclude", [](pf::DcHandle dc) { pf::exclude_clip_rect(dc, 4, 3, 9, 7); },
         [](int x, int y) { return !(4 <= x && x < 9 && 3 <= y && y < 7); }},
        {"select",
         [](pf::DcHandle dc) {
             const pf::RegionHandle region = pf::create_rect_rgn(2, 5, 6, 12);
             pf::select_clip_rgn(dc, region);
             pf::delete_object(region);
         },
         [](int x, int y) { return 2 <= x && x < 6 && 5 <= y && y < 12; }},
        {"unbalanced save",
         [](pf::DcHandle dc) {
             pf::exclude_clip_rect(dc, 0, 0, 3, 3);
             pf::save_dc(dc);
             pf::exclude_clip_rect(dc, 0, 0, 6, 6);
         },
         [](int x, int y) { return !(x < 6 && y < 6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(14, 14);
        {
            ClipScope scope(s.canvas);
            c.clip(s.dc);
            s.canvas.fill(Rect{0, 0, 14, 14}, red);
        }
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                ASSERT_EQ(s.pixel(x, y), c.painted(x, y) ? red : white) << x << "," << y;
        s.canvas.fill(Rect{0, 0, 14, 14}, blue);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                ASSERT_EQ(s.pixel(x, y), blue) << "after the scope " << x << "," << y;
    }
}

// Nested scopes: the inner one gives back the outer one's clip, not an unclipped context.
TEST_F(CanvasTest, NestedClipScopesRestoreInTurn) {
    Surface s(12, 4);
    {
        ClipScope outer(s.canvas);
        pf::exclude_clip_rect(s.dc, 0, 0, 3, 4);
        {
            ClipScope inner(s.canvas);
            pf::exclude_clip_rect(s.dc, 6, 0, 9, 4);
        }
        s.canvas.fill(Rect{0, 0, 12, 4}, red);
    }
    for (int x = 0; x < s.w; ++x)
        EXPECT_EQ(s.pixel(x, 1), x < 3 ? white : red) << x;
}

}  // namespace
}  // namespace Winlet::testing
