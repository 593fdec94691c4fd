// The window procedure shared by every toolkit window: painting, closing and destruction, focus,
// keys, timers and the mouse, each followed by the repaint of what the handling made dirty, in
// this window and in any other toolkit window.

#include <algorithm>
#include <vector>

#include "winlet/drawing/os_state.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

using _internal::OsState;
namespace pf = platform;

// The handlers of the messages that need more than a line; a friend of Window.
struct WindowMessages {
    static bool needs_repaint(const Window& window) {
        return window.has_flag(Control::subtree_dirty) || window.has_flag(Control::dirty);
    }

    // Collects the dirty windows among windows and the windows they own, depth first.
    static void collect_dirty(std::vector<anchor_ptr<Window>>& windows, std::vector<tetherref<Window>>& dirty) {
        for (anchor_ptr<Window>& entry : windows) {
            Window* window = entry.get();
            if (window == nullptr) continue;
            if (needs_repaint(*window) && window->handle() != nullptr && !pf::is_iconic(window->handle()))
                dirty.emplace_back(entry);
            collect_dirty(window->owned_windows, dirty);
        }
    }

    // Repaints every other toolkit window that is dirty. A message to one window can change the
    // controls of another (a shortcut copied from the owner into an owned window presses the
    // owner's button; a command handled by the owner changes its texts), and that window may get
    // no message of its own for a long time. Minimised windows are left alone: their flags stay,
    // and they are painted in full when restored. Without anything dirty this is a walk over a
    // handful of windows.
    static void repaint_dirty_windows(const Window* done) {
        std::vector<tetherref<Window>> dirty;
        collect_dirty(DisplaySystem::instance().top_windows, dirty);
        // Through watching references: a paint may close a window on the way.
        for (const tetherref<Window>& reference : dirty) {
            Window* window = reference.get();
            if (window != nullptr && window != done && needs_repaint(*window)) window->repaint_now();
        }
    }

    // After a handled message: repaint at once what is dirty, in this window first, then in every
    // other toolkit window.
    static void repaint_check(Window& window) {
        if (needs_repaint(window)) window.repaint_now();
        repaint_dirty_windows(&window);
    }

    static pf::LResult destroy(Window& window, pf::WindowHandle handle, pf::WParam wparam, pf::LParam lparam) {
        DisplaySystem::instance().tooltip_popup.dismiss_for(&window);
        Window* owner = window.owner;
        window.native->window = nullptr;
        window.on_notify(notify::destroyed, 0, 0, 0);
        if (owner != nullptr) owner->on_notify(notify::owned_closed, reinterpret_cast<std::intptr_t>(&window), 0, 0);
        // The application's message loop ends with the last toolkit window.
        if (--OsState::instance().window_count < 1) pf::post_quit_message(0);
        return pf::default_window_proc(handle, pf::Msg::destroy, wparam, lparam);
    }

    // Deletes the owned windows, then lets the owner delete this window by erasing its entry.
    // Nothing may touch the window afterwards.
    static void nc_destroy(Window* window, const Window::DeletionWatch& watch) {
        window->delete_owned_windows();
        if (watch.deleted() || window->owner == nullptr) return;
        std::vector<anchor_ptr<Window>>& siblings = window->owner->owned_windows;
        auto entry = std::find_if(siblings.begin(), siblings.end(),
                                  [window](const anchor_ptr<Window>& owned) { return owned.get() == window; });
        if (entry == siblings.end()) return;
        anchor_ptr<Window> self = std::move(*entry);
        siblings.erase(entry);
        // self goes out of scope here and deletes the window.
    }

    static void paint(Window& window, pf::WindowHandle handle, const Window::DeletionWatch& watch) {
        pf::PaintInfo info;
        Canvas canvas;
        canvas.parms = std::make_unique<_internal::win_canvas_parms>();
        canvas.parms->dc = pf::begin_paint(handle, info);
        canvas.full = true;
        pf::DcHandle dc = canvas.parms->dc;
        pf::set_bk_mode(dc, pf::BackgroundMode::transparent);
        pf::BrushHandle previous_brush = pf::select_object(dc, pf::stock_hollow_brush());
        pf::FontHandle previous_font = pf::select_object(dc, _internal::toolkit_font());
        const pf::Bounds client = pf::get_client_rect(handle);
        window.paint_window(canvas, Rect{0, 0, client.width(), client.height()});
        if (watch.deleted()) return;
        pf::select_object(dc, previous_font);
        pf::select_object(dc, previous_brush);
        pf::end_paint(handle, info);
    }

