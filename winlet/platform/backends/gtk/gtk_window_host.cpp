#include "winlet/platform/backends/gtk/gtk_window_host.h"
// Before the X11 headers, whose X.h defines CursorShape as a macro.
#include "winlet/platform/platform.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>

#include <algorithm>

#include "winlet/platform/backends/gtk/gtk_client_area.h"
#include "winlet/platform/backends/gtk/gtk_keys.h"
#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/text_codec.h"
#include "winlet/platform/core/window_core.h"

namespace Winlet::platform::gtk {

namespace {

// The style bits that give a top-level window a sizing border and its minimise and maximise boxes.
constexpr std::uint32_t ws_thick_frame = 0x00040000;
constexpr std::uint32_t ws_minimize_box = 0x00020000;
constexpr std::uint32_t ws_maximize_box = 0x00010000;

// The key under which an edit box's focusable widget remembers its window record.
constexpr const char* edit_record_key = "winlet-edit-record";

Size default_client_size() {
    GdkRectangle screen{0, 0, 1024, 768};
    if (GdkDisplay* display = gdk_display_get_default()) {
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor) monitor = gdk_display_get_monitor(display, 0);
        if (monitor) gdk_monitor_get_geometry(monitor, &screen);
    }
    return {screen.width * 3 / 4, screen.height * 3 / 4};
}

}  // namespace

