#include "winlet/platform/backends/gtk/gtk_display_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "winlet/platform/backends/gtk/gtk_backend.h"
#include "winlet/platform/backends/gtk/gtk_edit_host.h"
#include "winlet/platform/backends/gtk/gtk_window_host.h"
#include "winlet/platform/core/text_codec.h"
#include "winlet/platform/core/timer_schedule.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/desktop.h"
#include "winlet/platform/platform.h"
#include "winlet/platform/raster/cairo/gtk_font_setting.h"

namespace Winlet::platform::gtk {

namespace {

// Below GTK's redraw (and resize) priority: a timer that fires as fast as it can still leaves every
// frame its turn, so that what the ticks draw reaches the screen.
constexpr int timer_priority = GDK_PRIORITY_REDRAW + 10;

WindowHost* window_host(const NativeWindow& window) { return dynamic_cast<WindowHost*>(window.native.get()); }

EditHost* edit_host(const NativeWindow& window) { return dynamic_cast<EditHost*>(window.native.get()); }

// An operation on a window the backend made must find its host; anything else is a broken record.
[[noreturn]] void missing_host(const char* operation) {
    std::fprintf(stderr, "winlet gtk backend: %s on a window without its GTK side\n", operation);
    std::abort();
}

// A timer as a GLib source of its own with a ready time, so that it keeps a fixed rate: a GLib
// timeout is due one interval after its callback returned, which at an interval of 1 ms nearly
// halves the rate of a callback that takes half a millisecond.
struct TimerSource {
    GSource source;  // first: GLib allocates the whole struct and hands out the GSource
    GtkDisplayBackend* backend;
    NativeWindow* window;
    std::uintptr_t id;
    gint64 interval_us;
    gint64 due_us;  // on GLib's monotonic clock
};

gboolean dispatch_timer(GSource* source, GSourceFunc, gpointer) {
    auto* timer = reinterpret_cast<TimerSource*>(source);
    timer->backend->core().fire_timer(timer->window, timer->id);
    // The callback may have stopped the timer, which destroyed its source.
    if (!g_source_is_destroyed(source)) {
        timer->due_us = gint64(next_due(std::uint64_t(timer->due_us), std::uint64_t(timer->interval_us),
                                        std::uint64_t(g_get_monotonic_time())));
        g_source_set_ready_time(source, timer->due_us);
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs timer_funcs = {nullptr, nullptr, dispatch_timer, nullptr, nullptr, nullptr};

}  // namespace

GtkDisplayBackend::GtkDisplayBackend() = default;

GtkDisplayBackend::~GtkDisplayBackend() {
    for (const auto& [key, source] : timers)
        g_source_remove(source);
}

void GtkDisplayBackend::create_native(NativeWindow& window) {
    if (window.kind == WindowKind::edit) {
        WindowHost* parent = window.parent ? window_host(*window.parent) : nullptr;
        if (!parent) missing_host("create_edit");
        window.native = std::make_unique<EditHost>(*this, window, parent->client_area());
    } else {
        window.native = std::make_unique<WindowHost>(*this, window);
    }
}

void GtkDisplayBackend::destroy_native(NativeWindow& window) { window.native.reset(); }

void GtkDisplayBackend::set_visible(NativeWindow& window, bool visible) {
    if (window.kind == WindowKind::edit) {
        if (EditHost* host = edit_host(window)) host->set_visible(visible);
        return;
    }
    if (WindowHost* host = window_host(window)) host->set_visible(visible);
}

void GtkDisplayBackend::set_iconic(NativeWindow& window, bool iconic) {
    if (WindowHost* host = window_host(window)) host->set_iconic(iconic);
}

void GtkDisplayBackend::raise(NativeWindow& window) {
    if (WindowHost* host = window_host(window)) host->raise();
}

void GtkDisplayBackend::move_native(NativeWindow& window) {
    if (window.kind == WindowKind::edit) {
        if (EditHost* host = edit_host(window)) host->move();
        return;
    }
    if (WindowHost* host = window_host(window)) host->move();
}

Bounds GtkDisplayBackend::frame_rect(const NativeWindow& window) {
    if (WindowHost* host = window_host(window)) return host->frame_rect();
    return {};
}

Point GtkDisplayBackend::client_origin(const NativeWindow& window) {
    if (WindowHost* host = window_host(window)) return host->client_origin();
    return {};
}

void GtkDisplayBackend::set_title(NativeWindow& window) {
    if (WindowHost* host = window_host(window)) host->set_title();
}

void GtkDisplayBackend::present(NativeWindow& window, std::span<const Bounds> areas) {
    // GTK gathers the areas queued for drawing into one region and draws it at the next frame.
    if (WindowHost* host = window_host(window))
        for (const Bounds& area : areas)
            host->present(area);
}

// The core routes every mouse message to the capture window itself. Pressing a button already
// grabs the pointer for the window under it (GTK's implicit grab), which is all a drag needs; the
// toolkit's capture while hovering only serves to see the pointer leave, which the window host
// reports from the leave event. So no native grab is taken.
void GtkDisplayBackend::set_native_capture(NativeWindow*) {}

void GtkDisplayBackend::set_native_focus(NativeWindow& window) {
    NativeWindow* top = window.kind == WindowKind::edit ? window.parent : &window;
    WindowHost* top_host = top ? window_host(*top) : nullptr;
    if (!top_host || top->kind == WindowKind::popup) return;  // popups never take the keyboard
    if (window.kind == WindowKind::edit) {
        if (EditHost* host = edit_host(window)) host->focus();
    } else {
        top_host->focus_self();
    }
    // Focusing a window of the program activates its top-level window, as on the desktop.
    GtkWindow* gwin = top_host->gtk_window();
    if (top->visible && !top->iconic && gtk_widget_get_visible(GTK_WIDGET(gwin)) && !gtk_window_is_active(gwin))
        gtk_window_present(gwin);
}

void GtkDisplayBackend::start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) {
    stop_timer(window, id);
    GSource* source = g_source_new(&timer_funcs, sizeof(TimerSource));
    auto* timer = reinterpret_cast<TimerSource*>(source);
    timer->backend = this;
    timer->window = &window;
    timer->id = id;
    timer->interval_us = gint64(std::max(interval_ms, 1u)) * 1000;
    timer->due_us = g_get_monotonic_time() + timer->interval_us;
    g_source_set_priority(source, timer_priority);
    g_source_set_ready_time(source, timer->due_us);
    const guint tag = g_source_attach(source, nullptr);
    // The main context holds the source from here on; removing it by its tag frees it.
    g_source_unref(source);
    timers[{&window, id}] = tag;
}

void GtkDisplayBackend::stop_timer(NativeWindow& window, std::uintptr_t id) {
    auto it = timers.find({&window, id});
    if (it == timers.end()) return;
    g_source_remove(it->second);
    timers.erase(it);
}

std::uint32_t GtkDisplayBackend::tick_count() { return std::uint32_t(g_get_monotonic_time() / 1000); }

void GtkDisplayBackend::set_cursor_shape(CursorShape shape) {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    // The busy shape is the desktop theme's "wait" cursor; the arrow is each window's default
    // (no cursor of its own).
    GdkCursor* cursor = shape == CursorShape::busy ? gdk_cursor_new_from_name(display, "wait") : nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next)
        if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(item->data))) gdk_window_set_cursor(window, cursor);
    g_list_free(toplevels);
    if (cursor) g_object_unref(cursor);
    // The change goes to the X server now, not at the next turn of the main loop.
    gdk_display_flush(display);
}

