// Ellipses, rounded rectangles, rectangles with wide pens and wide lines, as rows of pixel spans
// written through the DC's clip by the shared fill_rects.
//
// The shapes are made as a non-antialiasing vector rasteriser makes them (Cairo's, whose pictures
// the Linux build has always had): the outline of a shape is a path of straight lines and cubic
// Bézier curves in 24.8 fixed point, a curve is flattened by halving it until its control points
// lie within 0.1 px of its chord, a stroke is the polygon between the path's two sides at half the
// pen's width, and a polygon covers the pixels whose centres it winds around. Written once here and
// drawn the same by every raster driver, they are the same pixels on every system, wherever the
// shape lies. The rules of dc.h follow from it:
// - an ellipse or rounded rectangle with a pen is the path of its box filled with the brush, and
//   the path of the box inset by half the pen's width stroked with the pen, which keeps the
//   outline inside the box;
// - with the null pen the brush fills the shape of the box one pixel smaller at right and bottom;
// - a rectangle's wide outline is the box less the box inset by the pen's width;
// - a wide line is stroked between the two pixels' centres with round ends.
// Shapes larger than the rasteriser's fixed point holds (or too large to flatten quickly) are made
// by the plain geometric rule below: pixels whose centres lie inside the shape.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "winlet/platform/raster/spans/rounded_shapes.h"

namespace Winlet::platform::spans {

namespace {

constexpr double pi = 3.14159265358979323846;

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

// --- Paths in fixed point and their scan conversion ----------------------------------------------

// Coordinates in 24.8 fixed point, as the rasteriser holds them.
using Fixed = std::int64_t;
constexpr Fixed one = 256;

Fixed to_fixed(double v) { return Fixed(std::nearbyint(v * one)); }

struct FixedPoint {
    Fixed x = 0, y = 0;
    bool operator==(const FixedPoint&) const = default;
};

// A cubic Bézier curve; a straight line is one whose control points are its ends.
struct Curve {
    FixedPoint a, b, c, d;
    bool line = false;
};

// floor(n / d) for d > 0.
Fixed floor_div(__int128 n, __int128 d) {
    __int128 q = n / d;
    if (n % d != 0 && n < 0) --q;
    return Fixed(q);
}

// The pixel whose centre is at or right of (below) a fixed-point coordinate: a pixel belongs to a
// span from its left edge up to its right edge when its centre lies on or right of the left edge
// and left of the right one; a row belongs to an edge from its top to its bottom the same way.
Fixed pixel_at(Fixed v) { return floor_div(v + one / 2 - 1, one); }

// The edges of polygons, each from its top to its bottom with the winding it adds.
class Polygons {
public:
    void clear() { edges.clear(); }

    void add(FixedPoint p, FixedPoint q) {
        if (p.y == q.y) return;
        int dir = 1;
        if (p.y > q.y) std::swap(p, q), dir = -1;
        edges.push_back({p, q, dir, pixel_at(p.y), pixel_at(q.y)});
    }

    void add_closed(const std::vector<FixedPoint>& points) {
        for (std::size_t i = 0; i < points.size(); ++i)
            add(points[i], points[(i + 1) % points.size()]);
    }

