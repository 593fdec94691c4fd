#pragma once
// The platform layer: the native windows, messages and drawing that Winlet stands on.
//
// The toolkit was designed against a window manager with window procedures, a message loop, timers,
// capture and focus, and a graphics interface with device contexts, pens, brushes, one font, clip
// regions and bit-block copies. This header gives exactly those semantics under our own names, on the
// basic types of core/types.h; the device contexts and drawing calls are in core/drawing.h, which it
// includes. Three backends implement it: a headless one (plain state, synthetic input,
// readable pixels), a GTK 3 one and a Win32 one. The backend is installed once at start-up
// (install_backend); everything else calls the free functions below.
//
// Conventions:
// - Coordinates are pixels. Rectangles handed to the platform are in corner form (Bounds): right and
//   bottom are exclusive.
// - Colours are ColorRef values: red + 256 * green + 65536 * blue.
// - Texts are wide strings.
// - Operations on a null or destroyed handle do nothing and return a null / false / zero result.

#include "winlet/platform/core/drawing.h"
#include "winlet/platform/core/types.h"

#include <cstdint>
#include <functional>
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

Bounds get_client_rect(WindowHandle window);  // (0, 0, client width, client height)
Bounds get_window_rect(WindowHandle window);  // the frame on the screen (popups: the client area)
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

// Shows the shape over every window of the program, and keeps it until it is set again. The
// desktops show it at once; a web page only once its script has returned, so that long work shows
// the busy pointer through run_busy.
void set_cursor_shape(CursorShape shape);
// Runs work, which keeps the message loop from running for a noticeable time, with the busy pointer
// over every window of the program, and the arrow again after it. The desktops show the busy shape,
// run work and put the arrow back before the call returns. A web page shows a new pointer only once
// its script has returned: there the call returns at once, and work runs from the event loop once
// the page shows the busy pointer; until it has run, no timer fires, nothing is painted anew, and
// input is held, to be handled after it in the order it came. A caller must therefore not count on
// work having run when the call returns, nor, in work, on its window still being there.
void run_busy(std::function<void()> work);

// ---------------------------------------------------------------------------------------------
// Message box, message loop

// A yes/no question owned by a window: answer(true) for yes, called once. The desktops ask modally and
// answer before the call returns; a backend whose program may not wait (a web page) shows the question,
// returns at once and answers later, from the message loop, while the program runs on. A caller that
// goes on after the call must therefore not count on the answer having come.
void message_box_yes_no(WindowHandle owner, std::wstring_view text, std::wstring_view caption,
                        std::function<void(bool)> answer);
// A notice with a single OK button, for something the user must acknowledge; closed() runs once it has
// been closed (before the call returns on the desktops, later in a web page, as above).
void message_box_ok(WindowHandle owner, std::wstring_view text, std::wstring_view caption,
                    std::function<void()> closed = {});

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
// Backends

class Backend;
// Installs the backend that every operation above uses from now on (once, at start-up; tests may
// install a fresh headless backend per test). Destroys the previous one. current_backend() in
// core/backend.h names it.
void install_backend(std::unique_ptr<Backend> backend);

}  // namespace Winlet::platform
