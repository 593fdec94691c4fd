// The web backend's hooks, its clock and timers, the frame loop and the copies to the canvases.
// The page's side of every call is in web_page.js (Module.winletPage).

#include "winlet/platform/backends/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/text_codec.h"
#include "winlet/platform/core/timer_schedule.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/platform.h"
#include "winlet/platform/raster/canvas/canvas_driver.h"

// clang-format off
EM_JS(void, winlet_page_create, (int id, int kind, int parent, int resizable, const char* title), {
    Module.winletPage.create(id, kind, parent, resizable != 0, UTF8ToString(title));
});
// Flags cross to the page as integers and become booleans there. The text is decoded before the
// call returns, so callers may pass the c_str() of a temporary.
EM_JS(void, winlet_page_create_edit, (int id, int parent, int multiline, int read_only, int number, int right,
                                      int scroll, int enabled, const char* text), {
    Module.winletPage.createEdit(id, parent, multiline != 0, read_only != 0, number != 0, right != 0, scroll != 0,
                                 enabled != 0, UTF8ToString(text));
});
EM_JS(void, winlet_page_destroy, (int id), { Module.winletPage.destroy(id); });
EM_JS(void, winlet_page_show, (int id, int visible), { Module.winletPage.show(id, visible != 0); });
EM_JS(void, winlet_page_place, (int id, int x, int y, int w, int h), { Module.winletPage.place(id, x, y, w, h); });
EM_JS(void, winlet_page_title, (int id, const char* title), { Module.winletPage.setTitle(id, UTF8ToString(title)); });
// slice copies the pixels out of the program's memory, so the page may keep them after the
// caller's vector is gone.
EM_JS(void, winlet_page_icon, (int id, const unsigned char* rgba, int w, int h), {
    Module.winletPage.setIcon(id, HEAPU8.slice(rgba, rgba + w * h * 4), w, h);
});
EM_JS(void, winlet_page_stack, (const int* ids, int count), {
    Module.winletPage.stack(Array.from(HEAP32.subarray(ids >> 2, (ids >> 2) + count)));
});
EM_JS(void, winlet_page_focus, (int id, int top), { Module.winletPage.focus(id, top); });
// Unlike the icon, these pixels are passed as a view into the program's memory without a copy. The
// view holds good only during the call, as flush reuses the buffer for the next area.
EM_JS(void, winlet_page_blit, (int id, const unsigned char* rgba, int x, int y, int w, int h), {
    Module.winletPage.blit(id, new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), x, y, w, h);
});
EM_JS(void, winlet_page_cursor, (int busy), { Module.winletPage.cursor(busy != 0); });
EM_JS(void, winlet_page_busy_wait, (), { Module.winletPage.busyWait(); });
EM_JS(void, winlet_page_busy_done, (), { Module.winletPage.busyDone(); });
EM_JS(void, winlet_page_question, (int question, int owner, const char* text, const char* caption, int yes_no), {
    Module.winletPage.question(question, owner, UTF8ToString(text), UTF8ToString(caption), yes_no != 0);
});
EM_JS(int, winlet_page_screen_width, (), { return Module.winletPage.screenSize()[0]; });
EM_JS(int, winlet_page_screen_height, (), { return Module.winletPage.screenSize()[1]; });
EM_JS(void, winlet_page_edit_set_text, (int id, const char* text), {
    Module.winletPage.editSetText(id, UTF8ToString(text));
});
// The text is returned in memory from _malloc, which the caller must free. The extra byte is for
// the terminating zero, which lengthBytesUTF8 does not count.
EM_JS(char*, winlet_page_edit_text, (int id), {
    const text = Module.winletPage.editText(id);
    const size = lengthBytesUTF8(text) + 1;
    const memory = _malloc(size);
    stringToUTF8(text, memory, size);
    return memory;
});
EM_JS(void, winlet_page_edit_enable, (int id, int enabled), { Module.winletPage.editEnable(id, enabled != 0); });
EM_JS(void, winlet_page_edit_select, (int id, int start, int end), { Module.winletPage.editSelect(id, start, end); });
EM_JS(void, winlet_page_edit_font, (int id, const char* css), { Module.winletPage.editFont(id, UTF8ToString(css)); });
// clang-format on