    // The pixels covered (non-zero winding) in rows [first, last), columns cut to [lo, hi].
    void scan(int first, int last, int lo, int hi, std::vector<Rect>& out) {
        if (edges.empty()) return;
        Fixed top = edges.front().top, bottom = edges.front().bottom;
        for (const Edge& e : edges)
            top = std::min(top, e.top), bottom = std::max(bottom, e.bottom);
        const int y0 = int(std::max<Fixed>(top, first)), y1 = int(std::min<Fixed>(bottom, last));
        for (int y = y0; y < y1; ++y) {
            crossings.clear();
            // Each edge is sampled a 256th of a pixel above the row's centre, as the rasteriser
            // steps it.
            const Fixed sample = Fixed(y) * one + one / 2 - 1;
            for (const Edge& e : edges) {
                if (y < e.top || y >= e.bottom) continue;
                const Fixed dx = e.q.x - e.p.x, dy = e.q.y - e.p.y;
                const Fixed x = e.p.x + floor_div(__int128(sample - e.p.y) * dx, dy);
                crossings.push_back({pixel_at(x), e.dir});
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            Fixed from = 0;
            for (const Crossing& c : crossings) {
                const int before = winding;
                winding += c.dir;
                if (before == 0 && winding != 0) {
                    from = c.x;
                } else if (before != 0 && winding == 0) {
                    const Fixed l = std::clamp<Fixed>(from, lo, hi), r = std::clamp<Fixed>(c.x, lo, hi);
                    if (r > l) out.push_back({int(l), y, int(r - l), 1});
                }
            }
        }
    }

private:
    struct Edge {
        FixedPoint p, q;
        int dir;
        Fixed top, bottom;  // the rows [top, bottom) it crosses
    };
    struct Crossing {
        Fixed x;
        int dir;
    };
    std::vector<Edge> edges;
    std::vector<Crossing> crossings;
};

// --- Building paths ---------------------------------------------------------------------------

// The largest angle of a circular arc that one Bézier curve draws within the tolerance, for a
// circle of radius 1 (the tolerance divided by the radius).
double max_arc_angle(double tolerance) {
    struct Step {
        double angle, error;
    };
    static const Step table[] = {
        {pi / 1.0, 0.0185185185185185036127},    {pi / 2.0, 0.000272567143730179811158},
        {pi / 3.0, 2.38647043651461047433e-05},  {pi / 4.0, 4.2455377443222443279e-06},
        {pi / 5.0, 1.11281001494389081528e-06},  {pi / 6.0, 3.72662000942734705475e-07},
        {pi / 7.0, 1.47783685574284411325e-07},  {pi / 8.0, 6.63240432022601149057e-08},
        {pi / 9.0, 3.2715520137536980553e-08},   {pi / 10.0, 1.73863223499021216974e-08},
        {pi / 11.0, 9.81410988043554039085e-09},
    };
    for (const Step& s : table)
        if (s.error < tolerance) return s.angle;
    int i = 12;
    double angle = pi / i;
    for (; i < 1000; ++i) {
        angle = pi / i;
        const double error = 2.0 / 27.0 * std::pow(std::sin(angle / 4), 6) / std::pow(std::cos(angle / 4), 2);
        if (error <= tolerance) break;
    }
    return angle;
}

// A path: curves from one point to the next, and whether it closes.
struct Path {
    std::vector<Curve> curves;
    FixedPoint start, current;
    bool started = false, closed = false;

    void move_to(FixedPoint p) {
        start = current = p;
        started = true;
    }
    void line_to(FixedPoint p) {
        if (!started) return move_to(p);
        if (p == current) return;
        curves.push_back({current, current, p, p, true});
        current = p;
    }
    void curve_to(FixedPoint b, FixedPoint c, FixedPoint d) {
        curves.push_back({current, b, c, d, false});
        current = d;
    }
    void close() {
        line_to(start);
        closed = true;
    }

