// The drawing layer on the headless backend: filling a window-sized back buffer, blitting it to a
// window, drawing many small outlined rectangles, discs and text, and the platform's ellipses and
// wide lines.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "winlet/drawing/back_buffer.h"
#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"

namespace {

namespace pf = Winlet::platform;
using Winlet::Rect;
using Winlet::Rgb;

constexpr int width = 1000;
constexpr int height = 600;

// A fresh backend and toolkit state for each benchmark, dropped again at its end.
struct Headless {
    Headless() {
        Winlet::_internal::OsState::reset();
        pf::headless::install();
    }
    ~Headless() { Winlet::_internal::OsState::reset(); }
};

void BM_FillBackBuffer(benchmark::State& state) {
    Headless headless;
    Winlet::BackBuffer buffer;
    buffer.resize(width, height);
    Winlet::Canvas canvas;
    buffer.attach(canvas);
    std::uint8_t shade = 0;
    for (auto _ : state) {
        canvas.fill(canvas.area, Rgb{shade, 200, 100});
        ++shade;
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_FillBackBuffer)->Unit(benchmark::kMicrosecond);

void BM_BlitBackBufferToWindow(benchmark::State& state) {
    Headless headless;
    pf::register_class({L"BenchHost", pf::default_window_proc, nullptr});
    pf::CreateInfo info;
    info.class_name = L"BenchHost";
    info.x = 0;
    info.y = 0;
    info.w = width;
    info.h = height;
    const pf::WindowHandle window = pf::create_window(info);

    Winlet::BackBuffer buffer;
    buffer.resize(width, height);
    Winlet::Canvas canvas;
    buffer.attach(canvas);
    canvas.fill(canvas.area, Rgb{30, 60, 90});

    Winlet::Canvas target;
    target.parms = std::make_unique<Winlet::_internal::win_canvas_parms>();
    target.parms->dc = pf::get_dc(window);
    target.area.set(0, 0, width, height);
    for (auto _ : state)
        buffer.blit_to(target, 0, 0);
    state.SetItemsProcessed(state.iterations() * width * height);
    pf::release_dc(window, target.parms->dc);
    pf::destroy_window(window);
}
BENCHMARK(BM_BlitBackBufferToWindow)->Unit(benchmark::kMicrosecond);

// 1000 outlined 12 x 10 rectangles in a 50 x 20 grid, with one scoped pen, as a diagram draws its
// items.
void BM_OutlineThousandRects(benchmark::State& state) {
    Headless headless;
    Winlet::BackBuffer buffer;
    buffer.resize(width, height);
    Winlet::Canvas canvas;
    buffer.attach(canvas);
    for (auto _ : state) {
        Winlet::PenScope pen(canvas);
        pen.set(Rgb{0, 0, 0}, 1);
        for (int i = 0; i < 1000; ++i)
            canvas.outline(Rect{(i % 50) * 20, (i / 50) * 30, 12, 10});
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OutlineThousandRects)->Unit(benchmark::kMicrosecond);

// The same rectangles filled (outline in their own colour): each fill makes and deletes a pen and a
// brush.
void BM_FillThousandRects(benchmark::State& state) {
    Headless headless;
    Winlet::BackBuffer buffer;
    buffer.resize(width, height);
    Winlet::Canvas canvas;
    buffer.attach(canvas);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            canvas.fill(Rect{(i % 50) * 20, (i / 50) * 30, 12, 10}, Rgb{200, 40, 40});
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FillThousandRects)->Unit(benchmark::kMicrosecond);

// A memory DC on a window-sized bitmap, white, for the platform's own shape calls.
struct ShapeSurface {
    Headless headless;
    pf::DcHandle dc = pf::create_compatible_dc(nullptr);
    pf::BitmapHandle bitmap = pf::create_compatible_bitmap(dc, width, height);
    ShapeSurface() { pf::select_object(dc, bitmap); }
    ~ShapeSurface() {
        pf::delete_dc(dc);
        pf::delete_object(bitmap);
    }
};

// 100 discs with a 1-px outline, boxes of 8 to 57 px at places all over the surface, as the diagram
// draws its dogs' rings and halos.
void BM_HundredOutlinedEllipses(benchmark::State& state) {
    ShapeSurface surface;
    pf::PenHandle pen = pf::create_pen(pf::PenStyle::solid, 1, pf::rgb(120, 120, 0));
    pf::BrushHandle brush = pf::create_solid_brush(pf::rgb(200, 40, 40));
    pf::select_object(surface.dc, pen);
    pf::select_object(surface.dc, brush);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            const int size = 8 + i % 50, x = (i * 97) % (width - 60), y = (i * 61) % (height - 60);
            pf::ellipse(surface.dc, x, y, x + size, y + size + i % 3);
        }
    state.SetItemsProcessed(state.iterations() * 100);
    pf::delete_object(pen);
    pf::delete_object(brush);
}
BENCHMARK(BM_HundredOutlinedEllipses)->Unit(benchmark::kMicrosecond);

// 100 lines with a 2-px pen, 20 to 300 px long at every angle, as the diagram draws the followed
// dog's line.
void BM_HundredWideLines(benchmark::State& state) {
    ShapeSurface surface;
    pf::PenHandle pen = pf::create_pen(pf::PenStyle::solid, 2, pf::rgb(0, 0, 0));
    pf::select_object(surface.dc, pen);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            const int x = 320 + (i * 37) % 300, y = 150 + (i * 53) % 250;
            pf::move_to(surface.dc, x, y);
            pf::line_to(surface.dc, x + (i * 71) % 300 - 150, y + (i * 29) % 300 - 150);
        }
    state.SetItemsProcessed(state.iterations() * 100);
    pf::delete_object(pen);
}
BENCHMARK(BM_HundredWideLines)->Unit(benchmark::kMicrosecond);

// Centred text as every button and label draws it.
void BM_DrawCentredText(benchmark::State& state) {
    Headless headless;
    Winlet::BackBuffer buffer;
    buffer.resize(200, 40);
    Winlet::Canvas canvas;
    buffer.attach(canvas);
    for (auto _ : state)
        canvas.draw_text(L"Verb and Noun", Rect{0, 0, 200, 40}, pf::dt_center | pf::dt_vcenter);
}
BENCHMARK(BM_DrawCentredText)->Unit(benchmark::kMicrosecond);

// A text never measured before, as a changing count is: the text is laid out afresh each time.
void BM_MeasureNewText(benchmark::State& state) {
    Headless headless;
    Winlet::BackBuffer buffer;
    buffer.resize(200, 40);
    std::int64_t count = 1000000;
    for (auto _ : state) {
        const std::wstring text = L"Ave: " + std::to_wstring(++count);
        benchmark::DoNotOptimize(pf::text_extent(buffer.parms->dc, text));
    }
}
BENCHMARK(BM_MeasureNewText)->Unit(benchmark::kMicrosecond);

// Outlined discs of 30 x 30 px, as the rings around the dogs of an encounter, at changing places.
void BM_Discs(benchmark::State& state) {
    Headless headless;
    Winlet::BackBuffer buffer;
    buffer.resize(width, height);
    const pf::DcHandle dc = buffer.parms->dc;
    const pf::PenHandle pen = pf::create_pen(pf::PenStyle::solid, 1, Rgb{120, 120, 0}.value());
    const pf::BrushHandle brush = pf::create_solid_brush(Rgb{0, 255, 0}.value());
    const pf::PenHandle previous_pen = pf::select_object(dc, pen);
    const pf::BrushHandle previous_brush = pf::select_object(dc, brush);
    int i = 0;
    for (auto _ : state) {
        const int x = 40 + (i * 37) % (width - 80), y = 40 + (i * 53) % (height - 80);
        pf::ellipse(dc, x, y, x + 30, y + 30);
        ++i;
    }
    pf::select_object(dc, previous_pen);
    pf::select_object(dc, previous_brush);
    pf::delete_object(pen);
    pf::delete_object(brush);
}
BENCHMARK(BM_Discs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