namespace Winlet::platform::web {

namespace {

// Ticks further back than this when a frame comes (a hidden page, a long stall) are dropped rather
// than fired in a burst: the timers go on from the latest time that went by.
constexpr std::uint64_t catch_up_ms = 100;
// A frame that has fired ticks for this long drops the rest that are due, as a stall would.

// The style bit that gives a top-level window a sizing border.
constexpr std::uint32_t ws_thick_frame = 0x00040000;

}  // namespace

WebBackend::WebBackend(const std::string& desktop_id) : desktop(desktop_id), start_ms(emscripten_get_now()) {
    connect_page();
}

WebBackend::~WebBackend() = default;

WebBackend& install(const std::string& desktop_id) {
    auto backend = std::make_unique<WebBackend>(desktop_id);
    // The reference is taken before the pointer is moved away; the object itself stays where it
    // is, so the reference remains good while the backend is installed.
    WebBackend& result = *backend;
    install_backend(std::move(backend));
    return result;
}

WebBackend& current() {
    auto* web = dynamic_cast<WebBackend*>(current_backend());
    if (!web) {
        std::fputs("Winlet web: the installed backend is not the web one (call web::install)\n", stderr);
        std::abort();
    }
    return *web;
}

// The clock never runs backwards. frame may also set it from the time a tick stands for, and
// taking the larger value keeps such a time from being undone.
double WebBackend::now() {
    clock = std::max(clock, emscripten_get_now() - start_ms);
    return clock;
}

// Null is returned both for an id that is not registered and for a window the core no longer
// counts as alive, so callers must check the result.
NativeWindow* WebBackend::window_of(int id) const {
    auto found = by_id.find(id);
    return found == by_id.end() || !core().alive(found->second) ? nullptr : found->second;
}

int WebBackend::id_of(const NativeWindow& window) const {
    const WebWindow* web = WebWindow::of(window);
    return web ? web->id : 0;
}

// Edit boxes are climbed out of until another kind of window is reached. A popup is returned as
// itself, not as its owner, and null gives null.
NativeWindow* WebBackend::top_of(NativeWindow* window) const {
    while (window && window->kind == WindowKind::edit)
        window = window->parent;
    return window;
}

// ---------------------------------------------------------------------------------------------
// Windows

void WebBackend::create_native(NativeWindow& window) {
    auto data = std::make_unique<WebWindow>();
    data->id = next_id++;
    const int id = data->id;
    // The id is registered and the data attached before the page is called, because place reads
    // the id back through window.native.
    by_id[id] = &window;
    window.native = std::move(data);
    const int parent = window.parent ? id_of(*window.parent) : 0;
    if (window.kind == WindowKind::edit) {
        const std::uint32_t s = window.style;
        winlet_page_create_edit(id, parent, (s & es_multiline) != 0, (s & es_readonly) != 0, (s & es_number) != 0,
                                (s & es_right) != 0, (s & ws_vscroll) != 0, window.enabled,
                                to_utf8(window.text).c_str());
        place(window);
        return;
    }
    if (window.default_position) {
        // Windows without a position are laid out in a cascade: the first at (40, 40), the second
        // at (64, 64), the tenth at (256, 256), and the eleventh at (40, 40) again.
        const int step = 24 * (default_placements++ % 10);
        window.position = {40 + step, 40 + step};
    }
    if (window.default_size) window.client = {640, 480};
    const bool top_level = window.kind == WindowKind::top_level;
    winlet_page_create(id, top_level ? 0 : 1, parent, top_level && (window.style & ws_thick_frame) != 0,
                       to_utf8(window.text).c_str());
    if (top_level && window.icon) {
        if (const Image* image = icon_image(window.icon)) {
            // The icon's pixels are premultiplied; the page wants them straight.
            std::vector<std::uint8_t> pixels(std::size_t(image->width()) * std::size_t(image->height()) * 4);
            std::size_t at = 0;
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x, at += 4) {
                    const std::uint32_t p = image->row(y)[x];
                    const unsigned a = p >> 24;
                    // Half of the alpha is added so that the division rounds to nearest: a channel
                    // of 64 with alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by
                    // zero and gives 0 instead, and a channel larger than its alpha is capped at
                    // 255.
                    auto straight = [a](unsigned c) { return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u; };
                    pixels[at] = std::uint8_t(straight((p >> 16) & 0xFF));
                    pixels[at + 1] = std::uint8_t(straight((p >> 8) & 0xFF));
                    pixels[at + 2] = std::uint8_t(straight(p & 0xFF));
                    pixels[at + 3] = std::uint8_t(a);
                }
            winlet_page_icon(id, pixels.data(), image->width(), image->height());
        }
    }
    place(window);
}

