// The shared window core: records, messages, destruction, painting, timers, capture and focus.

#include "winlet/platform/core/window_core.h"

#include <algorithm>

#include "winlet/platform/core/dc.h"

namespace Winlet::platform {

// The image starts opaque white, so a window shows white, not leftover memory, until its first
// paint. Width or height may be 0 here, since callers clamp negative sizes to 0.
std::unique_ptr<Image> make_backing_store(int w, int h) {
    auto image = make_image(w, h);
    image->fill(image->extent(), opaque_pixel_rgb(255, 255, 255));
    return image;
}

WindowCore::WindowCore(Backend& owner, DefaultProcedures procedures) : backend(owner), defaults(procedures) {}

WindowCore::~WindowCore() {
    // Whatever the backend did not release goes without its hooks (the backend is gone already).
    for (auto& record : records)
        orphan_window_dcs(record.get());
}

// The result is a snapshot in creation order. A caller may create or destroy windows while walking
// it, but must then ask alive() about each pointer before using it.
std::vector<NativeWindow*> WindowCore::windows() const {
    std::vector<NativeWindow*> result;
    result.reserve(records.size());
    for (const auto& record : records)
        result.push_back(record.get());
    return result;
}

// Tears everything down without running a window procedure, so no code of the program can re-enter
// the core halfway. The DCs are orphaned while their records still exist; capture_ and focus_ are
// reset directly, with no call to the backend and no kill_focus.
void WindowCore::release_all() {
    for (auto& record : records) {
        stop_timers(*record);
        backend.destroy_native(*record);
        orphan_window_dcs(record.get());
    }
    records.clear();
    live.clear();
    timers.clear();
    paints.clear();
    capture_ = focus_ = nullptr;
}

// Climbs from an edit box to the window that holds it. A popup counts as a window of its own, so
// the climb stops there and does not go on to its owner. Null gives null.
NativeWindow* WindowCore::top_of(NativeWindow* window) const {
    while (window && window->kind == WindowKind::edit)
        window = window->parent;
    return window;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

WindowHandle WindowCore::create_window(const CreateInfo& info, const ClassRecord& record) {
    // The record enters live only near the end, so anything the backend reports about this window
    // from inside create_native finds it not alive and is dropped.
    auto window = std::make_unique<NativeWindow>();
    window->kind = (info.style & ws_popup) ? WindowKind::popup : WindowKind::top_level;
    window->procedure = record.procedure;
    window->icon = record.icon;
    window->class_name = info.class_name;
    window->text = info.title;
    window->style = info.style;
    // A dead or null parent is stored as null, so the parent link never starts out dangling.
    window->parent = alive(info.parent) ? info.parent : nullptr;
    window->default_position = info.x == cw_usedefault;
    window->default_size = info.w == cw_usedefault;
    window->position = window->default_position ? Point{} : Point{info.x, info.y};
    window->client = window->default_size ? Size{} : Size{std::max(info.w, 0), std::max(info.h, 0)};
    // This comes before the backing store and the invalid region because both are sized from
    // window->client: where the size was left to the system, client is 0 x 0 until the backend
    // fills it in.
    backend.create_native(*window);
    window->backing = make_backing_store(window->client.w, window->client.h);
    // A new window is all invalid: its first paint comes when it is shown.
    window->invalid = Region(Rect{0, 0, window->client.w, window->client.h});
    NativeWindow* handle = window.get();
    live.insert(handle);
    records.push_back(std::move(window));
    return handle;
}

// An edit box needs a live parent that is not itself an edit box and is not being destroyed;
// otherwise the result is null. It counts as visible at once and gets no backing store or invalid
// region, which is why the painting methods turn edit boxes away. Its position is relative to the
// parent's client area.
WindowHandle WindowCore::create_edit(WindowHandle parent, Bounds rect, std::wstring_view text, std::uint32_t style) {
    if (!alive(parent) || parent->kind == WindowKind::edit || parent->destroying) return nullptr;
    auto window = std::make_unique<NativeWindow>();
    window->kind = WindowKind::edit;
    window->procedure = defaults.edit;
    window->text = text;
    window->style = style | ws_child | ws_visible;
    window->parent = parent;
    window->position = {rect.left, rect.top};
    window->client = {std::max(rect.width(), 0), std::max(rect.height(), 0)};
    window->visible = true;
    backend.create_native(*window);
    NativeWindow* handle = window.get();
    live.insert(handle);
    records.push_back(std::move(window));
    return handle;
}

// Destroys the window with everything that belongs to it; false means the handle was dead or its
// destruction is already under way. The destroying flag is set first: it stops a procedure that
// calls destroy_window again from recursing, and makes set_timer, set_capture, set_focus and
// create_edit refuse the window. The record stays alive until free_window, so both destroy
// messages can still use the handle.
bool WindowCore::destroy_window(WindowHandle window) {
    if (!alive(window) || window->destroying) return false;
    window->destroying = true;
    auto destroy_children = [&] {
        // Every window that belongs to this one, each completely; the list is taken afresh each
        // time because a procedure may create or destroy windows meanwhile.
        for (;;) {
            NativeWindow* child = nullptr;
            for (auto& record : records)
                if (record->parent == window && !record->destroying) {
                    child = record.get();
                    break;
                }
            if (!child) break;
            destroy_window(child);
        }
    };
    destroy_children();
    stop_timers(*window);
    // Hiding here sends no Msg::show_window; the procedure hears only of the destruction.
    if (window->visible) {
        window->visible = false;
        backend.set_visible(*window, false);
    }
    if (capture_ == window) set_capture(nullptr);
    // The focus is dropped without kill_focus, since change_focus is bypassed.
    if (focus_ == window) focus_ = nullptr;
    send(window, Msg::destroy, 0, 0);
    destroy_children();  // windows made during Msg::destroy
    stop_timers(*window);
    if (capture_ == window) set_capture(nullptr);
    // Repeated after each message because a procedure can run events meanwhile: edit_focused, for
    // one, can give the focus back to an edit box that is being destroyed. Without this, focus_
    // could point to freed memory.
    if (focus_ == window) focus_ = nullptr;
    send(window, Msg::nc_destroy, 0, 0);
    stop_timers(*window);
    if (capture_ == window) set_capture(nullptr);
    if (focus_ == window) focus_ = nullptr;
    backend.destroy_native(*window);
    free_window(window);
    return true;
}

// The record itself is erased last, which frees the memory; the steps before it remove the
// pointers the core holds. After this call the handle must not be used, only tested with alive().
void WindowCore::free_window(NativeWindow* window) {
    orphan_window_dcs(window);
    // dispatch would ignore a dead window, but a later window may get the same address and would
    // then receive this one's waiting message.
    paints.erase(std::remove(paints.begin(), paints.end(), window), paints.end());
    // Windows may still name this one as parent: a popup created during Msg::nc_destroy, or a
    // child whose own destruction is in progress further up the call stack. They live on without
    // an owner.
    for (auto& record : records)
        if (record->parent == window) record->parent = nullptr;
    live.erase(window);
    auto found = std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.get() == window; });
    if (found != records.end()) records.erase(found);
}

