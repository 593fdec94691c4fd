// Device contexts: creation and release, the selected objects, the clip region, the saved-state stack,
// pixels and bit-block copies.

#include "winlet/platform/core/dc.h"

#include "winlet/platform/core/drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Winlet::platform {

Image* DeviceContext::surface() const {
    switch (kind) {
        case Kind::window:
            return window ? window->backing.get() : nullptr;
        case Kind::memory:
            return bitmap ? bitmap->image.get() : nullptr;
        case Kind::screen:
            return own_surface.get();
        case Kind::sub:
            return base ? base->surface() : nullptr;
    }
    return nullptr;
}

Region DeviceContext::surface_region() const {
    const Image* s = surface();
    return s ? Region(s->extent()) : Region();
}

Region DeviceContext::drawable_region() const {
    Region region = surface_region();
    if (system_clip) region.intersect(*system_clip);
    if (state.clip) region.intersect(*state.clip);
    return region;
}

const std::vector<Rect>& DeviceContext::drawable_rects() {
    const Image* s = surface();
    const Size size = s ? Size{s->width(), s->height()} : Size{0, 0};
    if (drawable_dirty || size != drawable_size) {
        drawable.clear();
        if (s && !system_clip && !state.clip)
            drawable.push_back(s->extent());
        else if (s)
            drawable = drawable_region().rects();
        drawable_size = size;
        drawable_dirty = false;
    }
    return drawable;
}

namespace {

// Rows of pixels are set and copied by loops of 16-byte moves, not by memset and memcpy: for rows a
// few kilobytes long glibc's memcpy takes a path (rep movsb) that runs at less than half the speed
// on some processors, this one among them.
void set_row(std::uint32_t* to, std::size_t n, std::uint32_t pixel) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(int(pixel));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), four);
#endif
    for (; i < n; ++i)
        to[i] = pixel;
}

void copy_row(std::uint32_t* to, const std::uint32_t* from, std::size_t n) {
#if defined(__SSE2__)
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    for (; i < n; ++i)
        to[i] = from[i];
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
    for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15) != 0; ++i)
        to[i] = from[i];
    for (; i + 4 <= n; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    for (; i < n; ++i)
        to[i] = from[i];
#else
    std::memcpy(to, from, n * 4);
#endif
}

// Copies of at least this many bytes go past the cache.
constexpr std::int64_t streaming_copy_bytes = 1 << 20;

// Sets the pixels of r (on the image) to pixel.
void fill_block(Image& image, const Rect& r, std::uint32_t pixel) {
    for (int row = r.y; row < r.y + r.height; ++row)
        set_row(image.row(row) + r.x, std::size_t(r.width), pixel);
}

}  // namespace

bool fill_rects(DeviceContext& dc, const Rect* rects, std::size_t count, ColorRef colour) {
    Image* surface = dc.surface();
    if (!surface) return false;
    const std::vector<Rect>& clip = dc.drawable_rects();
    if (clip.empty() || count == 0) return true;
    const std::uint32_t pixel = opaque_pixel(colour);
    // The bounds of what was filled, noted once for the whole call.
    int left = 0, top = 0, right = 0, bottom = 0;
    bool filled = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (rects[i].width <= 0 || rects[i].height <= 0) continue;
        for (const Rect& c : clip) {
            const Rect r = intersection(rects[i], c);
            if (r.width <= 0 || r.height <= 0) continue;
            fill_block(*surface, r, pixel);
            if (!filled) {
                left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
                filled = true;
            } else {
                left = std::min(left, r.x), top = std::min(top, r.y);
                right = std::max(right, r.x + r.width), bottom = std::max(bottom, r.y + r.height);
            }
        }
    }
    if (filled) surface->note_changed_within({left, top, right - left, bottom - top});
    return true;
}

ObjectStore<DeviceContext>& device_contexts() {
    // Made after the object stores, so that at exit the contexts go before the objects they select.
    Objects::instance();
    static ObjectStore<DeviceContext> store;
    return store;
}

bool is_dc(DcHandle dc) { return device_contexts().contains(dc); }

FontObject& dc_font(const DeviceContext& dc) {
    return Objects::instance().fonts.contains(dc.state.font) ? *dc.state.font : *stock_caption_font();
}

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

BitmapHandle make_bitmap(int w, int h) {
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->image = make_image(w, h);
    bitmap->size = {std::max(w, 0), std::max(h, 0)};
    return Objects::instance().bitmaps.add(std::move(bitmap));
}

}  // namespace

DcHandle make_window_dc(NativeWindow* window, std::optional<Region> system_clip, bool paint) {
    auto dc = std::make_unique<DeviceContext>();
    if (window) {
        dc->kind = DeviceContext::Kind::window;
        dc->window = window;
    } else {
        dc->kind = DeviceContext::Kind::screen;
        dc->own_surface = make_image(1, 1);
    }
    dc->paint = paint;
    dc->system_clip = std::move(system_clip);
    reset_state(*dc);
    return device_contexts().add(std::move(dc));
}