// Every record here that holds the window's address must go: the stack, the grab, its timers and
// its id. A timer left behind would fire for a window that no longer exists. The native data is
// released last because the page is told by the id stored in it.
void WebBackend::destroy_native(NativeWindow& window) {
    stack.erase(std::remove(stack.begin(), stack.end(), &window), stack.end());
    if (grab == &window) grab = nullptr;
    for (auto it = timers.begin(); it != timers.end();)
        it = it->first.first == &window ? timers.erase(it) : std::next(it);
    if (const WebWindow* web = WebWindow::of(window)) {
        winlet_page_destroy(web->id);
        by_id.erase(web->id);
    }
    window.native.reset();
}

void WebBackend::place(NativeWindow& window) {
    const int id = id_of(window);
    winlet_page_place(id, window.position.x, window.position.y, window.client.w, window.client.h);
}

void WebBackend::move_native(NativeWindow& window) {
    place(window);
    // A move may also change the size, so the whole client area is marked for copying. An edit box
    // is an element of the page and has no pixels to copy.
    if (window.kind != WindowKind::edit) present_whole(window);
}

void WebBackend::set_visible(NativeWindow& window, bool visible) {
    winlet_page_show(id_of(window), visible && !window.iconic);
    if (window.kind == WindowKind::edit) return;
    // Removing the window first means that showing it twice does not enter it twice, and it moves
    // to the top of the stack. An iconic window is entered too, although the page keeps it hidden.
    stack.erase(std::remove(stack.begin(), stack.end(), &window), stack.end());
    if (visible) {
        stack.push_back(&window);
        present_whole(window);
    }
    if (!visible && grab == &window) grab = nullptr;
    restack();
    // As a desktop's window manager does, the page activates a top-level window when it appears.
    if (visible && window.kind == WindowKind::top_level && !window.iconic) {
        // The core goes first because show_active reads the focus from it, and activation may have
        // changed that focus.
        core().window_activated(&window);
        show_active();
    }
}

void WebBackend::set_iconic(NativeWindow& window, bool iconic) {
    winlet_page_show(id_of(window), window.visible && !iconic);
    if (iconic) core().window_deactivated(&window);
}

void WebBackend::raise_in_stack(NativeWindow* window) {
    auto found = std::find(stack.begin(), stack.end(), window);
    // A window that is not in the stack is not entered by raising it; only set_visible does that.
    if (found == stack.end()) return;
    stack.erase(found);
    stack.push_back(window);
}

void WebBackend::restack() {
    // Owned windows and popups stay above the window they belong to: the page gets the windows of
    // the stack in an order where each follows its owner.
    std::vector<int> order;
    std::vector<NativeWindow*> done;
    // Each window is followed at once by the windows it owns. If P belongs to A and the stack is
    // P, B, A, the page gets B, A, P. The stack itself keeps its order.
    std::function<void(NativeWindow*)> emit = [&](NativeWindow* window) {
        if (std::find(done.begin(), done.end(), window) != done.end()) return;
        done.push_back(window);
        order.push_back(id_of(*window));
        for (NativeWindow* other : stack)
            if (other->parent == window) emit(other);
    };
    // The walk starts at windows without an owner and at those whose owner is not in the stack.
    // Without the second case, a window whose owner is hidden would be left out of the order.
    for (NativeWindow* window : stack)
        if (!window->parent || std::find(stack.begin(), stack.end(), window->parent) == stack.end()) emit(window);
    winlet_page_stack(order.data(), int(order.size()));
}

