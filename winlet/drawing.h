#pragma once
// The toolkit's drawing layer: colours, rectangles, colour schemes, the holders of native handles,
// the canvas that every paint receives, scoped pens and clips, back buffers and the measuring of the
// sample strings that size bars and fields.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "winlet/platform/platform.h"

namespace Winlet {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    // The platform colour value: red + 256 * green + 65536 * blue.
    platform::ColorRef value() const { return platform::rgb(red, green, blue); }
    bool operator==(const Rgb&) const = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;

    void set(std::int32_t nx, std::int32_t ny, std::int32_t nw, std::int32_t nh) { x = nx; y = ny; w = nw; h = nh; }
    bool differs(const Rect& o) const { return x != o.x || y != o.y || w != o.w || h != o.h; }
    void inflate(std::int32_t dx, std::int32_t dy) { x -= dx; y -= dy; w += 2 * dx; h += 2 * dy; }
    void deflate(std::int32_t dx, std::int32_t dy) { x += dx; y += dy; w -= 2 * dx; h -= 2 * dy; }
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

namespace _internal {

// Holders of native handles. A holder never releases its handle: the object that owns the holder
// releases the handle itself, then deletes the holder.
struct _os_parms_base {
    virtual ~_os_parms_base() = default;
};

struct win_canvas_parms : _os_parms_base {
    platform::DcHandle dc = nullptr;
};

struct win_memory_parms : win_canvas_parms {
    platform::BitmapHandle bitmap = nullptr;
};

struct win_window_parms : _os_parms_base {
    platform::WindowHandle window = nullptr;
};

struct win_icon_parms : _os_parms_base {
    platform::IconHandle icon = nullptr;
};

struct win_pen_parms : _os_parms_base {
    platform::PenHandle pen = nullptr;
    platform::PenHandle previous_pen = nullptr;
    platform::DcHandle dc = nullptr;
    platform::ColorRef previous_text_colour = 0;
};

struct win_window_canvas_xtra_parms : _os_parms_base {
    platform::FontHandle previous_font = nullptr;
    platform::BrushHandle previous_brush = nullptr;
};

struct win_editctrl_parms : _os_parms_base {
    platform::WindowHandle window = nullptr;
};

// Process-wide native state of the toolkit, created on first use and destroyed at exit. Creating it
// makes the toolkit font from the desktop's caption font and fetches the stock hollow brush;
// destroying it deletes the font.
struct OsState {
    void* module_instance = nullptr;
    platform::FontHandle font = nullptr;
    platform::BrushHandle null_brush = nullptr;
    std::wstring class_name;
    std::int32_t window_count = 0;
    platform::WindowProc edit_procedure = nullptr;
    platform::WindowProc popup_procedure = nullptr;
    bool class_registered = false;

    OsState();
    ~OsState();
    OsState(const OsState&) = delete;
    OsState& operator=(const OsState&) = delete;

    static OsState& instance();

    // Tests only: destroys the record (deleting its font) so that the next instance() creates a
    // fresh one. Every handle in it belongs to the installed backend, so call this while the
    // backend that made them is still installed, i.e. before installing the next one. The
    // application never calls it.
    static void reset();
};

// The one font of the toolkit (the desktop's caption font), created on first use.
platform::FontHandle toolkit_font();

}  // namespace _internal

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

// Saves the device context state; restores it when it ends.
class ClipScope {
public:
    explicit ClipScope(Canvas& canvas);
    ~ClipScope();
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Canvas& canvas;
    int saved;
};

// Sample strings that size bars and fields in the toolkit font.
namespace samples {
inline constexpr std::wstring_view label = L"Verb andor Noun";  // standard_label_size
inline constexpr std::wstring_view tall = L"TALL";              // bar_height
inline constexpr std::wstring_view cell = L"Verb and Nounor";   // ControlBar cell width
inline constexpr std::wstring_view edit_line = L"Verb and Noun";  // single-line EditField height
}  // namespace samples

// Width and height of "Verb andor Noun" on a screen device context.
platform::Size standard_label_size();
// The height of "TALL" times 1.8, truncated, on the canvas's device context.
std::int32_t bar_height(Canvas& canvas);

}  // namespace Winlet
