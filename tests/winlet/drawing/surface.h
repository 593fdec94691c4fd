#pragma once
// Test helpers: a fresh headless backend per test and a memory bitmap to draw on and read back.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/host_window.h"
#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/objects.h"

namespace Winlet::testing {

namespace pf = platform;

constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb red{255, 0, 0};
constexpr Rgb green{0, 160, 0};
constexpr Rgb blue{0, 0, 255};

inline Rgb to_rgb(pf::ColorRef c) { return Rgb::of(c); }

// A w x h bitmap in a memory device context, cleared to white, with the toolkit font and a
// transparent background (as the toolkit's own contexts have), and a canvas on it. Clearing uses
// the platform directly so that the toolkit code under test plays no part in it.
class Surface {
public:
    Surface(int width, int height) : w(width), h(height) {
        const pf::DcHandle screen = pf::get_dc(nullptr);
        dc = pf::create_compatible_dc(screen);
        bitmap = pf::create_compatible_bitmap(screen, w, h);
        pf::release_dc(nullptr, screen);
        original = pf::select_object(dc, bitmap);
        pf::select_object(dc, _internal::toolkit_font());
        pf::set_bk_mode(dc, pf::BackgroundMode::transparent);
        clear(white);
        canvas.parms = std::make_unique<_internal::win_canvas_parms>();
        canvas.parms->dc = dc;
        canvas.area.set(0, 0, w, h);
    }
    ~Surface() {
        pf::select_object(dc, original);
        pf::delete_dc(dc);
        pf::delete_object(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void clear(Rgb colour) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pf::set_pixel(dc, x, y, colour.value());
    }
    Rgb pixel(int x, int y) const { return to_rgb(pf::get_pixel(dc, x, y)); }
    std::vector<pf::ColorRef> image() const {
        std::vector<pf::ColorRef> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(pf::get_pixel(dc, x, y));
        return pixels;
    }

    int w;
    int h;
    pf::DcHandle dc = nullptr;
    pf::BitmapHandle bitmap = nullptr;
    pf::BitmapHandle original = nullptr;
    Canvas canvas;
};

// How many drawing objects of each kind are alive, stock objects left out: what a drawing step
// makes and does not give back shows as a difference.
struct LiveObjects {
    int pens = 0;
    int brushes = 0;
    int bitmaps = 0;
    int regions = 0;
    int dcs = 0;
    int icons = 0;
    bool operator==(const LiveObjects&) const = default;

    static LiveObjects now() {
        const pf::Objects& objects = pf::Objects::instance();
        LiveObjects live;
        live.pens = objects.pens.owned_count();
        live.brushes = objects.brushes.owned_count();
        live.bitmaps = objects.bitmaps.owned_count();
        live.regions = objects.regions.owned_count();
        live.dcs = pf::device_contexts().owned_count();
        live.icons = objects.icons.owned_count();
        return live;
    }
};

inline void PrintTo(const LiveObjects& l, std::ostream* os) {
    *os << "pens " << l.pens << ", brushes " << l.brushes << ", bitmaps " << l.bitmaps << ", regions " << l.regions
        << ", dcs " << l.dcs << ", icons " << l.icons;
}

// Every test gets a fresh headless backend and a fresh toolkit state made on it; the state is
// dropped again while its backend is still installed.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        _internal::OsState::reset();
        pf::headless::install();
    }
    void TearDown() override { _internal::OsState::reset(); }
};

}  // namespace Winlet::testing
