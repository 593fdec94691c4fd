// The off-screen image that a control can own.

#include "winlet/drawing/back_buffer.h"

#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"

namespace Winlet {

namespace pf = platform;

BackBuffer::BackBuffer() : parms(std::make_unique<_internal::win_memory_parms>()) {}

BackBuffer::~BackBuffer() {
    detach_in_place();
    // The bitmap is selected into the memory context, so the context goes first.
    if (parms->dc) pf::delete_dc(parms->dc);
    if (parms->bitmap) pf::delete_object(parms->bitmap);
}

void BackBuffer::resize(std::int32_t nw, std::int32_t nh) {
    // Whatever was painted in place is no longer known to be there.
    placed = {};
    if (parms->dc) pf::delete_dc(parms->dc);
    if (parms->bitmap) pf::delete_object(parms->bitmap);
    parms->dc = nullptr;
    parms->bitmap = nullptr;
    w = nw;
    h = nh;
    // An empty size gives the memory back: no context and no bitmap until the owner resizes the
    // buffer to a real size again.
    if (nw <= 0 || nh <= 0) return;

    const pf::DcHandle screen = pf::get_dc(nullptr);
    parms->dc = pf::create_compatible_dc(screen);
    parms->bitmap = pf::create_compatible_bitmap(screen, nw, nh);
    pf::select_object(parms->dc, parms->bitmap);
    pf::set_bk_mode(parms->dc, pf::BackgroundMode::transparent);
    pf::select_object(parms->dc, _internal::toolkit_font());
    pf::release_dc(nullptr, screen);
}

void BackBuffer::attach(Canvas& canvas) {
    // The canvas gets a holder of its own that refers to the memory context; the buffer keeps
    // owning the context and the bitmap.
    auto holder = std::make_unique<_internal::win_canvas_parms>();
    holder->dc = parms->dc;
    canvas.parms = std::move(holder);
    canvas.area.set(0, 0, w, h);
}

void BackBuffer::blit_to(Canvas& target, std::int32_t tx, std::int32_t ty) {
    if (!parms->dc) return;
    pf::bit_blt(target.dc(), tx, ty, w, h, parms->dc, 0, 0);
}

bool BackBuffer::attach_in_place(Canvas& target, const Rect& area, Canvas& canvas) {
    // The buffer's own image is not needed while it paints in place.
    if (parms->dc) resize(0, 0);
    const pf::SurfacePoint at = pf::surface_point(target.dc(), area.x, area.y);
    const bool fresh = at.surface == 0 || !(at == placed) || placed_w != area.w || placed_h != area.h;
    placed = at;
    placed_w = area.w;
    placed_h = area.h;
    w = area.w;
    h = area.h;
    bool whole = false;
    view = pf::create_sub_dc(target.dc(), area.corners(), &whole);
    cut = !whole;
    // As in the buffer's own memory context: transparent text in the toolkit's font.
    pf::set_bk_mode(view, pf::BackgroundMode::transparent);
    pf::select_object(view, _internal::toolkit_font());
    auto holder = std::make_unique<_internal::win_canvas_parms>();
    holder->dc = view;
    canvas.parms = std::move(holder);
    canvas.area.set(0, 0, w, h);
    return fresh;
}

void BackBuffer::detach_in_place() {
    if (!view) return;
    pf::delete_dc(view);
    view = nullptr;
    // What the clip kept out still shows an older picture: the next paint draws all of it.
    if (cut) placed = {};
}

}  // namespace Winlet
