/*
 * Derives a GObject class from GtkFixed whose size request and allocation do not follow its
 * children. client_area_new stores the surface widget and the natural size in the instance; GTK
 * reads that size through the two preferred-size overrides, and the allocate override then
 * stretches the surface over whatever area was granted.
 */
#include "winlet/platform/backends/gtk/gtk_client_area.h"

namespace {

struct ClientArea {
    // Must stay first: GObject treats a pointer to the instance as a pointer to its parent type.
    GtkFixed parent;
    GtkWidget* surface_widget;
    int natural_width;
    int natural_height;
};

struct ClientAreaClass {
    GtkFixedClass parent_class;
};

GType client_area_get_type();

G_DEFINE_TYPE(ClientArea, client_area, GTK_TYPE_FIXED)

ClientArea* as_client_area(GtkWidget* widget) {
    return G_TYPE_CHECK_INSTANCE_CAST(widget, client_area_get_type(), ClientArea);
}

void client_area_preferred_width(GtkWidget* widget, gint* minimum, gint* natural) {
    *minimum = 1;
    *natural = as_client_area(widget)->natural_width;
}

void client_area_preferred_height(GtkWidget* widget, gint* minimum, gint* natural) {
    *minimum = 1;
    *natural = as_client_area(widget)->natural_height;
}

// GtkFixed gives every child its requested size at its position; the surface widget then gets the
// whole allocation instead.
void client_area_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
    // The parent must run first, since it would otherwise put the surface back to its requested
    // size.
    GTK_WIDGET_CLASS(client_area_parent_class)->size_allocate(widget, allocation);
    ClientArea* self = as_client_area(widget);
    // Still null between client_area_init and the assignment in client_area_new.
    if (self->surface_widget) {
        // The fixed has no window of its own, so its children are placed in its parent's coordinates,
        // exactly where its own allocation is.
        GtkAllocation full = *allocation;
        gtk_widget_size_allocate(self->surface_widget, &full);
    }
}

void client_area_class_init(ClientAreaClass* klass) {
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->get_preferred_width = client_area_preferred_width;
    widget_class->get_preferred_height = client_area_preferred_height;
    widget_class->size_allocate = client_area_size_allocate;
}

void client_area_init(ClientArea* self) {
    self->surface_widget = nullptr;
    self->natural_width = 1;
    self->natural_height = 1;
}

}  // namespace

namespace Winlet::platform::gtk {

GtkWidget* client_area_new(GtkWidget* surface_widget, int width, int height) {
    GtkWidget* widget = GTK_WIDGET(g_object_new(client_area_get_type(), nullptr));
    ClientArea* self = as_client_area(widget);
    self->surface_widget = surface_widget;
    gtk_fixed_put(GTK_FIXED(widget), surface_widget, 0, 0);
    client_area_set_natural_size(widget, width, height);
    return widget;
}

void client_area_set_natural_size(GtkWidget* client_area, int width, int height) {
    ClientArea* self = as_client_area(client_area);
    // The natural size must not fall below the minimum of 1 reported above: a width of 0 or -5
    // becomes 1, while 300 stays 300.
    self->natural_width = width > 0 ? width : 1;
    self->natural_height = height > 0 ? height : 1;
    gtk_widget_queue_resize(client_area);
}

}  // namespace Winlet::platform::gtk
