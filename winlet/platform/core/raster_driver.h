#pragma once
// The raster driver: the drawing that the shared pixel code of the device contexts does not do by
// hand. Fills, 1-px rectangles and lines, pixels and bit-block copies are written straight into the
// images by the shared code (dc.cpp, shapes.cpp) on every platform; ellipses, rounded rectangles,
// shapes with wide pens and text go through the driver. Each build links exactly one driver: Cairo
// and Pango on Linux (cairo/), GDI drawing into 32-bpp DIB sections on Windows (gdi/).
//
// The driver also makes the memory of every image, so that it can draw into it with its own means.

#include <cstdint>
#include <memory>
#include <string_view>

#include "winlet/platform/core/image.h"
#include "winlet/platform/core/types.h"

namespace Winlet::platform {

struct DeviceContext;
struct FontObject;

// What a driver keeps for one font (its realised font), made on first use and freed with the font.
class FontData {
public:
    virtual ~FontData() = default;
};

// What a driver keeps for one device context (a drawing context, a selected clip), freed with it.
class DcData {
public:
    virtual ~DcData() = default;
};

class RasterDriver {
public:
    virtual ~RasterDriver() = default;

    // The memory of a new image of w x h pixels (both at least 1), every pixel 0.
    virtual std::unique_ptr<ImageStorage> make_storage(int w, int h) = 0;

    // Shapes, drawn on dc.surface() with the DC's pen and brush through its clip
    // (DeviceContext::drawable_rects()). The box is in order (left <= right, top <= bottom) and lies
    // within +-2^22. As in GDI, the outline of a 1-px pen lies on the shape's outermost pixels, a
    // wider pen's outline stays inside the box, and with the null pen the fill stops one pixel short
    // of right and bottom. The DC has a surface when these are called.
    virtual void ellipse(DeviceContext& dc, int left, int top, int right, int bottom) = 0;
    // ellipse_w, ellipse_h: the corner ellipse's width and height (not negative).
    virtual void round_rect(DeviceContext& dc, int left, int top, int right, int bottom, int ellipse_w,
                            int ellipse_h) = 0;
    // A rectangle whose pen is wider than 1 px (other rectangles are the shared code's).
    virtual void wide_rectangle(DeviceContext& dc, int left, int top, int right, int bottom) = 0;
    // A line with a pen wider than 1 px between the two pixels' centres, with round ends.
    virtual void wide_line(DeviceContext& dc, Point from, Point to) = 0;

    // Text in a font (see platform.h: "\r\n" breaks lines). The extent of all of the text.
    virtual Size text_extent(FontObject& font, std::wstring_view text) = 0;
    // Draws text as drawing.h's draw_text describes, placed in rect, with the DC's font, text colour and
    // background mode, clipped to clip and to the DC's clip; returns the height of the text.
    virtual int draw_text(DeviceContext& dc, std::wstring_view text, Bounds rect, std::uint32_t format,
                          Bounds clip) = 0;

    // The caption font where no desktop gives one (the headless backend's).
    virtual FontSpec fallback_caption_font() = 0;
};

// The driver of this build.
RasterDriver& raster_driver();

// An image of w x h pixels (at least 1 x 1) in the memory of this build's raster driver.
inline std::unique_ptr<Image> make_image(int w, int h) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    return std::make_unique<Image>(w, h, raster_driver().make_storage(w, h));
}

}  // namespace Winlet::platform
