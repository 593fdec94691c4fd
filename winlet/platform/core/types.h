#pragma once
// The platform layer's basic types: points, sizes and rectangles, colours, the opaque handles of
// windows and drawing objects, messages with their parameters, virtual-key codes and window
// styles. Plain values, with nothing to call: the headers of the layer that need only these include
// this one instead of the whole interface (platform.h).

#include <cstdint>
#include <string>

namespace Winlet::platform {

// ---------------------------------------------------------------------------------------------
// Value types

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int w = 0;
    int h = 0;
    bool operator==(const Size&) const = default;
};

// A rectangle in corner form; right and bottom are exclusive.
struct Bounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Bounds&) const = default;
};

using ColorRef = std::uint32_t;
constexpr ColorRef rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return ColorRef(r) | (ColorRef(g) << 8) | (ColorRef(b) << 16);
}
constexpr std::uint8_t red_of(ColorRef c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t green_of(ColorRef c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t blue_of(ColorRef c) { return std::uint8_t((c >> 16) & 0xFF); }

// ---------------------------------------------------------------------------------------------
// Handles. Each is an opaque pointer; null means "none".

struct NativeWindow;   // a top-level window, a popup or a native edit box (defined by the backends)
struct DeviceContext;  // something to draw on (a window's backing store or a bitmap)
struct BitmapObject;
struct PenObject;
struct BrushObject;
struct FontObject;
struct RegionObject;
struct IconObject;

using WindowHandle = NativeWindow*;
using DcHandle = DeviceContext*;
using BitmapHandle = BitmapObject*;
using PenHandle = PenObject*;
using BrushHandle = BrushObject*;
using FontHandle = FontObject*;
using RegionHandle = RegionObject*;
using IconHandle = IconObject*;

// ---------------------------------------------------------------------------------------------
// Messages

enum class Msg : std::uint32_t {
    destroy,       // the window is being destroyed (sent first)
    nc_destroy,    // the window is being destroyed (sent last; the handle dies right after)
    move,          // the window moved or was resized on the screen
    set_focus,     // the window got the keyboard focus; wparam = window that lost it (or 0)
    kill_focus,    // the window lost the keyboard focus; wparam = window that gets it (or 0)
    paint,         // some of the client area needs painting (see begin_paint)
    close,         // the user asked to close the window (close box); default processing destroys it
    key_down,      // wparam = virtual-key code
    key_up,        // wparam = virtual-key code
    character,     // wparam = character code (also sent to a subclassed edit box for Tab, see below)
    timer,         // wparam = timer id given to set_timer
    mouse_move,    // wparam = button state (mk_lbutton), lparam = point (client coordinates)
    lbutton_down,  // lparam = point
    lbutton_up,    // lparam = point
    show_window,   // the window is being shown or hidden; wparam = 1 shown, 0 hidden
    set_font,      // wparam = FontHandle, lparam = redraw flag
    quit,          // only ever seen in a Message returned by get_message: wparam = exit code
};

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

using WindowProc = LResult (*)(WindowHandle, Msg, WParam, LParam);

// Mouse button state bit in the wparam of mouse messages.
constexpr WParam mk_lbutton = 0x0001;

// Points travel in lparam as two signed 16-bit halves: x low, y high.
constexpr LParam make_point_lparam(int x, int y) {
    return LParam((std::uint32_t(std::uint16_t(x)) | (std::uint32_t(std::uint16_t(y)) << 16)));
}
constexpr int point_x(LParam l) { return std::int16_t(std::uint16_t(std::uint32_t(l) & 0xFFFF)); }
constexpr int point_y(LParam l) { return std::int16_t(std::uint16_t((std::uint32_t(l) >> 16) & 0xFFFF)); }

struct Message {
    WindowHandle window = nullptr;
    Msg msg = Msg::quit;
    WParam wparam = 0;
    LParam lparam = 0;
};

// Virtual-key codes that the toolkit and the application name.
namespace vk {
constexpr int tab = 9;
constexpr int enter = 13;
constexpr int escape = 27;
constexpr int space = 32;
constexpr int left = 37;
constexpr int up = 38;
constexpr int right = 39;
constexpr int down = 40;
// Letters are their upper-case character (65..90), digits their character (48..57).
}  // namespace vk

// ---------------------------------------------------------------------------------------------
// Window styles (bit values as the toolkit's algorithms name them)

constexpr std::uint32_t ws_overlapped_window = 0x00CF0000;
constexpr std::uint32_t ws_popup = 0x80000000;
constexpr std::uint32_t ws_child = 0x40000000;
constexpr std::uint32_t ws_visible = 0x10000000;
constexpr std::uint32_t ws_vscroll = 0x00200000;
// Edit box styles.
constexpr std::uint32_t es_right = 0x0002;
constexpr std::uint32_t es_multiline = 0x0004;
constexpr std::uint32_t es_autovscroll = 0x0040;
constexpr std::uint32_t es_readonly = 0x0800;
constexpr std::uint32_t es_number = 0x2000;

// Lets the system choose a window's position or size.
constexpr int cw_usedefault = std::int32_t(0x80000000);

// ---------------------------------------------------------------------------------------------
// What the interface's calls take and give (see platform.h)

struct ClassInfo {
    std::wstring name;
    WindowProc procedure = nullptr;
    IconHandle icon = nullptr;  // given to every window of the class (caption, task bar)
};

struct CreateInfo {
    std::wstring class_name;  // a registered class
    std::wstring title;
    std::uint32_t style = ws_overlapped_window;  // ws_popup for a popup
    // Top-level windows: x, y = position of the window's frame on the screen, w, h = size of the
    // client area; cw_usedefault lets the system choose. Popups: the client area's rectangle on the
    // screen (a popup has no frame).
    int x = cw_usedefault;
    int y = 0;
    int w = cw_usedefault;
    int h = 0;
    // Top-level windows: the owner they stay above (may be null). Popups: the window they belong to.
    WindowHandle parent = nullptr;
};

// show: make visible (sends Msg::show_window); show_normal: also restore from minimised;
// minimize: iconify (is_iconic becomes true).
enum class ShowCommand { show, hide, show_normal, minimize };

struct PaintInfo {
    DcHandle dc = nullptr;
    Bounds invalid;  // the part that was invalid
};

// The shape of the mouse pointer over the program's windows.
enum class CursorShape { arrow, busy };

// Which image a DC draws on and where its point (x, y) lies there: two DCs that give the same
// answer draw the same pixel. A window's backing store made anew (after a resize) is another
// image. surface 0: the DC has nothing to draw on.
struct SurfacePoint {
    std::uint64_t surface = 0;
    Point at;
    bool operator==(const SurfacePoint&) const = default;
};

enum class PenStyle { solid, null };

// A font as a desktop describes one: a family, a size in points (at 96 dots per inch, so that 9
// points are 12 pixels), a weight and a slant.
struct FontSpec {
    std::string family;
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};

enum class BackgroundMode { transparent = 1, opaque = 2 };

enum class RegionKind { error = 0, null_region = 1, simple = 2, complex = 3 };

// The format flags of draw_text.
constexpr std::uint32_t dt_left = 0x0;
constexpr std::uint32_t dt_center = 0x1;
constexpr std::uint32_t dt_right = 0x2;
constexpr std::uint32_t dt_vcenter = 0x4;

}  // namespace Winlet::platform