    // The arc of the ellipse with radii (rx, ry) around (cx, cy) from angle a0 to a1 (a1 > a0, at
    // most a full turn), as Bézier curves, joined to the path by a line to its start. Points are
    // taken on the unit circle and then scaled and moved, as a path drawn under a transformation.
    void arc(double cx, double cy, double rx, double ry, double a0, double a1) {
        auto place = [&](double ux, double uy) { return FixedPoint{to_fixed(rx * ux + cx), to_fixed(ry * uy + cy)}; };
        if (a1 - a0 > pi) {
            const double mid = a0 + (a1 - a0) / 2.0;
            line_to(place(std::cos(a0), std::sin(a0)));
            arc(cx, cy, rx, ry, a0, mid);
            arc(cx, cy, rx, ry, mid, a1);
            return;
        }
        line_to(place(std::cos(a0), std::sin(a0)));
        const int segments = int(std::ceil((a1 - a0) / max_arc_angle(0.1 / std::max(rx, ry))));
        const double step = (a1 - a0) / segments;
        double a = a0;
        for (int i = 0; i < segments; ++i, a += step) {
            const double b = i == segments - 1 ? a1 : a + step;
            const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
            const double h = 4.0 / 3.0 * std::tan((b - a) / 4.0);
            curve_to(place(ca - h * sa, sa + h * ca), place(cb + h * sb, sb - h * cb), place(cb, sb));
        }
    }
};

// The ellipse inscribed in the box, starting and ending at its rightmost point (an open path).
Path ellipse_path(double left, double top, double right, double bottom) {
    Path path;
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    if (rx <= 0 || ry <= 0) return path;
    path.arc(left + rx, top + ry, rx, ry, 0, 2 * pi);
    return path;
}

// The rounded rectangle in the box whose corners are quarters of an ellipse with radii (rx, ry)
// (cut to half the box), closed; a rectangle if either radius is not positive.
Path rounded_path(double left, double top, double right, double bottom, double rx, double ry) {
    Path path;
    rx = std::min(rx, (right - left) / 2);
    ry = std::min(ry, (bottom - top) / 2);
    if (rx <= 0 || ry <= 0) {
        path.move_to({to_fixed(left), to_fixed(top)});
        path.line_to({to_fixed(right), to_fixed(top)});
        path.line_to({to_fixed(right), to_fixed(bottom)});
        path.line_to({to_fixed(left), to_fixed(bottom)});
        path.close();
        return path;
    }
    path.arc(right - rx, top + ry, rx, ry, -pi / 2, 0);
    path.arc(right - rx, bottom - ry, rx, ry, 0, pi / 2);
    path.arc(left + rx, bottom - ry, rx, ry, pi / 2, pi);
    path.arc(left + rx, top + ry, rx, ry, pi, 3 * pi / 2);
    path.close();
    return path;
}

// --- Flattening ------------------------------------------------------------------------------

struct Slope {
    Fixed dx = 0, dy = 0;
};

// A point of a flattened curve with the direction of the curve there.
struct FlatPoint {
    FixedPoint p;
    Slope slope;
};

FixedPoint halfway(FixedPoint a, FixedPoint b) { return {a.x + ((b.x - a.x) >> 1), a.y + ((b.y - a.y) >> 1)}; }

// The squared distance of the farther of the control points from the chord.
double chord_error_squared(const Curve& k) {
    auto f = [](Fixed v) { return double(v) / one; };
    double bdx = f(k.b.x - k.a.x), bdy = f(k.b.y - k.a.y);
    double cdx = f(k.c.x - k.a.x), cdy = f(k.c.y - k.a.y);
    if (!(k.a == k.d)) {
        const double dx = f(k.d.x - k.a.x), dy = f(k.d.y - k.a.y);
        const double v = dx * dx + dy * dy;
        auto to_chord = [&](double& ex, double& ey) {
            const double u = ex * dx + ey * dy;
            if (u <= 0) return;
            if (u >= v) {
                ex -= dx, ey -= dy;
            } else {
                ex -= u / v * dx, ey -= u / v * dy;
            }
        };
        to_chord(bdx, bdy);
        to_chord(cdx, cdy);
    }
    return std::max(bdx * bdx + bdy * bdy, cdx * cdx + cdy * cdy);
}

void subdivide(Curve s1, std::vector<FlatPoint>& out) {
    if (chord_error_squared(s1) < 0.1 * 0.1) {
        out.push_back({s1.a, {s1.b.x - s1.a.x, s1.b.y - s1.a.y}});
        return;
    }
    const FixedPoint ab = halfway(s1.a, s1.b), bc = halfway(s1.b, s1.c), cd = halfway(s1.c, s1.d);
    const FixedPoint abbc = halfway(ab, bc), bccd = halfway(bc, cd), middle = halfway(abbc, bccd);
    subdivide({s1.a, ab, abbc, middle}, out);
    subdivide({middle, bccd, cd, s1.d}, out);
}

// The points of a curve after its start, each with the curve's direction there; the last is its end.
void flatten(const Curve& curve, std::vector<FlatPoint>& out) {
    if (curve.line) {
        out.push_back({curve.d, {curve.d.x - curve.a.x, curve.d.y - curve.a.y}});
        return;
    }
    static std::vector<FlatPoint> pieces;
    pieces.clear();
    subdivide(curve, pieces);
    FixedPoint last = curve.a;
    for (const FlatPoint& f : pieces) {
        if (f.p == last) continue;
        out.push_back(f);
        last = f.p;
    }
    Slope end{curve.d.x - curve.c.x, curve.d.y - curve.c.y};
    if (end.dx == 0 && end.dy == 0) end = {curve.d.x - curve.b.x, curve.d.y - curve.b.y};
    if (end.dx == 0 && end.dy == 0) end = {curve.d.x - curve.a.x, curve.d.y - curve.a.y};
    out.push_back({curve.d, end});
}

// The direction in which a curve leaves its start.
Slope initial_slope(const Curve& c) {
    if (!(c.b == c.a)) return {c.b.x - c.a.x, c.b.y - c.a.y};
    if (!(c.c == c.a)) return {c.c.x - c.a.x, c.c.y - c.a.y};
    return {c.d.x - c.a.x, c.d.y - c.a.y};
}

// --- Fill and stroke -------------------------------------------------------------------------

void fill_path(const Path& path, Polygons& polygons) {
    if (path.curves.empty()) return;
    static std::vector<FlatPoint> flat;
    static std::vector<FixedPoint> points;
    flat.clear();
    points.assign(1, path.curves.front().a);
    for (const Curve& c : path.curves)
        flatten(c, flat);
    for (const FlatPoint& f : flat)
        if (!(f.p == points.back())) points.push_back(f.p);
    polygons.add_closed(points);
}

// The offset of a face's left side (counter-clockwise, on the screen) at half the pen's width from
// a point where the path runs along slope.
FixedPoint side_offset(Slope slope, double half) {
    double sx = double(slope.dx) / one, sy = double(slope.dy) / one;
    if (sx == 0) {
        sy = sy > 0 ? 1 : -1;
    } else if (sy == 0) {
        sx = sx > 0 ? 1 : -1;
    } else {
        const double length = std::hypot(sx, sy);
        sx /= length, sy /= length;
    }
    return {to_fixed(-sy * half), to_fixed(sx * half)};
}

// The vertices of the round pen of radius half: a polygon of an even number of vertices on the
// circle (as many as keep it within 0.1 px of it, at least 4; the first at angle 0).
int pen_vertices(double radius) {
    const double tolerance = 0.1;
    if (tolerance >= 4 * radius) return 1;
    if (tolerance >= radius) return 4;
    int n = int(std::ceil(2 * pi / std::acos(1 - tolerance / radius)));
    if (n % 2) ++n;
    return std::max(n, 4);
}

// The stroke of a path with a pen of width 2 * half, butt ends on an open path: the polygon made
// of the points at half the width on either side of the flattened path, each side taken at the
// path's direction there. Where the path turns sharply between two of its points, the outer side
// follows the pen's vertices around the corner; where two curves meet, the inner side passes
// through the path's point.
void stroke_path(const Path& path, double half, Polygons& polygons) {
    if (path.curves.empty()) return;
    static std::vector<FixedPoint> left, right;
    static std::vector<FlatPoint> flat;
    left.clear();
    right.clear();
    double cusp = 1 - 0.1 / half;
    cusp = 2 * cusp * cusp - 1;
    const int vertices = pen_vertices(half);
    Slope current{};
    FixedPoint current_point{};
    bool have_face = false;
    auto add_face = [&](FixedPoint p, Slope slope) {
        const FixedPoint o = side_offset(slope, half);
        left.push_back({p.x + o.x, p.y + o.y});
        right.push_back({p.x - o.x, p.y - o.y});
    };
    auto unit = [](Slope s, double& x, double& y) {
        x = double(s.dx), y = double(s.dy);
        const double length = std::hypot(x, y);
        x /= length, y /= length;
    };
    for (const Curve& c : path.curves) {
        const Slope start = initial_slope(c);
        if (!have_face) {
            add_face(c.a, start);
            have_face = true;
        } else {
            const double cross = double(current.dx) * double(start.dy) - double(current.dy) * double(start.dx);
            const FixedPoint o = side_offset(start, half);
            const FixedPoint l{c.a.x + o.x, c.a.y + o.y}, r{c.a.x - o.x, c.a.y - o.y};
            // The inner side of a turn passes through the path's point.
            if (cross > 0) {
                left.push_back(c.a);
            } else {
                right.push_back(c.a);
            }
            left.push_back(l);
            right.push_back(r);
        }
        current = start;
        current_point = c.a;
        flat.clear();
        flatten(c, flat);
        for (const FlatPoint& f : flat) {
            if (f.slope.dx == 0 && f.slope.dy == 0) continue;
            double ax, ay, bx, by;
            unit(current, ax, ay);
            unit(f.slope, bx, by);
            if (!c.line && ax * bx + ay * by < cusp && vertices > 1) {
                // A sharp turn: the pen's vertices between the two directions, on the outer side,
                // around the point where it turns.
                const double cross = ax * by - ay * bx;
                const int side = cross > 0 ? -1 : 1;
                const FixedPoint oi = side_offset(current, half), oo = side_offset(f.slope, half);
                const double from = std::atan2(double(side * oi.y), double(side * oi.x));
                double turn = std::atan2(double(side * oo.y), double(side * oo.x)) - from;
                while (turn > pi)
                    turn -= 2 * pi;
                while (turn < -pi)
                    turn += 2 * pi;
                std::vector<std::pair<double, FixedPoint>> fan;
                for (int i = 0; i < vertices; ++i) {
                    const double theta = 2 * pi * i / double(vertices);
                    double rel = theta - from;
                    while (rel > pi)
                        rel -= 2 * pi;
                    while (rel < -pi)
                        rel += 2 * pi;
                    if (turn > 0 ? (rel > 0 && rel < turn) : (rel < 0 && rel > turn))
                        fan.push_back({std::fabs(rel),
                                       {current_point.x + to_fixed(half * std::cos(theta)),
                                        current_point.y + to_fixed(half * std::sin(theta))}});
                }
                std::sort(fan.begin(), fan.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                std::vector<FixedPoint>& outer = side == 1 ? left : right;
                for (const auto& v : fan)
                    outer.push_back(v.second);
            }
            add_face(f.p, f.slope);
            current = f.slope;
            current_point = f.p;
        }
    }
    if (path.closed) {
        // Two loops, one each way round: the band between them.
        std::reverse(right.begin(), right.end());
        polygons.add_closed(left);
        polygons.add_closed(right);
        return;
    }
    std::vector<FixedPoint> outline = left;
    outline.insert(outline.end(), right.rbegin(), right.rend());
    polygons.add_closed(outline);
}

std::vector<FixedPoint> hull(std::vector<FixedPoint> points) {
    std::sort(points.begin(), points.end(),
              [](const FixedPoint& a, const FixedPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const FixedPoint& o, const FixedPoint& a, const FixedPoint& b) {
        return __int128(a.x - o.x) * (b.y - o.y) - __int128(a.y - o.y) * (b.x - o.x);
    };
    std::vector<FixedPoint> out(2 * points.size());
    std::size_t k = 0;
    for (const FixedPoint& p : points) {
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

// A shape by the geometric rule: the brush fills the pixels whose centres lie inside the shape,
// and a pen's outline is the shape less the shape inset by the pen's width (corners smaller by as
// much).
void draw_geometric(DeviceContext& dc, int left, int top, int right, int bottom, int corner_w, int corner_h) {
    const Image* image = dc.surface();
    const DcState& s = dc.state;
    const bool pen = has_pen(s), brush = has_brush(s);
    const bool whole_ellipse = corner_w >= right - left && corner_h >= bottom - top;
    if (!pen) {
        --right;
        --bottom;
        if (whole_ellipse) corner_w = right - left, corner_h = bottom - top;
    }
    const RoundedBox shape(left, top, right, bottom, corner_w, corner_h);
    if (shape.empty()) return;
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
    } else {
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

// Whether a shape's box is small enough, and near enough to the surface, for the paths: their
// fixed point holds it and flattening it takes few points.
bool fits_paths(int left, int top, int right, int bottom) {
    constexpr int reach = 1 << 20, largest = 1 << 14;
    return left > -reach && top > -reach && right < reach && bottom < reach && right - left <= largest &&
           bottom - top <= largest;
}

enum class Kind { ellipse, rounded };

// The paths of an ellipse or rounded rectangle: the brush fills the box's path (one pixel smaller at
// right and bottom with the null pen), the pen strokes the path of the box inset by half its width,
// whose corners are smaller by as much. The outline of a shape one pixel thin with a 1-px pen is the
// shape's box itself.
struct ShapePaths {
    bool brush = false, pen = false, thin = false;
    double half = 0;
    Path fill, outline;
};
ShapePaths shape_paths(Kind kind, int left, int top, int right, int bottom, int corner_w, int corner_h, bool brush,
                       int pen_width) {
    const double l = left, t = top, r = right, b = bottom;
    ShapePaths paths;
    paths.brush = brush;
    paths.pen = pen_width > 0;
    auto shape = [&](double inset_l, double inset_t, double inset_r, double inset_b, double corner_inset) {
        if (kind == Kind::ellipse) return ellipse_path(inset_l, inset_t, inset_r, inset_b);
        if (inset_r <= inset_l || inset_b <= inset_t) return Path{};
        return rounded_path(inset_l, inset_t, inset_r, inset_b, corner_w / 2.0 - corner_inset,
                            corner_h / 2.0 - corner_inset);
    };
    if (brush) paths.fill = shape(l, t, paths.pen ? r : r - 1, paths.pen ? b : b - 1, 0);
    if (!paths.pen) return paths;
    paths.thin = pen_width == 1 && (right - left <= 1 || bottom - top <= 1);
    paths.half = pen_width / 2.0;
    if (!paths.thin) paths.outline = shape(l + paths.half, t + paths.half, r - paths.half, b - paths.half, paths.half);
    return paths;
}

// The rows of the shape's paths in rows first..last and columns lo..hi.
struct ShapeRows {
    std::vector<Rect> fill, outline;
};
void scan_paths(const ShapePaths& paths, int left, int top, int right, int bottom, int first, int last, int lo, int hi,
                ShapeRows& out) {
    static Polygons polygons;
    out.fill.clear();
    out.outline.clear();
    if (paths.brush) {
        polygons.clear();
        fill_path(paths.fill, polygons);
        polygons.scan(first, last, lo, hi, out.fill);
    }
    if (!paths.pen) return;
    if (paths.thin) {
        out.outline.push_back({left, top, right - left, bottom - top});
    } else {
        polygons.clear();
        stroke_path(paths.outline, paths.half, polygons);
        polygons.scan(first, last, lo, hi, out.outline);
    }
}

// The paths' points less the box's corner, which is all the pixels depend on: flattening, stroking
// and scanning work on differences of fixed-point points and on whole pixels, so the same points
// moved by whole pixels give the same pixels moved.
void relative_points(const ShapePaths& paths, int left, int top, std::vector<Fixed>& out) {
    out.clear();
    out.push_back(Fixed(paths.brush) | Fixed(paths.pen) << 1 | Fixed(paths.thin) << 2);
    out.push_back(Fixed(paths.half * 2));
    const Fixed x0 = Fixed(left) * one, y0 = Fixed(top) * one;
    for (const Path* path : {&paths.fill, &paths.outline}) {
        out.push_back(Fixed(path->curves.size()) << 1 | Fixed(path->closed));
        for (const Curve& c : path->curves)
            for (const FixedPoint& p : {c.a, c.b, c.c, c.d}) {
                out.push_back(p.x - x0);
                out.push_back(p.y - y0);
            }
        out.push_back(path->start.x - x0);
        out.push_back(path->start.y - y0);
    }
}

// The shapes drawn before, by the paths they have relative to their box's corner: where a shape's
// paths are those of one drawn before, its pixels are that shape's, moved (a diagram draws a few
// sizes of disc at many places, again and again). The paths themselves are cheap beside
// flattening, stroking and scanning them. A path's points are the box's centre plus offsets
// rounded to fixed point, and the rounding of the sum may change with the centre, so the paths are
// compared rather than the sizes alone.
class ShapeCache {
public:
    // The shape's rows relative to its box's corner, or null where it is not kept (very large).
    const ShapeRows* rows(const ShapePaths& paths, int left, int top, int right, int bottom) {
        if (!keeping || right - left > largest || bottom - top > largest) return nullptr;
        relative_points(paths, left, top, points);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].points == points) {
                if (i > 0) std::swap(entries[i], entries[i - 1]);
                return &entries[i > 0 ? i - 1 : 0].rows;
            }
        if (entries.size() >= capacity) entries.pop_back();
        Entry entry{points, {}};
        const int reach = int(paths.half * 2) + 2;
        scan_paths(paths, left, top, right, bottom, top - reach, bottom + reach, left - reach, right + reach,
                   entry.rows);
        for (std::vector<Rect>* rows : {&entry.rows.fill, &entry.rows.outline})
            for (Rect& r : *rows) {
                r.x -= left;
                r.y -= top;
            }
        entries.push_back(std::move(entry));
        return &entries.back().rows;
    }

    // Off: nothing is kept (what was is forgotten), every shape is worked out where it is drawn.
    void keep(bool on) {
        keeping = on;
        entries.clear();
    }

private:
    static constexpr int largest = 256;
    static constexpr std::size_t capacity = 64;
    struct Entry {
        std::vector<Fixed> points;
        ShapeRows rows;
    };
    // The most used first, roughly: a hit moves an entry one place forward.
    std::vector<Entry> entries;
    std::vector<Fixed> points;
    bool keeping = true;
};

ShapeCache& shape_cache() {
    static ShapeCache cache;
    return cache;
}

// Fills rows (relative to (x, y)) with colour through the DC's clip.
void fill_rows_at(DeviceContext& dc, const std::vector<Rect>& rows, int x, int y, ColorRef colour) {
    static std::vector<Rect> placed;
    placed.clear();
    for (const Rect& r : rows)
        placed.push_back({r.x + x, r.y + y, r.width, r.height});
    fill_rects(dc, placed.data(), placed.size(), colour);
}

// An ellipse or rounded rectangle through the paths, from the cache where it can be.
void draw_path_shape(DeviceContext& dc, Kind kind, int left, int top, int right, int bottom, int corner_w,
                     int corner_h) {
    const Image* image = dc.surface();
    const DcState& s = dc.state;
    const bool pen = has_pen(s), brush = has_brush(s);
    const ShapePaths paths =
        shape_paths(kind, left, top, right, bottom, corner_w, corner_h, brush, pen ? s.pen->width : 0);
    if (const ShapeRows* rows = shape_cache().rows(paths, left, top, right, bottom)) {
        if (brush) fill_rows_at(dc, rows->fill, left, top, s.brush->colour);
        if (pen) fill_rows_at(dc, rows->outline, left, top, s.pen->colour);
        return;
    }
    static ShapeRows rows;
    scan_paths(paths, left, top, right, bottom, 0, image->height(), -1, image->width() + 1, rows);
    if (brush) fill_rects(dc, rows.fill.data(), rows.fill.size(), s.brush->colour);
    if (pen) fill_rects(dc, rows.outline.data(), rows.outline.size(), s.pen->colour);
}

// Whether anything of a shape in the box can be drawn at all.
bool drawable(DeviceContext& dc, int left, int top, int right, int bottom) {
    const Image* image = dc.surface();
    if (!image) return false;
    if (!has_pen(dc.state) && !has_brush(dc.state)) return false;
    return right > 0 && bottom > 0 && left < image->width() && top < image->height() && right > left && bottom > top;
}

}  // namespace

void keep_drawn_shapes(bool keep) { shape_cache().keep(keep); }

void ellipse(DeviceContext& dc, int left, int top, int right, int bottom) {
    if (!drawable(dc, left, top, right, bottom)) return;
    if (fits_paths(left, top, right, bottom))
        draw_path_shape(dc, Kind::ellipse, left, top, right, bottom, 0, 0);
    else
        draw_geometric(dc, left, top, right, bottom, right - left, bottom - top);
}

void round_rect(DeviceContext& dc, int left, int top, int right, int bottom, int corner_w, int corner_h) {
    if (!drawable(dc, left, top, right, bottom)) return;
    if (corner_w > 0 && corner_h > 0 && fits_paths(left, top, right, bottom))
        draw_path_shape(dc, Kind::rounded, left, top, right, bottom, corner_w, corner_h);
    else
        draw_geometric(dc, left, top, right, bottom, corner_w, corner_h);
}

void wide_rectangle(DeviceContext& dc, int left, int top, int right, int bottom) {
    if (!drawable(dc, left, top, right, bottom)) return;
    draw_geometric(dc, left, top, right, bottom, 0, 0);
}

// The stroke of a segment with round ends: the convex hull of the round pen's vertices at both
// ends and the points at half the pen's width on either side of both ends, all in fixed point.
void wide_line(DeviceContext& dc, Point from, Point to) {
    const Image* image = dc.surface();
    if (!image || !has_pen(dc.state)) return;
    const double half = dc.state.pen->width / 2.0;
    const FixedPoint a{Fixed(from.x) * one + one / 2, Fixed(from.y) * one + one / 2};
    const FixedPoint b{Fixed(to.x) * one + one / 2, Fixed(to.y) * one + one / 2};
    static std::vector<FixedPoint> points;
    points.clear();
    const int n = pen_vertices(half);
    for (int i = 0; i < n; ++i) {
        const double theta = 2 * pi * i / double(n);
        const Fixed dx = to_fixed(half * std::cos(theta)), dy = to_fixed(half * std::sin(theta));
        points.push_back({a.x + dx, a.y + dy});
        points.push_back({b.x + dx, b.y + dy});
    }
    if (!(a == b)) {
        const FixedPoint o = side_offset({b.x - a.x, b.y - a.y}, half);
        for (int sign : {-1, 1}) {
            points.push_back({a.x + sign * o.x, a.y + sign * o.y});
            points.push_back({b.x + sign * o.x, b.y + sign * o.y});
        }
    }
    const std::vector<FixedPoint> outline = hull(points);
    if (outline.size() < 3) return;
    static Polygons polygons;
    static std::vector<Rect> rows;
    polygons.clear();
    rows.clear();
    polygons.add_closed(outline);
    polygons.scan(0, image->height(), -1, image->width() + 1, rows);
    fill_rects(dc, rows.data(), rows.size(), dc.state.pen->colour);
}

}  // namespace Winlet::platform::spans