void free_dc(DcHandle dc) {
    if (!is_dc(dc)) return;
    // Sub DCs of this one draw nothing from now on; a sub DC leaves its base's list.
    for (DeviceContext* sub : dc->subs) {
        sub->base = nullptr;
        sub->driver_data.reset();
    }
    if (dc->base) std::erase(dc->base->subs, dc);
    if (dc->kind == DeviceContext::Kind::sub) {
        device_contexts().remove(dc);
        return;
    }
    if (dc->bitmap) dc->bitmap->selected_in = nullptr;
    BitmapHandle initial = dc->initial_bitmap;
    device_contexts().remove(dc);
    // The DC's own 1 x 1 bitmap goes with it unless it is selected into another DC.
    if (Objects::instance().bitmaps.contains(initial) && !initial->selected_in)
        Objects::instance().bitmaps.remove(initial);
}

void orphan_window_dcs(const NativeWindow* window) {
    device_contexts().for_each([&](DeviceContext& dc) {
        if (dc.window == window) {
            dc.window = nullptr;
            dc.driver_data.reset();
        }
    });
}

DcHandle create_compatible_dc(DcHandle) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DeviceContext::Kind::memory;
    reset_state(*dc);
    DcHandle handle = device_contexts().add(std::move(dc));
    handle->initial_bitmap = make_bitmap(1, 1);
    handle->bitmap = handle->initial_bitmap;
    handle->bitmap->selected_in = handle;
    return handle;
}

DcHandle create_sub_dc(DcHandle dc, Bounds area, bool* whole) {
    if (whole) *whole = false;
    if (!is_dc(dc) || dc->kind == DeviceContext::Kind::screen || !dc->surface()) return nullptr;
    auto sub = std::make_unique<DeviceContext>();
    sub->kind = DeviceContext::Kind::sub;
    sub->base = dc;
    sub->origin = {device_x(*dc, area.left), device_y(*dc, area.top)};
    // Nothing reaches outside the area, nor outside where the DC itself draws now.
    const Rect placed{sub->origin.x, sub->origin.y, std::max(area.width(), 0), std::max(area.height(), 0)};
    Region reach = dc->drawable_region();
    reach.intersect(placed);
    if (whole) *whole = reach == Region(placed);
    sub->system_clip = std::move(reach);
    reset_state(*sub);
    DcHandle handle = device_contexts().add(std::move(sub));
    dc->subs.push_back(handle);
    return handle;
}

SurfacePoint surface_point(DcHandle dc, int x, int y) {
    if (!is_dc(dc) || !dc->surface()) return {};
    return {dc->surface()->serial(), {device_x(*dc, x), device_y(*dc, y)}};
}

bool delete_dc(DcHandle dc) {
    if (!is_dc(dc) || (dc->kind != DeviceContext::Kind::memory && dc->kind != DeviceContext::Kind::sub)) return false;
    free_dc(dc);
    return true;
}

BitmapHandle create_compatible_bitmap(DcHandle, int w, int h) {
    if (w < 0 || h < 0) return nullptr;
    return make_bitmap(w, h);
}

Size bitmap_size(BitmapHandle bitmap) { return Objects::instance().bitmaps.contains(bitmap) ? bitmap->size : Size{}; }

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

int save_dc(DcHandle dc) {
    if (!is_dc(dc)) return 0;
    dc->saved.push_back(dc->state);
    return int(dc->saved.size());
}

bool restore_dc(DcHandle dc, int saved) {
    if (!is_dc(dc)) return false;
    int depth = int(dc->saved.size());
    int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth) return false;
    dc->state = std::move(dc->saved[std::size_t(target - 1)]);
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
    dc->state.clip = region->region;
    if (dc->origin.x != 0 || dc->origin.y != 0) dc->state.clip->translate(dc->origin.x, dc->origin.y);
    dc->clip_changed();
    return region_kind(dc->state.clip);
}

RegionKind exclude_clip_rect(DcHandle dc, int left, int top, int right, int bottom) {
    if (!is_dc(dc)) return RegionKind::error;
    if (!dc->state.clip) dc->state.clip = dc->surface_region();
    if (right > left && bottom > top)
        dc->state.clip->subtract(Rect{device_x(*dc, left), device_y(*dc, top), right - left, bottom - top});
    dc->clip_changed();
    return region_kind(dc->state.clip);
}

ColorRef get_pixel(DcHandle dc, int x, int y) {
    constexpr ColorRef invalid = 0xFFFFFFFF;
    if (!is_dc(dc)) return invalid;
    x = device_x(*dc, x);
    y = device_y(*dc, y);
    const Image* s = dc->surface();
    if (!s || x < 0 || y < 0 || x >= s->width() || y >= s->height()) return invalid;
    return pixel_colour(s->row(y)[x]);
}

