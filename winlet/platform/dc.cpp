// Device contexts: creation and release, the selected objects, the clip region, the saved-state stack,
// pixels and bit-block copies.

#include "winlet/platform/dc.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Winlet::platform {

// The clip is held by an owning pointer, so a memberwise copy isn't possible: the region is
// duplicated, and a null clip stays null, meaning unclipped. save_dc depends on this, as later
// changes to the live clip must not reach the saved state.
DcState::DcState(const DcState& other)
    : pen(other.pen),
      brush(other.brush),
      font(other.font),
      text_colour(other.text_colour),
      background_mode(other.background_mode),
      position(other.position),
      clip(other.clip ? copy_region(other.clip.get()) : nullptr) {}

DcState& DcState::operator=(const DcState& other) {
    if (this != &other) {
        // The copy is built in full before anything here is touched, so if making it throws, the
        // old state is intact. The move then releases the old clip region and takes over the new
        // one.
        DcState copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Worked out afresh at each call, so a newly selected bitmap or an orphaned window takes effect at
// once. The pointer is borrowed from the window, the bitmap or the DC, and the caller must not
// destroy it.
cairo_surface_t* DeviceContext::surface() const {
    switch (kind) {
    case Kind::window:
        return window ? window->backing.get() : nullptr;
    case Kind::memory:
        return bitmap ? bitmap->surface.get() : nullptr;
    case Kind::screen:
        return own_surface.get();
    }
    return nullptr;
}

// Without a surface the rectangle stays 0 x 0 and the result is an empty region, not a null
// pointer, so callers can intersect with it or subtract from it without a check.
CairoRegionPtr DeviceContext::surface_region() const {
    cairo_surface_t* s = surface();
    cairo_rectangle_int_t r{0, 0, 0, 0};
    if (s) {
        r.width = cairo_image_surface_get_width(s);
        r.height = cairo_image_surface_get_height(s);
    }
    return CairoRegionPtr(cairo_region_create_rectangle(&r));
}

CairoRegionPtr DeviceContext::drawable_region() const {
    CairoRegionPtr region = surface_region();
    if (system_clip) cairo_region_intersect(region.get(), system_clip.get());
    if (state.clip) cairo_region_intersect(region.get(), state.clip.get());
    return region;
}

// Returns a reference to the DC's own cache, so a later call may rewrite the list under a caller
// that still holds it. The cache depends on the clips and the surface's size alone, not on which
// surface it is: swapping in another bitmap of the same size keeps it valid.
const std::vector<cairo_rectangle_int_t>& DeviceContext::drawable_rects() {
    cairo_surface_t* s = surface();
    const Size size = s ? Size{cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)} : Size{0, 0};
    if (drawable_dirty || size != drawable_size) {
        drawable.clear();
        // With neither clip set, the answer is the whole surface, so no region has to be built for
        // it.
        if (s && !system_clip && !state.clip) {
            drawable.push_back({0, 0, size.w, size.h});
        } else if (s) {
            const CairoRegionPtr region = drawable_region();
            const int n = cairo_region_num_rectangles(region.get());
            drawable.resize(std::size_t(n));
            for (int i = 0; i < n; ++i) cairo_region_get_rectangle(region.get(), i, &drawable[std::size_t(i)]);
        }
        drawable_size = size;
        drawable_dirty = false;
    }
    return drawable;
}

cairo_t* DeviceContext::context() {
    cairo_surface_t* s = surface();
    if (!s) return nullptr;
    // The Cairo context holds a reference to its target, so the address kept in cr_surface can't
    // be reused by a new surface while cr lives, and comparing pointers is enough to notice a
    // change.
    if (cr_surface != s || !cr) {
        cr.reset(cairo_create(s));
        cr_surface = s;
        // A new Cairo context starts without a clip, so the DC's clip has to be applied again even
        // if it hasn't changed.
        clip_dirty = true;
    }
    cairo_t* c = cr.get();
    // The context is shared by successive drawing calls, so what an earlier one may have left
    // behind (path, antialiasing, operator, fill rule) is put back here. The source is not reset:
    // each caller sets its own.
    cairo_new_path(c);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
    if (clip_dirty) {
        cairo_reset_clip(c);
        const cairo_region_t* user = state.clip.get();
        CairoRegionPtr combined;
        // Null here means that neither clip is set, and then no cairo_clip call is made. That
        // differs from a region with no rectangles, which must still reach cairo_clip so that
        // nothing is drawn.
        const cairo_region_t* effective = user;
        if (system_clip) {
            // The intersection is made on a copy because system_clip has to last for the life of
            // the DC: later clips are cut to it as well.
            combined = copy_region(system_clip.get());
            if (user) cairo_region_intersect(combined.get(), user);
            effective = combined.get();
        }
        if (effective) {
            int n = cairo_region_num_rectangles(effective);
            for (int i = 0; i < n; ++i) {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(effective, i, &r);
                cairo_rectangle(c, r.x, r.y, r.width, r.height);
            }
            // An empty region clips everything away: an empty path clips to nothing.
            cairo_clip(c);
        }
        clip_dirty = false;
    }
    return c;
}

// Cairo takes channels from 0 to 1, so each 0 to 255 value is divided by 255.0. The floating-point
// divisor matters: 128 becomes about 0.502, where integer division would give 0.
void set_source(cairo_t* cr, ColorRef colour) {
    cairo_set_source_rgb(cr, red_of(colour) / 255.0, green_of(colour) / 255.0, blue_of(colour) / 255.0);
}

namespace {

// What was written, as one rectangle: the surface is told that this part of it changed.
struct DirtyExtents {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    // Grows the box to hold r as well. Adding {2, 3, 4, 5} first gives left 2, top 3, right 6,
    // bottom 8. Callers leave out empty rectangles, which would otherwise stretch the box to
    // points that were never written.
    void add(const cairo_rectangle_int_t& r) {
        if (!any) {
            left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
            any = true;
            return;
        }
        left = std::min(left, r.x), top = std::min(top, r.y);
        right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
    }
    void mark(cairo_surface_t* surface) const {
        if (any) cairo_surface_mark_dirty_rectangle(surface, left, top, right - left, bottom - top);
    }
};

// Rows of pixels are set and copied by loops of 16-byte moves, not by memset and memcpy: for rows a
// few kilobytes long glibc's memcpy takes a path (rep movsb) that runs at less than half the speed
// on some processors, this one among them.
void set_row(std::uint32_t* to, std::size_t n, std::uint32_t pixel) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(pixel));
    // The unaligned store is needed because a row may begin at any pixel, not just on a 16-byte
    // boundary. For n = 10 this loop writes pixels 0 to 7 in two stores and the loop below writes
    // the last two.
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
#endif
    for (; i < n; ++i) to[i] = pixel;
}

