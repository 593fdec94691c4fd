// The toolkit font of GTK's setting, from a Pango font description, and the setting as GTK's
// settings files give it, read with GLib's key files as GTK reads them.

#include "winlet/platform/raster/cairo/gtk_font_setting.h"

#include <glib.h>
#include <pango/pango.h>

#include <vector>

namespace Winlet::platform::cairo_driver {

FontSpec font_spec_of(const std::string& description) {
    PangoFontDescription* parsed = pango_font_description_from_string(description.c_str());
    FontSpec spec;
    const char* family = pango_font_description_get_family(parsed);
    spec.family = family && *family ? family : "Sans";
    const double size = double(pango_font_description_get_size(parsed)) / PANGO_SCALE;
    spec.points = size <= 0 ? 10 : pango_font_description_get_size_is_absolute(parsed) ? size * 72 / 96 : size;
    spec.bold = pango_font_description_get_weight(parsed) >= PANGO_WEIGHT_SEMIBOLD;
    spec.italic = pango_font_description_get_style(parsed) != PANGO_STYLE_NORMAL;
    pango_font_description_free(parsed);
    return spec;
}

namespace {

// The settings files in the order GTK 3 loads them; a later one wins.
std::vector<std::string> settings_files() {
    std::vector<std::string> files = {"/usr/share/gtk-3.0/settings.ini", "/etc/gtk-3.0/settings.ini"};
    auto add = [&](const char* folder) {
        gchar* file = g_build_filename(folder, "gtk-3.0", "settings.ini", nullptr);
        files.emplace_back(file);
        g_free(file);
    };
    for (const gchar* const* folder = g_get_system_config_dirs(); *folder; ++folder)
        add(*folder);
    add(g_get_user_config_dir());
    return files;
}

}  // namespace

std::optional<std::string> settings_font_name() {
    std::optional<std::string> name;
    for (const std::string& file : settings_files()) {
        GKeyFile* settings = g_key_file_new();
        if (g_key_file_load_from_file(settings, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
            if (gchar* value = g_key_file_get_string(settings, "Settings", "gtk-font-name", nullptr)) {
                name = value;
                g_free(value);
            }
        }
        g_key_file_free(settings);
    }
    return name;
}

}  // namespace Winlet::platform::cairo_driver
