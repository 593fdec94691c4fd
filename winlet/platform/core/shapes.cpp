// Rectangles, rounded rectangles, ellipses, lines and text, drawn like GDI (see dc.h for the rules).
// The rectangles and 1-px lines are written here; the other shapes and text go to the raster driver.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/drawing.h"

namespace Winlet::platform {

namespace {

void normalise(int& left, int& top, int& right, int& bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}

// Any int is a valid coordinate (a caller may pass a placeholder such as cw_usedefault). Far-off
// edges are brought in to where a driver's fixed-point coordinates still hold them; no surface
// reaches there, and the differences of two edges cannot overflow.
constexpr int far_edge = 1 << 22;
int bring_in(int edge) { return std::clamp(edge, -far_edge, far_edge); }

// A rectangle with a solid or hollow brush and a 1-px or null pen, written straight into the image.
// The pen's outline is the ring of
// the rectangle's outermost pixels (all of it when the rectangle is one pixel wide or high); the brush
// fills what lies inside the ring, or up to right - 1 and bottom - 1 with the null pen.
bool fast_rectangle(DeviceContext& dc, int left, int top, int right, int bottom) {
    normalise(left, top, right, bottom);
    const int l = bring_in(left), t = bring_in(top), r = bring_in(right), b = bring_in(bottom);
    const DcState& s = dc.state;
    if (!has_pen(s)) {
        if (!has_brush(s)) return dc.surface() != nullptr;
        const Rect inside{l, t, r - 1 - l, b - 1 - t};
        return fill_rects(dc, &inside, 1, s.brush->colour);
    }
    if (r - l <= 2 || b - t <= 2) {
        // Nothing lies inside the ring.
        const Rect all{l, t, r - l, b - t};
        return fill_rects(dc, &all, 1, s.pen->colour);
    }
    if (has_brush(s)) {
        const Rect inside{l + 1, t + 1, r - l - 2, b - t - 2};
        if (!fill_rects(dc, &inside, 1, s.brush->colour)) return false;
    }
    const Rect ring[] = {
        {l, t, r - l, 1}, {l, b - 1, r - l, 1}, {l, t + 1, 1, b - t - 2}, {r - 1, t + 1, 1, b - t - 2}};
    return fill_rects(dc, ring, 4, s.pen->colour);
}

// Moves a DC's coordinates to its surface.
void to_device(const DeviceContext& dc, int& left, int& top, int& right, int& bottom) {
    if (dc.origin.x == 0 && dc.origin.y == 0) return;
    left = device_x(dc, left);
    right = device_x(dc, right);
    top = device_y(dc, top);
    bottom = device_y(dc, bottom);
}

// The box of a shape drawn by the raster driver: in order and brought in.
struct Box {
    int left, top, right, bottom;
};
Box driver_box(int left, int top, int right, int bottom) {
    normalise(left, top, right, bottom);
    return {bring_in(left), bring_in(top), bring_in(right), bring_in(bottom)};
}

// Notes on the DC's surface that a shape drawn by the raster driver may have changed the pixels of
// the box (device coordinates, right and bottom exclusive) grown by grow on every side, as far as
// the DC draws.
void note_drawn(DeviceContext& dc, int left, int top, int right, int bottom, int grow) {
    Image* surface = dc.surface();
    if (!surface) return;
    const std::int64_t l = std::int64_t(std::min(left, right)) - grow, t = std::int64_t(std::min(top, bottom)) - grow;
    const std::int64_t r = std::int64_t(std::max(left, right)) + grow, b = std::int64_t(std::max(top, bottom)) + grow;
    const Rect box{
        int(std::clamp<std::int64_t>(l, -far_edge, far_edge)), int(std::clamp<std::int64_t>(t, -far_edge, far_edge)),
        int(std::clamp<std::int64_t>(r - l, 0, 2 * far_edge)), int(std::clamp<std::int64_t>(b - t, 0, 2 * far_edge))};
    for (const Rect& c : dc.drawable_rects())
        surface->note_changed(intersection(box, c));
}

// How far a shape's outline may reach beyond its box: half a wide pen, and a pixel of blending.
int outline_reach(const DeviceContext& dc) { return (has_pen(dc.state) ? dc.state.pen->width : 0) + 1; }

}  // namespace

bool rectangle(DcHandle dc, int left, int top, int right, int bottom) {
    if (!is_dc(dc)) return false;
    to_device(*dc, left, top, right, bottom);
    if (!has_pen(dc->state) || dc->state.pen->width == 1) return fast_rectangle(*dc, left, top, right, bottom);
    if (!dc->surface()) return false;
    const Box box = driver_box(left, top, right, bottom);
    raster_driver().wide_rectangle(*dc, box.left, box.top, box.right, box.bottom);
    note_drawn(*dc, box.left, box.top, box.right, box.bottom, outline_reach(*dc));
    return true;
}

bool round_rect(DcHandle dc, int left, int top, int right, int bottom, int ellipse_w, int ellipse_h) {
    if (!is_dc(dc) || !dc->surface()) return false;
    to_device(*dc, left, top, right, bottom);
    const Box box = driver_box(left, top, right, bottom);
    // The corners are rounded from the left edge that was asked for: where it had to be brought in,
    // the corner ellipse would lie beyond the brought-in edge, and the corners stay square.
    if (box.left != std::min(left, right)) ellipse_w = ellipse_h = 0;
    raster_driver().round_rect(*dc, box.left, box.top, box.right, box.bottom, std::abs(ellipse_w), std::abs(ellipse_h));
    note_drawn(*dc, box.left, box.top, box.right, box.bottom, outline_reach(*dc));
    return true;
}

bool ellipse(DcHandle dc, int left, int top, int right, int bottom) {
    if (!is_dc(dc) || !dc->surface()) return false;
    to_device(*dc, left, top, right, bottom);
    const Box box = driver_box(left, top, right, bottom);
    raster_driver().ellipse(*dc, box.left, box.top, box.right, box.bottom);
    note_drawn(*dc, box.left, box.top, box.right, box.bottom, outline_reach(*dc));
    return true;
}

namespace {

// Text is drawn without tab stops, as GDI draws it without its tab flag: a tab takes one glyph's
// advance, the width of a blank, on every driver (one would expand it to a tab stop, another show
// the font's box for a missing glyph).
std::wstring_view without_tabs(std::wstring_view text, std::wstring& storage) {
    if (text.find(L'\t') == std::wstring_view::npos) return text;
    storage.assign(text);
    std::replace(storage.begin(), storage.end(), L'\t', L' ');
    return storage;
}

}  // namespace

Size text_extent(DcHandle dc, std::wstring_view text) {
    if (!is_dc(dc)) return {};
    std::wstring storage;
    return raster_driver().text_extent(dc_font(*dc), without_tabs(text, storage));
}

int draw_text(DcHandle dc, std::wstring_view text, Bounds rect, std::uint32_t format) {
    return draw_text(dc, text, rect, format, rect);
}

int draw_text(DcHandle dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip) {
    if (!is_dc(dc)) return 0;
    to_device(*dc, rect.left, rect.top, rect.right, rect.bottom);
    to_device(*dc, clip.left, clip.top, clip.right, clip.bottom);
    std::wstring storage;
    // The text is clipped to clip, and so is the background of an opaque one.
    note_drawn(*dc, clip.left, clip.top, clip.right, clip.bottom, 0);
    return raster_driver().draw_text(*dc, without_tabs(text, storage), rect, format, clip);
}

namespace {

// Bresenham's walk from one point towards another, one pixel a step; done() once it reaches the end
// point, which it never draws.
struct LineWalk {
    LineWalk(Point from, Point to)
        : dx(std::abs(to.x - from.x)),
          sx(from.x < to.x ? 1 : -1),
          dy(-std::abs(to.y - from.y)),
          sy(from.y < to.y ? 1 : -1),
          err(dx + dy),
          x(from.x),
          y(from.y),
          end(to) {}