// The rows must not overlap: four pixels are loaded before four are stored, so a shifted copy
// within one row could read pixels already replaced. bit_blt uses memmove for that case.
void copy_row(std::uint32_t* to, const std::uint32_t* from, std::size_t n) {
#if defined(__SSE2__)
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    for (; i < n; ++i) to[i] = from[i];
#else
    std::memcpy(to, from, n * 4);
#endif
}

// The same copy with stores that bypass the cache, for copies too large to stay in it: the rows
// are not read again soon (the display reads the window's image at most once a frame), and the
// processor need not first read the lines it is about to overwrite. Callers end the whole copy
// with a store fence.
void stream_row(std::uint32_t* to, const std::uint32_t* from, std::size_t n) {
#if defined(__SSE2__)
    std::size_t i = 0;
    // Streaming stores need a 16-byte aligned target, so single pixels are copied until one is
    // reached: at most three, as when the address ends in 4 and pixels go to 4, 8 and 12. The
    // source may stay unaligned, hence the unaligned load.
    for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15) != 0; ++i) to[i] = from[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    for (; i < n; ++i) to[i] = from[i];
#else
    std::memcpy(to, from, n * 4);
#endif
}

// Copies of at least this many bytes go past the cache.
constexpr std::int64_t streaming_copy_bytes = 1 << 20;

