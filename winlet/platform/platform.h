#pragma once
// The platform layer: the native windows, messages and drawing that Winlet stands on.
//
// The toolkit was designed against a window manager with window procedures, a message loop, timers,
// capture and focus, and a graphics interface with device contexts, pens, brushes, one font, clip
// regions and bit-block copies. This header gives exactly those semantics under our own names. Two
// backends implement it: a headless one (plain state, synthetic input, readable pixels) and a GTK 3
// one. The backend is installed once at start-up (install_backend); everything else calls the free
// functions below.
//
// Conventions:
// - Coordinates are pixels. Rectangles handed to the platform are in corner form (Bounds): right and
//   bottom are exclusive.
// - Colours are ColorRef values: red + 256 * green + 65536 * blue.
// - Texts are wide strings.
// - Operations on a null or destroyed handle do nothing and return a null / false / zero result.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
    destroy,      // the window is being destroyed (sent first)
    nc_destroy,   // the window is being destroyed (sent last; the handle dies right after)
    move,         // the window moved or was resized on the screen
    set_focus,    // the window got the keyboard focus; wparam = window that lost it (or 0)
    kill_focus,   // the window lost the keyboard focus; wparam = window that gets it (or 0)
    paint,        // some of the client area needs painting (see begin_paint)
    close,        // the user asked to close the window (close box); default processing destroys it
    key_down,     // wparam = virtual-key code
    key_up,       // wparam = virtual-key code
    character,    // wparam = character code (also sent to a subclassed edit box for Tab, see below)
    timer,        // wparam = timer id given to set_timer
    mouse_move,   // wparam = button state (mk_lbutton), lparam = point (client coordinates)
    lbutton_down, // lparam = point
    lbutton_up,   // lparam = point
    show_window,  // the window is being shown or hidden; wparam = 1 shown, 0 hidden
    set_font,     // wparam = FontHandle, lparam = redraw flag
    quit,         // only ever seen in a Message returned by get_message: wparam = exit code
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
// Window classes and windows

struct ClassInfo {
    std::wstring name;
    WindowProc procedure = nullptr;
    IconHandle icon = nullptr;  // given to every window of the class (caption, task bar)
};

