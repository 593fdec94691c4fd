#pragma once
// What the control tests share on the headless backend: the sizes the toolkit's layouts follow, a
// panel to disable controls through, and one open host window (tests/support/host_window.h) per case.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "tests/support/host_window.h"
#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace Winlet::testing {

// The sizes the toolkit's layouts follow, measured in the headless font on the screen's device
// context: with the Cairo driver's DejaVu Sans 10 a line of a field is 17 high, a control bar's cell
// 108 wide ("Verb and Nounor") and a bar 30 high ("TALL", 17 x 1.8, truncated).
struct FontSizes {
    int line = 0;
    int cell = 0;
    int bar = 0;
};
inline FontSizes font_sizes() {
    FontSizes sizes;
    sizes.line = text_extent_of(samples::edit_line).h;
    sizes.cell = text_extent_of(samples::cell).w;
    sizes.bar = text_extent_of(samples::tall).h * 18 / 10;
    return sizes;
}

// A control inside which others are painted, so that a test can disable a parent. It owns them.
class Panel final : public Control {
public:
    template <class T>
    T& add(const Rect& area) {
        auto control = std::make_unique<T>();
        T& added = *control;
        items.push_back({std::move(control), area});
        return added;
    }
    void paint(Canvas& canvas, const Rect& area) override {
        canvas.fill(area, scheme().background);
        for (auto& [item, at] : items)
            item->paint_child(canvas, at, this);
    }

private:
    std::vector<std::pair<std::unique_ptr<Control>, Rect>> items;
};

// Every test starts from a fresh headless backend and a fresh toolkit state with one open window.
class ControlsTest : public ::testing::Test, public PixelReader {
protected:
    void SetUp() override {
        backend = &platform::headless::install();
        _internal::OsState::instance().class_name = L"CanvasHost";
        window = DisplaySystem::open_main_window<HostWindow>(L"Host");
        ASSERT_TRUE(window);
        ASSERT_NE(window->handle(), nullptr);
        read_pixels_of(*window.get());
        backend->activate(window->handle());
    }
    void TearDown() override {
        DisplaySystem::instance().reset();
        _internal::OsState::reset();
    }

    HostWindow& host() { return *window.get(); }
    platform::WindowHandle handle() { return window->handle(); }
    // The darkest pixel (by its smallest channel) in a rectangle: where a caption is drawn, its
    // solid stems have the text colour itself.
    Rgb darkest(const Rect& r) {
        Rgb best{255, 255, 255};
        int best_level = 256 * 3;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const Rgb p = at(x, y);
                const int level = p.red + p.green + p.blue;
                if (level < best_level) {
                    best_level = level;
                    best = p;
                }
            }
        return best;
    }

    platform::headless::HeadlessBackend* backend = nullptr;
    tetherref<HostWindow> window;
};

}  // namespace Winlet::testing
