#pragma once
// A toolkit window: one native window whose client area holds a tree of controls.

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/tether.h"
#include "winlet/drawing/os_state.h"
#include "winlet/platform/platform.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/timer_slot.h"

namespace Winlet {

// A keyboard shortcut: the key presses and releases the target like a click.
struct Shortcut {
    Control* target = nullptr;
    std::int32_t key = 0;
};

namespace _internal {

// Creates a T on the heap in zero-filled memory, so that nothing a constructor leaves alone holds
// garbage. The memory is what a plain new would have taken, so delete releases it as usual.
template <class T, class... Args>
T* new_zero_filled(Args&&... args) {
    void* memory;
    if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        memory = ::operator new(sizeof(T), std::align_val_t(alignof(T)));
    else
        memory = ::operator new(sizeof(T));
    std::memset(memory, 0, sizeof(T));
    try {
        return ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(memory, std::align_val_t(alignof(T)));
        else
            ::operator delete(memory);
        throw;
    }
}

}  // namespace _internal

class Window : public Control {
public:
    // The bits of window_flags.
    enum WindowFlag : std::uint32_t {
        active = 1u << 0,    // the native window has the keyboard focus
        parented = 1u << 3,  // the native window was created with the owner's native window as parent
    };

    Window();
    // Dismisses a tooltip shown for this window, destroys the native window if it still exists (its
    // destroy messages then reach only the Window level) and deletes the owned windows.
    ~Window() override;

    // The windows this window opened with open_owned_window; it owns them.
    std::vector<anchor_ptr<Window>> owned_windows;
    // The shortcut vector in use: always this window's own shortcuts.
    std::vector<Shortcut>* shortcut_list;
    // The window that opened this one; null for a main window.
    Window* owner = nullptr;
    // The full title given to the native window ("app name : title").
    std::wstring title;
    // The native style. Bit 0 is not a native bit: at open_owned it asks for the owner's native
    // window as parent and is cleared before the native window is created.
    std::uint32_t style = platform::ws_overlapped_window;
    std::unique_ptr<_internal::win_window_parms> native;
    // Keyboard shortcuts in the order added (make_shortcut makes the entries).
    std::vector<Shortcut> shortcuts;
    // The tooltip delay.
    TimerSlot tooltip_timer;
    // The control that receives the keys.
    Control* focused_control = nullptr;
    std::uint32_t window_flags = active;

    // The native window handle (null before opening and after destruction).
    platform::WindowHandle handle() const { return native ? native->window : nullptr; }

    // Opening (window.cpp). Both return false, changing nothing else, if the native window cannot be
    // created; open_owned also returns false when the window closed itself in answer to opened (it
    // has been deleted then).
    bool open_main(std::wstring_view title);
    bool open_owned(Window* owner, std::wstring_view title);

    // A watching reference to this window, which reads null once the window has been deleted: for a
    // callback that may run after the window has gone (the answer to a question, in a web page). Null
    // for a window that neither the display system nor an owner holds.
    tetherref<Window> watch() const;

    // Creates a T (a Window class) as an owned window of this one, opens it and hands back a watching
    // reference that reads null once the window has been closed. The second form sets the window's
    // rectangle before opening; without it the constructor sets it.
    template <class T, class... Args>
    tetherref<T> open_owned_window(std::wstring_view title, Args&&... args) {
        return adopt_owned<T>(_internal::new_zero_filled<T>(std::forward<Args>(args)...), nullptr, title);
    }
    template <class T, class... Args>
    tetherref<T> open_owned_window(const Rect& at, std::wstring_view title, Args&&... args) {
        return adopt_owned<T>(_internal::new_zero_filled<T>(std::forward<Args>(args)...), &at, title);
    }

    // Painting (window.cpp). paint_window paints the dirty parts of the tree into area;
    // repaint_now does so at once through a window device context.
    void paint_window(Canvas& canvas, const Rect& area);
    void repaint_now();

    // Input (window_input.cpp).
    // Makes control the focused control (null: none).
    void set_focus(Control* control);
    // Routes a key message (kind notify::key_down, key_char or key_up) through the focused control,
    // Tab, Enter and the shortcuts; true when consumed.
    bool route_key(NotifyCode kind, std::int32_t key);
    // The control under the pointer changed to target (may be null): pointer_left/pointer_entered
    // and the tooltip schedule.
    void hover_changed(Control* target);
    // A shortcut entry for target from a key name ("spacebar", "up arrow key", "A", ...); appends
    // " (press <name>) " to the target's tooltip.
    static Shortcut make_shortcut(Control* target, std::wstring_view key_name);
    // Appends a copy of the owner's shortcut entries as they are now (nothing without an owner), so
    // that the owner's keys also work while this window has the keyboard focus.
    void copy_owner_shortcuts();

    // The one procedure of every toolkit window (window_procedure.cpp).
    static platform::LResult window_procedure(platform::WindowHandle window, platform::Msg msg, platform::WParam wparam,
                                              platform::LParam lparam);

    // Notices the deletion of a window while one of its messages is being handled, so that the
    // handling stops touching it. The window procedure keeps one for every message it handles.
    class DeletionWatch {
    public:
        explicit DeletionWatch(const Window* window);
        ~DeletionWatch();
        DeletionWatch(const DeletionWatch&) = delete;
        DeletionWatch& operator=(const DeletionWatch&) = delete;

        bool deleted() const { return window_deleted; }
        // True when the window of the innermost watch has been deleted.
        static bool innermost_deleted();

    private:
        friend class Window;
        const Window* window;
        bool window_deleted = false;
        DeletionWatch* outer;
        static DeletionWatch* innermost;
    };

private:
    template <class T>
    tetherref<T> adopt_owned(T* window, const Rect* at, std::wstring_view title) {
        owned_windows.emplace_back(window);
        tetherref<T> reference = tether_static_cast<T>(tetherref<Window>(owned_windows.back()));
        if (at != nullptr) window->rect = *at;
        // Opening may run window procedures that close the window again; only the reference is
        // trusted afterwards.
        if (T* opened = reference.get()) opened->open_owned(this, title);
        return reference;
    }

    // Deletes every owned window: each entry is emptied first, so that the window's own destroy
    // handling no longer finds itself in this list; then the list is emptied.
    void delete_owned_windows();
    friend struct WindowMessages;
};

}  // namespace Winlet