struct CreateInfo {
    std::wstring class_name;     // a registered class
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

// Registers a class; false if the name is taken or the procedure is null.
bool register_class(const ClassInfo& info);

// Creates a window of a registered class, hidden. Returns null on failure (unknown class).
// No message is sent during creation.
WindowHandle create_window(const CreateInfo& info);

// Destroys a window: first every window whose parent it is (popups, owned windows created with it
// as parent, edit boxes), each completely; then sends it Msg::destroy, then Msg::nc_destroy, then
// frees the handle. Re-entrant: the window procedure may call anything during those messages, and
// destroy_window on a window that is already being destroyed does nothing. Drops capture and focus
// held by the window, and its timers.
bool destroy_window(WindowHandle window);

bool is_window(WindowHandle window);

enum class ShowCommand { show, hide, show_normal, minimize };
// show: make visible (sends Msg::show_window); show_normal: also restore from minimised;
// minimize: iconify (is_iconic becomes true).
void show_window(WindowHandle window, ShowCommand command);
bool is_iconic(WindowHandle window);
// Raises the window above the other top-level windows and activates it.
void bring_window_to_top(WindowHandle window);

// Top-level windows: x, y = frame position on the screen; w, h = client size. Edit boxes: the
// rectangle in the parent's client coordinates. repaint: repaint at once.
void move_window(WindowHandle window, int x, int y, int w, int h, bool repaint);

Bounds get_client_rect(WindowHandle window);   // (0, 0, client width, client height)
Bounds get_window_rect(WindowHandle window);   // the frame on the screen (popups: the client area)
Point client_to_screen(WindowHandle window, Point point);

// The procedure and the user data of a window. set_window_proc returns the procedure it replaces
// (for an edit box, default_edit_proc).
WindowProc set_window_proc(WindowHandle window, WindowProc procedure);
WindowProc get_window_proc(WindowHandle window);
void set_user_data(WindowHandle window, void* data);
void* get_user_data(WindowHandle window);

// Calls the window's procedure at once and returns its result.
LResult send_message(WindowHandle window, Msg msg, WParam wparam, LParam lparam);

// Default processing: Msg::close destroys the window; everything else does nothing and returns 0.
LResult default_window_proc(WindowHandle window, Msg msg, WParam wparam, LParam lparam);

void set_window_text(WindowHandle window, std::wstring_view text);  // title, or an edit box's text
std::wstring get_window_text(WindowHandle window);
// Enabling only matters for edit boxes: a disabled edit box takes no input and looks disabled.
void enable_window(WindowHandle window, bool enable);
bool is_window_enabled(WindowHandle window);

// ---------------------------------------------------------------------------------------------
// Painting

// Marks all of the client area (bounds null) or part of it for repainting; a Msg::paint follows
// through the message queue (coalesced). erase is accepted for completeness; the backing store is
// never erased.
void invalidate_rect(WindowHandle window, const Bounds* bounds, bool erase);
// Sends Msg::paint at once if some of the client area is invalid.
void update_window(WindowHandle window);

struct PaintInfo {
    DcHandle dc = nullptr;
    Bounds invalid;  // the part that was invalid
};
// Inside Msg::paint: a device context on the window's client area; validates the window.
DcHandle begin_paint(WindowHandle window, PaintInfo& info);
// Ends the paint and presents what was drawn.
void end_paint(WindowHandle window, PaintInfo& info);

// A device context on the window's client area, usable at any time; presents when released.
// get_dc(nullptr) gives a screen device context for measuring and creating compatible bitmaps.
DcHandle get_dc(WindowHandle window);
void release_dc(WindowHandle window, DcHandle dc);

// ---------------------------------------------------------------------------------------------
// Timers, capture, focus, time, screen

// Sends Msg::timer with wparam = id to the window every interval_ms until killed. Setting an id
// that is already set on the window restarts its interval.
bool set_timer(WindowHandle window, std::uintptr_t id, unsigned interval_ms);
bool kill_timer(WindowHandle window, std::uintptr_t id);

// All mouse messages go to the capturing window, wherever the pointer is.
WindowHandle set_capture(WindowHandle window);  // returns the previous capture window
void release_capture();
WindowHandle get_capture();

// Gives the keyboard focus to a window or an edit box. Sends Msg::kill_focus to the window losing
// it, then Msg::set_focus to the window getting it, synchronously. Returns the previous focus.
WindowHandle set_focus(WindowHandle window);
WindowHandle get_focus();

std::uint32_t tick_count();  // milliseconds since some fixed point
int screen_width();
int screen_height();

// The shape of the mouse pointer over the program's windows.
enum class CursorShape { arrow, busy };
// Shows the shape over every window of the program at once, and keeps it until it is set again:
// the busy shape while long work keeps the message loop from running, the arrow afterwards.
void set_cursor_shape(CursorShape shape);

// ---------------------------------------------------------------------------------------------
// Message box, message loop

// A modal yes/no question owned by a window. Returns true for yes.
bool message_box_yes_no(WindowHandle owner, std::wstring_view text, std::wstring_view caption);
// A modal notice with a single OK button, for something the user must acknowledge. Returns once it
// has been closed.
void message_box_ok(WindowHandle owner, std::wstring_view text, std::wstring_view caption);

// Ends the message loop: get_message returns false with a Msg::quit message carrying the code.
void post_quit_message(int exit_code);
// Waits for the next message and returns it; false once the quit message is taken.
bool get_message(Message& message);
void dispatch_message(const Message& message);

// ---------------------------------------------------------------------------------------------
// Native edit boxes

// A native text box, child of parent at rect (parent client coordinates), showing text. Styles:
// es_multiline | es_readonly | ws_vscroll gives a read-only multi-line view with a vertical scroll
// bar and word wrap; es_right aligns right; es_number accepts digits only. Created visible.
// The edit box handles its own keys, caret, selection and scrolling. When the user presses Tab in
// it, its window procedure receives Msg::character with wparam 9 instead of the edit inserting it;
// the default procedure (default_edit_proc) does nothing with it.
WindowHandle create_edit(WindowHandle parent, Bounds rect, std::wstring_view text, std::uint32_t style);
LResult default_edit_proc(WindowHandle window, Msg msg, WParam wparam, LParam lparam);
void set_edit_selection(WindowHandle edit, int start, int end);  // end -1: to the end of the text

// ---------------------------------------------------------------------------------------------
// Icons

// Makes an icon from a colour image and a mask image of the same size: pixels whose mask is white
// (255, 255, 255) are transparent, every other pixel shows the colour image.
IconHandle create_icon(BitmapHandle colour, BitmapHandle mask);
void destroy_icon(IconHandle icon);

// ---------------------------------------------------------------------------------------------
// Device contexts and drawing (shared by every backend; see raster_driver.h)

// A memory device context compatible with dc (or the screen if null). It starts with a 1 x 1 bitmap
// selected ("the bitmap it had at its creation"), the stock black pen, a white solid brush, the
// caption font, black text colour and opaque background mode.
DcHandle create_compatible_dc(DcHandle dc);
bool delete_dc(DcHandle dc);
// A device context that draws on dc's surface through the area (dc's coordinates): its own (0, 0)
// is the area's top left corner, and nothing it draws reaches outside the area or outside where dc
// draws when it is made. Its clip regions are in its own coordinates. It starts as a memory DC
// does (stock pen, white brush, caption font) and draws nothing once dc is gone; delete it with
// delete_dc. Null for a DC without a surface. whole, if given, tells whether it draws on all of the
// area (dc's clip may cut it).
DcHandle create_sub_dc(DcHandle dc, Bounds area, bool* whole = nullptr);
// Which image a DC draws on and where its point (x, y) lies there: two DCs that give the same
// answer draw the same pixel. A window's backing store made anew (after a resize) is another
// image. surface 0: the DC has nothing to draw on.
struct SurfacePoint {
    std::uint64_t surface = 0;
    Point at;
    bool operator==(const SurfacePoint&) const = default;
};
SurfacePoint surface_point(DcHandle dc, int x, int y);
// A bitmap of w x h pixels, initially black.
BitmapHandle create_compatible_bitmap(DcHandle dc, int w, int h);
Size bitmap_size(BitmapHandle bitmap);

enum class PenStyle { solid, null };
PenHandle create_pen(PenStyle style, int width, ColorRef colour);
BrushHandle create_solid_brush(ColorRef colour);
// Stock objects are never deleted (delete_object ignores them).
BrushHandle stock_hollow_brush();
PenHandle stock_black_pen();

// A font as a desktop describes one: a family, a size in points (at 96 dots per inch, so that 9
// points are 12 pixels), a weight and a slant.
struct FontSpec {
    std::string family;
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontSpec&) const = default;
};
// The desktop's caption font, and a font made from a description. The headless backend always
// answers the raster driver's fixed font (DejaVu Sans 10 with Cairo and Pango); GTK answers
// gtk-font-name, Windows the caption font of its non-client metrics.
FontSpec caption_font();
FontHandle create_font(const FontSpec& spec);

