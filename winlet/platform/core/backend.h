#pragma once
// The contract between the platform layer's shared core and a backend (headless or GTK).
//
// The shared core (window_core.cpp, dc.cpp and the rest of core/) holds everything that is the same on every
// backend: the window records, message sending, the destroy sequence, invalidation and paint
// coalescing, begin/end_paint, device contexts on the backing stores, the timer registry, capture and
// focus bookkeeping with their messages, the posted-message queue and the default procedures.
// A backend derives from Backend, gives the native side of each operation (the hooks below) and
// reports native events through the event entry points, which turn them into messages.
//
// Only platform code includes this header.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "winlet/platform/core/image.h"
#include "winlet/platform/core/region.h"
#include "winlet/platform/core/types.h"

namespace Winlet::platform {

enum class WindowKind { top_level, popup, edit };

// What a backend keeps per window (its widgets, its timer sources). Deleted with the window record,
// after Backend::destroy_native has run.
struct BackendWindowData {
    virtual ~BackendWindowData() = default;
};

// The shared state of every window, popup and edit box. The core creates and frees it; backends read
// it and may write the fields marked so.
struct NativeWindow {
    WindowKind kind = WindowKind::top_level;
    WindowProc procedure = nullptr;
    void* user_data = nullptr;
    std::wstring class_name;  // empty for edit boxes
    std::wstring text;        // the title; for edit boxes the text last set by the program
    std::uint32_t style = 0;
    NativeWindow* parent = nullptr;  // owner (top level), window it belongs to (popup), parent (edit)
    IconHandle icon = nullptr;       // the class icon (top-level windows)
    FontHandle font = nullptr;       // the font given by Msg::set_font to an edit box

    // Top level: the frame's position on the screen (a backend may write it when the window manager
    // places or moves the window). Popup: the client area's position on the screen. Edit box: its
    // position in the parent's client coordinates.
    Point position;
    Size client;  // the client area's size (edit box: its size)
    // True when create_window was given cw_usedefault for the position or the size; the backend's
    // create_native chooses them (and writes position / client).
    bool default_position = false;
    bool default_size = false;

    bool visible = false;
    bool iconic = false;
    bool enabled = true;
    bool destroying = false;  // destroy_window is running for it

    // The client area's image (top-level windows and popups; null for edit boxes): opaque,
    // client.w x client.h (at least 1 x 1). The toolkit draws into it at any time; present() shows it.
    std::unique_ptr<Image> backing;
    // The part of the client area that needs painting; none when it is all valid.
    std::optional<Region> invalid;
    bool paint_posted = false;  // a Msg::paint for it is in the queue

    std::unique_ptr<BackendWindowData> native;  // the backend's own data
};

class WindowCore;

// A backend. The hooks are called by the core with the window record already updated; the backend
// calls the core's event entry points (window_core.h) when something happens natively. The hooks that a backend
// without native windows of its own needs nothing for have a default; the others are its work.
class Backend {
public:
    Backend();
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // --- Hooks: windows --------------------------------------------------------------------------

    // Makes the native side of a new window (hidden; edit boxes visible). For top-level windows and
    // popups, resolves default_position / default_size by writing position and client; the core
    // allocates the backing store afterwards. Edit boxes are made with text, style, position, client
    // and enabled as recorded.
    virtual void create_native(NativeWindow& window) = 0;
    // Frees the native side. Called once, after Msg::nc_destroy, with no timers left on the window.
    virtual void destroy_native(NativeWindow& window) = 0;
    // Makes the window visible or hidden (visible already set). Not called for minimise/restore.
    virtual void set_visible(NativeWindow& window, bool visible) = 0;
    // Iconifies or restores the window (iconic already set).
    virtual void set_iconic(NativeWindow& window, bool iconic) = 0;
    // Raises the window above the other top-level windows and activates it.
    virtual void raise(NativeWindow& window) = 0;
    // The window's position or size changed (position and client already set; for top-level windows
    // and popups the backing store already has the new size). By default nothing: a backend whose
    // windows are only the records has nothing to move.
    virtual void move_native(NativeWindow&) {}
    // The frame rectangle of a top-level window on the screen.
    virtual Bounds frame_rect(const NativeWindow& window) = 0;
    // The screen position of a top-level window's client area's origin.
    virtual Point client_origin(const NativeWindow& window) = 0;
    // The title changed (text already set). Top-level windows and popups only. By default nothing.
    virtual void set_title(NativeWindow&) {}
    // The backing store changed within areas (window coordinates, one or more rectangles that do
    // not overlap): show them on the screen.
    virtual void present(NativeWindow& window, std::span<const Bounds> areas) = 0;