    // The focus frame is drawn only in the window that has the keyboard focus: the focused control
    // repaints when that changes, so the frame appears and disappears with it.
    static void refresh_focus_frame(Window& window) {
        if (window.focused_control != nullptr && window.focused_control->has_flag(Control::focused))
            window.focused_control->invalidate(true);
    }

    static void set_focus(Window& window, const Window::DeletionWatch& watch) {
        window.window_flags |= Window::active;
        refresh_focus_frame(window);
        if (window.focused_control != nullptr) window.focused_control->on_notify(notify::focus_gained, 0, 0, 0);
        if (!watch.deleted()) repaint_check(window);
    }

    static void kill_focus(Window& window, pf::WindowHandle handle, const Window::DeletionWatch& watch) {
        window.window_flags &= ~Window::active;
        refresh_focus_frame(window);
        window.repaint_now();
        if (!watch.deleted()) pf::update_window(handle);
    }

    static void timer(Window& window, pf::WindowHandle handle, pf::WParam id) {
        DisplaySystem& display = DisplaySystem::instance();
        if (id >= display.timers.size() || display.timers[id] == nullptr) return;
        TimerSlot* slot = display.timers[id];
        if (slot == &window.tooltip_timer) {
            // The tooltip delay is over: a one-shot.
            slot->running = false;
            pf::kill_timer(handle, id);
            // The pointer may have moved on into another window meanwhile, whose own delay then
            // shows the tooltip there; this window's tick must not place it here.
            DisplaySystem::ToolTip& tooltip = display.tooltip_popup;
            if (tooltip.hover_target != nullptr && tooltip.hover_window == &window &&
                !tooltip.hover_target->tooltip.empty())
                tooltip.show(&window);
            return;
        }
        TimerEvent event{slot};
        slot->owner->on_timer(&event);
    }

    static void mouse_move(Window& window, pf::WindowHandle handle, pf::WParam buttons, std::int32_t x, std::int32_t y,
                           const Window::DeletionWatch& watch) {
        DisplaySystem& display = DisplaySystem::instance();
        DisplaySystem::ToolTip& tooltip = display.tooltip_popup;
        const bool dragging = buttons == pf::mk_lbutton;
        if (!dragging) {
            const pf::Bounds client = pf::get_client_rect(handle);
            const Rect client_rect{client.left, client.top, client.width(), client.height()};
            bool leave = true;
            if (client_rect.contains(x, y) && pf::get_focus() == handle) {
                // Over a parented owned window the pointer has left this one.
                const pf::Point screen = pf::client_to_screen(handle, pf::Point{x, y});
                leave = false;
                for (const anchor_ptr<Window>& owned : window.owned_windows) {
                    const Window* other = owned.get();
                    if (other == nullptr || (other->window_flags & Window::parented) == 0 || other->handle() == nullptr)
                        continue;
                    const pf::Bounds frame = pf::get_window_rect(other->handle());
                    if (Rect{frame.left, frame.top, frame.width(), frame.height()}.contains(screen.x, screen.y)) {
                        leave = true;
                        break;
                    }
                }
                // Keep the mouse while the pointer is inside, so that its leaving is seen.
                if (!leave) pf::set_capture(handle);
            }
            if (leave) {
                pf::release_capture();
                if (Control* target = tooltip.hover_target) {
                    target->on_notify(notify::pointer_left, 0, 0, 0);
                    if (watch.deleted()) return;
                    tooltip.forget_target();
                    tooltip.dismiss();
                }
            }
        }
        if (window.tooltip_timer.running) {
            display.pointer_x = x;
            display.pointer_y = y;
        }
        const bool hovering_inside = !dragging && window.rect.contains(x, y);
        if (hovering_inside) tooltip.pointer_over = &window;
        window.dispatch_mouse(dragging ? MouseAction::drag : MouseAction::hover, x, y);
        if (watch.deleted()) return;
        if (hovering_inside) {
            window.hover_changed(tooltip.pointer_over);
            if (watch.deleted()) return;
        }
        // The move onto a new target starts the delay only now, after the store above (which it
        // skipped when no delay was running, as when a tooltip is shown): the popup goes next to
        // the pointer that came to rest here, not where an earlier delay last saw it.
        if (window.tooltip_timer.running) {
            display.pointer_x = x;
            display.pointer_y = y;
        }
    }