WindowHost::WindowHost(Backend& backend, NativeWindow& window) : backend(backend), record(window) {
    const bool popup = window.kind == WindowKind::popup;
    window_widget = gtk_window_new(popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(window_widget);
    GtkWindow* gwin = gtk_window();

    if (!popup) {
        if (window.default_size) window.client = default_client_size();
        const bool sizable = (window.style & ws_thick_frame) != 0;
        gtk_window_set_resizable(gwin, sizable);
        if (window.parent && window.parent->native) {
            if (auto* owner = dynamic_cast<WindowHost*>(window.parent->native.get()))
                gtk_window_set_transient_for(gwin, owner->gtk_window());
            if (!sizable) gtk_window_set_type_hint(gwin, GDK_WINDOW_TYPE_HINT_DIALOG);
        }
        if (window.default_position) {
            // The window manager places it; the record learns the place from the first configure.
            window.position = {0, 0};
        }
        gtk_window_set_title(gwin, to_utf8(window.text).c_str());
        set_icon(window.icon);
        // The frame's boxes are asked for once the native window exists.
        g_signal_connect(window_widget, "realize", G_CALLBACK(on_realize), this);
    } else {
        if (window.parent && window.parent->native) {
            if (auto* owner = dynamic_cast<WindowHost*>(window.parent->native.get()))
                gtk_window_set_transient_for(gwin, owner->gtk_window());
        }
        gtk_window_set_type_hint(gwin, GDK_WINDOW_TYPE_HINT_TOOLTIP);
    }
    // GTK windows are at least 1 x 1; the record keeps the size asked for.
    const int width = std::max(window.client.w, 1), height = std::max(window.client.h, 1);
    gtk_window_set_default_size(gwin, width, height);

    surface_widget = gtk_drawing_area_new();
    gtk_widget_add_events(surface_widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                              GDK_LEAVE_NOTIFY_MASK);
    client_widget = client_area_new(surface_widget, width, height);
    gtk_container_add(GTK_CONTAINER(window_widget), client_widget);
    gtk_widget_show(surface_widget);
    gtk_widget_show(client_widget);

    g_signal_connect(surface_widget, "draw", G_CALLBACK(on_draw), this);
    g_signal_connect(surface_widget, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(surface_widget, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(surface_widget, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(surface_widget, "leave-notify-event", G_CALLBACK(on_leave), this);
    g_signal_connect(window_widget, "key-press-event", G_CALLBACK(on_key), this);
    g_signal_connect(window_widget, "key-release-event", G_CALLBACK(on_key), this);
    g_signal_connect(window_widget, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(window_widget, "focus-out-event", G_CALLBACK(on_focus_out), this);
    g_signal_connect(window_widget, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_widget, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_widget, "window-state-event", G_CALLBACK(on_window_state), this);
    // GTK's own keyboard navigation would move the focus between edit boxes on Tab and the arrow keys;
    // the toolkit does its own.
    g_signal_connect(window_widget, "move-focus", G_CALLBACK(on_move_focus), this);

    move();
}

void WindowHost::on_realize(GtkWidget* widget, gpointer self) {
    const std::uint32_t style = static_cast<WindowHost*>(self)->record.style;
    const bool minimise = (style & ws_minimize_box) != 0, maximise = (style & ws_maximize_box) != 0;
    if (minimise && maximise) return;  // the window manager's usual frame
    // A window without a minimise or maximise box (a small window of facts, say) asks the window
    // manager for a frame without them, and for none of the actions they stand for. A dialog's type
    // hint alone leaves both boxes on the frame under some window managers (openbox).
    const bool sizable = (style & ws_thick_frame) != 0;
    int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
    int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
    if (sizable) {
        decorations |= GDK_DECOR_RESIZEH;
        functions |= GDK_FUNC_RESIZE;
    }
    if (minimise) {
        decorations |= GDK_DECOR_MINIMIZE;
        functions |= GDK_FUNC_MINIMIZE;
    }
    if (maximise) {
        decorations |= GDK_DECOR_MAXIMIZE;
        functions |= GDK_FUNC_MAXIMIZE;
    }
    GdkWindow* window = gtk_widget_get_window(widget);
    gdk_window_set_decorations(window, GdkWMDecoration(decorations));
    gdk_window_set_functions(window, GdkWMFunction(functions));
}

WindowHost::~WindowHost() {
    // No event may reach the record once the host is going: disconnect before destroying.
    g_signal_handlers_disconnect_by_data(surface_widget, this);
    g_signal_handlers_disconnect_by_data(window_widget, this);
    gtk_widget_destroy(window_widget);
    g_object_unref(window_widget);
}

void WindowHost::set_visible(bool visible) {
    if (visible) {
        gtk_widget_show(window_widget);
        shown_once = true;
    } else {
        gtk_widget_hide(window_widget);
    }
}

void WindowHost::set_iconic(bool iconic) {
    if (iconic)
        gtk_window_iconify(gtk_window());
    else
        gtk_window_deiconify(gtk_window());
}

void WindowHost::raise() { gtk_window_present(gtk_window()); }

void WindowHost::move() {
    GtkWindow* gwin = gtk_window();
    if (record.kind == WindowKind::popup || !record.default_position || shown_once)
        gtk_window_move(gwin, record.position.x, record.position.y);
    client_area_set_natural_size(client_widget, record.client.w, record.client.h);
    gtk_window_resize(gwin, std::max(record.client.w, 1), std::max(record.client.h, 1));
    if (record.kind == WindowKind::popup)
        gtk_widget_set_size_request(window_widget, std::max(record.client.w, 1), std::max(record.client.h, 1));
}

void WindowHost::set_title() { gtk_window_set_title(gtk_window(), to_utf8(record.text).c_str()); }

void WindowHost::set_icon(IconHandle icon) {
    if (!icon || !Objects::instance().icons.contains(icon) || !icon->image) return;
    Image& picture = *icon->image;
    const int w = picture.width(), h = picture.height();
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.data()),
                                                                 CAIRO_FORMAT_ARGB32, w, h, w * 4);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(image, 0, 0, w, h);
    cairo_surface_destroy(image);
    if (!pixbuf) return;
    gtk_window_set_icon(gtk_window(), pixbuf);
    g_object_unref(pixbuf);
}

void WindowHost::present(const Bounds& area) {
    gtk_widget_queue_draw_area(surface_widget, area.left, area.top, area.width(), area.height());
}

void WindowHost::focus_self() { gtk_window_set_focus(gtk_window(), nullptr); }

Point WindowHost::frame_offset() const {
    GdkWindow* gdk = gtk_widget_get_window(window_widget);
    if (!gdk || record.kind == WindowKind::popup) return {0, 0};
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    return {x - frame.x, y - frame.y};
}

Bounds WindowHost::frame_rect() const {
    GdkWindow* gdk = gtk_widget_get_window(window_widget);
    if (gdk && record.kind == WindowKind::top_level && gtk_widget_get_mapped(window_widget)) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk, &frame);
        return {frame.x, frame.y, frame.x + frame.width, frame.y + frame.height};
    }
    const Point origin = client_origin();
    return {origin.x, origin.y, origin.x + record.client.w, origin.y + record.client.h};
}

Point WindowHost::client_origin() const {
    GdkWindow* gdk = gtk_widget_get_window(window_widget);
    if (gdk && gtk_widget_get_mapped(window_widget)) {
        int x = 0, y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        return {x, y};
    }
    if (record.kind == WindowKind::popup) return record.position;
    const Point offset = frame_offset();
    return {record.position.x + offset.x, record.position.y + offset.y};
}

unsigned long WindowHost::x11_id() const {
    GdkWindow* gdk = gtk_widget_get_window(window_widget);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return 0;
    return GDK_WINDOW_XID(gdk);
}

NativeWindow* WindowHost::focused_edit() const {
    GtkWidget* focus = gtk_window_get_focus(gtk_window());
    if (!focus) return nullptr;
    return static_cast<NativeWindow*>(g_object_get_data(G_OBJECT(focus), edit_record_key));
}

gboolean WindowHost::on_draw(GtkWidget*, cairo_t* cr, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    if (Image* image = host->record.backing.get()) {
        // A surface made afresh on the image's pixels for each copy: the toolkit writes them
        // directly, so Cairo must not keep anything it made of them before.
        cairo_surface_t* backing =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image->data()), CAIRO_FORMAT_RGB24,
                                                image->width(), image->height(), image->width() * 4);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, backing, 0, 0);
        // On a scaled display (GDK_SCALE=2) each pixel of the window's image becomes a block of
        // device pixels, sharp-edged rather than blended with its neighbours.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_surface_destroy(backing);
        ++host->presented;
    }
    return TRUE;
}

