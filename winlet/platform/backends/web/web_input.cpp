// The page's events, as web_page.js reports them, turned into the core's event entry points; and
// the frame loop that the browser's animation frames drive.

#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "winlet/platform/backends/web/web_backend.h"
#include "winlet/platform/core/window_core.h"

// clang-format off
EM_JS(void, winlet_page_init, (const char* desktop), { Module.winletPage.init(UTF8ToString(desktop)); });
EM_JS(void, winlet_page_run, (), { Module.winletPage.run(); });
EM_JS(void, winlet_page_stop, (), { Module.winletPage.stop(); });
EM_JS(void, winlet_page_ended, (const char* text), { Module.winletPage.ended(UTF8ToString(text)); });
EM_JS(char*, winlet_page_address, (), {
    const text = location.origin + location.pathname;
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});
// clang-format on

namespace Winlet::platform::web {

namespace {

std::function<void(int)>& ended_callback() {
    static std::function<void(int)> ended;
    return ended;
}

bool& running() {
    static bool on = false;
    return on;
}

WebBackend* web() { return dynamic_cast<WebBackend*>(current_backend()); }

// The backend, to handle an event of the page now; null when there is none, or when it holds the
// event back behind busy work.
WebBackend* handle_now(std::function<void()> again) {
    WebBackend* backend = web();
    return backend && !backend->hold(std::move(again)) ? backend : nullptr;
}

}  // namespace

void WebBackend::connect_page() { winlet_page_init(desktop.c_str()); }

void WebBackend::pointer(int id, int kind, Point screen) {
    NativeWindow* under = window_of(id);
    now();
    switch (kind) {
        case 0: {  // moved
            NativeWindow* target = grab && core().alive(grab) ? grab : under;
            core().mouse_event(target, Msg::mouse_move, grab ? mk_lbutton : 0, screen);
            break;
        }
        case 1: {  // pressed
            grab = under;
            if (!under) return;
            NativeWindow* top = top_of(under);
            if (top && top->kind == WindowKind::top_level) {
                raise_in_stack(top);
                restack();
                core().window_activated(top);
            }
            if (!core().alive(under)) break;
            // An edit box handles the pointer itself (the page's element); a window holding the
            // capture gets the press too, as on the desktop, and the edit box then takes the focus.
            core().mouse_event(under, Msg::lbutton_down, mk_lbutton, screen);
            if (under->kind == WindowKind::edit && core().alive(under) && under->enabled) core().edit_focused(under);
            break;
        }
        default: {  // released
            NativeWindow* target = grab && core().alive(grab) ? grab : under;
            grab = nullptr;
            core().mouse_event(target, Msg::lbutton_up, 0, screen);
            break;
        }
    }
    show_active();
}

void WebBackend::moved_by_user(NativeWindow& window, Point frame_position, Size client) {
    core().configured(&window, frame_position, client);
    if (!core().alive(&window)) return;
    place(window);
    present_whole(window);
}

void WebBackend::key(int msg, int code) {
    now();
    NativeWindow* focus = core().focus();
    if (!focus) return;
    if (focus->kind == WindowKind::edit) {
        // Keys typed into an edit box stay in the page's element; only Tab comes to the toolkit.
        if (msg == 1 && code == 9) core().edit_tab(focus);
        return;
    }
    const Msg kinds[] = {Msg::key_down, Msg::character, Msg::key_up};
    core().key_event(focus, kinds[msg < 0 || msg > 2 ? 0 : msg], WParam(code));
}

void WebBackend::activate_from_page(int id) {
    NativeWindow* top = top_of(window_of(id));
    if (!top || top->kind != WindowKind::top_level) return;
    raise_in_stack(top);
    restack();
    core().window_activated(top);
    show_active();
}

void run_page(std::function<void(int)> ended) {
    ended_callback() = std::move(ended);
    running() = true;
    winlet_page_run();
}

std::string page_address() {
    char* text = winlet_page_address();
    std::string result = text;
    std::free(text);
    return result;
}

void show_ended(const std::string& text) { winlet_page_ended(text.c_str()); }

}  // namespace Winlet::platform::web

using Winlet::platform::Point;
using Winlet::platform::web::handle_now;
using Winlet::platform::web::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE void winlet_web_frame(double now_ms) {
    auto* backend = web();
    if (!backend || !Winlet::platform::web::running()) return;
    backend->frame(now_ms);
    if (backend->core().quit_waiting()) {
        Winlet::platform::web::running() = false;
        winlet_page_stop();
        if (auto ended = std::move(Winlet::platform::web::ended_callback())) ended(backend->core().quit_exit_code());
    }
}

// While busy work waits or runs, each of the page's events is held back (handle_now gives no
// backend) and comes here again, with the same arguments, when its turn comes after the work.

EMSCRIPTEN_KEEPALIVE void winlet_web_pointer(int id, int kind, int x, int y) {
    if (auto* backend = handle_now([=] { winlet_web_pointer(id, kind, x, y); }))
        backend->pointer(id, kind, Point{x, y});
}

EMSCRIPTEN_KEEPALIVE void winlet_web_key(int msg, int code) {
    if (auto* backend = handle_now([=] { winlet_web_key(msg, code); })) backend->key(msg, code);
}

EMSCRIPTEN_KEEPALIVE void winlet_web_activate(int id) {
    if (auto* backend = handle_now([=] { winlet_web_activate(id); })) backend->activate_from_page(id);
}

EMSCRIPTEN_KEEPALIVE void winlet_web_close(int id) {
    if (auto* backend = handle_now([=] { winlet_web_close(id); }))
        if (auto* window = backend->window_of(id)) backend->core().close_requested(window);
}

EMSCRIPTEN_KEEPALIVE void winlet_web_configure(int id, int x, int y, int w, int h) {
    if (auto* backend = handle_now([=] { winlet_web_configure(id, x, y, w, h); }))
        if (auto* window = backend->window_of(id))
            backend->moved_by_user(*window, Point{x, y}, Winlet::platform::Size{w < 1 ? 1 : w, h < 1 ? 1 : h});
}

EMSCRIPTEN_KEEPALIVE void winlet_web_edit_tab(int id) {
    if (auto* backend = handle_now([=] { winlet_web_edit_tab(id); }))
        if (auto* edit = backend->window_of(id)) backend->core().edit_tab(edit);
}

EMSCRIPTEN_KEEPALIVE void winlet_web_edit_focus(int id) {
    if (auto* backend = handle_now([=] { winlet_web_edit_focus(id); }))
        if (auto* edit = backend->window_of(id); edit && edit->enabled) {
            backend->core().edit_focused(edit);
            backend->show_active();
        }
}

EMSCRIPTEN_KEEPALIVE void winlet_web_answer(int question, int yes) {
    if (auto* backend = handle_now([=] { winlet_web_answer(question, yes); })) backend->answer(question, yes != 0);
}

// The page shows the busy pointer: the busy work runs (WebBackend::run_busy_work).
EMSCRIPTEN_KEEPALIVE void winlet_web_busy_ready() {
    if (auto* backend = web()) backend->run_busy_work();
}

// The timer ticks fired and the frames run so far, for measuring tools (tools/web-animation-rate).
EMSCRIPTEN_KEEPALIVE double winlet_web_ticks() {
    auto* backend = web();
    return backend ? double(backend->ticks()) : 0;
}

EMSCRIPTEN_KEEPALIVE double winlet_web_frames() {
    auto* backend = web();
    return backend ? double(backend->frames()) : 0;
}

}  // extern "C"