// ---------------------------------------------------------------------------------------------
// Showing, moving, geometry, texts

void WindowCore::show_window(WindowHandle window, ShowCommand command) {
    // Visibility is settled first, then the minimised state, so minimising a hidden window first
    // makes it visible. Plain show leaves the minimised state alone. Each message may run code
    // that destroys the window, hence the repeated alive() tests.
    if (!alive(window) || window->destroying) return;
    if (command == ShowCommand::hide) {
        if (!window->visible) return;
        window->visible = false;
        backend.set_visible(*window, false);
        send(window, Msg::show_window, 0, 0);
        return;
    }
    if (!window->visible) {
        window->visible = true;
        // A popup of a minimised owner is recorded as visible but not put on the screen;
        // show_popups does that when the owner is restored.
        if (!hidden_with_owner(*window)) backend.set_visible(*window, true);
        send(window, Msg::show_window, 1, 0);
        // While the window was hidden, invalidate gathered the region but queued no message. This
        // call queues it.
        if (alive(window)) invalidate_all(*window);
    }
    if (!alive(window)) return;
    bool iconic = command == ShowCommand::minimize;
    if ((command == ShowCommand::show_normal || command == ShowCommand::minimize) && window->iconic != iconic) {
        // Recorded before the backend acts, so that if the backend reports the change through
        // iconic_changed, the state already matches and Msg::move is not sent twice.
        window->iconic = iconic;
        backend.set_iconic(*window, iconic);
        if (alive(window)) show_popups(*window, !iconic);
        if (alive(window)) send(window, Msg::move, 0, 0);
        if (alive(window) && !iconic) invalidate_all(*window);
    }
}