// Select returns the object it replaces.
PenHandle select_object(DcHandle dc, PenHandle pen);
BrushHandle select_object(DcHandle dc, BrushHandle brush);
FontHandle select_object(DcHandle dc, FontHandle font);
BitmapHandle select_object(DcHandle dc, BitmapHandle bitmap);  // memory DCs only
bool delete_object(PenHandle pen);
bool delete_object(BrushHandle brush);
bool delete_object(FontHandle font);
bool delete_object(BitmapHandle bitmap);
bool delete_object(RegionHandle region);

enum class BackgroundMode { transparent = 1, opaque = 2 };
BackgroundMode set_bk_mode(DcHandle dc, BackgroundMode mode);
ColorRef set_text_color(DcHandle dc, ColorRef colour);  // returns the previous text colour

// Outline with the pen, interior with the brush; right and bottom exclusive. A 1-px pen draws its
// outline on the rectangle's outermost pixels.
bool rectangle(DcHandle dc, int left, int top, int right, int bottom);
bool round_rect(DcHandle dc, int left, int top, int right, int bottom, int ellipse_w, int ellipse_h);
bool ellipse(DcHandle dc, int left, int top, int right, int bottom);
Point move_to(DcHandle dc, int x, int y);  // returns the previous current position
// A line with the pen from the current position to (x, y), leaving out the end point; (x, y)
// becomes the current position.
bool line_to(DcHandle dc, int x, int y);
// Pixel read and write (tests and tools).
ColorRef get_pixel(DcHandle dc, int x, int y);
void set_pixel(DcHandle dc, int x, int y, ColorRef colour);

// Text in the selected font. "\r\n" breaks lines; a tab is as wide as a blank (no tab stops).
Size text_extent(DcHandle dc, std::wstring_view text);
constexpr std::uint32_t dt_left = 0x0;
constexpr std::uint32_t dt_center = 0x1;
constexpr std::uint32_t dt_right = 0x2;
constexpr std::uint32_t dt_vcenter = 0x4;
// Draws text clipped to rect in the text colour (opaque mode also fills behind the glyphs with
// white). dt_center / dt_right align each line horizontally; dt_vcenter centres a single line
// vertically; 0 draws from the top left. Returns the height of the text drawn.
int draw_text(DcHandle dc, std::wstring_view text, Bounds rect, std::uint32_t format);

// The whole state of a DC (clip, pen, brush, font, text colour, background mode, current position)
// on a stack. save_dc returns the new depth (> 0); restore_dc(n) goes back to the state saved as n
// (n < 0: relative, -1 = the last one).
int save_dc(DcHandle dc);
bool restore_dc(DcHandle dc, int saved);

RegionHandle create_rect_rgn(int left, int top, int right, int bottom);
enum class RegionKind { error = 0, null_region = 1, simple = 2, complex = 3 };
// Replaces the DC's clip by a copy of region (null: no clip beyond the drawing surface).
RegionKind select_clip_rgn(DcHandle dc, RegionHandle region);
// Removes the rectangle from the DC's clip.
RegionKind exclude_clip_rect(DcHandle dc, int left, int top, int right, int bottom);

// Copies w x h pixels from (src_x, src_y) of src to (x, y) of dst, through the destination's clip.
// Copying a DC onto itself at a shifted position is safe.
bool bit_blt(DcHandle dst, int x, int y, int w, int h, DcHandle src, int src_x, int src_y);

// ---------------------------------------------------------------------------------------------
// Backends

class Backend;
// Installs the backend that every operation above uses from now on (once, at start-up; tests may
// install a fresh headless backend per test). Destroys the previous one.
void install_backend(std::unique_ptr<Backend> backend);
Backend* current_backend();

}  // namespace Winlet::platform
