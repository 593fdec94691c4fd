/*
 * Sets up an off-screen bitmap for drawing and saves it as a PNG file. The constructor selects the
 * bitmap, brush and font into a memory context and keeps what each one displaced; callers draw
 * through that context, and the destructor undoes the setup in reverse.
 */
#include "app/packlead-sim/picture_bitmap.h"

#include <cerrno>

#include "winlet/drawing/os_state.h"
#include "winlet/platform/backends/headless/headless.h"

namespace Packlead::Sim {

namespace pf = Winlet::platform;

PictureBitmap::PictureBitmap(std::int32_t width, std::int32_t height) {
    if (!pf::current_backend()) pf::headless::install();
    screen_ = pf::get_dc(nullptr);
    memory_ = pf::create_compatible_dc(screen_);
    image_ = pf::create_compatible_bitmap(screen_, width, height);
    original_bitmap_ = pf::select_object(memory_, image_);
    pf::set_bk_mode(memory_, pf::BackgroundMode::transparent);
    original_brush_ = pf::select_object(memory_, pf::stock_hollow_brush());
    original_font_ = pf::select_object(memory_, Winlet::_internal::toolkit_font());
}

PictureBitmap::~PictureBitmap() {
    const int reason = errno;  // a failed save's, whatever the freeing does
    // The displaced objects go back first, so that the bitmap is no longer selected when it is
    // deleted.
    pf::select_object(memory_, original_font_);
    pf::select_object(memory_, original_brush_);
    pf::select_object(memory_, original_bitmap_);
    pf::delete_object(image_);
    pf::delete_dc(memory_);
    pf::release_dc(nullptr, screen_);
    errno = reason;
}

bool PictureBitmap::save_png(const std::string& path) const { return pf::headless::save_png(image_, path); }

}  // namespace Packlead::Sim