bool WindowCore::hidden_with_owner(const NativeWindow& window) const {
    return window.kind == WindowKind::popup && window.parent && window.parent->iconic;
}

void WindowCore::show_popups(NativeWindow& owner, bool show) {
    // The records stay visible: the popups are only off the screen while their owner is minimised.
    for (auto& record : records)
        if (record->parent == &owner && record->kind == WindowKind::popup && record->visible && !record->destroying)
            backend.set_visible(*record, show);
}

// The core's focus moves here at once. If the backend also reports the activation,
// window_activated finds the focus already inside and does nothing.
void WindowCore::bring_to_top(WindowHandle window) {
    if (!alive(window) || window->kind == WindowKind::edit) return;
    backend.raise(*window);
    window_activated(window);
}

// Needs an existing backing store to copy from, so it must not be called for an edit box.
void WindowCore::resize_backing(NativeWindow& window) {
    std::unique_ptr<Image> fresh = make_backing_store(window.client.w, window.client.h);
    // Keep what was drawn where it still fits; the rest starts white (the whole area is repainted).
    fresh->copy_from(*window.backing);
    window.backing = std::move(fresh);
}

// Negative sizes become 0. The record is updated before move_native, so a report of the same
// geometry through configured finds no difference and sends no second Msg::move. Edit boxes are
// only moved natively: they have no backing store and get no message. The message goes last
// because its procedure may destroy the window.
void WindowCore::move_window(WindowHandle window, int x, int y, int w, int h, bool repaint) {
    if (!alive(window)) return;
    Point position{x, y};
    Size client{std::max(w, 0), std::max(h, 0)};
    bool moved = !(position == window->position), resized = !(client == window->client);
    window->position = position;
    window->client = client;
    if (window->kind != WindowKind::edit && resized) resize_backing(*window);
    backend.move_native(*window);
    if (window->kind == WindowKind::edit) return;
    if (resized || repaint) invalidate_all(*window);
    if (moved || resized) send(window, Msg::move, 0, 0);
}

// Only top-level windows have a frame to ask the backend about; for popups and edit boxes the
// client rectangle is the whole window. A dead window gives an all-zero rectangle.
Bounds WindowCore::window_rect(WindowHandle window) {
    if (!alive(window)) return {};
    if (window->kind == WindowKind::top_level) return backend.frame_rect(*window);
    Point origin = client_to_screen(window, {0, 0});
    return {origin.x, origin.y, origin.x + window->client.w, origin.y + window->client.h};
}

Point WindowCore::client_to_screen(WindowHandle window, Point point) {
    if (!alive(window)) return point;
    switch (window->kind) {
        case WindowKind::top_level: {
            Point origin = backend.client_origin(*window);
            return {origin.x + point.x, origin.y + point.y};
        }
        case WindowKind::popup:
            return {window->position.x + point.x, window->position.y + point.y};
        case WindowKind::edit:
            // An edit box adds its offset and lets the parent do the rest. With an edit box at
            // (10, 20) in a popup at (100, 50), the point (3, 4) becomes (13, 24) and then (113,
            // 74).
            return client_to_screen(window->parent, {window->position.x + point.x, window->position.y + point.y});
    }
    return point;
}

void WindowCore::set_text(WindowHandle window, std::wstring_view text) {
    if (!alive(window)) return;
    window->text = text;
    if (window->kind == WindowKind::edit)
        backend.edit_set_text(*window, text);
    else
        backend.set_title(*window);
}

std::wstring WindowCore::text(WindowHandle window) {
    if (!alive(window)) return {};
    // An edit box is read from the backend, because typing changes the native text and not the
    // record's copy.
    return window->kind == WindowKind::edit ? backend.edit_text(*window) : window->text;
}

void WindowCore::enable(WindowHandle window, bool enable) {
    if (!alive(window) || window->enabled == enable) return;
    window->enabled = enable;
    // For other windows only the flag in the record changes.
    if (window->kind == WindowKind::edit) backend.edit_set_enabled(*window);
}

