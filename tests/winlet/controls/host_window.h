#pragma once
// A window for the control tests on the headless backend: it owns the controls a test adds, paints
// them at the rectangles given (in the order added) and records the commands that reach it.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "winlet/toolkit/control.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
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
    const platform::DcHandle screen = platform::get_dc(nullptr);
    const platform::FontHandle previous = platform::select_object(screen, _internal::toolkit_font());
    FontSizes sizes;
    sizes.line = platform::text_extent(screen, samples::edit_line).h;
    sizes.cell = platform::text_extent(screen, samples::cell).w;
    sizes.bar = platform::text_extent(screen, samples::tall).h * 18 / 10;
    platform::select_object(screen, previous);
    platform::release_dc(nullptr, screen);
    return sizes;
}

class HostWindow final : public Window {
public:
    std::vector<Control*> commands;

    // Adds a control painted at area from the next paint on.
    template <class T>
    T& add(const Rect& area) {
        auto control = std::make_unique<T>();
        T& added = *control;
        children.push_back({std::move(control), area});
        return added;
    }
    // Moves an added control to another area.
    void place(Control& control, const Rect& area) {
        for (auto& child : children)
            if (child.control.get() == &control)
                child.area = area;
    }
    // Lays the window out again and repaints it at once, as after a change of layout.
    void relayout() {
        invalidate(true);
        repaint_now();
    }

    void paint(Canvas& canvas, const Rect& area) override {
        canvas.fill(area, scheme().background);
        for (auto& child : children)
            child.control->paint_child(canvas, child.area, this);
    }
    bool on_command(CommandEvent* event) override {
        commands.push_back(event->source);
        return true;
    }

private:
    struct Child {
        std::unique_ptr<Control> control;
        Rect area;
    };
    std::vector<Child> children;
};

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
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &platform::headless::install();
        _internal::OsState::instance().class_name = L"CanvasHost";
        window = DisplaySystem::open_main_window<HostWindow>(L"Host");
        ASSERT_TRUE(window);
        ASSERT_NE(window->handle(), nullptr);
        backend->activate(window->handle());
    }
    void TearDown() override {
        DisplaySystem::instance().reset();
        _internal::OsState::reset();
    }

    HostWindow& host() { return *window.get(); }
    platform::WindowHandle handle() { return window->handle(); }
    Rgb pixel(int x, int y) { return Rgb::of(backend->pixel(handle(), x, y)); }
    // The darkest pixel (by its smallest channel) in a rectangle: where a caption is drawn, its
    // solid stems have the text colour itself.
    Rgb darkest(const Rect& r) {
        Rgb best{255, 255, 255};
        int best_level = 256 * 3;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const Rgb p = pixel(x, y);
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

namespace Winlet {
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
}  // namespace Winlet