gboolean WindowHost::on_button(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    // Only single presses of the left button are messages; GTK's extra double-click events are not.
    if (event->button != 1 || (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)) return FALSE;
    const Msg msg = event->type == GDK_BUTTON_PRESS ? Msg::lbutton_down : Msg::lbutton_up;
    const WParam buttons = event->type == GDK_BUTTON_PRESS ? mk_lbutton : 0;
    host->backend.core().mouse_event(&host->record, msg, buttons, {int(event->x_root), int(event->y_root)});
    return TRUE;
}

gboolean WindowHost::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    const WParam buttons = (event->state & GDK_BUTTON1_MASK) ? mk_lbutton : 0;
    host->backend.core().mouse_event(&host->record, Msg::mouse_move, buttons, {int(event->x_root), int(event->y_root)});
    return TRUE;
}

// The toolkit captures the mouse while the pointer is over a window to see it leave. GTK reports no
// motion outside a window without a button grab, so the leaving itself becomes the last move, at the
// first point outside.
gboolean WindowHost::on_leave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    if (event->mode != GDK_CROSSING_NORMAL || (event->state & GDK_BUTTON1_MASK)) return FALSE;
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    host->backend.core().mouse_event(&host->record, Msg::mouse_move, 0, {int(event->x_root), int(event->y_root)});
    return FALSE;
}

gboolean WindowHost::on_key(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    Backend& backend = host->backend;
    NativeWindow* record = &host->record;
    const bool press = event->type == GDK_KEY_PRESS;
    NativeWindow* focus = get_focus();
    if (focus && focus->kind == WindowKind::edit && focus->parent == record) {
        // The keys go to the edit box that has the focus (GTK passes them on to its focus widget
        // after this handler). It handles them itself, except Tab, which goes to its procedure as a
        // character.
        if (host->focused_edit() != focus) backend.set_native_focus(*focus);
        const bool tab =
            event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab || event->keyval == GDK_KEY_KP_Tab;
        if (!tab) return FALSE;
        if (press) backend.core().edit_tab(focus);
        return TRUE;
    }
    // The keyboard focus is the window itself: every key is the toolkit's, and no edit box may keep
    // GTK's focus (it would take the keys that follow).
    if (host->focused_edit()) host->focus_self();
    const int code = virtual_key_of(*event);
    if (press) {
        if (code != 0) backend.core().key_event(record, Msg::key_down, WParam(code));
        const unsigned character = character_of(*event);
        // The key-down may have destroyed the window (and this host with it).
        if (character != 0 && is_window(record)) backend.core().key_event(record, Msg::character, WParam(character));
    } else if (code != 0) {
        backend.core().key_event(record, Msg::key_up, WParam(code));
    }
    return TRUE;
}

gboolean WindowHost::on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    NativeWindow* record = &host->record;
    host->backend.core().window_activated(record);
    if (!is_window(record)) return FALSE;
    // GTK hands the focus on to the widget that had it inside the window; make that the one the
    // core now gives the keyboard to, so that no stale edit box claims it.
    NativeWindow* focus = get_focus();
    if (focus == record)
        host->focus_self();
    else if (focus && focus->kind == WindowKind::edit && focus->parent == record)
        host->backend.set_native_focus(*focus);
    return FALSE;
}

gboolean WindowHost::on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    host->backend.core().window_deactivated(&host->record);
    return FALSE;
}

gboolean WindowHost::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    host->backend.core().close_requested(&host->record);
    return TRUE;
}

gboolean WindowHost::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    if (host->record.kind != WindowKind::top_level) return FALSE;
    Point frame = host->record.position;
    if (GdkWindow* gdk = gtk_widget_get_window(host->window_widget)) {
        GdkRectangle extents;
        gdk_window_get_frame_extents(gdk, &extents);
        frame = {extents.x, extents.y};
    }
    const Size client{event->width, event->height};
    if (frame != host->record.position || client != host->record.client)
        host->backend.core().configured(&host->record, frame, client);
    return FALSE;
}

gboolean WindowHost::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    if (!(event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    const bool iconic = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (iconic != host->record.iconic) host->backend.core().iconic_changed(&host->record, iconic);
    return FALSE;
}

void WindowHost::on_move_focus(GtkWindow* window, GtkDirectionType, gpointer) {
    g_signal_stop_emission_by_name(window, "move-focus");
}

}  // namespace Winlet::platform::gtk
