// Control: mouse dispatch with the capture chain, command bubbling, the Tab order and enabling.

#include "winlet/toolkit/control.h"

#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

namespace {

// True once the window whose message is being handled has been deleted by a handler (a command
// that closes its own window); dispatch then stops without touching the tree again.
bool window_gone() { return Window::DeletionWatch::innermost_deleted(); }

}  // namespace

bool Control::dispatch_mouse(MouseAction action, std::int32_t x, std::int32_t y) {
    // Along the capture chain: only the captured child sees the event.
    if (captured_child != nullptr) {
        captured_child->dispatch_mouse(action, x, y);
        if (window_gone()) return true;
        if (action == MouseAction::release && parent != nullptr) parent->captured_child = nullptr;
        return true;
    }

    const bool inside = rect.contains(x, y);
    if (action == MouseAction::hover && inside) {
        const Window* window = root();
        if (window != nullptr && window->handle() != nullptr && platform::get_focus() == window->handle())
            DisplaySystem::instance().tooltip_popup.pointer_over = this;
    }

    const bool captured_by_parent = parent != nullptr && parent->captured_child == this;
    // A control with a back buffer gets coordinates relative to its own top-left corner.
    const std::int32_t local_x = buffer ? x - rect.x : x;
    const std::int32_t local_y = buffer ? y - rect.y : y;

    if (inside || captured_by_parent) {
        if (first_child != nullptr) {
            const bool handled = first_child->dispatch_mouse(action, x, y);
            if (window_gone() || handled) return true;
        }
        switch (action) {
            case MouseAction::release:
                // Whether this control took the press is read from before the children were asked: a
                // child's release tail has ended the capture chain by now.
                if (inside && (parent == nullptr || captured_by_parent)) {
                    on_mouse(MouseAction::release, local_x, local_y);
                    if (window_gone()) return true;
                }
                break;  // on to the release tail
            case MouseAction::drag:
                if (parent != nullptr && parent->captured_child != this) return false;
                on_mouse(MouseAction::drag, local_x, local_y);
                return false;
            case MouseAction::press:
            case MouseAction::hover:
                on_mouse(action, local_x, local_y);
                if (window_gone()) return true;
                if (action == MouseAction::press && parent != nullptr) parent->captured_child = this;
                return false;
        }
    } else {
        if (next_sibling != nullptr) {
            const bool handled = next_sibling->dispatch_mouse(action, x, y);
            if (window_gone() || handled) return true;
        }
        if (action != MouseAction::release) return false;
    }

    // The release tail: every release ends the capture chain.
    for (Control* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent)
        ancestor->captured_child = nullptr;
    return false;
}

bool Control::dispatch_command(Control* source) {
    CommandEvent event{source};
    if (this != source && on_command(&event)) return true;
    if (window_gone()) return true;
    return parent != nullptr ? parent->dispatch_command(source) : false;
}

bool Control::eligible_for_focus() const {
    return has_flag(focusable) && !has_flag(disabled) && (parent == nullptr || parent->is_enabled());
}

Control* Control::first_focusable(Control* stop) {
    if (eligible_for_focus()) {
        flags |= focused;
        return this;
    }
    if (first_child != nullptr) {
        if (first_child == stop) return nullptr;
        if (Control* found = first_child->first_focusable(stop)) return found;
    }
    if (next_sibling != nullptr && next_sibling != stop) {
        if (Control* found = next_sibling->first_focusable(stop)) return found;
    }
    return nullptr;
}

Control* Control::next_focus_after() {
    if (first_child != nullptr) {
        if (first_child->eligible_for_focus()) return first_child;
        if (Control* found = first_child->next_focus_after()) return found;
    }
    if (next_sibling != nullptr) {
        if (next_sibling->eligible_for_focus()) return next_sibling;
        if (Control* found = next_sibling->next_focus_after()) return found;
    }
    // After the last control of a group comes whatever follows the group: the parent's next
    // sibling, or, when the parent is the last of its own group, the next sibling of the nearest
    // ancestor that has one (stopping at the parent would leave the rest of the window unreachable).
    for (Control* ancestor = parent; ancestor != nullptr; ancestor = ancestor->parent) {
        Control* following = ancestor->next_sibling;
        if (following == nullptr) continue;
        if (following->eligible_for_focus()) return following;
        if (Control* found = following->next_focus_after()) return found;
        break;
    }
    // Wrap around to the first eligible control of the window.
    if (parent == nullptr) return first_focusable(this);
    Control* top = parent;
    while (top->parent != nullptr)
        top = top->parent;
    return top->first_focusable(top);
}

bool Control::is_enabled() const {
    if (parent != nullptr && !parent->is_enabled()) return false;
    return !has_flag(disabled);
}

void Control::set_enabled(bool enable) {
    if (enable) {
        flags &= ~disabled;
    } else {
        flags |= disabled;
        if (has_flag(focused)) {
            if (Control* next = next_focus_after()) {
                if (Window* window = root()) window->set_focus(next);
            }
        }
    }
    invalidate(true);
    for (Control* child = first_child; child != nullptr; child = child->next_sibling)
        child->invalidate(true);
}

}  // namespace Winlet