    // --- Hooks: input state ------------------------------------------------------------------------

    // The core's capture changed (null: released). Routing is the core's; the backend may grab, and
    // by default does not.
    virtual void set_native_capture(NativeWindow*) {}
    // The core gave the keyboard focus to window (a top-level window, popup or edit box): move the
    // native focus there. Native focus events this causes come back through window_activated and
    // are ignored by the core when they agree with its state.
    virtual void set_native_focus(NativeWindow& window) = 0;

    // --- Hooks: timers, time, screen, message box, waiting --------------------------------------

    // Starts (or restarts) a native timer that calls fire_timer(window, id) every interval_ms.
    virtual void start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) = 0;
    virtual void stop_timer(NativeWindow& window, std::uintptr_t id) = 0;
    virtual std::uint32_t tick_count() = 0;
    virtual Size screen_size() = 0;
    // Shows the pointer shape over every top-level window and popup, on the screen at once (the
    // program may not return to its message loop for a while).
    virtual void set_cursor_shape(CursorShape shape) = 0;
    // Runs work with the busy pointer shown (platform.h, run_busy). By default at once, for a backend
    // whose pointer shows at once: the busy shape, work, the arrow, before returning; work run busy
    // within work keeps the busy shape until the outermost ends. A backend that cannot show a pointer
    // before it returns to its event loop queues work (busy_queue.h) and runs it from there.
    virtual void run_busy(std::function<void()> work);
    // A yes/no question; answer(true) for yes, called exactly once. A backend that can wait asks
    // modally and answers before it returns; one that cannot (a web page) returns at once and answers
    // from its event loop.
    virtual void message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                    std::function<void(bool)> answer) = 0;
    // A notice with one OK button; closed() once the user has closed it, as above.
    virtual void message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                std::function<void()> closed) = 0;
    // Blocks until something may have happened (native events, timers): get_message calls it while
    // the posted-message queue is empty. A backend that can never get an event must abort.
    virtual void wait_events() = 0;

    // --- Hooks: edit boxes -------------------------------------------------------------------------

    virtual void edit_set_text(NativeWindow& edit, std::wstring_view text) = 0;
    virtual std::wstring edit_text(const NativeWindow& edit) = 0;
    // enabled already set. By default nothing: the core refuses input to a disabled edit box.
    virtual void edit_set_enabled(NativeWindow&) {}
    // end -1: to the end of the text.
    virtual void edit_set_selection(NativeWindow& edit, int start, int end) = 0;
    // font already set (Msg::set_font reached default_edit_proc). By default nothing.
    virtual void edit_set_font(NativeWindow&) {}

    // --- Hooks: fonts ------------------------------------------------------------------------------

    // The desktop's caption font; by default the raster driver's, where no desktop gives one.
    virtual FontSpec caption_font();

    // The shared core that install_backend made for this backend (platform code only). A backend
    // reports what happens natively through the core's event entry points (core().mouse_event(...),
    // see window_core.h); core().windows() lists every live window in creation order.
    WindowCore& core() { return *core_; }
    const WindowCore& core() const { return *core_; }
    // Called by install_backend, before the backend is current; the core lives until the backend is
    // replaced.
    void attach(WindowCore& core) { core_ = &core; }

private:
    WindowCore* core_ = nullptr;
    int busy_depth = 0;  // run_busy calls under way (the default one)
};

// The installed backend, for platform code: null before install_backend (platform.h).
Backend* current_backend();
// The same; aborts with a message if none is installed.
Backend& backend();
// Makes backend the one current_backend() names (install_backend calls this; null: none).
void set_current_backend(Backend* backend);

}  // namespace Winlet::platform
