// GTK's font setting, a Pango font description, as the toolkit's font: the same for the window on the
// display and for the drawing without one.

#include <gtest/gtest.h>

#include <utility>

#include "winlet/platform/raster/cairo/gtk_font_setting.h"

namespace Winlet::platform::testing {
namespace {

TEST(GtkFontSetting, APangoDescriptionIsTheToolkitsFont) {
    const std::pair<const char*, FontSpec> cases[] = {
        {"DejaVu Serif Bold 9", {"DejaVu Serif", 9, true, false}},
        {"Sans 10", {"Sans", 10, false, false}},
        {"DejaVu Sans Mono, Semi-Bold Italic 11.5", {"DejaVu Sans Mono", 11.5, true, true}},
        {"Cantarell Medium Oblique 12", {"Cantarell", 12, false, true}},
        // An absolute size is in pixels, 96 of them to the inch.
        {"Serif 16px", {"Serif", 12, false, false}},
        // What it does not say: the family Sans, 10 points.
        {"Bold", {"Sans", 10, true, false}},
        {"", {"Sans", 10, false, false}},
    };
    for (const auto& [description, font] : cases)
        EXPECT_EQ(cairo_driver::font_spec_of(description), font) << "'" << description << "'";
}

}  // namespace
}  // namespace Winlet::platform::testing