// Calls the procedure directly and waits for its result. The window may be gone when this returns,
// so callers that go on using it must ask alive() again. A dead window gives 0.
LResult WindowCore::send(WindowHandle window, Msg msg, WParam wparam, LParam lparam) {
    if (!alive(window)) return 0;
    WindowProc procedure = window->procedure ? window->procedure : defaults.window;
    return procedure(window, msg, wparam, lparam);
}

// ---------------------------------------------------------------------------------------------
// Invalidation and painting

void WindowCore::invalidate_all(NativeWindow& window) { invalidate(&window, nullptr); }

// Null bounds mean the whole client area; others are clipped to it. In a client area of 100 x 80,
// bounds of left 90, top -10, right 120, bottom 20 leave x 90 to 100 and y 0 to 20. Inverted
// bounds get size 0 and add nothing.
void WindowCore::invalidate(WindowHandle window, const Bounds* bounds) {
    if (!alive(window) || window->kind == WindowKind::edit) return;
    Region region(Rect{0, 0, window->client.w, window->client.h});
    if (bounds)
        region.intersect(Rect{bounds->left, bounds->top, std::max(bounds->width(), 0), std::max(bounds->height(), 0)});
    if (region.empty()) return;
    if (window->invalid)
        window->invalid->unite(region);
    else
        window->invalid = std::move(region);
    // One Msg::paint in the queue per window, however often it is invalidated.
    if (window->visible && !window->paint_posted) {
        // The flag stays set until dispatch handles the message, not just until the message leaves
        // the queue. What is invalidated in between joins the region that dispatch is about to
        // paint.
        window->paint_posted = true;
        paints.push_back(window);
    }
}

// Paints at once, without the queue. A paint message already queued stays there and finds nothing
// invalid when dispatched, unless more was invalidated since.
void WindowCore::update(WindowHandle window) {
    if (!alive(window) || !window->invalid || window->invalid->empty()) return;
    send(window, Msg::paint, 0, 0);
}

DcHandle WindowCore::begin_paint(WindowHandle window, PaintInfo& info) {
    info = PaintInfo{};
    if (!alive(window) || window->kind == WindowKind::edit) return nullptr;
    // The paint DC is clipped to what was invalid (nothing, if nothing was); the window is valid
    // from now on.
    Region region = window->invalid ? std::move(*window->invalid) : Region();
    // Moving the region out leaves the optional engaged, so it must be reset. Doing this before
    // the drawing lets an invalidate during the paint start a new region for the next one.
    window->invalid.reset();
    // The caller gets only the bounding box; the DC is clipped to the exact region, which may be
    // several separate rectangles.
    const Rect extents = region.extents();
    info.invalid = {extents.x, extents.y, extents.x + extents.width, extents.y + extents.height};
    info.dc = make_window_dc(window, std::move(region), true);
    return info.dc;
}

void WindowCore::end_paint(WindowHandle window, PaintInfo& info) {
    // What was invalid, as its rectangles (the controls a paint redraws may lie far apart).
    Region shown;
    // The clip is copied before free_dc destroys it. The DC is freed even if the window died
    // during the paint; only the showing is skipped then.
    if (is_dc(info.dc) && info.dc->paint) {
        if (info.dc->system_clip) shown = *info.dc->system_clip;
        free_dc(info.dc);
    }
    info.dc = nullptr;
    if (!alive(window) || window->kind == WindowKind::edit) return;
    // Anything drawn outside the paint and not shown yet (what the paint drew lies in what was
    // invalid).
    if (window->backing)
        for (const Rect& changed : window->backing->take_changed()) {
            Region outside(changed);
            // Only tests whether the change reaches beyond what is shown already. With 0 to 50
            // shown on both axes and a change from 40 to 60, a part sticks out, so the whole
            // change is added.
            outside.subtract(shown);
            if (!outside.empty()) shown.unite(changed);
        }
    if (shown.empty()) return;
    std::vector<Bounds> areas;
    for (const Rect& r : shown.rects())
        areas.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    backend.present(*window, areas);
}

DcHandle WindowCore::get_dc(WindowHandle window) {
    // No window asked for: the DC belongs to none, and release_dc frees it without presenting
    // anything.
    if (!window) return make_window_dc(nullptr, std::nullopt, false);
    if (!alive(window) || window->kind == WindowKind::edit) return nullptr;
    return make_window_dc(window, std::nullopt, false);
}

