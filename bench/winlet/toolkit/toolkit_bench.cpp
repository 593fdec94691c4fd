// Repainting a window of 30 ready-made controls on the headless backend: the incremental repaint
// after one button changed (what every click and every animation step costs) against the full
// repaint of the whole window (what an expose costs).

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "winlet/controls/button.h"
#include "winlet/controls/control_bar.h"
#include "winlet/controls/edit_field.h"
#include "winlet/controls/static_text.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace {

namespace pf = Winlet::platform;
using Winlet::Rect;

// Six buttons in a bar.
class ButtonBar final : public Winlet::ControlBar {
public:
    ButtonBar() {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i].text = L"Button " + std::to_wstring(i + 1);
            item_list->push_back(&buttons[i]);
        }
    }
    std::array<Winlet::Button, 6> buttons;
};

// Three bars of six buttons (21 controls), six labels and three edit fields: 30 controls.
class ThirtyControls final : public Winlet::Window {
public:
    ThirtyControls() {
        rect.set(pf::cw_usedefault, 0, 660, 300);
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i].text = L"Label " + std::to_wstring(i + 1);
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i].configure(std::to_wstring(100 * (i + 1)), L"", true, pf::es_number);
    }
    void paint(Winlet::Canvas& canvas, const Rect& area) override {
        canvas.fill(area, scheme().background);
        const std::int32_t line = Winlet::bar_height(canvas);
        for (std::size_t i = 0; i < bars.size(); ++i)
            bars[i].paint_child(canvas, Rect{0, std::int32_t(i) * line, area.w, line}, this);
        const std::int32_t y = 3 * line + 8;
        for (std::size_t i = 0; i < labels.size(); ++i)
            labels[i].paint_child(canvas, Rect{8 + std::int32_t(i) * 108, y, 100, line}, this);
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i].paint_child(canvas, Rect{8 + std::int32_t(i) * 216, y + line + 8, 200, line}, this);
    }

    std::array<ButtonBar, 3> bars;
    std::array<Winlet::StaticText, 6> labels;
    std::array<Winlet::EditField, 3> fields;
};

// A fresh backend and toolkit state with the window open, dropped again at the end.
struct OpenWindow {
    OpenWindow() {
        backend = &pf::headless::install();
        Winlet::_internal::OsState::instance().class_name = L"CanvasHost";
        window = Winlet::DisplaySystem::open_main_window<ThirtyControls>(L"Bench");
        backend->activate(window->handle());
    }
    ~OpenWindow() {
        Winlet::DisplaySystem::instance().reset();
        Winlet::_internal::OsState::reset();
    }
    pf::headless::HeadlessBackend* backend;
    tetherref<ThirtyControls> window;
};

void BM_RepaintOneChangedButton(benchmark::State& state) {
    OpenWindow open;
    ThirtyControls& window = *open.window.get();
    Winlet::Button& button = window.bars[1].buttons[2];
    for (auto _ : state) {
        button.state = button.state == Winlet::Button::released ? Winlet::Button::pressed : Winlet::Button::released;
        button.invalidate(true);
        window.repaint_now();
    }
}
BENCHMARK(BM_RepaintOneChangedButton)->Unit(benchmark::kMicrosecond);

void BM_RepaintWholeWindow(benchmark::State& state) {
    OpenWindow open;
    const pf::WindowHandle handle = open.window->handle();
    for (auto _ : state) {
        pf::invalidate_rect(handle, nullptr, false);
        pf::update_window(handle);
    }
}
BENCHMARK(BM_RepaintWholeWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