Size GtkDisplayBackend::screen_size() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return {};
    GdkRectangle geometry;
    gdk_monitor_get_geometry(monitor, &geometry);
    return {geometry.width, geometry.height};
}

// A modal message dialog over the owner's window, run in its own nested loop until the user answers
// or closes it; returns the response.
gint GtkDisplayBackend::run_message_dialog(NativeWindow* owner, GtkMessageType type, GtkButtonsType buttons,
                                           gint default_response, std::wstring_view text, std::wstring_view caption) {
    WindowHost* owner_host = owner ? window_host(*owner) : nullptr;
    const std::string message = to_utf8(text);
    GtkWidget* dialog = gtk_message_dialog_new(owner_host ? owner_host->gtk_window() : nullptr, GTK_DIALOG_MODAL, type,
                                               buttons, "%s", message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), to_utf8(caption).c_str());
    if (default_response != GTK_RESPONSE_NONE) gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_response);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

void GtkDisplayBackend::message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                           std::function<void(bool)> answer) {
    answer(run_message_dialog(owner, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, GTK_RESPONSE_NONE, text, caption) ==
           GTK_RESPONSE_YES);
}

// OK is the dialog's default response, so Return closes it as well as a click on the button; the
// close box and Escape close it too, and every way out ends the call.
void GtkDisplayBackend::message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                                       std::function<void()> closed) {
    run_message_dialog(owner, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, GTK_RESPONSE_OK, text, caption);
    closed();
}

