#pragma once
// The GTK 3 backend: the native side of every platform operation on an X11 display.
//
// - Top-level windows and popups: a WindowHost (GtkWindow, client area, drawing area showing the
//   backing store). Edit boxes: an EditHost (GtkEntry, or a GtkTextView in a GtkScrolledWindow).
// - Timers: GLib sources with a ready time, at a fixed rate (timer_schedule.h), below the redraw
//   priority, so that drawing on every tick never starves the frames that present it.
// - Waiting: one blocking iteration of the GLib main loop; GTK events reach the window procedures
//   through the core's event entry points while it runs.
// - The message boxes (yes/no, OK): a modal GtkMessageDialog each (a nested loop).

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <utility>

#include "winlet/platform/core/backend.h"

namespace Winlet::platform::gtk {

class GtkDisplayBackend final : public Backend {
public:
    GtkDisplayBackend();
    ~GtkDisplayBackend() override;

    void create_native(NativeWindow& window) override;
    void destroy_native(NativeWindow& window) override;
    void set_visible(NativeWindow& window, bool visible) override;
    void set_iconic(NativeWindow& window, bool iconic) override;
    void raise(NativeWindow& window) override;
    void move_native(NativeWindow& window) override;
    Bounds frame_rect(const NativeWindow& window) override;
    Point client_origin(const NativeWindow& window) override;
    void set_title(NativeWindow& window) override;
    void present(NativeWindow& window, std::span<const Bounds> areas) override;

    void set_native_capture(NativeWindow* window) override;
    void set_native_focus(NativeWindow& window) override;

    void start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) override;
    void stop_timer(NativeWindow& window, std::uintptr_t id) override;
    std::uint32_t tick_count() override;
    Size screen_size() override;
    void set_cursor_shape(CursorShape shape) override;
    void message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                            std::function<void(bool)> answer) override;
    void message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                        std::function<void()> closed) override;
    void wait_events() override;

    void edit_set_text(NativeWindow& edit, std::wstring_view text) override;
    std::wstring edit_text(const NativeWindow& edit) override;
    void edit_set_enabled(NativeWindow& edit) override;
    void edit_set_selection(NativeWindow& edit, int start, int end) override;
    void edit_set_font(NativeWindow& edit) override;

    FontSpec caption_font() override;

private:
    // The gtk-font-name last read and the font it describes.
    std::string caption_setting;
    FontSpec caption_spec;
    struct TimerKey {
        NativeWindow* window;
        std::uintptr_t id;
        auto operator<=>(const TimerKey&) const = default;
    };
    // Runs a modal message dialog in its own nested loop; default_response (GTK_RESPONSE_NONE: none)
    // is what Return answers.
    static gint run_message_dialog(NativeWindow* owner, GtkMessageType type, GtkButtonsType buttons,
                                   gint default_response, std::wstring_view text, std::wstring_view caption);

    // The GLib source of every running timer.
    std::map<TimerKey, guint> timers;
};

}  // namespace Winlet::platform::gtk
