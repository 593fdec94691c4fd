#include "winlet/platform/backends/gtk/gtk_edit_host.h"

#include <algorithm>

#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/text_codec.h"
#include "winlet/platform/core/window_core.h"
#include "winlet/platform/platform.h"

namespace Winlet::platform::gtk {

namespace {

constexpr const char* edit_record_key = "winlet-edit-record";

// A CSS font declaration for a font.
std::string css_font(const FontSpec& font) {
    std::string css = "font-family: \"" + font.family + "\";";
    css += "font-size: " + std::to_string(font.points) + "pt;";
    css += font.bold ? "font-weight: 700;" : "font-weight: 400;";
    css += font.italic ? "font-style: italic;" : "font-style: normal;";
    return css;
}

bool all_digits(const gchar* text, gint length) {
    const std::string_view s(text, length < 0 ? std::char_traits<char>::length(text) : std::size_t(length));
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

EditHost::EditHost(Backend& backend, NativeWindow& edit, GtkFixed* client_area)
    : backend(backend), record(edit), client_area(client_area) {
    multiline = (edit.style & es_multiline) != 0;
    const bool readonly = (edit.style & es_readonly) != 0;
    if (multiline) {
        focusable = gtk_text_view_new();
        GtkTextView* view = GTK_TEXT_VIEW(focusable);
        gtk_text_view_set_editable(view, !readonly);
        gtk_text_view_set_cursor_visible(view, !readonly);
        gtk_text_view_set_wrap_mode(view, GTK_WRAP_WORD_CHAR);
        gtk_text_view_set_left_margin(view, 2);
        gtk_text_view_set_right_margin(view, 2);
        if (edit.style & es_right) gtk_text_view_set_justification(view, GTK_JUSTIFY_RIGHT);
        outer = gtk_scrolled_window_new(nullptr, nullptr);
        GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(outer);
        gtk_scrolled_window_set_policy(scrolled, GTK_POLICY_NEVER,
                                       (edit.style & ws_vscroll) ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
        // Overlay scroll bars stay hidden until the pointer comes near; a native view shows its bar.
        gtk_scrolled_window_set_overlay_scrolling(scrolled, FALSE);
        gtk_container_add(GTK_CONTAINER(outer), focusable);
    } else {
        focusable = gtk_entry_new();
        outer = focusable;
        GtkEntry* entry = GTK_ENTRY(focusable);
        // One character of width lets the size request decide the width (the theme asks ~150 px).
        gtk_entry_set_width_chars(entry, 1);
        gtk_editable_set_editable(GTK_EDITABLE(entry), !readonly);
        if (edit.style & es_right) gtk_entry_set_alignment(entry, 1.0f);
        g_signal_connect(focusable, "insert-text", G_CALLBACK(on_insert_text), this);
    }
    g_object_ref_sink(outer);
    // Held apart from the scrolled window too: destroying the parent window may finalise the view
    // before this host lets go of it.
    if (focusable != outer) g_object_ref(focusable);
    g_object_set_data(G_OBJECT(focusable), edit_record_key, &record);
    g_signal_connect(focusable, "focus-in-event", G_CALLBACK(on_focus_in), this);
    // The toolkit holds the capture while the pointer hovers over its window, to see it leave; as on
    // the desktop, the capture window then sees the pointer over the edit boxes too, and a press
    // there, which ends the hover (a tooltip waiting to show would otherwise take the keyboard
    // from the edit box the click has just focused).
    gtk_widget_add_events(
        focusable, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(focusable, "button-press-event", G_CALLBACK(on_button), this);
    g_signal_connect(focusable, "button-release-event", G_CALLBACK(on_button), this);
    g_signal_connect(focusable, "motion-notify-event", G_CALLBACK(on_motion), this);
    g_signal_connect(focusable, "leave-notify-event", G_CALLBACK(on_leave), this);

    css = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(focusable), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    set_font(edit.font);

    set_text(edit.text);
    gtk_fixed_put(client_area, outer, edit.position.x, edit.position.y);
    move();
    set_enabled(edit.enabled);
    gtk_widget_show_all(outer);
}

EditHost::~EditHost() {
    g_signal_handlers_disconnect_by_data(focusable, this);
    g_object_set_data(G_OBJECT(focusable), edit_record_key, nullptr);
    gtk_widget_destroy(outer);
    if (focusable != outer) g_object_unref(focusable);
    g_object_unref(outer);
    g_object_unref(css);
}

void EditHost::apply_style() {
    // No minimum height, border, shadow or rounding: the box is exactly as large as asked. The text
    // keeps 2 px from the sides (a text view's own padding would be left unpainted, so it uses
    // margins instead).
    const std::string rules =
        (multiline ? std::string("textview { padding: 0; ") : std::string("entry { padding: 0 2px; ")) +
        "min-height: 0; min-width: 0; margin: 0; border: none; border-radius: 0; box-shadow: none; " + font_css + " }";
    gtk_css_provider_load_from_data(css, rules.c_str(), -1, nullptr);
}

void EditHost::set_font(FontHandle font) {
    font_css = css_font(font && Objects::instance().fonts.contains(font) ? font->spec : backend.caption_font());
    apply_style();
}

void EditHost::set_text(std::wstring_view text) {
    const std::string utf8 = to_utf8(text);
    setting_text = true;
    if (multiline)
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(focusable)), utf8.c_str(), int(utf8.size()));
    else
        gtk_entry_set_text(GTK_ENTRY(focusable), utf8.c_str());
    setting_text = false;
}

std::wstring EditHost::text() const {
    if (!multiline) return from_utf8(gtk_entry_get_text(GTK_ENTRY(focusable)));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(focusable));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
    std::wstring result = from_utf8(text);
    g_free(text);
    return result;
}

void EditHost::set_enabled(bool enabled) { gtk_widget_set_sensitive(outer, enabled); }

void EditHost::set_visible(bool visible) { gtk_widget_set_visible(outer, visible); }

void EditHost::set_selection(int start, int end) {
    if (!multiline) {
        gtk_editable_select_region(GTK_EDITABLE(focusable), start, end);
        return;
    }
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(focusable));
    GtkTextIter from, to;
    gtk_text_buffer_get_iter_at_offset(buffer, &from, start);
    if (end < 0)
        gtk_text_buffer_get_end_iter(buffer, &to);
    else
        gtk_text_buffer_get_iter_at_offset(buffer, &to, end);
    gtk_text_buffer_select_range(buffer, &from, &to);
}

void EditHost::move() {
    gtk_fixed_move(client_area, outer, record.position.x, record.position.y);
    gtk_widget_set_size_request(outer, std::max(record.client.w, 1), std::max(record.client.h, 1));
}

void EditHost::focus() {
    if (multiline)
        gtk_widget_grab_focus(focusable);
    else
        gtk_entry_grab_focus_without_selecting(GTK_ENTRY(focusable));
}

void EditHost::on_insert_text(GtkEditable* editable, gchar* text, gint length, gint*, gpointer self) {
    auto* host = static_cast<EditHost*>(self);
    if (host->setting_text || !(host->record.style & es_number) || all_digits(text, length)) return;
    g_signal_stop_emission_by_name(editable, "insert-text");
    gtk_widget_error_bell(GTK_WIDGET(editable));
}

gboolean EditHost::on_button(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* host = static_cast<EditHost*>(self);
    if (event->button != 1 || (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)) return FALSE;
    NativeWindow* edit = &host->record;
    const bool press = event->type == GDK_BUTTON_PRESS;
    host->backend.core().mouse_event(edit, press ? Msg::lbutton_down : Msg::lbutton_up, press ? mk_lbutton : 0,
                                     {int(event->x_root), int(event->y_root)});
    // A procedure may have destroyed the edit box (and this host) meanwhile.
    return is_window(edit) ? FALSE : TRUE;
}

gboolean EditHost::on_motion(GtkWidget*, GdkEventMotion* event, gpointer self) {
    auto* host = static_cast<EditHost*>(self);
    NativeWindow* edit = &host->record;
    const WParam buttons = (event->state & GDK_BUTTON1_MASK) ? mk_lbutton : 0;
    host->backend.core().mouse_event(edit, Msg::mouse_move, buttons, {int(event->x_root), int(event->y_root)});
    return is_window(edit) ? FALSE : TRUE;
}

// Leaving the edit box for a place outside the window reaches no other widget of the window: the
// leaving is the last move, at the first point outside (as for the window's own surface).
gboolean EditHost::on_leave(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* host = static_cast<EditHost*>(self);
    if (event->mode != GDK_CROSSING_NORMAL || (event->state & GDK_BUTTON1_MASK)) return FALSE;
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    NativeWindow* edit = &host->record;
    host->backend.core().mouse_event(edit, Msg::mouse_move, 0, {int(event->x_root), int(event->y_root)});
    return is_window(edit) ? FALSE : TRUE;
}

gboolean EditHost::on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* host = static_cast<EditHost*>(self);
    host->backend.core().edit_focused(&host->record);
    return FALSE;
}

}  // namespace Winlet::platform::gtk
