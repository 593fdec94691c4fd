#pragma once
// Test helpers: a white memory DC on a fresh headless backend, and pictures of its pixels as rows
// of characters, so that an expected drawing can be written down as it looks.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::testing {

constexpr ColorRef white = rgb(255, 255, 255);
constexpr ColorRef black = rgb(0, 0, 0);
constexpr ColorRef red = rgb(255, 0, 0);
constexpr ColorRef green = rgb(0, 255, 0);
constexpr ColorRef blue = rgb(0, 0, 255);

// '.' white, '#' black, 'r' red, 'g' green, 'b' blue, '?' anything else.
inline char letter_of(ColorRef c) {
    switch (c) {
        case white:
            return '.';
        case black:
            return '#';
        case red:
            return 'r';
        case green:
            return 'g';
        case blue:
            return 'b';
        default:
            return '?';
    }
}

// The pixels of dc in (0, 0)-(w, h), one string per row.
inline std::vector<std::string> picture(DcHandle dc, int w, int h) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += letter_of(get_pixel(dc, x, y));
        rows.push_back(row);
    }
    return rows;
}

// A memory DC with a w x h bitmap painted white, on a fresh headless backend.
class SurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { headless::install(); }
    void TearDown() override {
        if (dc) {
            delete_dc(dc);
            delete_object(bitmap);
        }
        for (auto object : made_pens)
            delete_object(object);
        for (auto object : made_brushes)
            delete_object(object);
    }

    void make(int w, int h) {
        width = w;
        height = h;
        dc = create_compatible_dc(nullptr);
        bitmap = create_compatible_bitmap(dc, w, h);
        select_object(dc, bitmap);
        fill(0, 0, w, h, white);
    }

    // A solid fill in colour (pen of the same colour), the previous pen and brush kept.
    void fill(int l, int t, int r, int b, ColorRef colour) {
        PenHandle old_pen = select_object(dc, pen(1, colour));
        BrushHandle old_brush = select_object(dc, brush(colour));
        rectangle(dc, l, t, r, b);
        select_object(dc, old_pen);
        select_object(dc, old_brush);
    }

    PenHandle pen(int w, ColorRef colour, PenStyle style = PenStyle::solid) {
        made_pens.push_back(create_pen(style, w, colour));
        return made_pens.back();
    }
    BrushHandle brush(ColorRef colour) {
        made_brushes.push_back(create_solid_brush(colour));
        return made_brushes.back();
    }

    std::vector<std::string> pixels() const { return picture(dc, width, height); }

    DcHandle dc = nullptr;
    BitmapHandle bitmap = nullptr;
    int width = 0;
    int height = 0;
    std::vector<PenHandle> made_pens;
    std::vector<BrushHandle> made_brushes;
};

}  // namespace Winlet::platform::testing
