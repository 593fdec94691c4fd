// Rectangles, rounded rectangles, ellipses and lines, drawn like GDI (see dc.h for the rules).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "winlet/platform/dc.h"

namespace Winlet::platform {

namespace {

void normalise(int& left, int& top, int& right, int& bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}

bool has_pen(const DcState& s) { return s.pen && s.pen->style != PenStyle::null; }

// Sets the pixels of the rectangles, cut to where the DC draws, straight in the surface's image: a
// thin line is many tiny rectangles, which a Cairo fill would tessellate one by one. The surfaces
// are RGB24 images and an opaque colour drawn OVER its target replaces it, so the pixels are the
// ones a fill would give.
void set_pixels(DeviceContext& dc, const std::vector<cairo_rectangle_int_t>& rects, ColorRef colour) {
    cairo_surface_t* surface = dc.surface();
    if (!surface || rects.empty()) return;
    CairoRegionPtr region(cairo_region_create_rectangles(rects.data(), int(rects.size())));
    const CairoRegionPtr drawable = dc.drawable_region();
    cairo_region_intersect(region.get(), drawable.get());
    const int count = cairo_region_num_rectangles(region.get());
    if (count == 0) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint32_t pixel = 0xFF000000u | (std::uint32_t(red_of(colour)) << 16) | (std::uint32_t(green_of(colour)) << 8) |
                                std::uint32_t(blue_of(colour));
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region.get(), i, &r);
        for (int row = r.y; row < r.y + r.height; ++row) {
            auto* line = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(row) * stride);
            std::fill(line + r.x, line + r.x + r.width, pixel);
        }
    }
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region.get(), &extents);
    cairo_surface_mark_dirty_rectangle(surface, extents.x, extents.y, extents.width, extents.height);
}
bool has_brush(const DcState& s) { return s.brush && !s.brush->hollow; }

void prepare_stroke(cairo_t* cr, const PenObject& pen) {
    set_source(cr, pen.colour);
    cairo_set_line_width(cr, pen.width);
    if (pen.width > 1) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    } else {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
}

// A rounded-rectangle path; rx, ry are the corner ellipse's radii (0: square corners).
void rounded_path(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry) {
    rx = std::min(rx, (right - left) / 2);
    ry = std::min(ry, (bottom - top) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, left, top, right - left, bottom - top);
        return;
    }
    auto corner = [&](double cx, double cy, double a0, double a1) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a1);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(right - rx, top + ry, -M_PI / 2, 0);
    corner(right - rx, bottom - ry, 0, M_PI / 2);
    corner(left + rx, bottom - ry, M_PI / 2, M_PI);
    corner(left + rx, top + ry, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse_path(cairo_t* cr, double left, double top, double right, double bottom) {
    double rx = (right - left) / 2, ry = (bottom - top) / 2;
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, left + rx, top + ry);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Fills a shape with the brush and outlines it with the pen. path(cr, inset) builds the shape's path
// shrunk by inset on every side: 0 for the fill, half the pen's width for the outline (so that a 1-px
// outline lies on the shape's outermost pixels). With the null pen the fill stops one pixel short of
// right and bottom, as in GDI.
template <class Path>
bool draw_shape(DcHandle dc, int left, int top, int right, int bottom, Path path) {
    if (!is_dc(dc)) return false;
    cairo_t* cr = dc->context();
    if (!cr) return false;
    normalise(left, top, right, bottom);
    const DcState& s = dc->state;
    bool pen = has_pen(s);
    // Any int is a valid coordinate (a caller may pass a placeholder such as cw_usedefault). The
    // arithmetic is done in double, where no difference of two ints overflows, and far-off edges are
    // brought in to where Cairo's fixed-point coordinates still hold them; no surface reaches there.
    constexpr double far = 1 << 22;
    const double l = std::clamp<double>(left, -far, far), t = std::clamp<double>(top, -far, far);
    const double r = std::clamp<double>(right, -far, far), b = std::clamp<double>(bottom, -far, far);
    if (has_brush(s)) {
        set_source(cr, s.brush->colour);
        path(cr, l, t, pen ? r : r - 1, pen ? b : b - 1);
        cairo_fill(cr);
    }
    if (pen) {
        double half = s.pen->width / 2.0;
        if (s.pen->width == 1 && (r - l <= 1 || b - t <= 1)) {
            // A stroke of a degenerate path draws nothing; the outline is the shape itself.
            set_source(cr, s.pen->colour);
            cairo_rectangle(cr, l, t, r - l, b - t);
            cairo_fill(cr);
            return true;
        }
        prepare_stroke(cr, *s.pen);
        path(cr, l + half, t + half, r - half, b - half);
        cairo_stroke(cr);
    }
    return true;
}

}  // namespace

bool rectangle(DcHandle dc, int left, int top, int right, int bottom) {
    return draw_shape(dc, left, top, right, bottom, [](cairo_t* cr, double l, double t, double r, double b) {
        if (r > l && b > t) cairo_rectangle(cr, l, t, r - l, b - t);
    });
}

bool round_rect(DcHandle dc, int left, int top, int right, int bottom, int ellipse_w, int ellipse_h) {
    double rx = std::abs(ellipse_w) / 2.0, ry = std::abs(ellipse_h) / 2.0;
    return draw_shape(dc, left, top, right, bottom, [&](cairo_t* cr, double l, double t, double r, double b) {
        if (r <= l || b <= t) return;
        // The corner ellipse shrinks with the outline's inset so that both meet at the same corner.
        double inset = l - left;
        rounded_path(cr, l, t, r, b, rx - inset, ry - inset);
    });
}

bool ellipse(DcHandle dc, int left, int top, int right, int bottom) {
    return draw_shape(dc, left, top, right, bottom, [](cairo_t* cr, double l, double t, double r, double b) {
        ellipse_path(cr, l, t, r, b);
    });
}

bool line_to(DcHandle dc, int x, int y) {
    if (!is_dc(dc)) return false;
    Point from = std::exchange(dc->state.position, Point{x, y});
    cairo_t* cr = dc->context();
    if (!cr) return false;
    const DcState& s = dc->state;
    if (!has_pen(s)) return true;
    if (s.pen->width > 1) {
        prepare_stroke(cr, *s.pen);
        cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
        cairo_line_to(cr, x + 0.5, y + 0.5);
        cairo_stroke(cr);
        return true;
    }
    // Bresenham from the start point up to, but not including, the end point. Consecutive pixels
    // in one row or one column are joined into one rectangle: a horizontal or vertical line is a
    // single rectangle, and a shallow or steep one has one rectangle per step of its minor axis.
    int dx = std::abs(x - from.x), sx = from.x < x ? 1 : -1;
    int dy = -std::abs(y - from.y), sy = from.y < y ? 1 : -1;
    int err = dx + dy;
    int px = from.x, py = from.y;
    std::vector<cairo_rectangle_int_t> runs;
    cairo_rectangle_int_t run{px, py, 0, 0};
    while (px != x || py != y) {
        if (run.width == 0) {
            run = {px, py, 1, 1};
        } else if (run.height == 1 && py == run.y && (px == run.x - 1 || px == run.x + run.width)) {
            run.x = std::min(run.x, px);
            ++run.width;
        } else if (run.width == 1 && px == run.x && (py == run.y - 1 || py == run.y + run.height)) {
            run.y = std::min(run.y, py);
            ++run.height;
        } else {
            runs.push_back(run);
            run = {px, py, 1, 1};
        }
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    if (run.width > 0) runs.push_back(run);
    set_pixels(*dc, runs, s.pen->colour);
    return true;
}

}  // namespace Winlet::platform
