// The platform's free functions: the window class table, the installed backend, and forwarding of
// every window operation to the backend's shared core.

#include "winlet/platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/window_core.h"

namespace Winlet::platform {

namespace {

// The installed backend and the shared core made for it. The core's windows go first, while the
// backend's hooks can still run; then the backend, whose destructor may still look at its core (by
// then without windows); then the core.
struct Installed {
    // Both are null until a backend is installed, and both are set or cleared together by
    // replace().
    std::unique_ptr<Backend> backend;
    std::unique_ptr<WindowCore> core;

    Installed() = default;
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
    ~Installed() { replace(nullptr); }

    // Takes down the old pair and sets up the new one, in an order that matters. Passing null only
    // takes down, which is how the destructor uses it.
    void replace(std::unique_ptr<Backend> next) {
        // The windows are released while the old backend is still the current one, so code that
        // runs during the release can still reach it through backend(). Only then is it withdrawn
        // and destroyed.
        if (core) core->release_all();
        set_current_backend(nullptr);
        backend.reset();
        core.reset();
        if (next) {
            // The core is built on a reference to the backend, and attach() then gives the backend
            // its core. The reference stays good after the move below, since moving a unique_ptr
            // doesn't move the object it owns.
            core = std::make_unique<WindowCore>(*next, DefaultProcedures{default_window_proc, default_edit_proc});
            next->attach(*core);
        }
        // Must come before the move, which leaves next null. It also comes after attach(), so the
        // current backend is never one without a core. With a null next this sets null again.
        set_current_backend(next.get());
        backend = std::move(next);
    }
};

// Created on first use and destroyed at process exit, where the destructor takes down whatever
// backend is still installed.
Installed& installed() {
    static Installed slot;
    return slot;
}

// Window classes belong to the process, not to a backend: a toolkit that registered its class once
// keeps it when a test installs a fresh backend.
std::map<std::wstring, ClassRecord>& classes() {
    static std::map<std::wstring, ClassRecord> table;
    return table;
}

// Null while no backend is installed. The forwarding functions that test it then do nothing or
// return a neutral value such as false, null or 0, so they can be called before installation or
// after teardown.
WindowCore* core() { return installed().core.get(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Backends

void install_backend(std::unique_ptr<Backend> backend) { installed().replace(std::move(backend)); }

// ---------------------------------------------------------------------------------------------
// Classes and windows

bool register_class(const ClassInfo& info) {
    if (!info.procedure || info.name.empty() || classes().count(info.name)) return false;
    classes()[info.name] = ClassRecord{info.procedure, info.icon};
    return true;
}

// The class is looked up first, so an unknown name returns null without touching the backend.
// After that a backend must be installed, as backend() is used here without a test of core().
WindowHandle create_window(const CreateInfo& info) {
    auto found = classes().find(info.class_name);
    if (found == classes().end()) return nullptr;
    return backend().core().create_window(info, found->second);
}

bool destroy_window(WindowHandle window) { return core() && core()->destroy_window(window); }
bool is_window(WindowHandle window) { return core() && core()->alive(window); }

void show_window(WindowHandle window, ShowCommand command) {
    if (core()) core()->show_window(window, command);
}
bool is_iconic(WindowHandle window) { return is_window(window) && window->iconic; }
void bring_window_to_top(WindowHandle window) {
    if (core()) core()->bring_to_top(window);
}
void move_window(WindowHandle window, int x, int y, int w, int h, bool repaint) {
    if (core()) core()->move_window(window, x, y, w, h, repaint);
}

// Client coordinates start at the client area's own corner, so left and top are 0 and only the
// size comes from the window.
Bounds get_client_rect(WindowHandle window) {
    if (!is_window(window)) return {};
    return {0, 0, window->client.w, window->client.h};
}
Bounds get_window_rect(WindowHandle window) { return core() ? core()->window_rect(window) : Bounds{}; }
Point client_to_screen(WindowHandle window, Point point) {
    return core() ? core()->client_to_screen(window, point) : point;
}

// Returns the previous procedure, so that a caller can put its own in front and pass messages on.
// A null procedure is refused and the current one stays, which means a live window can't lose its
// procedure this way.
WindowProc set_window_proc(WindowHandle window, WindowProc procedure) {
    if (!is_window(window) || !procedure) return nullptr;
    return std::exchange(window->procedure, procedure);
}
WindowProc get_window_proc(WindowHandle window) { return is_window(window) ? window->procedure : nullptr; }
void set_user_data(WindowHandle window, void* data) {
    if (is_window(window)) window->user_data = data;
}
void* get_user_data(WindowHandle window) { return is_window(window) ? window->user_data : nullptr; }

LResult send_message(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    return core() ? core()->send(window, msg, wparam, lparam) : 0;
}

// Closing destroys the window unless the window's own procedure handles the message and keeps it
// from getting here. Messages other than close and paint are answered with 0.
LResult default_window_proc(WindowHandle window, Msg msg, WParam, LParam) {
    switch (msg) {
        case Msg::close:
            destroy_window(window);
            return 0;
        case Msg::paint: {
            // An unhandled paint still validates the window, so that it is not asked again.
            PaintInfo info;
            begin_paint(window, info);
            end_paint(window, info);
            return 0;
        }
        default:
            return 0;
    }
}

void set_window_text(WindowHandle window, std::wstring_view text) {
    if (core()) core()->set_text(window, text);
}
std::wstring get_window_text(WindowHandle window) { return core() ? core()->text(window) : std::wstring{}; }
void enable_window(WindowHandle window, bool enable) {
    if (core()) core()->enable(window, enable);
}
bool is_window_enabled(WindowHandle window) { return is_window(window) && window->enabled; }

// ---------------------------------------------------------------------------------------------
// Painting

void invalidate_rect(WindowHandle window, const Bounds* bounds, bool) {
    if (core()) core()->invalidate(window, bounds);
}
void update_window(WindowHandle window) {
    if (core()) core()->update(window);
}
// info is reset first, so the caller never sees values left from an earlier paint, even when there
// is no core and null is returned.
DcHandle begin_paint(WindowHandle window, PaintInfo& info) {
    info = PaintInfo{};
    return core() ? core()->begin_paint(window, info) : nullptr;
}
void end_paint(WindowHandle window, PaintInfo& info) {
    if (core()) core()->end_paint(window, info);
}
DcHandle get_dc(WindowHandle window) {
    // A null window asks for a screen DC, which needs no backend. That is why release_dc can free
    // one itself when there is no core.
    if (!window) return make_window_dc(nullptr, std::nullopt, false);
    return core() ? core()->get_dc(window) : nullptr;
}
void release_dc(WindowHandle window, DcHandle dc) {
    if (core()) {
        core()->release_dc(window, dc);
    } else if (is_dc(dc) && dc->kind == DeviceContext::Kind::screen) {
        free_dc(dc);
    }
}

// ---------------------------------------------------------------------------------------------
// Timers, capture, focus, time, screen

bool set_timer(WindowHandle window, std::uintptr_t id, unsigned interval_ms) {
    return core() && core()->set_timer(window, id, interval_ms);
}
bool kill_timer(WindowHandle window, std::uintptr_t id) { return core() && core()->kill_timer(window, id); }

WindowHandle set_capture(WindowHandle window) { return core() ? core()->set_capture(window) : nullptr; }
void release_capture() {
    if (core()) core()->set_capture(nullptr);
}
WindowHandle get_capture() { return core() ? core()->capture() : nullptr; }

WindowHandle set_focus(WindowHandle window) { return core() ? core()->set_focus(window) : nullptr; }
WindowHandle get_focus() { return core() ? core()->focus() : nullptr; }

std::uint32_t tick_count() { return backend().tick_count(); }
int screen_width() { return backend().screen_size().w; }
int screen_height() { return backend().screen_size().h; }
void set_cursor_shape(CursorShape shape) { backend().set_cursor_shape(shape); }
void run_busy(std::function<void()> work) {
    // An empty function is dropped here, so the backend always receives something it can call.
    if (work) backend().run_busy(std::move(work));
}

// ---------------------------------------------------------------------------------------------
// Message box, message loop

void message_box_yes_no(WindowHandle owner, std::wstring_view text, std::wstring_view caption,
                        std::function<void(bool)> answer) {
    // An empty callback is replaced by one that does nothing, so the backend can call it without a
    // test. An owner that is no longer a live window is passed as null, and the box is still
    // shown.
    if (!answer) answer = [](bool) {};
    backend().message_box_yes_no(is_window(owner) ? owner : nullptr, text, caption, std::move(answer));
}

void message_box_ok(WindowHandle owner, std::wstring_view text, std::wstring_view caption,
                    std::function<void()> closed) {
    if (!closed) closed = [] {};
    backend().message_box_ok(is_window(owner) ? owner : nullptr, text, caption, std::move(closed));
}

void post_quit_message(int exit_code) { backend().core().post_quit(exit_code); }
bool get_message(Message& message) { return backend().core().get_message(message); }
void dispatch_message(const Message& message) {
    if (core()) core()->dispatch(message);
}

// ---------------------------------------------------------------------------------------------
// Edit boxes

WindowHandle create_edit(WindowHandle parent, Bounds rect, std::wstring_view text, std::uint32_t style) {
    return core() ? core()->create_edit(parent, rect, text, style) : nullptr;
}

LResult default_edit_proc(WindowHandle window, Msg msg, WParam wparam, LParam) {
    // The native edit box handles its own input; what reaches its procedure from the program is
    // the font. Tab (Msg::character 9) is dropped: it never becomes part of the text.
    if (msg == Msg::set_font && is_window(window) && window->kind == WindowKind::edit) {
        window->font = reinterpret_cast<FontHandle>(wparam);
        backend().edit_set_font(*window);
    }
    return 0;
}

void set_edit_selection(WindowHandle edit, int start, int end) {
    if (is_window(edit) && edit->kind == WindowKind::edit) backend().edit_set_selection(*edit, start, end);
}

// ---------------------------------------------------------------------------------------------
// Icons and fonts

IconHandle create_icon(BitmapHandle colour, BitmapHandle mask) {
    auto& bitmaps = Objects::instance().bitmaps;
    // Colour and mask are read pixel by pixel with the same x and y, so their sizes must be equal,
    // or one of them would be read past its end.
    if (!bitmaps.contains(colour) || !bitmaps.contains(mask) || !(colour->size == mask->size)) return nullptr;
    int w = colour->size.w, h = colour->size.h;
    if (w <= 0 || h <= 0) return nullptr;
    auto icon = std::make_unique<IconObject>();
    icon->image = make_image(w, h);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* crow = colour->image->row(y);
        const std::uint32_t* mrow = mask->image->row(y);
        std::uint32_t* irow = icon->image->row(y);
        for (int x = 0; x < w; ++x) {
            // A white mask pixel means transparent; any other value, even 0x00FFFFFE, means
            // opaque. The top byte is masked off and doesn't affect the test.
            const bool transparent = (mrow[x] & 0x00FFFFFF) == 0x00FFFFFF;
            // A transparent pixel becomes 0 in all four bytes, so no colour is left under zero
            // alpha. An opaque one gets full alpha whatever its top byte held: 0x00123456 becomes
            // 0xFF123456.
            irow[x] = transparent ? 0 : (0xFF000000u | (crow[x] & 0x00FFFFFF));
        }
    }
    return Objects::instance().icons.add(std::move(icon));
}

void destroy_icon(IconHandle icon) { Objects::instance().icons.remove(icon); }

}  // namespace Winlet::platform
