// The Cairo driver measures the headless caption font, DejaVu Sans 10 at 96 dpi, as the desktop
// does: the sizes the views' layouts were made with.

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"
#include "winlet/platform/raster/cairo/cairo_driver.h"

namespace Winlet::platform::testing {
namespace {

// The DC is measured with the font it starts with, as none is selected, and the last check ties
// the sizes to that font. Height is 17 for each line: the two lines of "W\r\nW" give 34, while
// their width stays 13, that of a single W, so the line break adds no width.
TEST(CairoText, SampleStringsMeasureAsOnTheDesktop) {
    headless::install();
    struct Case {
        const wchar_t* text;
        Size size;
    };
    const Case cases[] = {
        {L"Verb and Nounor", {108, 17}},
        {L"Verb andor Noun", {108, 17}},
        {L"TALL", {30, 17}},
        {L"Verb and Noun", {95, 17}},
        {L"W", {13, 17}},
        {L"555", {24, 17}},
        {L"W\r\nW", {13, 34}},
    };
    DcHandle screen = get_dc(nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(text_extent(screen, c.text), c.size) << c.text;
    release_dc(nullptr, screen);
    EXPECT_EQ(caption_font(), (FontSpec{"DejaVu Sans", 10}));
}

}  // namespace
}  // namespace Winlet::platform::testing

namespace Winlet::platform::testing {
namespace {

// A line of printable ASCII shaped straight in its font measures, stands on its baseline and draws
// as the same line laid out by Pango: every printable character alone, the program's texts, counters,
// means and random lines, in the fonts the program uses and a few others, left-aligned and centred.
TEST(CairoText, AsciiShapedStraightIsTheLayoutsTextPixelForPixel) {
    headless::install();
    std::vector<std::wstring> texts;
    // Both ends are included, so this adds 95 texts of one character each.
    for (wchar_t c = 0x20; c <= 0x7E; ++c)
        texts.push_back(std::wstring(1, c));
    for (const wchar_t* t : {L"Verb and Nounor", L"TALL", L"Curr: 22", L"Hi friend.", L"FIGHT!", L"*Me! ", L"AVAWAY",
                             L"Te Yo", L"   ", L"Dogs are extinct.", L"1 pixel = 851 encounters"})
        texts.push_back(t);
    std::uint32_t state = 7;
    // The fixed starting state gives the same texts on every run, so a failure can be repeated.
    // Unsigned overflow wraps, which the generator relies on. The low eight bits are dropped
    // because they repeat after short cycles.
    const auto next = [&](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int i = 0; i < 60; ++i) {
        // The value runs from 10.000 to 909.999, and %f writes six decimals, so the longest text
        // is 15 characters and fits the buffer with its terminator.
        wchar_t mean[64];
        std::swprintf(mean, 64, L"Ave: %f", 10.0 + next(900000) / 1000.0);
        texts.push_back(mean);
        texts.push_back(std::to_wstring(next(3000000)));
        std::wstring random;
        // The length, 1 to 30, is drawn once before the loop. next(0x5F) gives 0 to 94, so the
        // characters stay within 0x20 to 0x7E.
        for (std::uint32_t k = 0, n = 1 + next(30); k < n; ++k)
            random += wchar_t(0x20 + next(0x5F));
        texts.push_back(random);
    }
    const FontSpec fonts[] = {{"DejaVu Sans", 10}, {"DejaVu Sans", 10, true}, {"DejaVu Sans", 8.25, true},
                              {"DejaVu Serif", 9}, {"Sans", 11, false, true}, {"DejaVu Sans Mono", 10}};
    const int w = 400, h = 40;
    DcHandle dc = create_compatible_dc(nullptr);
    BitmapHandle bitmap = create_compatible_bitmap(dc, w, h);
    select_object(dc, bitmap);
    set_bk_mode(dc, BackgroundMode::transparent);
    set_text_color(dc, rgb(20, 40, 160));
    // Draws one text on a freshly whitened bitmap and returns its pixels row by row. The white pen
    // keeps the rectangle's outline from showing, and the old pen and brush go back into the DC
    // before the new ones are deleted, since a selected object must not be deleted.
    const auto picture = [&](const std::wstring& text, std::uint32_t format) {
        PenHandle pen = create_pen(PenStyle::solid, 1, rgb(255, 255, 255));
        BrushHandle white = create_solid_brush(rgb(255, 255, 255));
        PenHandle old_pen = select_object(dc, pen);
        BrushHandle old_brush = select_object(dc, white);
        rectangle(dc, 0, 0, w, h);
        select_object(dc, old_pen);
        select_object(dc, old_brush);
        delete_object(pen);
        delete_object(white);
        draw_text(dc, text, {7, 3, w - 5, h - 2}, format);
        std::vector<ColorRef> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(get_pixel(dc, x, y));
        return pixels;
    };
    int compared = 0;
    for (const FontSpec& spec : fonts) {
        FontHandle font = create_font(spec);
        FontHandle old_font = select_object(dc, font);
        for (const std::wstring& text : texts)
            for (const std::uint32_t format : {dt_left, dt_center | dt_vcenter}) {
                // The switch outlives the call, so it is set before each half: Pango's layout
                // gives the expected size and pixels, then direct shaping must match both. It
                // stays on after the last round.
                cairo_driver::shape_ascii_directly(false);
                const Size laid_out = text_extent(dc, text);
                const std::vector<ColorRef> expected = picture(text, format);
                cairo_driver::shape_ascii_directly(true);
                // Narrowing the text for the message loses nothing, as every character is ASCII.
                ASSERT_EQ(text_extent(dc, text), laid_out)
                    << spec.family << " '" << std::string(text.begin(), text.end()) << "'";
                ASSERT_EQ(picture(text, format), expected)
                    << spec.family << " " << spec.points << " '" << std::string(text.begin(), text.end()) << "'";
                ++compared;
            }
        select_object(dc, old_font);
        delete_object(font);
    }
    // The bitmap is still selected in the DC, so the DC goes first.
    delete_dc(dc);
    delete_object(bitmap);
    // Guards against a loop that compared too little: 286 texts in 6 fonts and 2 formats make
    // 3432.
    EXPECT_EQ(compared, int(std::size(fonts) * texts.size() * 2));
}

}  // namespace
}  // namespace Winlet::platform::testing