// Sets the pixels of r (on the image) to pixel.
void fill_block(unsigned char* data, int stride, const cairo_rectangle_int_t& r, std::uint32_t pixel) {
    for (int row = r.y; row < r.y + r.height; ++row)
        set_row(reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(row) * stride) + r.x, std::size_t(r.width), pixel);
}

}  // namespace

// Cuts each rectangle against each drawable rectangle and writes the overlaps. A pixel covered
// twice just gets the same opaque value again. Having nothing to draw, through an empty clip or a
// count of 0, still counts as success.
bool fill_rects(DeviceContext& dc, const cairo_rectangle_int_t* rects, std::size_t count, ColorRef colour) {
    cairo_surface_t* surface = dc.surface();
    if (!surface) return false;
    const std::vector<cairo_rectangle_int_t>& clip = dc.drawable_rects();
    if (clip.empty() || count == 0) return true;
    // Cairo requires a flush before the pixels are touched directly, so that its pending drawing
    // lands first, and a mark-dirty call afterwards, so that it drops anything it cached from the
    // old pixels.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint32_t pixel = opaque_pixel(colour);
    DirtyExtents dirty;
    for (std::size_t i = 0; i < count; ++i) {
        if (rects[i].width <= 0 || rects[i].height <= 0) continue;
        for (const cairo_rectangle_int_t& c : clip) {
            const cairo_rectangle_int_t r = intersection(rects[i], c);
            if (r.width <= 0 || r.height <= 0) continue;
            fill_block(data, stride, r, pixel);
            dirty.add(r);
        }
    }
    dirty.mark(surface);
    return true;
}

bool is_dc(DcHandle dc) { return Objects::instance().dcs.contains(dc); }

namespace {

// The state every new DC starts with.
void reset_state(DeviceContext& dc) {
    dc.state = DcState{};
    dc.state.pen = stock_black_pen();
    dc.state.brush = stock_white_brush();
    dc.state.font = stock_caption_font();
    dc.state.text_colour = 0;
    dc.state.background_mode = BackgroundMode::opaque;
}

// Sizes below 1 are raised to 1, so there is a real image behind even an empty bitmap. make_bitmap
// keeps the size asked for separately: a 0 x 5 bitmap reports 0 x 5 but has a 1 x 5 surface.
SurfacePtr make_surface(int w, int h) {
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(w, 1), std::max(h, 1)));
}

BitmapHandle make_bitmap(int w, int h) {
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->surface = make_surface(w, h);
    bitmap->size = {std::max(w, 0), std::max(h, 0)};
    return Objects::instance().bitmaps.add(std::move(bitmap));
}

}  // namespace

// A null window gives a screen DC, which draws into a private 1 x 1 surface and so leaves nothing
// visible. Ownership of system_clip passes to the DC.
DcHandle make_window_dc(NativeWindow* window, CairoRegionPtr system_clip, bool paint) {
    auto dc = std::make_unique<DeviceContext>();
    if (window) {
        dc->kind = DeviceContext::Kind::window;
        dc->window = window;
    } else {
        dc->kind = DeviceContext::Kind::screen;
        dc->own_surface = make_surface(1, 1);
    }
    dc->paint = paint;
    dc->system_clip = std::move(system_clip);
    reset_state(*dc);
    return Objects::instance().dcs.add(std::move(dc));
}

// The selected bitmap is released first, so that it can be selected into another DC and doesn't
// keep a handle to this one. The initial bitmap's handle is read before the DC is removed, because
// dc can't be used after that.
void free_dc(DcHandle dc) {
    if (!is_dc(dc)) return;
    if (dc->bitmap) dc->bitmap->selected_in = nullptr;
    BitmapHandle initial = dc->initial_bitmap;
    dc->cr.reset();
    Objects::instance().dcs.remove(dc);
    // The DC's own 1 x 1 bitmap goes with it unless it is selected into another DC.
    if (Objects::instance().bitmaps.contains(initial) && !initial->selected_in)
        Objects::instance().bitmaps.remove(initial);
}

