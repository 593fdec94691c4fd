#pragma once
// The toolkit font that GTK gives a window, for drawing with and without a display. GTK names it in
// its setting gtk-font-name, a Pango font description ("DejaVu Serif Bold 9"). On the display the GTK
// backend asks GTK for the setting; without one, the driver reads it from the settings files that GTK
// reads, so that the headless drawing has the window's font.

#include <optional>
#include <string>

#include "winlet/platform/core/types.h"

namespace Winlet::platform::cairo_driver {

// A Pango font description as the toolkit's font: its family ("Sans" when it names none), its size in
// points (10 when it gives none; an absolute size is in pixels, 96 of them to the inch), bold from
// semibold up and italic for any slanted style.
FontSpec font_spec_of(const std::string& description);

// gtk-font-name as GTK 3 takes it from its settings files: the [Settings] group of each
// gtk-3.0/settings.ini, in GTK's own folders (/usr/share, then /etc), then in each folder of
// $XDG_CONFIG_DIRS in their order, then in the user's ($XDG_CONFIG_HOME, else ~/.config); a later
// file's setting overrides an earlier one's, and a file that is not a key file counts for nothing.
// None when no file names the setting. A desktop's settings daemon (XSettings), which overrides them
// all, is reached only through a display.
std::optional<std::string> settings_font_name();

}  // namespace Winlet::platform::cairo_driver
