#pragma once
// What the tests of the toolkit's controls and of the two views share on the headless backend:
// reading a window's pixels in the coordinates of one of its controls, text extents in the toolkit
// font, a window that hosts the controls and drawing a test gives it, and a window that hosts a
// diagram (or several controls laid out as one) built from the test's arguments. Only Winlet is
// known here; the views' tests bring their own controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/window.h"

namespace Winlet {
// GoogleTest prints colours as (red, green, blue).
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
}  // namespace Winlet

namespace Winlet::testing {

// A pixel of what the window of control shows, at (x, y) in the control's own coordinates (as in its
// back buffer, where it paints into one); a window's own pixels are in its client coordinates.
inline Rgb pixel_of(const Control& control, int x, int y) {
    const Window* window = control.root();
    const bool is_window = window == &control;
    const int left = is_window ? 0 : control.rect.x;
    const int top = is_window ? 0 : control.rect.y;
    return Rgb::of(platform::headless::current().pixel(window->handle(), left + x, top + y));
}

// A rectangle as (x, y, w, h), comparable and printable.
inline std::vector<std::int32_t> box(const Rect& r) { return {r.x, r.y, r.w, r.h}; }

// Reads the pixels of one control (or window) given once, so that a test can write at(x, y).
class PixelReader {
public:
    // From now on at(x, y) reads control's pixels; it must stay alive while they are read.
    void read_pixels_of(const Control& control) { source = &control; }

