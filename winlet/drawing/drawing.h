#pragma once
// The toolkit's drawing layer: colours, rectangles, colour schemes, the canvas that every paint
// receives, scoped pens and clips and the measuring of the sample strings that size bars and fields.
// The holders of native handles and the process-wide native state are in os_state.h, which a canvas
// needs and this header includes; the back buffer is in back_buffer.h.

#include <cstdint>
#include <memory>
#include <string_view>

#include "winlet/drawing/os_state.h"
#include "winlet/platform/platform.h"

namespace Winlet {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    // The platform colour value: red + 256 * green + 65536 * blue.
    platform::ColorRef value() const { return platform::rgb(red, green, blue); }
    // The colour of a platform colour value (a pixel read back, say).
    static constexpr Rgb of(platform::ColorRef c) {
        return {platform::red_of(c), platform::green_of(c), platform::blue_of(c)};
    }
    bool operator==(const Rgb&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;

    void set(std::int32_t nx, std::int32_t ny, std::int32_t nw, std::int32_t nh) {
        x = nx;
        y = ny;
        w = nw;
        h = nh;
    }
    bool differs(const Rect& o) const { return x != o.x || y != o.y || w != o.w || h != o.h; }
    void inflate(std::int32_t dx, std::int32_t dy) {
        x -= dx;
        y -= dy;
        w += 2 * dx;
        h += 2 * dy;
    }
    void deflate(std::int32_t dx, std::int32_t dy) {
        x += dx;
        y += dy;
        w -= 2 * dx;
        h -= 2 * dy;
    }
    // Strict containment: the border pixels are never inside.
    bool contains(std::int32_t px, std::int32_t py) const { return x < px && px < x + w && y < py && py < y + h; }
    // The corner form handed to platform drawing calls (right and bottom exclusive).
    platform::Bounds corners() const { return {x, y, x + w, y + h}; }
};

struct ColourScheme {
    Rgb foreground{0, 0, 0};
    Rgb foreground_disabled{180, 180, 180};
    Rgb face_pressed{255, 255, 255};
    Rgb face{240, 240, 240};
    Rgb face_hover{240, 240, 240};
    Rgb background{240, 240, 240};
};

// What a paint receives: the device context to draw on, the area being painted and whether the
// whole tree below must be repainted and laid out again.
struct Canvas {
    std::unique_ptr<_internal::win_canvas_parms> parms;
    Rect area;
    bool full = false;

    platform::DcHandle dc() const { return parms ? parms->dc : nullptr; }

    // A solid rectangle covering area, its one-pixel outline included, in colour.
    void fill(const Rect& area, Rgb colour);
    // The outline of area with the selected pen over a hollow brush.
    void outline(const Rect& area);
    // Text centred in area (whatever format says), cut to area.w - 4 pixels.
    void draw_text(std::wstring_view text, const Rect& area, std::uint32_t format);
};

// A scoped pen that also sets the text colour; restores both when it ends.
class PenScope {
public:
    explicit PenScope(Canvas& canvas);
    ~PenScope();
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

    void set(Rgb colour, int width);

private:
    void undo();

    Canvas& canvas;
    std::unique_ptr<_internal::win_pen_parms> parms;
};

// Saves the device context state; restores it when it ends.
class ClipScope {
public:
    explicit ClipScope(Canvas& canvas);
    // Saves the state and clips the drawing to area (the clip there before is replaced).
    ClipScope(Canvas& canvas, const Rect& area);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Canvas& canvas;
    int saved;
};

// Sample strings that size bars and fields in the toolkit font.
namespace samples {
inline constexpr std::wstring_view label = L"Verb andor Noun";    // standard_label_size
inline constexpr std::wstring_view tall = L"TALL";                // bar_height
inline constexpr std::wstring_view cell = L"Verb and Nounor";     // ControlBar cell width
inline constexpr std::wstring_view edit_line = L"Verb and Noun";  // single-line EditField height
}  // namespace samples

// Width and height of "Verb andor Noun" on a screen device context.
platform::Size standard_label_size();
// The height of "TALL" times 1.8, truncated, on the canvas's device context.
std::int32_t bar_height(Canvas& canvas);

}  // namespace Winlet
