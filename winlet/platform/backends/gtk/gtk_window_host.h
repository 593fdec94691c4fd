#pragma once
// The GTK side of a top-level window or a popup: a GtkWindow holding the client area (a fixed
// container), whose first child is a drawing area that only copies the backing store to the screen.
// Edit boxes of the window are further children of the client area. The host turns the GTK events of
// its window into the core's event entry points.

#include <gtk/gtk.h>

#include <cstdint>

#include "winlet/platform/core/backend.h"

namespace Winlet::platform::gtk {

class WindowHost final : public BackendWindowData {
public:
    // Makes the widgets for `window` (hidden) and connects their signals. Resolves the default
    // position and size of a top-level window.
    WindowHost(Backend& backend, NativeWindow& window);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    GtkWindow* gtk_window() const { return GTK_WINDOW(window_widget); }
    GtkFixed* client_area() const { return GTK_FIXED(client_widget); }
    std::uint64_t frames() const { return presented; }

    void set_visible(bool visible);
    void set_iconic(bool iconic);
    void raise();
    // Applies the record's position and client size.
    void move();
    void set_title();
    void set_icon(IconHandle icon);
    void present(const Bounds& area);
    // Takes the keyboard focus away from any edit box of the window, so that keys reach the window.
    void focus_self();

    Bounds frame_rect() const;
    Point client_origin() const;
    unsigned long x11_id() const;

private:
    static void on_realize(GtkWidget* widget, gpointer self);
    static gboolean on_draw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean on_leave(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static void on_move_focus(GtkWindow* window, GtkDirectionType, gpointer);

    // The edit box that has GTK's focus inside this window, if any.
    NativeWindow* focused_edit() const;
    // The frame's offset from the client origin, as last seen (0, 0 until the window manager framed it).
    Point frame_offset() const;

    Backend& backend;
    NativeWindow& record;
    GtkWidget* window_widget = nullptr;  // owned: destroyed with the host
    GtkWidget* client_widget = nullptr;
    GtkWidget* surface_widget = nullptr;
    std::uint64_t presented = 0;
    bool shown_once = false;
};

}  // namespace Winlet::platform::gtk