    // One step; says along which axes it moved.
    void step(bool& along_x, bool& along_y) {
        const int e2 = 2 * err;
        along_x = e2 >= dy;
        along_y = e2 <= dx;
        if (along_x) {
            err += dy;
            x += sx;
        }
        if (along_y) {
            err += dx;
            y += sy;
        }
    }
    bool done() const { return x == end.x && y == end.y; }

    int dx, sx, dy, sy, err;
    int x, y;
    Point end;
};

// A slanted line on a DC that draws on one rectangle c (the usual case): each pixel of the line is
// set where it lies inside c, without collecting rectangles.
void slanted_line_in(Image& surface, const Rect& c, Point from, Point to, std::uint32_t pixel) {
    LineWalk walk(from, to);
    const Rect box{std::min(from.x, to.x), std::min(from.y, to.y), walk.dx + 1, -walk.dy + 1};
    const Rect touched = intersection(box, c);
    if (touched.width <= 0) return;
    surface.note_changed_within(touched);
    bool along_x = false, along_y = false;
    if (touched == box) {
        // All of the line lies where the DC draws (the usual case): the pixels are set run by run,
        // with no test of where they lie. The walk's pixels on minor step m are its major steps
        // from ceil((2m - 1) * major / (2 * minor)) (0 for m = 0) up to the next run's start, so
        // the runs' ends follow from one division's quotient and remainder carried along.
        const bool shallow = walk.dx >= -walk.dy;
        const std::int64_t major = shallow ? walk.dx : -walk.dy, minor = shallow ? -walk.dy : walk.dx;
        const std::int64_t den = 2 * minor, step_q = (2 * major) / den, step_r = (2 * major) % den;
        std::int64_t q = major / den, r = major % den, k = 0;
        const std::ptrdiff_t down = std::ptrdiff_t(walk.sy) * surface.width();
        std::uint32_t* at = surface.row(walk.y) + walk.x;
        while (k < major) {
            const std::int64_t next = std::min(major, q + (r > 0 ? 1 : 0));
            const std::ptrdiff_t run = std::ptrdiff_t(next - k);
            // The pointer moves on only to pixels of the line (never past the image).
            if (shallow) {
                std::fill_n(walk.sx > 0 ? at : at - run + 1, run, pixel);
                if (next == major) break;
                at += walk.sx * run + down;
            } else {
                for (std::ptrdiff_t i = 0; i < run; ++i) {
                    *at = pixel;
                    if (i + 1 < run) at += down;
                }
                if (next == major) break;
                at += down + walk.sx;
            }
            k = next;
            q += step_q;
            r += step_r;
            if (r >= den) {
                ++q;
                r -= den;
            }
        }
        return;
    }
    // Part of the line lies outside c: the walk starts where the line enters c along its major axis
    // (the axis it steps along every time), and stops where it leaves it. Bresenham's walk has a
    // closed form: after k steps along the major axis it has made floor((2k * minor + major) /
    // (2 * major)) steps along the minor one, which gives its position and error term at any step.
    const bool shallow = walk.dx >= -walk.dy;
    const std::int64_t major = shallow ? walk.dx : -walk.dy, minor = shallow ? -walk.dy : walk.dx;
    const auto minor_steps = [&](std::int64_t k) { return (2 * k * minor + major) / (2 * major); };
    // The steps k (0 <= k < major: the end point is not drawn) whose major coordinate lies in c.
    const std::int64_t start = shallow ? from.x : from.y, step = shallow ? walk.sx : walk.sy;
    const std::int64_t low = shallow ? c.x : c.y, high = low + (shallow ? c.width : c.height) - 1;
    std::int64_t first = step > 0 ? low - start : start - high, last = step > 0 ? high - start : start - low;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, major - 1);
    if (first > last) return;
    // The minor coordinate moves one way only: if it lies on one side of c at both ends of those
    // steps, no pixel of theirs is in c.
    const std::int64_t minor_start = shallow ? from.y : from.x, minor_step = shallow ? walk.sy : walk.sx;
    const std::int64_t minor_low = shallow ? c.y : c.x, minor_high = minor_low + (shallow ? c.height : c.width) - 1;
    const std::int64_t at_first = minor_start + minor_step * minor_steps(first);
    const std::int64_t at_last = minor_start + minor_step * minor_steps(last);
    if (std::max(at_first, at_last) < minor_low || std::min(at_first, at_last) > minor_high) return;
    const std::int64_t moved = minor_steps(first);
    const std::int64_t x_steps = shallow ? first : moved, y_steps = shallow ? moved : first;
    walk.x = int(from.x + walk.sx * x_steps);
    walk.y = int(from.y + walk.sy * y_steps);
    walk.err = int(walk.dx + walk.dy + walk.dy * x_steps + walk.dx * y_steps);
    // Unsigned differences: a pixel far off the surface cannot overflow them.
    const unsigned left = unsigned(c.x), top = unsigned(c.y), cw = unsigned(c.width), ch = unsigned(c.height);
    for (std::int64_t k = first; k <= last; ++k) {
        if (unsigned(walk.x) - left < cw && unsigned(walk.y) - top < ch) surface.row(walk.y)[walk.x] = pixel;
        walk.step(along_x, along_y);
    }
}

// Any other line: consecutive pixels in one row (a shallow line) or one column (a steep one) are
// joined into one rectangle, so that a horizontal or vertical line is a single rectangle and any other
// has one rectangle per step of its minor axis; the rectangles are filled through the DC's clip.
void line_as_runs(DeviceContext& dc, Point from, Point to, ColorRef colour) {
    LineWalk walk(from, to);
    const bool shallow = walk.dx >= -walk.dy;
    // Kept between calls: a paint draws thousands of lines.
    static std::vector<Rect> runs;
    runs.clear();
    Rect run{walk.x, walk.y, 1, 1};
    bool along_x = false, along_y = false;
    for (;;) {
        walk.step(along_x, along_y);
        if (walk.done()) break;
        if (shallow && !along_y) {
            // One more pixel in the row (the line moved along x only).
            if (walk.sx < 0) run.x = walk.x;
            ++run.width;
        } else if (!shallow && !along_x) {
            if (walk.sy < 0) run.y = walk.y;
            ++run.height;
        } else {
            runs.push_back(run);
            run = {walk.x, walk.y, 1, 1};
        }
    }
    runs.push_back(run);
    fill_rects(dc, runs.data(), runs.size(), colour);
}

}  // namespace