void WindowCore::release_dc(WindowHandle window, DcHandle dc) {
    // Memory DCs are not released here, and a paint DC must end through end_paint.
    if (!is_dc(dc) || dc->kind == DeviceContext::Kind::memory || dc->paint) return;
    // Read before free_dc, since the DC is gone afterwards. If the window passed in does not match
    // the DC's, the DC is still freed but nothing is presented.
    NativeWindow* target = dc->window;
    free_dc(dc);
    if (!alive(target) || target != window) return;
    // Only what the drawing changed is shown anew; a paint that changed nothing shows nothing.
    std::vector<Bounds> areas;
    if (!target->backing) areas.push_back({0, 0, target->client.w, target->client.h});
    if (target->backing)
        for (const Rect& changed : target->backing->take_changed())
            areas.push_back({changed.x, changed.y, changed.x + changed.width, changed.y + changed.height});
    if (!areas.empty()) backend.present(*target, areas);
}

// ---------------------------------------------------------------------------------------------
// Timers, capture, focus

bool WindowCore::set_timer(WindowHandle window, std::uintptr_t id, unsigned interval_ms) {
    if (!alive(window) || window->destroying) return false;
    // Setting an id that the window already uses replaces its interval instead of adding a second
    // timer.
    timers[{window, id}] = interval_ms;
    backend.start_timer(*window, id, interval_ms);
    return true;
}

bool WindowCore::kill_timer(WindowHandle window, std::uintptr_t id) {
    // The entry goes before the native timer is stopped, so a tick already on its way fails
    // has_timer in fire_timer and is dropped.
    if (!alive(window) || timers.erase({window, id}) == 0) return false;
    backend.stop_timer(*window, id);
    return true;
}

bool WindowCore::has_timer(const NativeWindow* window, std::uintptr_t id) const {
    return timers.count({window, id}) != 0;
}

void WindowCore::stop_timers(NativeWindow& window) {
    // The map is ordered by window, then id, so a window's timers lie together and id 0 is the
    // lowest key they can start from. The id is copied out before erase invalidates its entry.
    auto it = timers.lower_bound({&window, 0});
    while (it != timers.end() && it->first.first == &window) {
        std::uintptr_t id = it->first.second;
        it = timers.erase(it);
        backend.stop_timer(window, id);
    }
}

void WindowCore::fire_timer(NativeWindow* window, std::uintptr_t id) {
    if (alive(window) && has_timer(window, id)) send(window, Msg::timer, id, 0);
}

// A null, dead or dying window releases the capture. The backend is told only of real changes; the
// previous holder is returned either way.
WindowHandle WindowCore::set_capture(WindowHandle window) {
    NativeWindow* previous = capture_;
    NativeWindow* next = alive(window) && !window->destroying ? window : nullptr;
    if (next == capture_) return previous;
    capture_ = next;
    backend.set_native_capture(next);
    return previous;
}

void WindowCore::change_focus(NativeWindow* window) {
    NativeWindow* old = focus_;
    if (old == window) return;
    // Set before any message, so a procedure that asks for the focus sees the new state. If A's
    // kill_focus handler moves the focus from B on to C, the nested call tells B and C; back here
    // focus_ is no longer B, and B gets no late set_focus.
    focus_ = window;
    if (alive(old)) send(old, Msg::kill_focus, WParam(window), 0);
    if (focus_ == window && alive(window)) send(window, Msg::set_focus, WParam(old), 0);
}