void WebBackend::raise(NativeWindow& window) {
    raise_in_stack(&window);
    restack();
}

Bounds WebBackend::frame_rect(const NativeWindow& window) {
    if (window.kind != WindowKind::top_level)
        return {window.position.x, window.position.y, window.position.x + window.client.w,
                window.position.y + window.client.h};
    // The border is counted left, right and below, while the caption takes its place above.
    // client_origin uses the same two measures, so the two methods must be changed together.
    return {window.position.x, window.position.y, window.position.x + window.client.w + 2 * frame_border,
            window.position.y + window.client.h + frame_caption + frame_border};
}

Point WebBackend::client_origin(const NativeWindow& window) {
    if (window.kind != WindowKind::top_level) return window.position;
    return {window.position.x + frame_border, window.position.y + frame_caption};
}

void WebBackend::set_title(NativeWindow& window) { winlet_page_title(id_of(window), to_utf8(window.text).c_str()); }

void WebBackend::present(NativeWindow& window, std::span<const Bounds> areas) {
    WebWindow* web = WebWindow::of(window);
    if (!web) return;
    for (const Bounds& area : areas)
        web->dirty.add(area);
}

void WebBackend::present_whole(NativeWindow& window) {
    const Bounds all{0, 0, window.client.w, window.client.h};
    present(window, {&all, 1});
}

void WebBackend::flush() {
    for (NativeWindow* window : core().windows()) {
        WebWindow* web = WebWindow::of(*window);
        // The dirty areas are taken only after these tests, so a window without a backing image
        // keeps its areas for a later flush.
        if (!web || web->dirty.empty() || !window->backing) continue;
        const Image& image = *window->backing;
        bool copied = false;
        for (const Bounds& dirty : web->dirty.take()) {
            // Areas may reach outside the window, and the image may be smaller than the client
            // area. Clipping to both keeps the reads inside the image: an area from -5 to 20 is
            // copied from 0 to 20.
            const int left = std::max(dirty.left, 0), top = std::max(dirty.top, 0);
            const int right = std::min({dirty.right, window->client.w, image.width()});
            const int bottom = std::min({dirty.bottom, window->client.h, image.height()});
            if (right <= left || bottom <= top) continue;
            const int w = right - left, h = bottom - top;
            rgba.resize(std::size_t(w) * std::size_t(h));
            // A pixel 0x??RRGGBB becomes the bytes R, G, B, 255: the word 0xFFBBGGRR on this
            // little-endian machine, made with a word's shifts and masks rather than four byte stores.
            std::uint32_t* out = rgba.data();
            for (int y = top; y < bottom; ++y) {
                const std::uint32_t* row = image.row(y) + left;
                for (int x = 0; x < w; ++x) {
                    // For example 0x00102030 becomes 0xFF302010, which lies in memory as 10, 20,
                    // 30, FF. The source's top byte is dropped, so the copy is opaque whatever it
                    // held.
                    const std::uint32_t p = row[x];
                    *out++ = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
                }
            }
            winlet_page_blit(web->id, reinterpret_cast<const unsigned char*>(rgba.data()), left, top, w, h);
            copied = true;
        }
        // The count goes up once per flush that copied something, however many areas there were.
        if (copied) ++web->copies;
    }
}

std::uint64_t WebBackend::copies(const NativeWindow& window) const {
    const WebWindow* web = WebWindow::of(window);
    return web ? web->copies : 0;
}