namespace {

// A line with the DC's pen between two points on its surface, the end point left out.
void surface_line(DeviceContext* dc, Point from, Point to) {
    const DcState& s = dc->state;
    if (!has_pen(s)) return;
    if (s.pen->width > 1) {
        raster_driver().wide_line(*dc, from, to);
        note_drawn(*dc, from.x, from.y, to.x, to.y, s.pen->width + 1);
        return;
    }
    // 1-px lines go from the start point up to, but not including, the end point.
    if (from.x == to.x && from.y == to.y) return;  // no pixel before the end point
    const std::vector<Rect>& clip = dc->drawable_rects();
    if (clip.empty()) return;
    if (from.x == to.x || from.y == to.y) {
        // A row or a column is one rectangle, from the start point up to the end point.
        // Its ends are brought in as far as no surface reaches, so that its size fits an int.
        const auto span = [](int start, int end, std::int64_t& first, std::int64_t& count) {
            std::int64_t low = start, high = std::int64_t(start) + 1;  // [low, high)
            if (end > start) high = end;
            if (end < start) low = std::int64_t(end) + 1;
            low = std::clamp<std::int64_t>(low, -far_edge, far_edge);
            high = std::clamp<std::int64_t>(high, -far_edge, far_edge);
            first = low;
            count = high - low;
        };
        std::int64_t left = 0, w = 0, top = 0, h = 0;
        span(from.x, to.x, left, w);
        span(from.y, to.y, top, h);
        const Rect run{int(left), int(top), int(w), int(h)};
        fill_rects(*dc, &run, 1, s.pen->colour);
        return;
    }
    if (clip.size() == 1)
        slanted_line_in(*dc->surface(), clip.front(), from, to, opaque_pixel(s.pen->colour));
    else
        line_as_runs(*dc, from, to, s.pen->colour);
}

}  // namespace

bool line_to(DcHandle dc, int x, int y) {
    if (!is_dc(dc)) return false;
    Point from = std::exchange(dc->state.position, Point{x, y});
    if (!dc->surface()) return false;
    // The current position is kept in the DC's own coordinates; the line is drawn on the surface.
    surface_line(dc, {device_x(*dc, from.x), device_y(*dc, from.y)}, {device_x(*dc, x), device_y(*dc, y)});
    return true;
}

bool polyline_to(DcHandle dc, const Point* points, std::size_t count) {
    if (!is_dc(dc)) return false;
    if (count == 0) return true;
    Point from = std::exchange(dc->state.position, points[count - 1]);
    if (!dc->surface()) return false;
    Point at{device_x(*dc, from.x), device_y(*dc, from.y)};
    for (std::size_t i = 0; i < count; ++i) {
        const Point to{device_x(*dc, points[i].x), device_y(*dc, points[i].y)};
        surface_line(dc, at, to);
        at = to;
    }
    return true;
}

}  // namespace Winlet::platform
