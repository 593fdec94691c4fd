// Window: the focused control, keyboard routing with Tab, Enter and shortcuts, and hover changes.

#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

void Window::set_focus(Control* control) {
    Control* previous = focused_control;
    if (previous != nullptr && control != nullptr && previous != control) {
        previous->flags &= ~focused;
        previous->invalidate(true);
        DisplaySystem::instance().tooltip_popup.forget_target();
        focused_control = control;
    } else {
        focused_control = control;
        if (control == nullptr) return;
    }
    // An ineligible control stays the focused control without the focused flag.
    if (!control->eligible_for_focus()) return;
    control->flags |= focused;
    control->invalidate(true);
    control->on_notify(notify::focus_gained, 0, 0, 0);
}

bool Window::route_key(NotifyCode kind, std::int32_t key) {
    Control* focus = focused_control;
    if (focus != nullptr && focus->on_notify(kind, 0, key, 0)) return true;
    if (DeletionWatch::innermost_deleted()) return true;

    if (key == platform::vk::tab) {
        // Only the character moves the focus; key down and up go on to the shortcuts.
        if (focus != nullptr && kind == notify::key_char) {
            set_focus(focus->next_focus_after());
            return false;
        }
    } else if (key == platform::vk::enter && focus != nullptr) {
        // Enter clicks the focused control: the press on key down, the release on key up.
        if (kind == notify::key_down)
            focus->on_mouse(MouseAction::press, focus->rect.x + 1, focus->rect.y + 1);
        else if (kind == notify::key_up)
            focus->on_mouse(MouseAction::release, focus->rect.x + 1, focus->rect.y + 1);
        return false;
    }

    for (const Shortcut& shortcut : shortcuts) {
        if (shortcut.key != key) continue;
        Control* target = shortcut.target;
        if ((target->parent != nullptr && !target->parent->is_enabled()) || target->has_flag(disabled)) continue;
        if (kind == notify::key_down)
            target->on_mouse(MouseAction::press, target->rect.x + 1, target->rect.y + 1);
        else if (kind == notify::key_up)
            target->on_mouse(MouseAction::release, target->rect.x + 1, target->rect.y + 1);
        return true;
    }

    on_notify(notify::unhandled_key, 0, key, 0);
    return false;
}

void Window::hover_changed(Control* target) {
    DisplaySystem::ToolTip& tooltip = DisplaySystem::instance().tooltip_popup;
    Control* previous = tooltip.hover_target;
    // Moving between two controls without tooltips leaves the tooltip alone.
    const bool relevant =
        previous == nullptr || !previous->tooltip.empty() || target == nullptr || !target->tooltip.empty();
    if (previous != nullptr && target != previous) {
        previous->on_notify(notify::pointer_left, 0, 0, 0);
        if (DeletionWatch::innermost_deleted()) return;
    }
    if (target != nullptr && target != previous) {
        target->on_notify(notify::pointer_entered, 0, 0, 0);
        if (DeletionWatch::innermost_deleted()) return;
    }
    if (target == previous) return;
    tooltip.set_target(target, this);
    if (!relevant) return;
    if (target != nullptr && !target->tooltip.empty())
        tooltip_timer.start(350);  // a running delay starts over
    else
        tooltip.dismiss();
}

void Window::copy_owner_shortcuts() {
    if (owner == nullptr) return;
    const std::vector<Shortcut> copied = *owner->shortcut_list;
    shortcut_list->insert(shortcut_list->end(), copied.begin(), copied.end());
}

Shortcut Window::make_shortcut(Control* target, std::wstring_view key_name) {
    const auto names = [key_name](std::wstring_view part) { return key_name.find(part) != std::wstring_view::npos; };
    std::int32_t key;
    // The search is case-sensitive and matches anywhere in the name: "page up" gives the up key,
    // but "Up" gives only the code of its first letter, 85.
    if (names(L"space"))
        key = platform::vk::space;
    else if (names(L"left"))
        key = platform::vk::left;
    else if (names(L"right"))
        key = platform::vk::right;
    else if (names(L"up"))
        key = platform::vk::up;
    else if (names(L"down"))
        key = platform::vk::down;
    else
        key = key_name.empty() ? 0 : std::int32_t(key_name.front());
    // "Save" with key name "S" becomes "Save (press S) ". A second call for the same control
    // appends again.
    target->tooltip += L" (press ";
    target->tooltip += key_name;
    target->tooltip += L") ";
    return Shortcut{target, key};
}

}  // namespace Winlet
