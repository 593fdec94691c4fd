// Control: flags, invalidation, captions, colour schemes, back buffers and painting as a child.

#include "winlet/toolkit/control.h"

#include "winlet/drawing/back_buffer.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

Control::Control() = default;

// The members go in reverse order: the own scheme, then the back buffer (which releases its memory
// device context and bitmap), then the two strings. The tree links are left alone.
Control::~Control() = default;

void Control::on_mouse(MouseAction, std::int32_t, std::int32_t) {}

bool Control::on_command(CommandEvent*) { return false; }

bool Control::on_timer(TimerEvent*) { return false; }

bool Control::on_notify(NotifyCode, std::intptr_t, std::int32_t, std::int32_t) { return false; }

const ColourScheme& Control::scheme() const {
    if (const ColourScheme* found = effective_scheme()) return *found;
    return DisplaySystem::instance().default_scheme;
}

void Control::invalidate(bool self_too) {
    if (self_too) flags |= dirty;
    for (Control* control = this; control != nullptr; control = control->parent)
        control->flags |= subtree_dirty;
}

void Control::set_text(std::wstring_view new_text) {
    text.assign(new_text);
    invalidate(true);
}

void Control::configure(const std::wstring& new_text, const std::wstring& new_tooltip, bool is_focusable) {
    if (&new_text != &text) text = new_text;
    if (&new_tooltip != &tooltip) tooltip = new_tooltip;
    set_flag(focusable, is_focusable);
}

void Control::set_colours(const ColourScheme& new_scheme) {
    if (!own_scheme) own_scheme = std::make_unique<ColourScheme>();
    *own_scheme = new_scheme;
}

void Control::enable_buffer() { buffer = std::make_unique<BackBuffer>(); }

void Control::release_buffer() {
    if (buffer) buffer->resize(0, 0);
}

Window* Control::root() const {
    const Control* top = this;
    while (top->parent != nullptr)
        top = top->parent;
    return dynamic_cast<Window*>(const_cast<Control*>(top));
}

void Control::paint_children(Canvas& canvas) {
    Control* child = first_child;
    while (child != nullptr) {
        // Taken first: a full pass relinks the child at the end of the list.
        Control* next = child->next_sibling;
        const bool was_full = canvas.full;
        child->paint_child(canvas, child->rect, this);
        canvas.full = was_full;
        child = next;
    }
}

void Control::paint_child(Canvas& canvas, const Rect& area, Control* new_parent) {
    if (area.differs(rect)) canvas.full = true;
    rect = area;
    if (area.w == 0 || area.h == 0) return;

    if (canvas.full) {
        // A full pass: this control is painted completely and linked again, in the order in which
        // its parent paints its children.
        flags |= dirty;
        parent = new_parent;
        first_child = nullptr;
        inherited_scheme = new_parent != nullptr ? new_parent->effective_scheme() : nullptr;
        link_into(new_parent);
    } else if (!has_flag(subtree_dirty) && !has_flag(dirty)) {
        return;
    }

    // A control that paints itself paints over its whole area, so it must paint its children
    // again too, clean or not: they are marked dirty, and each of them does the same for its own.
    // The canvas's full flag is left as it is: the control's own paint may use it to draw only
    // what changed, and the child list stays as the last full pass linked it.
    if (has_flag(dirty) && !canvas.full) {
        for (Control* child = first_child; child != nullptr; child = child->next_sibling)
            child->flags |= dirty | overpainted;
    }

    if (buffer && DisplaySystem::instance().buffers_in_place) {
        // The control paints straight onto the target, as it would into its buffer: there is
        // nothing to copy afterwards. Where the target may not hold its last picture (it is new
        // there, or its parent painted over it), it paints all of it, as into a new buffer. A full
        // pass of the window alone does not make it do so: the window paints around its
        // controls, not under them, and a control's picture painted in full can differ from the
        // one it built up (the scrolling view lags a full redraw by a column while it follows).
        Canvas local_canvas;
        const bool fresh = buffer->attach_in_place(canvas, area, local_canvas);
        if (fresh || has_flag(overpainted)) {
            local_canvas.full = true;
            flags |= dirty;
        }
        const Rect local{0, 0, area.w, area.h};
        if (has_flag(dirty))
            paint(local_canvas, local);
        else if (has_flag(subtree_dirty))
            paint_children(local_canvas);
        buffer->detach_in_place();
    } else if (buffer) {
        Canvas local_canvas;
        if (buffer->w != area.w || buffer->h != area.h) {
            buffer->resize(area.w, area.h);
            local_canvas.full = true;
            // A new bitmap holds no picture yet, so the control must draw all of it.
            flags |= dirty;
        }
        buffer->attach(local_canvas);
        const Rect local{area.x - rect.x, area.y - rect.y, area.w, area.h};
        if (has_flag(dirty))
            paint(local_canvas, local);
        else if (has_flag(subtree_dirty))
            paint_children(local_canvas);
        buffer->blit_to(canvas, area.x, area.y);
    } else if (has_flag(dirty)) {
        paint(canvas, area);
    } else if (has_flag(subtree_dirty)) {
        paint_children(canvas);
    }

    if (has_flag(focused)) {
        Window* window = root();
        if (window != nullptr && (window->window_flags & Window::active) != 0) draw_focus_frame(canvas);
    }
    flags &= ~(subtree_dirty | dirty | overpainted);
}

void Control::link_into(Control* new_parent) {
    if (new_parent == nullptr) {
        next_sibling = nullptr;
        return;
    }
    // A control that is already in the list (its parent painted it twice, or its parent's list
    // was not emptied before its paint) is taken out first: every control is linked once, at the
    // place of its latest paint, and no link can lead back into the list.
    Control* previous = nullptr;
    for (Control* child = new_parent->first_child; child != nullptr; child = child->next_sibling) {
        if (child == this) {
            (previous != nullptr ? previous->next_sibling : new_parent->first_child) = next_sibling;
            if (new_parent->last_child == this) new_parent->last_child = previous;
            break;
        }
        previous = child;
    }
    next_sibling = nullptr;
    if (new_parent->first_child == nullptr)
        new_parent->first_child = this;
    else
        new_parent->last_child->next_sibling = this;
    new_parent->last_child = this;
}

void Control::draw_focus_frame(Canvas& canvas) const {
    platform::DcHandle dc = canvas.dc();
    PenScope pen(canvas);
    pen.set(Rgb{120, 120, 120}, 1);
    platform::BrushHandle previous = platform::select_object(dc, platform::stock_hollow_brush());
    platform::rectangle(dc, rect.x + 1, rect.y + 1, rect.x + rect.w - 1, rect.y + rect.h - 1);
    platform::select_object(dc, previous);
}

}  // namespace Winlet