    Rgb at(int x, int y) const { return pixel_of(*source, x, y); }
    static Rgb at(const Control& control, int x, int y) { return pixel_of(control, x, y); }
    // How many pixels of a rectangle differ from colour.
    int differing(const Rect& r, Rgb colour) const {
        int count = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                count += at(x, y) == colour ? 0 : 1;
        return count;
    }
    // The pixels of a rectangle, row by row.
    std::vector<Rgb> picture(const Rect& r) const {
        std::vector<Rgb> pixels;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                pixels.push_back(at(x, y));
        return pixels;
    }
    // The leftmost and rightmost columns of a rectangle that hold a pixel for which ink is true;
    // (-1, -1) when there is none.
    std::pair<int, int> columns_where(const Rect& r, const std::function<bool(Rgb)>& ink) const {
        std::pair<int, int> found{-1, -1};
        for (int x = r.x; x < r.x + r.w; ++x)
            for (int y = r.y; y < r.y + r.h; ++y)
                if (ink(at(x, y))) {
                    if (found.first < 0) found.first = x;
                    found.second = x;
                    break;
                }
        return found;
    }
    // The whole picture of a control, row by row.
    static std::vector<Rgb> picture(const Control& control) {
        std::vector<Rgb> pixels;
        for (int y = 0; y < control.rect.h; ++y)
            for (int x = 0; x < control.rect.w; ++x)
                pixels.push_back(pixel_of(control, x, y));
        return pixels;
    }

private:
    const Control* source = nullptr;
};

// The extent of a text in the toolkit font on the screen's device context, as the toolkit's layouts
// and the tooltip measure it.
inline platform::Size text_extent_of(std::wstring_view text) {
    const platform::DcHandle screen = platform::get_dc(nullptr);
    const platform::FontHandle previous = platform::select_object(screen, _internal::toolkit_font());
    const platform::Size extent = platform::text_extent(screen, text);
    platform::select_object(screen, previous);
    platform::release_dc(nullptr, screen);
    return extent;
}

// A text drawn on its own in the toolkit font, in ink on ground, with its extent's top left corner at
// (margin, margin) of a bitmap that leaves margin pixels around the extent, so that ink the glyphs
// put past the extent shows too: its pixels row by row.
struct DrawnText {
    static constexpr int margin = 6;
    int w = 1;  // the bitmap's size
    int h = 1;
    platform::Size extent;
    std::vector<platform::ColorRef> pixels;
};
inline DrawnText draw_alone(std::wstring_view text, platform::ColorRef ground, platform::ColorRef ink) {
    namespace pf = platform;
    const pf::Size extent = text_extent_of(text);
    DrawnText drawn;
    const int m = DrawnText::margin;
    drawn.extent = extent;
    drawn.w = extent.w + 2 * m;
    drawn.h = extent.h + 2 * m;
    const pf::DcHandle screen = pf::get_dc(nullptr);
    const pf::DcHandle dc = pf::create_compatible_dc(screen);
    const pf::BitmapHandle bitmap = pf::create_compatible_bitmap(screen, drawn.w, drawn.h);
    pf::release_dc(nullptr, screen);
    const pf::BitmapHandle initial_bitmap = pf::select_object(dc, bitmap);
    const pf::FontHandle initial_font = pf::select_object(dc, _internal::toolkit_font());
    for (int y = 0; y < drawn.h; ++y)
        for (int x = 0; x < drawn.w; ++x)
            pf::set_pixel(dc, x, y, ground);
    pf::set_bk_mode(dc, pf::BackgroundMode::transparent);
    pf::set_text_color(dc, ink);
    pf::draw_text(dc, text, {m, m, m + extent.w, m + extent.h}, pf::dt_left, {0, 0, drawn.w, drawn.h});
    for (int y = 0; y < drawn.h; ++y)
        for (int x = 0; x < drawn.w; ++x)
            drawn.pixels.push_back(pf::get_pixel(dc, x, y));
    pf::select_object(dc, initial_font);
    pf::select_object(dc, initial_bitmap);
    pf::delete_object(bitmap);
    pf::delete_dc(dc);
    return drawn;
}

// Whether a window shows text in ink, and nothing else, inside within (client coordinates): the
// glyphs as the toolkit font draws them in that colour on the rectangle's ground (its most common
// colour), pixel for pixel, somewhere in the rectangle, and every other pixel of it the ground. With
// origin given, the text must lie there: the top left corner of its extent, so that blanks at its
// start, which draw nothing, count too. This reads what a user sees, whatever the program holds.
inline ::testing::AssertionResult shows_text(platform::WindowHandle window, const Rect& within, std::wstring_view text,
                                             Rgb ink_colour, std::optional<platform::Point> origin = std::nullopt) {
    namespace pf = platform;
    const pf::headless::HeadlessBackend& backend = pf::headless::current();
    std::vector<pf::ColorRef> shown;
    std::map<pf::ColorRef, int> counts;
    for (int y = within.y; y < within.y + within.h; ++y)
        for (int x = within.x; x < within.x + within.w; ++x) {
            shown.push_back(backend.pixel(window, x, y));
            ++counts[shown.back()];
        }
    if (shown.empty()) return ::testing::AssertionFailure() << "an empty rectangle shows nothing";
    pf::ColorRef ground = counts.begin()->first;
    for (const auto& [colour, count] : counts)
        if (count > counts[ground]) ground = colour;
    const pf::ColorRef ink = ink_colour.value();

    // The text as the font draws it in that ink on that ground, and the box of its inked pixels.
    const DrawnText alone = draw_alone(text, ground, ink);
    const int w = alone.w;
    const std::vector<pf::ColorRef>& drawn = alone.pixels;
    int left = alone.w, top = alone.h, right = -1, bottom = -1;
    for (int y = 0; y < alone.h; ++y)
        for (int x = 0; x < alone.w; ++x)
            if (drawn[std::size_t(y * w + x)] != ground) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const std::string name = "\"" + std::string(text.begin(), text.end()) + "\"";
    if (right < 0) return ::testing::AssertionFailure() << name << " draws nothing to look for";

    const auto at = [&](int x, int y) { return shown[std::size_t((y - within.y) * within.w + (x - within.x))]; };
    const int box_w = right - left + 1;
    const int box_h = bottom - top + 1;
    for (int oy = within.y; oy + box_h <= within.y + within.h; ++oy)
        for (int ox = within.x; ox + box_w <= within.x + within.w; ++ox) {
            bool same = true;
            for (int y = 0; same && y < box_h; ++y)
                for (int x = 0; same && x < box_w; ++x)
                    same = at(ox + x, oy + y) == drawn[std::size_t((top + y) * w + left + x)];
            if (!same) continue;
            for (int y = within.y; y < within.y + within.h; ++y)
                for (int x = within.x; x < within.x + within.w; ++x) {
                    const bool in_text = ox <= x && x < ox + box_w && oy <= y && y < oy + box_h;
                    if (!in_text && at(x, y) != ground)
                        return ::testing::AssertionFailure()
                               << name << " shows with more beside it, at " << x << "," << y;
                }
            const pf::Point found{ox - left + DrawnText::margin, oy - top + DrawnText::margin};
            if (origin && (found.x != origin->x || found.y != origin->y))
                return ::testing::AssertionFailure() << name << " shows at " << found.x << "," << found.y
                                                     << " instead of " << origin->x << "," << origin->y;
            return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << name << " does not show in (" << within.x << ", " << within.y << ", "
                                         << within.w << ", " << within.h << ")";
}

// The pointer comes from ground (a point of window where nothing has a tooltip, so that any popup
// shown before goes) and rests at point for longer than the tooltip's delay: the popup then shown, or
// null when none is.
inline platform::WindowHandle tooltip_after_resting(platform::WindowHandle window, platform::Point point,
                                                    platform::Point ground) {
    platform::headless::HeadlessBackend& backend = platform::headless::current();
    backend.move_pointer(window, ground);
    backend.advance(400);
    backend.move_pointer(window, point);
    backend.advance(400);
    backend.pump();
    const std::vector<platform::WindowHandle> popups = backend.popups_of(window);
    return popups.size() == 1 ? popups.front() : nullptr;
}

// Whether a tooltip popup shows exactly text, in black inside its outline, starting 2 px in from its
// left and 1 px down, where the popup's face puts the start of a text it was measured for.
inline ::testing::AssertionResult tooltip_shows(platform::WindowHandle popup, std::wstring_view text) {
    if (popup == nullptr) return ::testing::AssertionFailure() << "no tooltip shows";
    const platform::Bounds frame = platform::get_window_rect(popup);
    return shows_text(popup, Rect{1, 1, frame.width() - 2, frame.height() - 2}, text, Rgb{0, 0, 0},
                      platform::Point{2, 1});
}

// A window for tests: it fills its client area with its ground (the scheme's background unless a
// test gives another), paints the controls a test adds at the rectangles given (in the order
// added), then runs the test's own drawing, and records the commands that reach it.
class HostWindow final : public Window {
public:
    using Painter = std::function<void(Canvas&, HostWindow&)>;

    HostWindow() = default;
    HostWindow(const Rect& at, Rgb ground) : ground(ground) { rect = at; }

    // Adds a control, made from args, painted at area from the next paint on. The window owns it.
    template <class T, class... Args>
    T& add(const Rect& area, Args&&... args) {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *control;
        children.push_back({std::move(control), area});
        return added;
    }
    // Moves an added control to another area.
    void place(Control& control, const Rect& area) {
        for (auto& child : children)
            if (child.control.get() == &control) child.area = area;
    }
    // Lays the window out again and repaints it at once, as after a change of layout.
    void relayout() {
        invalidate(true);
        repaint_now();
    }
    // Runs painter on every paint from now on and repaints at once.
    void show(Painter drawing) {
        painter = std::move(drawing);
        relayout();
    }

    void paint(Canvas& canvas, const Rect& area) override {
        canvas.fill(area, ground.value_or(scheme().background));
        for (auto& child : children)
            child.control->paint_child(canvas, child.area, this);
        if (painter) painter(canvas, *this);
    }
    bool on_command(CommandEvent* event) override {
        commands.push_back(event->source);
        return true;
    }

    std::optional<Rgb> ground;
    Painter painter;
    std::vector<Control*> commands;

private:
    struct Child {
        std::unique_ptr<Control> control;
        Rect area;
    };
    std::vector<Child> children;
};

// A notification that reached a window: its code and detail.
struct Notice {
    NotifyCode code;
    std::int32_t detail;
};

// A window hosting Hosted, whose members are the controls of a diagram built from the window's
// arguments and whose lay_out(canvas, window) paints them as the window's children. The window
// fills its client area with a grey unlike the diagrams' grounds and records every notification
// that reaches it.
template <class Hosted>
class DiagramHost final : public Window, public Hosted {
public:
    static constexpr Rgb ground{240, 240, 240};

    template <class... Args>
    explicit DiagramHost(const Rect& frame, Args&&... args) : Hosted(std::forward<Args>(args)...) {
        rect = frame;
    }

    void paint(Canvas& canvas, const Rect& area) override {
        canvas.fill(area, ground);
        Hosted::lay_out(canvas, *this);
    }
    bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override {
        notices.push_back({code, detail});
        return Window::on_notify(code, info, detail, extra);
    }

    // The details of the notifications of one code, in order.
    std::vector<std::int32_t> details_of(NotifyCode code) const {
        std::vector<std::int32_t> details;
        for (const Notice& notice : notices)
            if (notice.code == code) details.push_back(notice.detail);
        return details;
    }

    std::vector<Notice> notices;
};

}  // namespace Winlet::testing