void WebBackend::show_active() {
    NativeWindow* focus = core().focus();
    NativeWindow* top = top_of(focus);
    winlet_page_focus(focus ? id_of(*focus) : 0, top ? id_of(*top) : 0);
}

// The page is told of the window passed in, while show_active asks the core for the focus. Only a
// top-level window is raised on the way; a popup keeps its place.
void WebBackend::set_native_focus(NativeWindow& window) {
    NativeWindow* top = top_of(&window);
    if (top && top->kind == WindowKind::top_level) {
        raise_in_stack(top);
        restack();
    }
    winlet_page_focus(id_of(window), top ? id_of(*top) : 0);
}

// ---------------------------------------------------------------------------------------------
// Timers, time, the frame loop

void WebBackend::start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) {
    // The key is the window and the id together, so starting a timer that is already running
    // replaces its interval and due time rather than adding a second one.
    Timer& timer = timers[{&window, id}];
    // An interval of 0 becomes 1, since frame divides by the interval when it drops ticks.
    timer.interval = std::max(interval_ms, 1u);
    timer.due = std::uint64_t(tick_count()) + timer.interval;
    timer.order = timer_order++;
}

void WebBackend::stop_timer(NativeWindow& window, std::uintptr_t id) { timers.erase({&window, id}); }

std::uint32_t WebBackend::tick_count() {
    // While a tick fires, the time is the one it was due at plus what its callback has spent so
    // far: the ticks of one frame each see the time they stand for, and a callback that takes long
    // is seen to. Elsewhere it is the page's time.
    if (firing) return std::uint32_t(fire_start_clock + (work_clock() - fire_start_real));
    return std::uint32_t(now());
}

void WebBackend::frame(double now_ms) {
    ++frame_count;
    // While busy work waits for the page to show the busy pointer, the page's pixels stay as they
    // are until the work's result is painted, and the timers wait for the work too.
    if (busy.busy()) return;
    const double target_ms = std::max(clock, now_ms - start_ms);
    const std::uint64_t target = std::uint64_t(target_ms);
    // With a target of 1100, a timer due at 1000 is left to catch up, while one due at 999 is
    // moved on. The test for UINT64_MAX comes first because adding to that value would wrap round
    // and make the timer look overdue.
    for (auto& [key, timer] : timers)
        if (timer.due != UINT64_MAX && timer.due + catch_up_ms < target)
            timer.due = next_due(timer.due - timer.interval, timer.interval, target);
    const double started = work_clock();
    // The timers are searched afresh for each tick, since a callback may start or stop any of
    // them. The earliest due time wins, and equal times go by the lower order. A timer whose next
    // due time is still within the target fires again in this frame.
    for (;;) {
        auto next = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second.due <= target &&
                (next == timers.end() ||
                 std::pair(it->second.due, it->second.order) < std::pair(next->second.due, next->second.order)))
                next = it;
        if (next == timers.end()) break;
        if (work_clock() - started > frame_budget_ms) {
            // Too much to do in one frame: the ticks left are dropped, as after a stall.
            for (auto& [key, timer] : timers)
                if (timer.due <= target) timer.due += ((target - timer.due) / timer.interval + 1) * timer.interval;
            break;
        }
        // The key and the due time are copied because the callback may stop the timer, which
        // erases the entry.
        auto [window, id] = next->first;
        const std::uint64_t due = next->second.due;
        // A new order number puts this timer behind others due at the same time, so they take
        // turns.
        next->second.order = timer_order++;
        // UINT64_MAX marks a timer whose callback is running. If the callback starts the timer
        // again, the mark is overwritten, and the due time set there is left alone below.
        next->second.due = UINT64_MAX;
        ++tick_total;
        fire_start_clock = std::max(clock, double(due));
        fire_start_real = work_clock();
        firing = true;
        core().fire_timer(window, id);
        firing = false;
        // The clock moves on by what the callback took, counted from the time the tick stood for
        // and not from the page's time.
        clock = fire_start_clock + (work_clock() - fire_start_real);
        // The entry is looked up again because the callback may have stopped the timer or
        // destroyed its window.
        auto again = timers.find({window, id});
        if (again != timers.end() && again->second.due == UINT64_MAX)
            again->second.due = next_due(due, again->second.interval, std::uint64_t(clock));
    }
    clock = std::max(clock, target_ms);
    Message message;
    // Paints are dispatched after the ticks and before the flush, so what the ticks changed
    // reaches the canvases in the same frame.
    while (core().next_paint(message))
        core().dispatch(message);
    flush();
}