void orphan_window_dcs(const NativeWindow* window) {
    Objects::instance().dcs.for_each([&](DeviceContext& dc) {
        if (dc.window == window) {
            dc.window = nullptr;
            // The Cairo context holds a reference to the window's backing surface, so it is
            // dropped here; otherwise a DC nobody has freed would keep that image alive. The DC
            // itself stays registered, and its surface() is null from now on.
            dc.cr.reset();
            dc.cr_surface = nullptr;
        }
    });
}

// The DC passed in is ignored. The new DC is registered before its bitmap is selected, because
// selected_in needs the final handle.
DcHandle create_compatible_dc(DcHandle) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DeviceContext::Kind::memory;
    reset_state(*dc);
    DcHandle handle = Objects::instance().dcs.add(std::move(dc));
    handle->initial_bitmap = make_bitmap(1, 1);
    handle->bitmap = handle->initial_bitmap;
    handle->bitmap->selected_in = handle;
    return handle;
}

bool delete_dc(DcHandle dc) {
    if (!is_dc(dc) || dc->kind != DeviceContext::Kind::memory) return false;
    free_dc(dc);
    return true;
}

BitmapHandle create_compatible_bitmap(DcHandle, int w, int h) {
    if (w < 0 || h < 0) return nullptr;
    return make_bitmap(w, h);
}

Size bitmap_size(BitmapHandle bitmap) {
    return Objects::instance().bitmaps.contains(bitmap) ? bitmap->size : Size{};
}

PenHandle select_object(DcHandle dc, PenHandle pen) {
    if (!is_dc(dc) || !Objects::instance().pens.contains(pen)) return nullptr;
    return std::exchange(dc->state.pen, pen);
}

BrushHandle select_object(DcHandle dc, BrushHandle brush) {
    if (!is_dc(dc) || !Objects::instance().brushes.contains(brush)) return nullptr;
    return std::exchange(dc->state.brush, brush);
}

FontHandle select_object(DcHandle dc, FontHandle font) {
    if (!is_dc(dc) || !Objects::instance().fonts.contains(font)) return nullptr;
    return std::exchange(dc->state.font, font);
}

// Keeps both directions of the link in step: dc->bitmap and the bitmap's selected_in. The old link
// is cleared before the new one is set, so selecting the bitmap that is already selected also ends
// up right. No clip_changed() is needed, since context() notices the new surface and
// drawable_rects() a new size.
BitmapHandle select_object(DcHandle dc, BitmapHandle bitmap) {
    if (!is_dc(dc) || dc->kind != DeviceContext::Kind::memory) return nullptr;
    if (!Objects::instance().bitmaps.contains(bitmap)) return nullptr;
    if (bitmap->selected_in && bitmap->selected_in != dc) return nullptr;  // one DC at a time
    BitmapHandle previous = dc->bitmap;
    if (previous) previous->selected_in = nullptr;
    dc->bitmap = bitmap;
    bitmap->selected_in = dc;
    return previous;
}

BackgroundMode set_bk_mode(DcHandle dc, BackgroundMode mode) {
    if (!is_dc(dc)) return BackgroundMode{};
    return std::exchange(dc->state.background_mode, mode);
}

ColorRef set_text_color(DcHandle dc, ColorRef colour) {
    if (!is_dc(dc)) return 0;
    return std::exchange(dc->state.text_colour, colour);
}

Point move_to(DcHandle dc, int x, int y) {
    if (!is_dc(dc)) return {};
    return std::exchange(dc->state.position, Point{x, y});
}

// Returns the new depth, which restore_dc accepts as a positive level. Zero means the DC isn't
// live.
int save_dc(DcHandle dc) {
    if (!is_dc(dc)) return 0;
    dc->saved.push_back(dc->state);
    return int(dc->saved.size());
}

