// Ellipses, rounded rectangles and rectangles with wide pens, as rows of pixel spans written through
// the DC's clip by the shared fill_rects.
//
// GDI's own Ellipse and RoundRect are the model of the rules in dc.h, but Wine's GDI does not keep
// them (and the canvas of a browser has no aliased drawing at all): measured on every box up to 60 x 60, about half of its ellipses with a 1-px pen miss the top
// and bottom rows of their box (4 x 15, say) and some narrow ones spill far out of it (3 x 13), its
// null-pen fills reach right and bottom instead of stopping one pixel short, and PS_INSIDEFRAME
// outlines of boxes smaller than the pen spill outside. So these shapes are drawn here, the same on
// every system:
// - a pixel belongs to the shape when its centre lies inside it (on the edge counts as inside);
//   an ellipse's top and bottom rows hold at least its middle pixel, its middle rows reach from
//   left to right, so that it touches all four sides of its box;
// - a 1-px pen's outline is the shape's outermost pixels: those with a side neighbour outside it;
// - a wider pen's outline is the shape less the shape inset by the pen's width on every side,
//   inside the box;
// - with the null pen the brush fills the shape of the box one pixel smaller at right and bottom.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "winlet/platform/raster/spans/rounded_shapes.h"

namespace Winlet::platform::spans {

namespace {

// Columns [from, to) of one row; empty when to <= from.
struct Span {
    int from = 0;
    int to = 0;
    bool empty() const { return to <= from; }
};

// A rounded rectangle in the box [left, right) x [top, bottom) whose corners are quarters of an
// ellipse of corner_w x corner_h (cut to the box; an ellipse is the case where they are the box).
class RoundedBox {
public:
    RoundedBox(int left, int top, int right, int bottom, int corner_w, int corner_h)
        : l(left), t(top), r(right), b(bottom) {
        const double w = double(r) - l, h = double(b) - t;
        rx = std::min<double>(corner_w, w) / 2;
        ry = std::min<double>(corner_h, h) / 2;
        whole_ellipse = corner_w >= w && corner_h >= h;
        if (rx <= 0 || ry <= 0) rx = ry = 0;
    }

    bool empty() const { return r <= l || b <= t; }

