#pragma once
// The GTK side of a native edit box: a GtkEntry for a single line, or a GtkTextView in a
// GtkScrolledWindow for the multi-line styles, placed in the parent window's client area.
//
// Sizes are exact: the entry asks for one character of width and has a per-widget style without a
// minimum height, border or shadow (the toolkit draws its own frame around it). Digits-only boxes
// refuse every typed text that is not all digits.

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "winlet/platform/core/backend.h"

namespace Winlet::platform::gtk {

class EditHost final : public BackendWindowData {
public:
    EditHost(Backend& backend, NativeWindow& edit, GtkFixed* client_area);
    ~EditHost() override;
    EditHost(const EditHost&) = delete;
    EditHost& operator=(const EditHost&) = delete;

    void set_text(std::wstring_view text);
    std::wstring text() const;
    void set_enabled(bool enabled);
    void set_visible(bool visible);
    void set_selection(int start, int end);
    void set_font(FontHandle font);
    void move();
    // Gives the keyboard focus to the edit box (without selecting its text).
    void focus();

private:
    static void on_insert_text(GtkEditable* editable, gchar* text, gint length, gint*, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self);
    // The mouse over the edit box: reported to the core as the edit box's, so that a window holding
    // the capture gets it too (without a capture an edit box's mouse messages go nowhere). The
    // edit box then handles the event itself.
    static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
    static gboolean on_leave(GtkWidget*, GdkEventCrossing* event, gpointer self);
    void apply_style();

    Backend& backend;
    NativeWindow& record;
    GtkFixed* client_area;
    GtkWidget* outer = nullptr;      // what sits in the client area (entry, or scrolled window); owned
    GtkWidget* focusable = nullptr;  // the entry or the text view
    GtkCssProvider* css = nullptr;   // owned
    std::string font_css;
    bool multiline = false;
    bool setting_text = false;  // the program sets the text: the digits-only filter stays out of it
};

}  // namespace Winlet::platform::gtk
