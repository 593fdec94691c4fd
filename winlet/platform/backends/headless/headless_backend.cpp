// The headless backend's hooks, clock, queue and lookups.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "winlet/platform/backends/headless/headless.h"
#include "winlet/platform/backends/headless/headless_edit.h"
#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/png_file.h"
#include "winlet/platform/core/timer_schedule.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::headless {

// Simulates a desktop in memory: stacking order, presented areas, timers, dialogs and busy work
// are plain containers, and the core holds the window records themselves. What is added here per
// window is keyed by the record's address, so destroy_native has to clear it. Time is a single
// clock: advance moves it and fires timers through the core, spend moves it silently, and
// wait_events uses advance to reach a due timer. Queued busy work gates this, since advance fires
// nothing and pump paints nothing until run_busy_later has run it. The lookups and PNG writers
// read the same state.
HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() = default;

// The reference is taken before ownership moves into install_backend. The object stays at its heap
// address, so the reference holds until the next install destroys it.
HeadlessBackend& install() {
    auto backend = std::make_unique<HeadlessBackend>();
    HeadlessBackend& result = *backend;
    install_backend(std::move(backend));
    return result;
}

HeadlessBackend& current() {
    auto* headless = dynamic_cast<HeadlessBackend*>(current_backend());
    if (!headless) {
        std::fputs("Winlet headless: the installed backend is not the headless one (call headless::install)\n", stderr);
        std::abort();
    }
    return *headless;
}

bool HeadlessBackend::alive(WindowHandle window) const { return core().alive(window); }

// Climbs from an edit box to the window that holds it. A popup is returned as itself, not as its
// parent, and null gives null.
NativeWindow* HeadlessBackend::top_of(NativeWindow* window) const {
    while (window && window->kind == WindowKind::edit)
        window = window->parent;
    return window;
}

// ---------------------------------------------------------------------------------------------
// Window hooks

void HeadlessBackend::create_native(NativeWindow& window) {
    if (window.kind == WindowKind::edit) {
        auto edit = std::make_unique<HeadlessEdit>();
        edit->selection_start = edit->selection_end = int(window.text.size());
        window.native = std::move(edit);
        return;
    }
    if (window.default_position) {
        // The cascade wraps after ten windows: the first lands at 40, the second at 64, the tenth
        // at 256 and the eleventh at 40 again. Windows with an explicit position do not use up a
        // step.
        int step = 24 * (default_placements++ % 10);
        window.position = {40 + step, 40 + step};
    }
    if (window.default_size) window.client = {640, 480};
}

// Everything keyed by the record's address goes here. A later record at the same address would
// otherwise inherit old timers, counts or pictures, and the stack and grab would dangle.
void HeadlessBackend::destroy_native(NativeWindow& window) {
    stack.erase(std::remove(stack.begin(), stack.end(), &window), stack.end());
    presents.erase(&window);
    presented.erase(&window);
    shown.erase(&window);
    if (grab == &window) grab = nullptr;
    // Timer keys pair the window with an id, so one window can own several entries. erase returns
    // the following iterator, which keeps the loop valid while it removes.
    for (auto it = timers.begin(); it != timers.end();)
        it = it->first.first == &window ? timers.erase(it) : std::next(it);
    window.native.reset();
}

void HeadlessBackend::set_visible(NativeWindow& window, bool visible) {
    if (window.kind == WindowKind::edit) return;
    // Removing first keeps each window in the stack at most once. Showing a window that is already
    // visible therefore moves it to the top.
    stack.erase(std::remove(stack.begin(), stack.end(), &window), stack.end());
    if (visible) stack.push_back(&window);
    if (!visible && grab == &window) grab = nullptr;
}

// Only the activation changes here. The window keeps its place in the stack, and restoring needs
// no step.
void HeadlessBackend::set_iconic(NativeWindow& window, bool iconic) {
    // A minimised window is no longer the active one.
    if (iconic) core().window_deactivated(&window);
}

void HeadlessBackend::raise_in_stack(NativeWindow* window) {
    auto found = std::find(stack.begin(), stack.end(), window);
    // A hidden window is not in the stack, and raising it must not add it, because stacking()
    // reports visible windows.
    if (found == stack.end()) return;
    stack.erase(found);
    stack.push_back(window);
}

void HeadlessBackend::raise(NativeWindow& window) { raise_in_stack(&window); }

