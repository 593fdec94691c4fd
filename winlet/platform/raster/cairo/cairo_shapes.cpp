// Ellipses, rounded rectangles and wide pens drawn with Cairo (antialiasing off), so that their
// pixels are the ones GDI gives: see dc.h for the rules.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "winlet/platform/raster/cairo/cairo_driver.h"

namespace Winlet::platform::cairo_driver {

namespace {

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
void draw_shape(DeviceContext& dc, int left, int top, int right, int bottom, Path path) {
    cairo_t* cr = context(dc);
    if (!cr) return;
    const DcState& s = dc.state;
    bool pen = has_pen(s);
    const double l = left, t = top, r = right, b = bottom;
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
            finish(dc);
            return;
        }
        prepare_stroke(cr, *s.pen);
        path(cr, l + half, t + half, r - half, b - half);
        cairo_stroke(cr);
    }
    finish(dc);
}

// The pixels Cairo gives an ellipse, as rows of spans relative to the corner of its box: those of
// the brush and those of the pen's outline, which are drawn over them.
struct EllipsePixels {
    std::vector<Rect> fill, outline;
};

// Ellipses drawn before. A Cairo fill or stroke of an ellipse costs tens of microseconds, and a
// diagram draws the same few sizes of disc again and again, at many places. Which pixels Cairo sets
// follows from the path in its fixed-point device coordinates alone, and moving that path by whole
// pixels moves the pixels with it. The path itself is built in double around the centre and then
// rounded, and the rounding may depend on where the ellipse lies (the sum with the centre keeps the
// fewer bits the larger the centre is). So an ellipse is looked up by the paths it gets at its own
// place, taken relative to its box's corner: where they are the ones of an ellipse drawn before,
// its pixels are that ellipse's, moved. A new one is drawn with Cairo on a scratch surface at its
// real place and its pixels kept.
class EllipseCache {
public:
    static EllipseCache& instance() {
        static EllipseCache cache;
        return cache;
    }

    // The pixels of the ellipse in the box (l, t)-(r, b) (in order) with or without a brush and a
    // 1-px pen, on a surface of the given size; null if it is not kept (it lies partly off the
    // surface, or is very small or very large).
    const EllipsePixels* pixels(int l, int t, int r, int b, bool brush, bool pen, Size surface_size) {
        const int w = r - l, h = b - t;
        if (l < 0 || t < 0 || r > surface_size.w || b > surface_size.h || w < 3 || h < 3 || w > max_size ||
            h > max_size)
            return nullptr;
        reserve(r, b);
        // Within one binade the sum of the centre and an offset is rounded the same way wherever
        // the centre lies: an ellipse whose points all lie in binades where the paths were already
        // found equal is not built again.
        const std::optional<Binades> binades = binades_of(l, t, r, b);
        if (binades)
            for (Entry& entry : entries)
                if (entry.paths.brush == brush && entry.paths.pen == pen && entry.w == w && entry.h == h &&
                    std::find(entry.binades.begin(), entry.binades.end(), *binades) != entry.binades.end())
                    return &entry.pixels;
        const Paths paths = relative_paths(l, t, r, b, brush, pen);
        for (Entry& entry : entries)
            if (entry.paths == paths) {
                if (binades) entry.binades.push_back(*binades);
                return &entry.pixels;
            }
        if (entries.size() >= capacity) entries.erase(entries.begin());
        entries.push_back({paths, w, h, {}, draw(l, t, r, b, brush, pen)});
        if (binades) entries.back().binades.push_back(*binades);
        return &entries.back().pixels;
    }

private:
    // The fill's and the outline's paths as Cairo holds them, relative to the box's corner (each
    // element's type, then its points); with them the tools, so that an outline alone is not taken
    // for a filled ellipse.
    struct Paths {
        std::vector<double> fill, outline;
        bool brush = false, pen = false;
        bool operator==(const Paths&) const = default;
    };
    using Binades = std::pair<int, int>;
    struct Entry {
        Paths paths;
        int w = 0, h = 0;
        std::vector<Binades> binades;  // where the paths are known to be these
        EllipsePixels pixels;
    };

    // The exponents of the binades that hold every point of the paths on each axis, if each axis
    // has one. The points lie within 1.7 radii of the centre (the control points of the arc's
    // curves stray beyond the radius).
    static std::optional<Binades> binades_of(int l, int t, int r, int b) {
        auto binade = [](double centre, double margin) -> std::optional<int> {
            if (centre - margin < 1) return std::nullopt;
            const int low = std::ilogb(centre - margin), high = std::ilogb(centre + margin);
            if (low != high) return std::nullopt;
            return low;
        };
        const std::optional<int> x = binade((l + r) / 2.0, 0.85 * (r - l) + 1);
        const std::optional<int> y = binade((t + b) / 2.0, 0.85 * (b - t) + 1);
        if (!x || !y) return std::nullopt;
        return Binades{*x, *y};
    }

    static constexpr int max_size = 512;
    static constexpr std::size_t capacity = 64;

    Paths relative_paths(int l, int t, int r, int b, bool brush, bool pen) {
        Paths paths;
        paths.brush = brush;
        paths.pen = pen;
        if (brush) paths.fill = relative_path(l, t, l, t, pen ? r : r - 1, pen ? b : b - 1);
        if (pen) paths.outline = relative_path(l, t, l + 0.5, t + 0.5, r - 0.5, b - 0.5);
        return paths;
    }

