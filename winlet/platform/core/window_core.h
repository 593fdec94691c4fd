#pragma once
// The shared core of the platform layer: the window records of one backend and everything about
// windows that is the same on every backend (messages, the destroy sequence, invalidation and paint
// coalescing, paint and window DCs, timers, capture, focus, the message queue). platform.cpp
// forwards the free functions here, and the backends call its event entry points.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "winlet/platform/core/backend.h"

namespace Winlet::platform {

struct ClassRecord {
    WindowProc procedure = nullptr;
    IconHandle icon = nullptr;
};

// The default procedures (default_window_proc and default_edit_proc of platform.h, which
// install_backend passes in): a window without a procedure of its own runs the first, an edit box
// starts with the second.
struct DefaultProcedures {
    WindowProc window = nullptr;
    WindowProc edit = nullptr;
};

class WindowCore {
public:
    WindowCore(Backend& backend, DefaultProcedures procedures);
    ~WindowCore();
    WindowCore(const WindowCore&) = delete;
    WindowCore& operator=(const WindowCore&) = delete;

    bool alive(const NativeWindow* window) const { return window && live.count(window) != 0; }
    std::vector<NativeWindow*> windows() const;
    // Frees every window without sending messages (the backend is being replaced).
    void release_all();

    WindowHandle create_window(const CreateInfo& info, const ClassRecord& record);
    WindowHandle create_edit(WindowHandle parent, Bounds rect, std::wstring_view text, std::uint32_t style);
    bool destroy_window(WindowHandle window);
    void show_window(WindowHandle window, ShowCommand command);
    void bring_to_top(WindowHandle window);
    void move_window(WindowHandle window, int x, int y, int w, int h, bool repaint);
    Bounds window_rect(WindowHandle window);
    Point client_to_screen(WindowHandle window, Point point);
    void set_text(WindowHandle window, std::wstring_view text);
    std::wstring text(WindowHandle window);
    void enable(WindowHandle window, bool enable);

    LResult send(WindowHandle window, Msg msg, WParam wparam, LParam lparam);

    void invalidate(WindowHandle window, const Bounds* bounds);
    void update(WindowHandle window);
    DcHandle begin_paint(WindowHandle window, PaintInfo& info);
    void end_paint(WindowHandle window, PaintInfo& info);
    DcHandle get_dc(WindowHandle window);
    void release_dc(WindowHandle window, DcHandle dc);

    bool set_timer(WindowHandle window, std::uintptr_t id, unsigned interval_ms);
    bool kill_timer(WindowHandle window, std::uintptr_t id);
    bool has_timer(const NativeWindow* window, std::uintptr_t id) const;

    WindowHandle set_capture(WindowHandle window);
    WindowHandle capture() const { return capture_; }
    WindowHandle set_focus(WindowHandle window);
    WindowHandle focus() const { return focus_; }

    void post_quit(int exit_code);
    bool get_message(Message& message);
    void dispatch(const Message& message);
    // Takes the next waiting paint message (the quit message stays); false if none is waiting.
    bool next_paint(Message& message);
    // Whether the quit message is waiting, and its exit code: for a backend whose event loop is its
    // own rather than get_message's (a web page, which cannot wait).
    bool quit_waiting() const { return quit_posted; }
    int quit_exit_code() const { return quit_code; }

    // Event entry points: the backend calls these when something happens natively; each sends the
    // messages it implies.

    // A mouse message (mouse_move, lbutton_down, lbutton_up) at a screen point over window `under`
    // (the window under the pointer, or the implicit grab's window during a drag; may be null). The
    // core sends it to the capture window if there is one, else to `under`, in client coordinates.
    void mouse_event(NativeWindow* under, Msg msg, WParam buttons, Point screen);
    // A key_down, character or key_up for the window that has the native keyboard focus.
    void key_event(NativeWindow* window, Msg msg, WParam code);
    // Tab was pressed in an edit box: sends Msg::character 9 to its procedure.
    void edit_tab(NativeWindow* edit);
    // A top-level window (or popup) became the active window / stopped being it. The core moves its
    // focus there (kill_focus to the old, set_focus to the new) unless the focus is already in it.
    void window_activated(NativeWindow* window);
    void window_deactivated(NativeWindow* window);
    // An edit box got the native keyboard focus by a click.
    void edit_focused(NativeWindow* edit);
    // The user asked to close the window: sends Msg::close.
    void close_requested(NativeWindow* window);
    // The window was minimised or restored by the user (sends Msg::move; a restore invalidates).
    void iconic_changed(NativeWindow* window, bool iconic);
    // The window manager moved or resized the window: updates position and client (reallocating the
    // backing store and invalidating everything if the size changed) and sends Msg::move.
    void configured(NativeWindow* window, Point frame_position, Size client);
    // A native timer fired: sends Msg::timer if the timer is still set on a live window.
    void fire_timer(NativeWindow* window, std::uintptr_t id);

private:
    // Moves the core's focus and sends kill_focus / set_focus (no native focus change).
    void change_focus(NativeWindow* window);
    void resize_backing(NativeWindow& window);
    // A popup is off the screen while the window it belongs to is minimised, as on the desktop,
    // where it would otherwise be left standing alone (a tooltip, say).
    bool hidden_with_owner(const NativeWindow& window) const;
    // Takes the visible popups of owner off the screen or puts them back.
    void show_popups(NativeWindow& owner, bool show);
    void invalidate_all(NativeWindow& window);
    void stop_timers(NativeWindow& window);
    // Takes the record out of every list and frees it (after destroy_native).
    void free_window(NativeWindow* window);
    NativeWindow* top_of(NativeWindow* window) const;

    Backend& backend;
    DefaultProcedures defaults;
    std::vector<std::unique_ptr<NativeWindow>> records;  // creation order
    std::unordered_set<const NativeWindow*> live;
    std::map<std::pair<const NativeWindow*, std::uintptr_t>, unsigned> timers;
    NativeWindow* capture_ = nullptr;
    NativeWindow* focus_ = nullptr;
    std::deque<NativeWindow*> paints;
    bool quit_posted = false;
    int quit_code = 0;
};

// A new opaque image of w x h (at least 1 x 1), white.
std::unique_ptr<Image> make_backing_store(int w, int h);

}  // namespace Winlet::platform
