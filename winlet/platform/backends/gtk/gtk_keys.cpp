/*
 * Turns one GDK key event into two independent numbers: a key code that ignores modifiers and a
 * character that honours them. The key code comes from asking the keymap what the hardware key
 * means unmodified, the character from the event's own keyval. Both functions are stateless and
 * return 0 for nothing to report, which the window's key handler tests before sending each
 * message.
 */
#include "winlet/platform/backends/gtk/gtk_keys.h"

#include <gdk/gdkkeysyms.h>

namespace Winlet::platform::gtk {

namespace {

// The keyval the hardware key gives without any modifier, so that Shift+1 still reads as the key "1".
guint unshifted_keyval(const GdkEventKey& event) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event.window));
    guint keyval = 0;
    // Only the modifiers are zeroed; the event's group is kept, so the active keyboard layout
    // still decides which letter a key means.
    if (keymap && gdk_keymap_translate_keyboard_state(keymap, event.hardware_keycode, GdkModifierType(0), event.group,
                                                      &keyval, nullptr, nullptr, nullptr))
        return keyval;
    // Without a keymap translation only letter case can be undone: a shifted 1 stays an
    // exclamation mark here and ends up as code 0.
    return gdk_keyval_to_lower(event.keyval);
}

}  // namespace

int virtual_key_of(const GdkEventKey& event) {
    const guint keyval = unshifted_keyval(event);
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return int('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return int(keyval);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return int(keyval);
    // F5 is four past F1, so it gives 116.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 112 + int(keyval - GDK_KEY_F1);
    // Keypad digits keep codes apart from the digit row: keypad 3 gives 99, the row's 3 gives 51.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return 96 + int(keyval - GDK_KEY_KP_0);
    switch (keyval) {
        case GDK_KEY_space:
            return 32;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return 13;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
            return 9;
        case GDK_KEY_Escape:
            return 27;
        case GDK_KEY_BackSpace:
            return 8;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            return 37;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            return 38;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            return 39;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            return 40;
        case GDK_KEY_Page_Up:
            return 33;
        case GDK_KEY_Page_Down:
            return 34;
        case GDK_KEY_End:
            return 35;
        case GDK_KEY_Home:
            return 36;
        case GDK_KEY_Insert:
            return 45;
        case GDK_KEY_Delete:
            return 46;
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R:
            return 16;
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R:
            return 17;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
            return 18;
        default:
            return 0;
    }
}

unsigned character_of(const GdkEventKey& event) {
    // Answered before the modifier test below, so Ctrl+Enter still yields 13.
    switch (event.keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
            return 13;
        case GDK_KEY_Tab:
        // Shift+Tab arrives under this keyval, because Shift is already applied to the event's
        // keyval.
        case GDK_KEY_ISO_Left_Tab:
            return 9;
        case GDK_KEY_BackSpace:
            return 8;
        case GDK_KEY_Escape:
            return 27;
        default:
            break;
    }
    // Control and Alt combinations type nothing here; the toolkit only reads plain characters.
    if (event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return 0;
    return gdk_keyval_to_unicode(event.keyval);
}

}  // namespace Winlet::platform::gtk
