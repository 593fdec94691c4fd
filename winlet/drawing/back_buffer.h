#pragma once
// The off-screen image that a control can own.

#include <cstdint>
#include <memory>

#include "winlet/drawing/os_state.h"
#include "winlet/platform/platform.h"

namespace Winlet {

struct Canvas;
struct Rect;

// An off-screen image owned by one control.
class BackBuffer {
public:
    BackBuffer();
    ~BackBuffer();
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    void resize(std::int32_t w, std::int32_t h);
    void attach(Canvas& canvas);
    void blit_to(Canvas& target, std::int32_t x, std::int32_t y);

    // Painting in place, where the target keeps its pixels (a window's backing store, a bitmap):
    // the control paints straight onto the target through its area, in its own coordinates as in
    // the buffer, and nothing needs copying. attach_in_place gives the canvas a view onto target
    // at area and frees the buffer's own image; it is true when that part of the target may not
    // hold the picture of this buffer's last paint (a first paint, another place or target, a
    // target made anew), so that the control must paint all of it. detach_in_place ends the paint.
    bool attach_in_place(Canvas& target, const Rect& area, Canvas& canvas);
    void detach_in_place();

    std::unique_ptr<_internal::win_memory_parms> parms;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;

private:
    platform::DcHandle view = nullptr;
    // Where the last paint in place went (surface 0: nowhere, or the buffer was resized since).
    platform::SurfacePoint placed;
    std::int32_t placed_w = 0;
    std::int32_t placed_h = 0;
    // The target's clip cut this paint: parts of the area keep older pixels.
    bool cut = false;
};

}  // namespace Winlet