// With a 640 x 480 client area at (40, 40) the frame is (40, 40) to (682, 545): two side borders
// in width, caption plus bottom border in height. client_origin must agree with this and gives
// (41, 64).
Bounds HeadlessBackend::frame_rect(const NativeWindow& window) {
    return {window.position.x, window.position.y, window.position.x + window.client.w + 2 * frame_border,
            window.position.y + window.client.h + frame_caption + frame_border};
}

Point HeadlessBackend::client_origin(const NativeWindow& window) {
    return {window.position.x + frame_border, window.position.y + frame_caption};
}

void HeadlessBackend::present(NativeWindow& window, std::span<const Bounds> areas) {
    // Each call counts once, however many areas it names, and the area list replaces that of the
    // previous present.
    ++presents[&window];
    presented[&window].assign(areas.begin(), areas.end());
    if (!keeping_shown || !window.backing) return;
    const Image& backing = *window.backing;
    Shown& picture = shown[&window];
    if (picture.w != window.client.w || picture.h != window.client.h) {
        // A screen shows a resized window anew: nothing of it is known until presented.
        picture.w = window.client.w;
        picture.h = window.client.h;
        picture.pixels.assign(std::size_t(std::max(picture.w, 0)) * std::size_t(std::max(picture.h, 0)), 0);
    }
    for (const Bounds& area : areas) {
        // Areas may reach outside the window, and the backing image need not have the client's
        // size, so each area is cut to both the picture and the image before copying.
        const int left = std::max(area.left, 0), top = std::max(area.top, 0);
        const int right = std::min({area.right, picture.w, backing.width()});
        const int bottom = std::min({area.bottom, picture.h, backing.height()});
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                picture.pixels[std::size_t(y) * std::size_t(picture.w) + std::size_t(x)] = backing.row(y)[x];
    }
}

ColorRef HeadlessBackend::shown_pixel(WindowHandle window, int x, int y) const {
    if (!alive(window)) return 0xFFFFFFFF;
    // The bounds are those of the kept picture, so after a resize the old size applies until the
    // next present.
    const auto found = shown.find(window);
    if (found == shown.end() || x < 0 || y < 0 || x >= found->second.w || y >= found->second.h) return 0xFFFFFFFF;
    return pixel_colour(found->second.pixels[std::size_t(y) * std::size_t(found->second.w) + std::size_t(x)]);
}

void HeadlessBackend::set_native_focus(NativeWindow& window) {
    // Focusing a window of another top-level window activates that one: raise it.
    raise_in_stack(top_of(&window));
}

// ---------------------------------------------------------------------------------------------
// Timers, message box, waiting

void HeadlessBackend::start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) {
    // Setting an id that already runs restarts it in place: at clock 100 with 50 ms it is due at
    // 150, whatever was left before, and it queues behind timers due at the same time.
    Timer& timer = timers[{&window, id}];
    timer.interval = std::max(interval_ms, 1u);  // a 0 ms timer would fire forever at one instant
    timer.due = clock + timer.interval;
    timer.order = timer_order++;
}

void HeadlessBackend::stop_timer(NativeWindow& window, std::uintptr_t id) { timers.erase({&window, id}); }

void HeadlessBackend::advance(unsigned ms) {
    // Ticks missed while busy work waits stay due, and a later advance fires them.
    if (busy.busy()) return spend(ms);
    const std::uint64_t end = clock + ms;
    // The search starts over after each tick, because a callback may add, stop or restart timers.
    // Ties on the due time are settled by the lower order number.
    for (;;) {
        auto next = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second.due <= end && (next == timers.end() || std::pair(it->second.due, it->second.order) <
                                                                      std::pair(next->second.due, next->second.order)))
                next = it;
        if (next == timers.end()) break;
        // A callback that spent time may have moved the clock past this tick's due time already.
        clock = std::max(clock, next->second.due);
        // The key and due time are copied out because the callback may erase the entry and leave
        // the iterator invalid.
        auto [window, id] = next->first;
        const std::uint64_t due = next->second.due;
        // A fired timer moves behind the others in a tie. With A every 10 ms set before B every 20
        // ms, A fires at 10, and at 20 B goes first.
        next->second.order = timer_order++;
        // Not due again before the callback has run; the time it spent decides when it is.
        next->second.due = UINT64_MAX;
        core().fire_timer(window, id);
        // The callback may have killed or restarted the timer.
        auto again = timers.find({window, id});
        // The marker UINT64_MAX still being there shows that the callback left the timer alone. A
        // stopped timer is gone, and a restarted one already has its own due time, which must not
        // be overwritten.
        if (again != timers.end() && again->second.due == UINT64_MAX)
            again->second.due = next_due(due, again->second.interval, clock);
    }
    // Callbacks may have carried the clock beyond the end, and it must not run backwards:
    // advance(50) from 100 with 80 ms spent in a tick at 120 ends at 200, not 150.
    clock = std::max(clock, end);
}