void WebBackend::wait_events() {
    std::fputs("Winlet web: a page cannot wait for events; the animation frames run the event loop (run_page)\n",
               stderr);
    std::abort();
}

Size WebBackend::screen_size() { return {winlet_page_screen_width(), winlet_page_screen_height()}; }

void WebBackend::set_cursor_shape(CursorShape shape) { winlet_page_cursor(shape == CursorShape::busy); }

void WebBackend::run_busy(std::function<void()> work) {
    // The page shows the busy pointer only after this script has returned: it sets the pointer's
    // style now and calls run_busy_work once a frame has shown it.
    if (!busy.add(std::move(work))) return;
    set_cursor_shape(CursorShape::busy);
    winlet_page_busy_wait();
}

bool WebBackend::run_busy_work() {
    return busy.run([this] {
        set_cursor_shape(CursorShape::arrow);
        winlet_page_busy_done();
    });
}

// ---------------------------------------------------------------------------------------------
// Questions

void WebBackend::message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                    std::function<void(bool)> reply) {
    const int question = next_question++;
    // The reply is stored before the page is asked, so answer can find it under its number. The
    // call returns without waiting, and an owner that has gone is passed as 0.
    questions[question] = std::move(reply);
    winlet_page_question(question, owner && core().alive(owner) ? id_of(*owner) : 0, to_utf8(text).c_str(),
                         to_utf8(caption).c_str(), 1);
}

void WebBackend::message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                std::function<void()> closed) {
    const int question = next_question++;
    // The wrapper lets both kinds of question share one table; the answer's value is ignored, and
    // an empty callback is allowed.
    questions[question] = [closed = std::move(closed)](bool) {
        if (closed) closed();
    };
    winlet_page_question(question, owner && core().alive(owner) ? id_of(*owner) : 0, to_utf8(text).c_str(),
                         to_utf8(caption).c_str(), 0);
}

void WebBackend::answer(int question, bool yes) {
    auto found = questions.find(question);
    if (found == questions.end()) return;
    // The reply is moved out and its entry erased before it runs, so it may ask a new question
    // without disturbing the table. A second answer to the same question finds nothing and is
    // ignored.
    std::function<void(bool)> reply = std::move(found->second);
    questions.erase(found);
    if (reply) reply(yes);
}

// ---------------------------------------------------------------------------------------------
// Edit boxes

void WebBackend::edit_set_text(NativeWindow& edit, std::wstring_view text) {
    winlet_page_edit_set_text(id_of(edit), to_utf8(text).c_str());
}

std::wstring WebBackend::edit_text(const NativeWindow& edit) {
    // The text is read from the page on each call, not from window.text. It is converted before
    // the memory is freed.
    char* text = winlet_page_edit_text(id_of(edit));
    std::wstring result = from_utf8(text);
    std::free(text);
    return result;
}

void WebBackend::edit_set_enabled(NativeWindow& edit) { winlet_page_edit_enable(id_of(edit), edit.enabled); }

void WebBackend::edit_set_selection(NativeWindow& edit, int start, int end) {
    winlet_page_edit_select(id_of(edit), start, end);
}

void WebBackend::edit_set_font(NativeWindow& edit) {
    // Without a font, or with one no longer among the registered objects, the page is not called
    // and the box keeps the font it has.
    if (edit.font && Objects::instance().fonts.contains(edit.font))
        winlet_page_edit_font(id_of(edit), canvas::css_font(edit.font->spec).c_str());
}

}  // namespace Winlet::platform::web
