#pragma once
// The platform layer: the native windows, messages and drawing that Winlet stands on.
//
// The toolkit was designed against a window manager with window procedures, a message loop, timers,
// capture and focus, and a graphics interface with device contexts, pens, brushes, one font, clip
// regions and bit-block copies. This header gives exactly those semantics under our own names, on the
// basic types of types.h. Three backends implement it: a headless one (plain state, synthetic input,
// readable pixels), a GTK 3 one and a Win32 one. The backend is installed once at start-up
// (install_backend); everything else calls the free functions below.
//
// Conventions:
// - Coordinates are pixels. Rectangles handed to the platform are in corner form (Bounds): right and
//   bottom are exclusive.
// - Colours are ColorRef values: red + 256 * green + 65536 * blue.
// - Texts are wide strings.
// - Operations on a null or destroyed handle do nothing and return a null / false / zero result.

#include "winlet/platform/core/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Winlet::platform {

// ---------------------------------------------------------------------------------------------
// Window classes and windows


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
SurfacePoint surface_point(DcHandle dc, int x, int y);
// A bitmap of w x h pixels, initially black.
BitmapHandle create_compatible_bitmap(DcHandle dc, int w, int h);
Size bitmap_size(BitmapHandle bitmap);

PenHandle create_pen(PenStyle style, int width, ColorRef colour);
BrushHandle create_solid_brush(ColorRef colour);
// Stock objects are never deleted (delete_object ignores them).
BrushHandle stock_hollow_brush();
PenHandle stock_black_pen();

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