bool restore_dc(DcHandle dc, int saved) {
    if (!is_dc(dc)) return false;
    int depth = int(dc->saved.size());
    // A negative number counts back from the newest state. With three saved, -1 gives level 3 and
    // -2 gives level 2; 0 stays 0 and is refused below.
    int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth) return false;
    dc->state = std::move(dc->saved[std::size_t(target - 1)]);
    // Drops the restored level together with those saved after it. Restoring level 2 of 3 leaves
    // one saved state, so a level can be restored only once.
    dc->saved.resize(std::size_t(target - 1));
    dc->clip_changed();
    return true;
}

RegionKind select_clip_rgn(DcHandle dc, RegionHandle region) {
    if (!is_dc(dc)) return RegionKind::error;
    if (!region) {
        dc->state.clip.reset();
        dc->clip_changed();
        return RegionKind::simple;
    }
    if (!Objects::instance().regions.contains(region)) return RegionKind::error;
    // The DC takes its own copy, so the caller may change or delete the region object afterwards.
    // The kind returned describes this clip alone, before it is cut to the system clip or the
    // surface.
    dc->state.clip = copy_region(region->region.get());
    dc->clip_changed();
    return region_kind(dc->state.clip.get());
}

RegionKind exclude_clip_rect(DcHandle dc, int left, int top, int right, int bottom) {
    if (!is_dc(dc)) return RegionKind::error;
    // A null clip means unclipped and has nothing to subtract from, so it first becomes the
    // surface's whole extent. This happens even when the rectangle is empty and removes nothing.
    if (!dc->state.clip) dc->state.clip = dc->surface_region();
    if (right > left && bottom > top) {
        cairo_rectangle_int_t r{left, top, right - left, bottom - top};
        cairo_region_subtract_rectangle(dc->state.clip.get(), &r);
    }
    dc->clip_changed();
    return region_kind(dc->state.clip.get());
}

ColorRef get_pixel(DcHandle dc, int x, int y) {
    constexpr ColorRef invalid = 0xFFFFFFFF;
    if (!is_dc(dc)) return invalid;
    cairo_surface_t* s = dc->surface();
    if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return invalid;
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s);
    std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
    // An RGB24 pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte
    // is unused and is left out of the result.
    return rgb(std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel));
}

void set_pixel(DcHandle dc, int x, int y, ColorRef colour) {
    if (!is_dc(dc)) return;
    const cairo_rectangle_int_t pixel{x, y, 1, 1};
    fill_rects(*dc, &pixel, 1, colour);
}