// Overdue ticks are kept. A timer due at 10 after spend(35) from 0 fires on the next advance, even
// advance(0), with the clock at 35.
void HeadlessBackend::spend(unsigned ms) { clock += ms; }

void HeadlessBackend::wait_events() {
    // Busy work has to go first: while it waits, advance fires no timer, so the wait could not
    // produce one.
    if (run_busy_later()) return;
    // Nothing happens by itself here but timers: run the clock to the next one.
    std::uint64_t due = UINT64_MAX;
    for (const auto& [key, timer] : timers)
        due = std::min(due, timer.due);
    // Without a due timer nothing here could ever end the wait, so the program stops with a
    // message instead of hanging. A timer whose callback is still running counts as not due.
    if (due == UINT64_MAX) {
        std::fputs("Winlet headless: get_message is waiting with no timer running and nothing posted\n", stderr);
        std::abort();
    }
    advance(unsigned(due - clock));
}

int HeadlessBackend::pump() {
    if (busy.busy()) return 0;
    int count = 0;
    Message message;
    // The core is asked again after every dispatch, so a paint caused by a handler is taken in the
    // same call and counted.
    while (core().next_paint(message)) {
        core().dispatch(message);
        ++count;
    }
    return count;
}

void HeadlessBackend::message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                         std::function<void(bool)> reply) {
    // The question is recorded before the reply runs, so a reply that asks another question leaves
    // both in the order they were asked. The texts are copied because the views may not outlive
    // the call.
    asked.push_back({owner, std::wstring(text), std::wstring(caption)});
    if (answering_later)
        open_questions.push_back(std::move(reply));
    else
        reply(answer);
}

void HeadlessBackend::message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                     std::function<void()> closed) {
    noticed.push_back({owner, std::wstring(text), std::wstring(caption)});
    if (answering_later)
        open_notices.push_back(std::move(closed));
    else
        closed();
}

void HeadlessBackend::run_busy(std::function<void()> work) {
    // Turning busy_later off does not run work already queued. The other calls test the queue
    // itself, so they stay held back until run_busy_later.
    if (!busy_later) return Backend::run_busy(std::move(work));
    if (busy.add(std::move(work))) set_cursor_shape(CursorShape::busy);
}

bool HeadlessBackend::run_busy_later() {
    return busy.run([this] { set_cursor_shape(CursorShape::arrow); });
}