    // The path of an ellipse in the box (left, top)-(right, bottom), its points less (x, y): the
    // points are fixed-point values (multiples of 1/256) held exactly in a double, and so are the
    // differences.
    std::vector<double> relative_path(int x, int y, double left, double top, double right, double bottom) {
        cairo_t* cr = scratch.get();
        cairo_new_path(cr);
        ellipse_path(cr, left, top, right, bottom);
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_new_path(cr);
        std::vector<double> result;
        for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
            const cairo_path_data_t& header = path->data[i];
            result.push_back(double(header.header.type));
            for (int j = 1; j < header.header.length; ++j) {
                result.push_back(path->data[i + j].point.x - x);
                result.push_back(path->data[i + j].point.y - y);
            }
        }
        cairo_path_destroy(path);
        return result;
    }

    // Draws the ellipse as draw_shape does, on the scratch surface, and collects its pixels.
    EllipsePixels draw(int l, int t, int r, int b, bool brush, bool pen) {
        reserve(r, b);
        cairo_t* cr = scratch.get();
        const Rect box{l, t, r - l, b - t};
        EllipsePixels result;
        if (brush) {
            clear(box);
            cairo_set_source_rgb(cr, 1, 1, 1);
            ellipse_path(cr, l, t, pen ? r : r - 1, pen ? b : b - 1);
            cairo_fill(cr);
            result.fill = collect(box);
        }
        if (pen) {
            clear(box);
            PenObject thin;
            prepare_stroke(cr, thin);
            cairo_set_source_rgb(cr, 1, 1, 1);
            ellipse_path(cr, l + 0.5, t + 0.5, r - 0.5, b - 0.5);
            cairo_stroke(cr);
            result.outline = collect(box);
        }
        return result;
    }

    // A scratch surface reaching at least to (r, b), with a context set as context() sets one.
    void reserve(int r, int b) {
        if (surface && r <= cairo_image_surface_get_width(surface.get()) &&
            b <= cairo_image_surface_get_height(surface.get()))
            return;
        const int w = std::max(r, surface ? cairo_image_surface_get_width(surface.get()) : 0);
        const int h = std::max(b, surface ? cairo_image_surface_get_height(surface.get()) : 0);
        scratch.reset();
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
        scratch.reset(cairo_create(surface.get()));
        cairo_set_antialias(scratch.get(), CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(scratch.get(), CAIRO_OPERATOR_OVER);
        cairo_set_fill_rule(scratch.get(), CAIRO_FILL_RULE_WINDING);
    }

    void clear(const Rect& box) {
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = box.y; y < box.y + box.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
            std::fill(row + box.x, row + box.x + box.width, 0u);
        }
        cairo_surface_mark_dirty_rectangle(surface.get(), box.x, box.y, box.width, box.height);
    }

    // The runs of white pixels in the box, relative to its corner.
    std::vector<Rect> collect(const Rect& box) {
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        std::vector<Rect> runs;
        for (int y = box.y; y < box.y + box.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
            for (int x = box.x; x < box.x + box.width;) {
                if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                    ++x;
                    continue;
                }
                const int start = x;
                while (x < box.x + box.width && (row[x] & 0xFFFFFF) == 0xFFFFFF)
                    ++x;
                runs.push_back({start - box.x, y - box.y, x - start, 1});
            }
        }
        return runs;
    }

    SurfacePtr surface;
    ContextPtr scratch;
    std::vector<Entry> entries;
};

// Sets the pixels of runs (relative to (x, y)) to colour.
void fill_runs(DeviceContext& dc, const std::vector<Rect>& runs, int x, int y, ColorRef colour) {
    static std::vector<Rect> placed;
    placed.clear();
    for (const Rect& run : runs)
        placed.push_back({run.x + x, run.y + y, run.width, run.height});
    fill_rects(dc, placed.data(), placed.size(), colour);
}

}  // namespace

void ellipse(DeviceContext& dc, int l, int t, int r, int b) {
    const DcState& s = dc.state;
    const bool pen = has_pen(s), brush = has_brush(s);
    if (!pen && !brush) return;
    if (!pen || s.pen->width == 1) {
        const Image* surface = dc.surface();
        const Size size{surface->width(), surface->height()};
        if (const EllipsePixels* pixels = EllipseCache::instance().pixels(l, t, r, b, brush, pen, size)) {
            if (brush) fill_runs(dc, pixels->fill, l, t, s.brush->colour);
            if (pen) fill_runs(dc, pixels->outline, l, t, s.pen->colour);
            return;
        }
    }
    draw_shape(dc, l, t, r, b,
               [](cairo_t* cr, double l, double t, double r, double b) { ellipse_path(cr, l, t, r, b); });
}

void round_rect(DeviceContext& dc, int left, int top, int right, int bottom, int ellipse_w, int ellipse_h) {
    const double rx = ellipse_w / 2.0, ry = ellipse_h / 2.0;
    draw_shape(dc, left, top, right, bottom, [&](cairo_t* cr, double l, double t, double r, double b) {
        if (r <= l || b <= t) return;
        // The corner ellipse shrinks with the outline's inset so that both meet at the same corner.
        const double inset = l - left;
        rounded_path(cr, l, t, r, b, rx - inset, ry - inset);
    });
}

void wide_rectangle(DeviceContext& dc, int left, int top, int right, int bottom) {
    draw_shape(dc, left, top, right, bottom, [](cairo_t* cr, double l, double t, double r, double b) {
        if (r > l && b > t) cairo_rectangle(cr, l, t, r - l, b - t);
    });
}

void wide_line(DeviceContext& dc, Point from, Point to) {
    cairo_t* cr = context(dc);
    if (!cr) return;
    prepare_stroke(cr, *dc.state.pen);
    cairo_move_to(cr, from.x + 0.5, from.y + 0.5);
    cairo_line_to(cr, to.x + 0.5, to.y + 0.5);
    cairo_stroke(cr);
    finish(dc);
}

}  // namespace Winlet::platform::cairo_driver
