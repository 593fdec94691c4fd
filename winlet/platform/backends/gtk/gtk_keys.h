#pragma once
// Turning GDK key events into the toolkit's key codes.

#include <gdk/gdk.h>

namespace Winlet::platform::gtk {

// The virtual-key code of the key that was pressed, taken from the key's unshifted meaning: letters
// are 65 to 90 whatever the Shift and Caps Lock state, digits 48 to 57, space 32, the arrows 37 to 40,
// Enter 13, Tab 9 (also Shift+Tab), Escape 27. 0 for keys the toolkit has no code for.
int virtual_key_of(const GdkEventKey& event);

// The character the key types, as the character message carries it (Enter 13, Tab 9, Backspace 8,
// Escape 27 included); 0 when the key types nothing.
unsigned character_of(const GdkEventKey& event);

}  // namespace Winlet::platform::gtk