    static void lbutton_down(Window& window, pf::WindowHandle handle, std::int32_t x, std::int32_t y,
                             const Window::DeletionWatch& watch) {
        pf::set_focus(handle);
        if (watch.deleted()) return;
        pf::set_capture(handle);
        DisplaySystem::instance().tooltip_popup.dismiss_for(&window);
        window.dispatch_mouse(MouseAction::press, x, y);
    }
};

pf::LResult Window::window_procedure(pf::WindowHandle handle, pf::Msg msg, pf::WParam wparam, pf::LParam lparam) {
    Window* window = static_cast<Window*>(pf::get_user_data(handle));
    // Messages sent before the window is known go to the default procedure.
    if (window == nullptr) return pf::default_window_proc(handle, msg, wparam, lparam);
    const DeletionWatch watch(window);
    const std::int32_t x = pf::point_x(lparam);
    const std::int32_t y = pf::point_y(lparam);

    switch (msg) {
        case pf::Msg::destroy:
            return WindowMessages::destroy(*window, handle, wparam, lparam);
        case pf::Msg::nc_destroy:
            WindowMessages::nc_destroy(window, watch);
            return 0;
        case pf::Msg::move:
            pf::default_window_proc(handle, msg, wparam, lparam);
            break;
        case pf::Msg::set_focus:
            pf::default_window_proc(handle, msg, wparam, lparam);
            WindowMessages::set_focus(*window, watch);
            return 0;
        case pf::Msg::kill_focus:
            pf::default_window_proc(handle, msg, wparam, lparam);
            WindowMessages::kill_focus(*window, handle, watch);
            return 0;
        case pf::Msg::paint:
            WindowMessages::paint(*window, handle, watch);
            return 0;
        case pf::Msg::close: {
            if (window->on_notify(notify::close_requested, 0, 0, 0)) {
                if (!watch.deleted()) WindowMessages::repaint_check(*window);
                return 0;
            }
            const pf::LResult result = pf::default_window_proc(handle, msg, wparam, lparam);
            // Closing tells the owner (owned_closed), which may change its controls.
            WindowMessages::repaint_dirty_windows(nullptr);
            return result;
        }
        case pf::Msg::key_down:
            window->route_key(notify::key_down, std::int32_t(wparam));
            break;
        case pf::Msg::character:
            window->route_key(notify::key_char, std::int32_t(wparam));
            break;
        case pf::Msg::key_up:
            window->route_key(notify::key_up, std::int32_t(wparam));
            break;
        case pf::Msg::timer:
            WindowMessages::timer(*window, handle, wparam);
            break;
        case pf::Msg::mouse_move:
            pf::default_window_proc(handle, msg, wparam, lparam);
            WindowMessages::mouse_move(*window, handle, wparam, x, y, watch);
            break;
        case pf::Msg::lbutton_down:
            pf::default_window_proc(handle, msg, wparam, lparam);
            WindowMessages::lbutton_down(*window, handle, x, y, watch);
            break;
        case pf::Msg::lbutton_up:
            pf::default_window_proc(handle, msg, wparam, lparam);
            window->dispatch_mouse(MouseAction::release, x, y);
            pf::release_capture();
            break;
        default:
            return pf::default_window_proc(handle, msg, wparam, lparam);
    }
    // A handler may have closed the window; then only the other windows are left to repaint.
    if (!watch.deleted())
        WindowMessages::repaint_check(*window);
    else
        WindowMessages::repaint_dirty_windows(nullptr);
    return 0;
}

}  // namespace Winlet