    // The pixels of row y whose centres lie inside; columns are kept within [lo, hi] so that a
    // shape far larger than the surface gives small numbers.
    Span row(int y, int lo, int hi) const {
        if (empty() || y < t || y >= b) return {};
        double inset = 0;
        if (rx > 0) {
            const double yc = y + 0.5;
            double dy = 0;
            if (yc < t + ry)
                dy = (t + ry - yc) / ry;
            else if (yc > b - ry)
                dy = (yc - (b - ry)) / ry;
            if (dy > 0) inset = dy >= 1 ? rx : rx * (1 - std::sqrt(1 - dy * dy));
        }
        double from = std::ceil(l + inset - 0.5), to = std::floor(r - inset - 0.5) + 1;
        if (whole_ellipse) {
            // The ellipse touches every side of its box: its top and bottom rows hold the middle
            // pixel (two for an even width), its middle rows (one or two) all of the width.
            const int w = r - l, h = b - t;
            if ((y == t || y == b - 1) && to <= from) {
                from = l + (w - 1) / 2;
                to = l + w / 2 + 1;
            }
            if (y == t + (h - 1) / 2 || y == t + h / 2) {
                from = l;
                to = r;
            }
        }
        from = std::clamp(from, double(lo), double(hi));
        to = std::clamp(to, double(lo), double(hi));
        return {int(from), int(to)};
    }

private:
    int l, t, r, b;
    double rx = 0, ry = 0;
    bool whole_ellipse = false;
};

void add(std::vector<Rect>& rects, int y, int from, int to) {
    if (to > from) rects.push_back({from, y, to - from, 1});
}

}  // namespace

void draw_rounded(DeviceContext& dc, int left, int top, int right, int bottom, int corner_w, int corner_h,
                  OnePixelPen one_pixel) {
    const Image* image = dc.surface();
    if (!image) return;
    const DcState& s = dc.state;
    const bool pen = has_pen(s);
    const bool brush = has_brush(s);
    if (!pen && !brush) return;
    // Every shape lies inside its box.
    if (right <= 0 || bottom <= 0 || left >= image->width() || top >= image->height()) return;
    const bool whole_ellipse = corner_w >= right - left && corner_h >= bottom - top;
    if (!pen) {
        --right;
        --bottom;
        if (whole_ellipse) corner_w = right - left, corner_h = bottom - top;
    }
    const RoundedBox shape(left, top, right, bottom, corner_w, corner_h);
    if (shape.empty()) return;
    // Only the rows of the surface (and one more on each side, for the outline's neighbours) and the
    // columns just around it matter.
    const int lo = -1, hi = image->width() + 1;
    const int first = std::max(top, -1), last = std::min(bottom, image->height() + 1);
    static std::vector<Rect> fill, ring;
    fill.clear();
    ring.clear();
    if (!pen) {
        for (int y = first; y < last; ++y) {
            const Span row = shape.row(y, lo, hi);
            add(fill, y, row.from, row.to);
        }
    } else if (s.pen->width == 1 && one_pixel == OnePixelPen::outermost) {
        // The outline is the pixels of the shape with a side neighbour outside it; what is left of
        // a row once its ends and the columns missing from the rows above and below are taken off
        // is the inside.
        Span above = shape.row(first - 1, lo, hi), here = shape.row(first, lo, hi);
        for (int y = first; y < last; ++y) {
            const Span below = shape.row(y + 1, lo, hi);
            if (!here.empty()) {
                int from = here.from + 1, to = here.to - 1;
                if (above.empty() || below.empty()) {
                    from = to = here.from;
                } else {
                    from = std::max({from, above.from, below.from});
                    to = std::min({to, above.to, below.to});
                }
                if (to > from) {
                    add(fill, y, from, to);
                    add(ring, y, here.from, from);
                    add(ring, y, to, here.to);
                } else {
                    add(ring, y, here.from, here.to);
                }
            }
            above = here;
            here = below;
        }
    } else {
        // A wide pen: the shape less the shape inset by the pen's width, with corners smaller by as
        // much (an ellipse inside an ellipse).
        // (A 1-px pen drawn as a stroke is the same with a width of 1.)
        const int p = s.pen->width;
        const RoundedBox inner(left + p, top + p, right - p, bottom - p,
                               whole_ellipse ? right - left - 2 * p : std::max(corner_w - 2 * p, 0),
                               whole_ellipse ? bottom - top - 2 * p : std::max(corner_h - 2 * p, 0));
        for (int y = first; y < last; ++y) {
            const Span outer = shape.row(y, lo, hi);
            if (outer.empty()) continue;
            const Span in = inner.row(y, lo, hi);
            if (in.empty()) {
                add(ring, y, outer.from, outer.to);
                continue;
            }
            add(fill, y, in.from, in.to);
            add(ring, y, outer.from, in.from);
            add(ring, y, in.to, outer.to);
        }
    }
    if (brush) fill_rects(dc, fill.data(), fill.size(), s.brush->colour);
    if (pen) fill_rects(dc, ring.data(), ring.size(), s.pen->colour);
}

namespace {

// The outline of a line with round ends as Cairo strokes it: the segment's sides at half the pen's
// width, and at each end the vertices of Cairo's pen, a polygon of an even number of vertices on the
// circle (as many as keep it within 0.1 px of the circle, at least 4; the first at angle 0), all in
// Cairo's 24.8 fixed point. The stroke is the convex hull of these points.
struct Vertex {
    double x, y;
};

constexpr double pi = 3.14159265358979323846;

double fixed(double v) { return std::nearbyint(v * 256) / 256; }

int pen_vertices(double radius) {
    const double tolerance = 0.1;
    if (tolerance >= 4 * radius) return 1;
    if (tolerance >= radius) return 4;
    int n = int(std::ceil(2 * pi / std::acos(1 - tolerance / radius)));
    if (n % 2) ++n;
    return std::max(n, 4);
}

std::vector<Vertex> hull(std::vector<Vertex> points) {
    std::sort(points.begin(), points.end(),
              [](const Vertex& a, const Vertex& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const Vertex& o, const Vertex& a, const Vertex& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Vertex> out(2 * points.size());
    std::size_t k = 0;
    for (const Vertex& p : points) {
        while (k >= 2 && cross(out[k - 2], out[k - 1], p) <= 0)
            --k;
        out[k++] = p;
    }
    for (std::size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(out[k - 2], out[k - 1], points[i]) <= 0)
            --k;
        out[k++] = points[i];
    }
    out.resize(k > 1 ? k - 1 : k);
    return out;
}

}  // namespace

void wide_line(DeviceContext& dc, Point from, Point to) {
    const Image* image = dc.surface();
    if (!image || !has_pen(dc.state)) return;
    const double half = dc.state.pen->width / 2.0;
    const double ax = from.x + 0.5, ay = from.y + 0.5, bx = to.x + 0.5, by = to.y + 0.5;
    std::vector<Vertex> points;
    const int n = pen_vertices(half);
    for (int i = 0; i < n; ++i) {
        const double theta = 2 * pi * i / n;
        const double dx = half * std::cos(theta), dy = half * std::sin(theta);
        points.push_back({fixed(ax + dx), fixed(ay + dy)});
        points.push_back({fixed(bx + dx), fixed(by + dy)});
    }
    const double length = std::hypot(bx - ax, by - ay);
    if (length > 0) {
        const double nx = -(by - ay) / length * half, ny = (bx - ax) / length * half;
        for (double sign : {-1.0, 1.0}) {
            points.push_back({fixed(ax + sign * nx), fixed(ay + sign * ny)});
            points.push_back({fixed(bx + sign * nx), fixed(by + sign * ny)});
        }
    }
    const std::vector<Vertex> outline = hull(points);
    if (outline.size() < 3) return;
    double top = outline[0].y, bottom = top;
    for (const Vertex& v : outline)
        top = std::min(top, v.y), bottom = std::max(bottom, v.y);
    const int first = std::max(int(std::floor(top)) - 1, 0);
    const int last = std::min(int(std::ceil(bottom)) + 1, image->height());
    static std::vector<Rect> rows;
    rows.clear();
    for (int y = first; y < last; ++y) {
        // Pixel centres are the samples; an edge counts from its top to just above its bottom, and
        // a centre on a left edge is inside, on a right edge outside.
        const double cy = y + 0.5;
        double left = 1e300, right = -1e300;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const Vertex& p = outline[i];
            const Vertex& q = outline[(i + 1) % outline.size()];
            const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
            if (!(y0 <= cy && cy < y1)) continue;
            const double x = p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (left > right) continue;
        const double from_x = std::max(std::ceil(left - 0.5), -1.0);
        const double to_x = std::min(std::ceil(right - 0.5), double(image->width()) + 1);
        if (to_x > from_x) rows.push_back({int(from_x), y, int(to_x - from_x), 1});
    }
    fill_rects(dc, rows.data(), rows.size(), dc.state.pen->colour);
}

}  // namespace Winlet::platform::spans