void set_pixel(DcHandle dc, int x, int y, ColorRef colour) {
    if (!is_dc(dc)) return;
    const Rect pixel{device_x(*dc, x), device_y(*dc, y), 1, 1};
    fill_rects(*dc, &pixel, 1, colour);
}

bool bit_blt(DcHandle dst, int x, int y, int w, int h, DcHandle src, int src_x, int src_y) {
    if (!is_dc(dst) || !is_dc(src) || w <= 0 || h <= 0) return false;
    x = device_x(*dst, x);
    y = device_y(*dst, y);
    src_x = device_x(*src, src_x);
    src_y = device_y(*src, src_y);
    const Image* from = src->surface();
    Image* to = dst->surface();
    if (!from || !to) return false;
    // Only the part of the source rectangle that lies on the source image is copied; the rest of
    // the destination stays as it was.
    const int left = std::max(src_x, 0), top = std::max(src_y, 0);
    const int right = int(std::min<std::int64_t>(std::int64_t(src_x) + w, from->width()));
    const int bottom = int(std::min<std::int64_t>(std::int64_t(src_y) + h, from->height()));
    if (right <= left || bottom <= top) return true;
    const int dx = x + (left - src_x), dy = y + (top - src_y);
    const int cw = right - left, ch = bottom - top;
    // An image copied onto itself is copied straight when the destination draws in one rectangle:
    // each row is moved as a whole, and the rows go in the order that reads every row before it is
    // overwritten. With several clip rectangles one could overwrite what another still has to read,
    // so the source part is copied aside first.
    const bool onto_itself = from == to;
    std::unique_ptr<Image> aside;
    const Image* source = from;
    int source_left = left, source_top = top;
    if (onto_itself && dst->drawable_rects().size() > 1) {
        aside = make_image(cw, ch);
        for (int row = 0; row < ch; ++row)
            std::copy_n(from->row(top + row) + left, cw, aside->row(row));
        source = aside.get();
        source_left = 0;
        source_top = 0;
    }
    const bool in_place = source == to;
    const Rect area{dx, dy, cw, ch};
    const bool streaming = !in_place && std::int64_t(cw) * ch * 4 >= streaming_copy_bytes;
    for (const Rect& clip : dst->drawable_rects()) {
        const Rect r = intersection(area, clip);
        if (r.width <= 0) continue;
        to->note_changed_within(r);
        const int from_x = source_left + (r.x - dx);
        const bool upwards = in_place && dy > top;
        for (int i = 0; i < r.height; ++i) {
            const int row = upwards ? r.y + r.height - 1 - i : r.y + i;
            const int from_y = source_top + (row - dy);
            std::uint32_t* target_row = to->row(row) + r.x;
            const std::uint32_t* source_row = source->row(from_y) + from_x;
            if (in_place)
                std::memmove(target_row, source_row, std::size_t(r.width) * sizeof(std::uint32_t));
            else if (streaming)
                stream_row(target_row, source_row, std::size_t(r.width));
            else
                copy_row(target_row, source_row, std::size_t(r.width));
        }
    }
#if defined(__SSE2__)
    if (streaming) _mm_sfence();
#endif
    return true;
}

// ---------------------------------------------------------------------------------------------
// Deleting objects

namespace {

// True if any live DC has the object selected, now or in a saved state.
template <class Pred>
bool selected_anywhere(Pred uses) {
    bool found = false;
    device_contexts().for_each([&](const DeviceContext& dc) {
        if (uses(dc.state)) found = true;
        for (const DcState& s : dc.saved)
            if (uses(s)) found = true;
    });
    return found;
}

}  // namespace

// Objects still selected somewhere are not deleted (the call fails), so a DC never draws with a
// freed object; stock objects are never deleted.
bool delete_object(PenHandle pen) {
    auto& store = Objects::instance().pens;
    if (!store.contains(pen) || pen->stock) return false;
    if (selected_anywhere([&](const DcState& s) { return s.pen == pen; })) return false;
    return store.remove(pen);
}

bool delete_object(BrushHandle brush) {
    auto& store = Objects::instance().brushes;
    if (!store.contains(brush) || brush->stock) return false;
    if (selected_anywhere([&](const DcState& s) { return s.brush == brush; })) return false;
    return store.remove(brush);
}

bool delete_object(FontHandle font) {
    auto& store = Objects::instance().fonts;
    if (!store.contains(font) || font->stock) return false;
    if (selected_anywhere([&](const DcState& s) { return s.font == font; })) return false;
    return store.remove(font);
}

bool delete_object(BitmapHandle bitmap) {
    auto& store = Objects::instance().bitmaps;
    if (!store.contains(bitmap) || bitmap->selected_in) return false;
    return store.remove(bitmap);
}

bool delete_object(RegionHandle region) { return Objects::instance().regions.remove(region); }

}  // namespace Winlet::platform