bool bit_blt(DcHandle dst, int x, int y, int w, int h, DcHandle src, int src_x, int src_y) {
    if (!is_dc(dst) || !is_dc(src) || w <= 0 || h <= 0) return false;
    cairo_surface_t* from = src->surface();
    cairo_t* cr = dst->context();
    if (!from || !cr) return false;
    // Only the part of the source rectangle that lies on the source surface is copied; the rest of
    // the destination stays as it was.
    int sw = cairo_image_surface_get_width(from);
    int sh = cairo_image_surface_get_height(from);
    int left = std::max(src_x, 0), top = std::max(src_y, 0);
    // The sum is made in 64 bits because src_x + w can exceed the int range; after the cut to the
    // surface's width it fits an int again.
    int right = int(std::min<std::int64_t>(std::int64_t(src_x) + w, sw));
    int bottom = int(std::min<std::int64_t>(std::int64_t(src_y) + h, sh));
    if (right <= left || bottom <= top) return true;
    // What was cut off the source's left and top moves the destination by the same amount. With
    // src_x = -3, w = 10 and x = 5 on a wide source, left is 0, right is 7, dx is 8 and cw is 7.
    int dx = x + (left - src_x), dy = y + (top - src_y);
    int cw = right - left, ch = bottom - top;
    cairo_surface_flush(from);
    cairo_surface_t* to = cairo_get_target(cr);
    // An image copied onto itself is copied straight as well when the destination draws in one
    // rectangle: each row is moved as a whole, and the rows go in the order that reads every row
    // before it is overwritten. (With several clip rectangles one could overwrite what another
    // still has to read.)
    const bool onto_itself = from == to;
    if ((!onto_itself || dst->drawable_rects().size() == 1) && cairo_image_surface_get_format(from) == CAIRO_FORMAT_RGB24 &&
        cairo_image_surface_get_format(to) == CAIRO_FORMAT_RGB24) {
        // Between two RGB24 images, the operator SOURCE copies pixel for pixel: the rows are copied
        // straight, cut to where the destination draws.
        cairo_surface_flush(to);
        const unsigned char* source_data = cairo_image_surface_get_data(from);
        const int source_stride = cairo_image_surface_get_stride(from);
        unsigned char* target_data = cairo_image_surface_get_data(to);
        const int target_stride = cairo_image_surface_get_stride(to);
        const cairo_rectangle_int_t area{dx, dy, cw, ch};
        DirtyExtents dirty;
        // Decided once from the whole area before clipping, in 64 bits. A 512 x 512 copy is
        // exactly 1,048,576 bytes and streams. Copies onto the same image never do, as their rows
        // may overlap.
        const bool streaming = !onto_itself && std::int64_t(cw) * ch * 4 >= streaming_copy_bytes;
        for (const cairo_rectangle_int_t& clip : dst->drawable_rects()) {
            const cairo_rectangle_int_t r = intersection(area, clip);
            if (r.width <= 0) continue;
            // Maps the clipped column back to the source. With left = 0 and dx = 8, a clip that
            // starts at x = 10 reads from column 2.
            const int from_x = left + (r.x - dx);
            // When the image moves down, the rows are copied from the bottom up, or the first rows
            // written would destroy source rows still to be read. Moving up needs top-down order.
            // For a purely sideways move the row order doesn't matter, and memmove deals with the
            // overlap inside each row.
            const bool upwards = onto_itself && dy > top;
            for (int i = 0; i < r.height; ++i) {
                const int row = upwards ? r.y + r.height - 1 - i : r.y + i;
                const int from_y = top + (row - dy);
                auto* target_row = reinterpret_cast<std::uint32_t*>(target_data + std::ptrdiff_t(row) * target_stride) + r.x;
                const auto* source_row =
                    reinterpret_cast<const std::uint32_t*>(source_data + std::ptrdiff_t(from_y) * source_stride) + from_x;
                if (onto_itself)
                    std::memmove(target_row, source_row, std::size_t(r.width) * sizeof(std::uint32_t));
                else if (streaming)
                    stream_row(target_row, source_row, std::size_t(r.width));
                else
                    copy_row(target_row, source_row, std::size_t(r.width));
            }
            dirty.add(r);
        }
#if defined(__SSE2__)
        // Streaming stores are weakly ordered. The fence makes them visible before any later
        // store, such as one that tells another thread the image is ready.
        if (streaming) _mm_sfence();
#endif
        dirty.mark(to);
        return true;
    }
    // A surface copied onto itself at a shift goes through a temporary copy, or the copy would
    // read pixels it has already overwritten; any other source is copied directly.
    SurfacePtr temp;
    cairo_surface_t* source = from;
    // Cairo wants the place where the source's origin falls, not the pixel to start from: with the
    // origin at dx - left, source pixel left lands on dx.
    int source_x = dx - left;
    int source_y = dy - top;
    if (from == cairo_get_target(cr)) {
        temp.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, cw, ch));
        std::unique_ptr<cairo_t, CairoDeleter> tcr(cairo_create(temp.get()));
        cairo_set_operator(tcr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(tcr.get(), from, -left, -top);
        cairo_paint(tcr.get());
        source = temp.get();
        // The temporary holds just the copied part, so its own pixel (0, 0) belongs at (dx, dy).
        source_x = dx;
        source_y = dy;
    }
    // cr is the DC's cached context. The restore puts the old operator back and also drops the
    // source set here, so cr doesn't go on holding the temporary surface.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, source_x, source_y);
    cairo_rectangle(cr, dx, dy, cw, ch);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace Winlet::platform
