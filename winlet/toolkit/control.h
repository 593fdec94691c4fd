#pragma once
// The base of every control: a node of the control tree under a Window that paints itself, takes the
// mouse, the keyboard focus, commands, timer ticks and notifications, and may own a back buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "winlet/drawing/back_buffer.h"
#include "winlet/drawing/drawing.h"
#include "winlet/toolkit/pane.h"

namespace Winlet {

class Control;
class TimerSlot;
class Window;

enum class MouseAction : std::int32_t {
    press = 0,
    release = 1,
    drag = 2,
    hover = 3,
};

// What a command carries up the chain of parents: the control that was activated.
struct CommandEvent {
    Control* source = nullptr;
};

// What a timer tick carries: the slot that fired.
struct TimerEvent {
    TimerSlot* timer = nullptr;
};

// Notification codes passed through on_notify. Codes from 1000 upward belong to the application.
using NotifyCode = std::int32_t;
namespace notify {
enum : NotifyCode {
    opened = 0,           // a Window: its native window was just created by open_owned
    destroyed = 1,        // a Window: its native window is being destroyed
    owned_closed = 2,     // the owner Window: an owned window is being destroyed; info = that Window*
    pointer_entered = 3,  // a control became the hover target
    pointer_left = 4,     // a control stopped being the hover target
    focus_gained = 5,     // a control became the focused control, or its window got the keyboard focus
    close_requested = 7,  // a Window: the user asked to close it; true keeps it open
    key_down = 8,         // the focused control: detail = virtual-key code
    key_char = 9,         // the focused control: detail = character code
    unhandled_key = 9,    // the Window: a key message nobody consumed; detail = its key value
    key_up = 10,          // the focused control: detail = virtual-key code
};
}  // namespace notify

class Control : public Pane {
public:
    // The bits of flags.
    enum Flag : std::uint32_t {
        subtree_dirty = 1u << 0,
        dirty = 1u << 1,
        disabled = 1u << 2,
        focusable = 1u << 3,
        focused = 1u << 4,
        // The parent painted over the control's area in this pass (a control painting in place
        // must paint all of it again).
        overpainted = 1u << 5,
    };

    Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    std::wstring text;
    std::wstring tooltip;
    std::uint32_t flags = subtree_dirty | dirty;
    std::unique_ptr<BackBuffer> buffer;
    // The control tree, rebuilt by the parents' paints (paint_child); nothing here is owned.
    Control* first_child = nullptr;
    Control* next_sibling = nullptr;
    Control* last_child = nullptr;
    Control* parent = nullptr;
    // The child that took the mouse on the last press (the capture chain).
    Control* captured_child = nullptr;
    const ColourScheme* inherited_scheme = nullptr;
    std::unique_ptr<ColourScheme> own_scheme;

    // The virtual operations, in this order. x and y are window client coordinates, except for a
    // control with a back buffer, which gets them relative to its own top-left corner.
    virtual void on_mouse(MouseAction action, std::int32_t x, std::int32_t y);
    virtual bool on_command(CommandEvent* event);
    virtual bool on_timer(TimerEvent* event);
    virtual bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra);
    virtual ~Control();

    bool has_flag(std::uint32_t bit) const { return (flags & bit) != 0; }
    void set_flag(std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

    // The scheme this control paints with: its own if it has one, else the one inherited from its
    // parent (null before the control was first linked).
    const ColourScheme* effective_scheme() const { return own_scheme ? own_scheme.get() : inherited_scheme; }
    // The effective scheme, or the DisplaySystem's default one for a control that has none yet.
    const ColourScheme& scheme() const;

    // Marks the control (if self_too) and the path up to its Window for repainting. Draws nothing.
    void invalidate(bool self_too);
    // Replaces the caption and repaints it.
    void set_text(std::wstring_view new_text);
    // Replaces caption and tooltip (left alone when given the control's own strings) and the
    // focusable flag. Does not invalidate.
    void configure(const std::wstring& new_text, const std::wstring& new_tooltip, bool is_focusable);
    // Gives the control its own colour scheme, a copy of scheme; its children inherit it.
    void set_colours(const ColourScheme& scheme);
    // From now on the control paints into its own off-screen image.
    void enable_buffer();
    // Gives the back buffer's memory back; the next paint rebuilds it.
    void release_buffer();

    // Paints this control as a child of parent inside parent's paint, links it into parent's child
    // list on a full pass and gives it its rectangle.
    void paint_child(Canvas& canvas, const Rect& area, Control* parent);
    // The focus frame: a grey one-pixel rectangle one pixel inside the control's rectangle.
    void draw_focus_frame(Canvas& canvas) const;

    // The Window at the top of the parent links (null for a control that was never linked).
    Window* root() const;

    // Input dispatch (control_input.cpp).
    // Mouse dispatch along the tree and the capture chain; true when handled along a capture chain.
    bool dispatch_mouse(MouseAction action, std::int32_t x, std::int32_t y);
    // Offers a command from source to this control and then up its parents until one handles it.
    bool dispatch_command(Control* source);
    // The first eligible control in pre-order over this control, its subtree and its following
    // siblings (not entering stop); it gets the focused flag.
    Control* first_focusable(Control* stop);
    // The control after this one in Tab order, wrapping around; null when none is eligible.
    Control* next_focus_after();
    // Enables or disables the control; disabling the focused control moves the focus on.
    void set_enabled(bool enable);
    // False if a parent is disabled or the control itself is.
    bool is_enabled() const;
    // Focusable, not disabled, and in an enabled parent chain: may take the focus.
    bool eligible_for_focus() const;

protected:
    // Paints the children in list order, each keeping a change of the canvas's full flag within its
    // own subtree (the children are not being laid out again).
    void paint_children(Canvas& canvas);

private:
    // Links this control at the end of new_parent's child list (taking it out of its earlier
    // place there first, if it has one); the last step of a full pass over it.
    void link_into(Control* new_parent);
};

}  // namespace Winlet
