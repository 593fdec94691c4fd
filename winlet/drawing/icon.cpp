// Turning a painted picture into a native icon.

#include "winlet/drawing/icon.h"

#include "winlet/drawing/os_state.h"

namespace Winlet {

namespace pf = platform;

namespace {
constexpr int icon_size = 32;
}

Icon::Icon() : parms(std::make_unique<_internal::win_icon_parms>()) {}

Icon::~Icon() {
    if (parms->icon) pf::destroy_icon(parms->icon);
}

void Icon::realise() {
    if (parms->icon) return;
    parms->icon = draw(icon_size);
}

pf::IconHandle Icon::draw(int size) {
    const pf::DcHandle screen = pf::get_dc(nullptr);
    const pf::DcHandle memory = pf::create_compatible_dc(screen);
    const pf::BitmapHandle colour = pf::create_compatible_bitmap(screen, size, size);
    const pf::BitmapHandle original = pf::select_object(memory, colour);

    // The memory context keeps its own pen, brush and font: the picture starts from the context's
    // defaults (black pen, white brush).
    Canvas canvas;
    canvas.parms = std::make_unique<_internal::win_canvas_parms>();
    canvas.parms->dc = memory;
    canvas.area.set(0, 0, size, size);
    canvas.full = true;
    const Rect area{0, 0, size, size};

    paint(canvas, area);

    // The mask is the same drawing, painted into a second bitmap of its own.
    const pf::BitmapHandle mask = pf::create_compatible_bitmap(screen, size, size);
    pf::select_object(memory, original);
    pf::select_object(memory, mask);
    paint(canvas, area);
    pf::select_object(memory, original);

    const pf::IconHandle icon = pf::create_icon(colour, mask);

    pf::delete_object(colour);
    pf::delete_object(mask);
    pf::delete_dc(memory);
    pf::release_dc(nullptr, screen);
    return icon;
}

}  // namespace Winlet