bool HeadlessBackend::answer_later(bool yes) {
    if (!open_questions.empty()) {
        // The reply is moved out and removed from the queue before it runs, so it may open another
        // question or call answer_later itself without being answered twice.
        std::function<void(bool)> reply = std::move(open_questions.front());
        open_questions.pop_front();
        reply(yes);
        return true;
    }
    // Notices wait until no question is open, even if they are older, and the yes argument has no
    // effect on them.
    if (!open_notices.empty()) {
        std::function<void()> closed = std::move(open_notices.front());
        open_notices.pop_front();
        closed();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Edit boxes

void HeadlessBackend::edit_set_text(NativeWindow& edit, std::wstring_view) {
    // The caret is placed by the record's text, not by the argument, so the record must hold the
    // new text before this call.
    if (auto* state = HeadlessEdit::of(edit)) state->selection_start = state->selection_end = int(edit.text.size());
}

std::wstring HeadlessBackend::edit_text(const NativeWindow& edit) { return edit.text; }

void HeadlessBackend::edit_set_selection(NativeWindow& edit, int start, int end) {
    auto* state = HeadlessEdit::of(edit);
    if (!state) return;
    int size = int(edit.text.size());
    // A negative or too large end means the end of the text. With five characters, (0, -1) selects
    // 0 to 5, (4, 2) becomes 2 to 4, and (9, 2) becomes 2 to 5.
    if (end < 0 || end > size) end = size;
    start = std::clamp(start, 0, size);
    state->selection_start = std::min(start, end);
    state->selection_end = std::max(start, end);
}

// ---------------------------------------------------------------------------------------------
// Looking at windows

std::vector<WindowHandle> HeadlessBackend::all_windows() const { return core().windows(); }

WindowHandle HeadlessBackend::find_by_title(std::wstring_view title) const {
    for (NativeWindow* window : core().windows())
        if (window->kind != WindowKind::edit && window->text == title) return window;
    return nullptr;
}

std::vector<WindowHandle> HeadlessBackend::popups_of(WindowHandle parent) const {
    std::vector<WindowHandle> result;
    for (NativeWindow* window : core().windows())
        if (window->kind == WindowKind::popup && window->parent == parent) result.push_back(window);
    return result;
}

std::vector<WindowHandle> HeadlessBackend::edits_of(WindowHandle parent) const {
    std::vector<WindowHandle> result;
    for (NativeWindow* window : core().windows())
        if (window->kind == WindowKind::edit && window->parent == parent) result.push_back(window);
    return result;
}

std::vector<WindowHandle> HeadlessBackend::stacking() const { return stack; }

WindowHandle HeadlessBackend::active_window() const { return top_of(core().focus()); }

EditState HeadlessBackend::edit_state(WindowHandle edit) const {
    EditState result;
    // The handle is checked before it is read. A dead window or one of another kind gives the
    // default state, which reads as an enabled, empty edit box.
    if (!alive(edit) || edit->kind != WindowKind::edit) return result;
    result.text = edit->text;
    result.style = edit->style;
    result.enabled = edit->enabled;
    result.focused = core().focus() == edit;
    result.rect = {edit->position.x, edit->position.y, edit->position.x + edit->client.w,
                   edit->position.y + edit->client.h};
    result.font = edit->font;
    if (auto* state = HeadlessEdit::of(*edit)) {
        result.selection_start = state->selection_start;
        result.selection_end = state->selection_end;
    }
    return result;
}

std::vector<Bounds> HeadlessBackend::last_presented(WindowHandle window) const {
    // The handle serves only as a key and is not followed, so a destroyed window simply gives an
    // empty list.
    auto found = presented.find(window);
    return found == presented.end() ? std::vector<Bounds>{} : found->second;
}

int HeadlessBackend::present_count(WindowHandle window) const {
    auto found = presents.find(window);
    return found == presents.end() ? 0 : found->second;
}

const Image* HeadlessBackend::surface(WindowHandle window) const {
    // The image still belongs to the window, so the pointer must not be kept beyond the window's
    // life.
    return alive(window) ? window->backing.get() : nullptr;
}

ColorRef HeadlessBackend::pixel(WindowHandle window, int x, int y) const {
    const Image* s = surface(window);
    // The client size sets the limits, so any part of the backing image beyond it counts as
    // outside.
    if (!s || x < 0 || y < 0 || x >= window->client.w || y >= window->client.h) return 0xFFFFFFFF;
    return pixel_colour(s->row(y)[x]);
}

bool save_png(WindowHandle window, const std::string& path) {
    // Unlike current(), another kind of backend is reported as a failure here and does not abort.
    auto* headless = dynamic_cast<HeadlessBackend*>(current_backend());
    if (!headless || !headless->surface(window)) {
        errno = EINVAL;
        return false;
    }
    return write_png(*window->backing, window->client.w, window->client.h, false, path);
}

bool save_png(BitmapHandle bitmap, const std::string& path) {
    // The handle is looked up among the live bitmaps before it is followed, so null or a deleted
    // bitmap ends in EINVAL.
    if (!Objects::instance().bitmaps.contains(bitmap)) {
        errno = EINVAL;
        return false;
    }
    // Only the logical size is written (a 0 x 0 bitmap has a 1 x 1 image underneath).
    return write_png(*bitmap->image, bitmap->size.w, bitmap->size.h, false, path);
}

bool save_png(IconHandle icon, const std::string& path) {
    const Image* image = icon_image(icon);
    if (!image) {
        errno = EINVAL;
        return false;
    }
    // An icon is written at its image's full size, and the true flag keeps its transparency, which
    // the window and bitmap versions leave out.
    return write_png(*image, image->width(), image->height(), true, path);
}

}  // namespace Winlet::platform::headless