WindowHandle WindowCore::set_focus(WindowHandle window) {
    NativeWindow* previous = focus_;
    // A dead or dying window leaves the focus where it is, whereas null takes it away from the
    // current window.
    if (window && (!alive(window) || window->destroying)) return previous;
    if (window == focus_) return previous;
    change_focus(window);
    // A procedure may have moved the focus on meanwhile (to an edit box, say); the native focus
    // follows only if it is still here.
    if (window && focus_ == window) backend.set_native_focus(*window);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// The message queue

void WindowCore::post_quit(int exit_code) {
    // Only records the request; get_message delivers it. A second call before that replaces the
    // exit code.
    quit_posted = true;
    quit_code = exit_code;
}

bool WindowCore::get_message(Message& message) {
    for (;;) {
        // Quit goes ahead of waiting paints, which stay queued. The flag is cleared on delivery,
        // so a loop started afterwards runs normally.
        if (quit_posted) {
            quit_posted = false;
            message = Message{nullptr, Msg::quit, WParam(quit_code), 0};
            return false;
        }
        if (!paints.empty()) {
            NativeWindow* window = paints.front();
            paints.pop_front();
            message = Message{window, Msg::paint, 0, 0};
            return true;
        }
        // Native events reach the window procedures through the entry points while this waits;
        // only paint and quit messages come back through the queue, so the loop looks at both
        // again.
        backend.wait_events();
    }
}

bool WindowCore::next_paint(Message& message) {
    if (paints.empty()) return false;
    message = Message{paints.front(), Msg::paint, 0, 0};
    paints.pop_front();
    return true;
}

void WindowCore::dispatch(const Message& message) {
    NativeWindow* window = message.window;
    // This also drops a quit message from get_message, whose window is null.
    if (!alive(window)) return;
    switch (message.msg) {
        case Msg::paint:
            // Coalesced: nothing is sent if an update_window painted it meanwhile.
            window->paint_posted = false;
            update(window);
            return;
        case Msg::timer:
            // Checked again by fire_timer, as the timer may have been killed since the message was
            // made.
            fire_timer(window, message.wparam);
            return;
        case Msg::quit:
            return;
        default:
            send(window, message.msg, message.wparam, message.lparam);
    }
}

// ---------------------------------------------------------------------------------------------
// Native events

void WindowCore::mouse_event(NativeWindow* under, Msg msg, WParam buttons, Point screen) {
    NativeWindow* target = capture_ ? capture_ : under;
    // Edit boxes handle the mouse themselves; their procedures get no mouse messages.
    if (!alive(target) || target->kind == WindowKind::edit) return;
    // With capture the pointer may be outside the window, so coordinates can be negative: origin
    // (200, 100) and screen point (190, 130) give (-10, 30), which the signed halves of lparam
    // preserve.
    Point origin = client_to_screen(target, {0, 0});
    send(target, msg, buttons, make_point_lparam(screen.x - origin.x, screen.y - origin.y));
}

// Goes to the window the backend names; focus_ is not consulted.
void WindowCore::key_event(NativeWindow* window, Msg msg, WParam code) {
    if (alive(window)) send(window, msg, code, 0);
}

void WindowCore::edit_tab(NativeWindow* edit) {
    if (alive(edit) && edit->kind == WindowKind::edit) send(edit, Msg::character, WParam(vk::tab), 0);
}

void WindowCore::window_activated(NativeWindow* window) {
    if (!alive(window) || window->destroying) return;
    if (focus_ && top_of(focus_) == window) return;  // the focus is already in it
    change_focus(window);
}

void WindowCore::window_deactivated(NativeWindow* window) {
    // Acts only if the focus is still inside this window. When the activation of another window
    // was reported first, the focus has already moved and must not be cleared.
    if (focus_ && top_of(focus_) == window) change_focus(nullptr);
}

void WindowCore::edit_focused(NativeWindow* edit) {
    // The native focus is already there, so only the core's record and the messages follow.
    if (alive(edit) && edit->kind == WindowKind::edit) change_focus(edit);
}

void WindowCore::close_requested(NativeWindow* window) { send(window, Msg::close, 0, 0); }

void WindowCore::iconic_changed(NativeWindow* window, bool iconic) {
    // A change made by show_window is already recorded and ends here.
    if (!alive(window) || window->iconic == iconic) return;
    window->iconic = iconic;
    show_popups(*window, !iconic);
    send(window, Msg::move, 0, 0);
    if (alive(window) && !iconic) invalidate_all(*window);
}

// The counterpart of move_window for changes that have already happened natively, so it does not
// call move_native. An unchanged report ends early, without a message or a repaint.
void WindowCore::configured(NativeWindow* window, Point frame_position, Size client) {
    if (!alive(window)) return;
    client = {std::max(client.w, 0), std::max(client.h, 0)};
    bool moved = !(frame_position == window->position), resized = !(client == window->client);
    if (!moved && !resized) return;
    window->position = frame_position;
    window->client = client;
    if (resized) {
        resize_backing(*window);
        invalidate_all(*window);
    }
    send(window, Msg::move, 0, 0);
}

}  // namespace Winlet::platform
