// Text measuring and drawing with Pango. One Pango context with fixed font options (grey
// antialiasing, slight hinting, hint metrics on) at 96 dpi serves every DC, so that text looks and
// measures the same in every run, on every surface and on both backends.

#include <pango/pangocairo.h>

#include "winlet/platform/dc.h"
#include "winlet/platform/text_codec.h"

namespace Winlet::platform {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// The font map and the context that lay out every text.
class TextEngine {
public:
    static TextEngine& instance() {
        static TextEngine engine;
        return engine;
    }

    // A layout of text in font (the caption font if font is not a live font).
    GObjectPtr<PangoLayout> layout(FontHandle font, std::wstring_view text) {
        GObjectPtr<PangoLayout> result(pango_layout_new(context.get()));
        if (!Objects::instance().fonts.contains(font)) font = stock_caption_font();
        pango_layout_set_font_description(result.get(), font->pango.get());
        std::string utf8 = to_utf8(text);
        pango_layout_set_text(result.get(), utf8.data(), int(utf8.size()));
        return result;
    }

private:
    TextEngine() : map(pango_cairo_font_map_new()), context(pango_font_map_create_context(map.get())) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context.get(), 96.0);
    }

    GObjectPtr<PangoFontMap> map;
    GObjectPtr<PangoContext> context;
};

}  // namespace

Size text_extent(DcHandle dc, std::wstring_view text) {
    if (!is_dc(dc)) return {};
    auto layout = TextEngine::instance().layout(dc->state.font, text);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return {logical.width, logical.height};
}

int draw_text(DcHandle dc, std::wstring_view text, Bounds rect, std::uint32_t format) {
    if (!is_dc(dc)) return 0;
    auto layout = TextEngine::instance().layout(dc->state.font, text);
    PangoRectangle whole;
    pango_layout_get_pixel_extents(layout.get(), nullptr, &whole);
    cairo_t* cr = dc->context();
    if (!cr) return whole.height;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return whole.height;

    // Vertical placement: from the top, or the text's block centred (truncating toward zero).
    int top = rect.top;
    if (format & dt_vcenter) top = rect.top + (rect.height() - whole.height) / 2;

    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_clip(cr);
    PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        pango_extents_to_pixels(&logical, nullptr);
        int line_width = logical.width;
        int left = rect.left;
        if (format & dt_center)
            left = rect.left + (rect.width() - line_width) / 2;
        else if (format & dt_right)
            left = rect.right - line_width;
        int line_top = top + logical.y;
        if (dc->state.background_mode == BackgroundMode::opaque) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, left, line_top, line_width, logical.height);
            cairo_fill(cr);
        }
        int baseline = top + PANGO_PIXELS(pango_layout_iter_get_baseline(iter));
        set_source(cr, dc->state.text_colour);
        cairo_move_to(cr, left, baseline);
        pango_cairo_show_layout_line(cr, line);
        cairo_new_path(cr);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    cairo_restore(cr);
    return whole.height;
}

}  // namespace Winlet::platform

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig (2.14, which Pango loads on first use) keeps a few hundred bytes of its configuration
// parser that it never frees; LeakSanitizer would report them at the exit of every program that
// draws text. This tells it to ignore leaks allocated inside libfontconfig only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