void GtkDisplayBackend::wait_events() { g_main_context_iteration(nullptr, TRUE); }

void GtkDisplayBackend::edit_set_text(NativeWindow& edit, std::wstring_view text) {
    if (EditHost* host = edit_host(edit)) host->set_text(text);
}

std::wstring GtkDisplayBackend::edit_text(const NativeWindow& edit) {
    if (EditHost* host = edit_host(edit)) return host->text();
    return {};
}

void GtkDisplayBackend::edit_set_enabled(NativeWindow& edit) {
    if (EditHost* host = edit_host(edit)) host->set_enabled(edit.enabled);
}

void GtkDisplayBackend::edit_set_selection(NativeWindow& edit, int start, int end) {
    if (EditHost* host = edit_host(edit)) host->set_selection(start, end);
}

void GtkDisplayBackend::edit_set_font(NativeWindow& edit) {
    if (EditHost* host = edit_host(edit)) host->set_font(edit.font);
}

FontSpec GtkDisplayBackend::caption_font() {
    gchar* name = nullptr;
    if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-font-name", &name, nullptr);
    const std::string setting = name ? name : "Sans 10";
    g_free(name);
    // Every new device context asks; the setting is parsed again only when it changed. The headless
    // drawing reads the same setting from GTK's settings files and parses it the same way.
    if (setting == caption_setting) return caption_spec;
    const FontSpec spec = cairo_driver::font_spec_of(setting);
    caption_setting = setting;
    caption_spec = spec;
    return spec;
}

// ---------------------------------------------------------------------------------------------
// The public entry points

bool install() {
    // Only X11 has global coordinates for windows; on Wayland desktops XWayland serves.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return false;
    install_backend(std::make_unique<GtkDisplayBackend>());
    return true;
}

}  // namespace Winlet::platform::gtk

namespace Winlet::platform {

bool install_desktop_backend() { return gtk::install(); }

// A program started from a terminal inherits its streams.
void connect_standard_streams() {}

std::string desktop_failure_message() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "cannot open a display: DISPLAY is not set";
    return std::string("cannot open display \"") + display + "\"";
}

std::uint64_t presented_frames(WindowHandle window) {
    if (!is_window(window) || window->kind == WindowKind::edit) return 0;
    gtk::WindowHost* host = gtk::window_host(*window);
    return host ? host->frames() : 0;
}

}  // namespace Winlet::platform

namespace Winlet::platform::gtk {

unsigned long x11_window_id(WindowHandle window) {
    if (!is_window(window) || window->kind == WindowKind::edit) return 0;
    WindowHost* host = window_host(*window);
    return host ? host->x11_id() : 0;
}

std::optional<MessageBoxView> message_box_view(std::wstring_view caption) {
    const std::string title = to_utf8(caption);
    std::optional<MessageBoxView> view;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr && !view; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        if (!GTK_IS_MESSAGE_DIALOG(widget) || !gtk_widget_get_mapped(widget)) continue;
        const gchar* shown_title = gtk_window_get_title(GTK_WINDOW(widget));
        if (shown_title == nullptr || title != shown_title) continue;
        view.emplace();
        gchar* text = nullptr;
        g_object_get(widget, "text", &text, nullptr);
        view->text = from_utf8(text != nullptr ? text : "");
        g_free(text);
        view->active = gtk_window_is_active(GTK_WINDOW(widget));
        gint origin_x = 0, origin_y = 0;
        if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_get_origin(window, &origin_x, &origin_y);
        for (const gint response : {GTK_RESPONSE_OK, GTK_RESPONSE_YES, GTK_RESPONSE_NO}) {
            GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(widget), response);
            if (button == nullptr || !GTK_IS_BUTTON(button) || !gtk_widget_get_mapped(button)) continue;
            std::string label =
                gtk_button_get_label(GTK_BUTTON(button)) ? gtk_button_get_label(GTK_BUTTON(button)) : "";
            std::erase(label, '_');
            gint x = 0, y = 0;
            gtk_widget_translate_coordinates(button, widget, 0, 0, &x, &y);
            const int left = origin_x + x, top = origin_y + y;
            view->buttons[from_utf8(label)] = Bounds{left, top, left + gtk_widget_get_allocated_width(button),
                                                     top + gtk_widget_get_allocated_height(button)};
        }
    }
    g_list_free(toplevels);
    return view;
}

}  // namespace Winlet::platform::gtk
