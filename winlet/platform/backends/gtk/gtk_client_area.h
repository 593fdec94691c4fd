#pragma once
// The container that fills a window's client area: a GtkFixed whose first child, the drawing area
// that shows the backing store, always covers the whole allocation, and whose own minimum size is
// 1 x 1 whatever its children need. A plain GtkFixed would ask for the bounding box of its children,
// so the window manager could never make the window smaller than the furthest edit box; here
// children past the edge are clipped, as native child windows are.

#include <gtk/gtk.h>

namespace Winlet::platform::gtk {

// A new client area whose natural size is width x height, holding `surface_widget` at (0, 0) as
// its first child.
GtkWidget* client_area_new(GtkWidget* surface_widget, int width, int height);
// Changes the natural size (what the window asks for when nobody resizes it).
void client_area_set_natural_size(GtkWidget* client_area, int width, int height);

}  // namespace Winlet::platform::gtk
