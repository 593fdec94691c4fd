// Text measuring and drawing with Pango. One Pango context with fixed font options (grey
// antialiasing, slight hinting, hint metrics on) at 96 dpi serves every DC, so that text looks and
// measures the same in every run, on every surface and on both backends.

#include <pango/pangocairo.h>

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "winlet/platform/core/text_codec.h"
#include "winlet/platform/raster/cairo/cairo_driver.h"

namespace Winlet::platform::cairo_driver {

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

// One line of a laid-out text: where it lies and where its baseline is, relative to the text's top.
struct ShapedLine {
    PangoLayoutLine* line = nullptr;  // belongs to the layout
    PangoRectangle logical{};         // in pixels
    int baseline = 0;                 // in Pango units
};

// A font's Pango description, made from its FontSpec on first use.
struct PangoFont : FontData {
    explicit PangoFont(const FontSpec& spec) : description(pango_font_description_new()) {
        pango_font_description_set_family(description, spec.family.c_str());
        pango_font_description_set_size(description, int(spec.points * PANGO_SCALE + 0.5));
        if (spec.bold) pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
        if (spec.italic) pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
        // The key under which texts laid out in this font are kept: the description's own string.
        char* text = pango_font_description_to_string(description);
        key = text;
        g_free(text);
    }
    ~PangoFont() override { pango_font_description_free(description); }
    PangoFont(const PangoFont&) = delete;
    PangoFont& operator=(const PangoFont&) = delete;

    PangoFontDescription* description;
    std::string key;
};

// Only this driver makes the font data of the Linux build.
PangoFont& pango_font(FontObject& font) {
    if (!font.data) font.data = std::make_unique<PangoFont>(font.spec);
    return static_cast<PangoFont&>(*font.data);
}

struct GlyphStringDeleter {
    void operator()(PangoGlyphString* glyphs) const { pango_glyph_string_free(glyphs); }
};

// A text laid out in one font, with the extents of all of it and its lines: a layout, or for a
// line of plain ASCII the glyphs shaped straight in the font (see TextEngine::shape_ascii).
struct ShapedText {
    GObjectPtr<PangoLayout> layout;
    std::unique_ptr<PangoGlyphString, GlyphStringDeleter> glyphs;
    GObjectPtr<::PangoFont> font;  // the glyphs' font
    PangoRectangle logical{};      // in pixels
    std::vector<ShapedLine> lines;
};

// The font map and the context that lay out every text, and the texts laid out last. Laying out a
// text (itemizing, shaping, breaking it into lines) costs far more than drawing it, and the same
// texts come again and again: a caption is measured and then drawn, and each paint draws the same
// labels. A layout depends on nothing but the font's description and the text (the context never
// changes), so the layouts of the most recent texts are kept under those two.
class TextEngine {
public:
    static TextEngine& instance() {
        static TextEngine engine;
        return engine;
    }

    // The text laid out in font. It stays valid until the next call.
    void shape_ascii_directly(bool on) {
        directly = on;
        recent.clear();
        index.clear();
    }

    const ShapedText& shaped(FontObject& font_object, std::wstring_view text) {
        PangoFont& font = pango_font(font_object);
        std::string key = font.key;
        key += '\0';
        key += to_utf8(text);
        if (auto found = index.find(key); found != index.end()) {
            recent.splice(recent.begin(), recent, found->second);
            return found->second->second;
        }
        if (recent.size() >= capacity) {
            index.erase(recent.back().first);
            recent.pop_back();
        }
        const std::size_t text_start = font.key.size() + 1;
        if (std::optional<ShapedText> quick = shape_ascii(font, std::string_view(key).substr(text_start))) {
            recent.emplace_front(key, std::move(*quick));
            index.emplace(std::move(key), recent.begin());
            return recent.front().second;
        }
        GObjectPtr<PangoLayout> layout(pango_layout_new(context.get()));
        pango_layout_set_font_description(layout.get(), font.description);
        pango_layout_set_text(layout.get(), key.data() + text_start, int(key.size() - text_start));
        ShapedText entry{std::move(layout), {}, {}, {}, {}};
        pango_layout_get_pixel_extents(entry.layout.get(), nullptr, &entry.logical);
        PangoLayoutIter* iter = pango_layout_get_iter(entry.layout.get());
        do {
            ShapedLine line;
            line.line = pango_layout_iter_get_line_readonly(iter);
            pango_layout_iter_get_line_extents(iter, nullptr, &line.logical);
            pango_extents_to_pixels(&line.logical, nullptr);
            line.baseline = pango_layout_iter_get_baseline(iter);
            entry.lines.push_back(line);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        recent.emplace_front(key, std::move(entry));
        index.emplace(std::move(key), recent.begin());
        return recent.front().second;
    }

private:
    // A line of printable ASCII in a font that has a glyph for every such character is one item of
    // one script and one font: it is shaped straight with that item's analysis, taken once per font
    // from a line of every printable character, instead of being itemized, shaped and broken into
    // lines by a layout (most of the time of a text not seen before, such as a counter's next
    // value). Its glyphs, extents and baseline are the layout's (a test compares them).
    std::optional<ShapedText> shape_ascii(PangoFont& font, std::string_view text) {
        if (!directly || text.empty() || text.size() > 256) return std::nullopt;
        for (const char c : text)
            if (c < 0x20 || c > 0x7E) return std::nullopt;
        const PangoItem* item = ascii_item(font);
        if (!item) return std::nullopt;
        ShapedText entry;
        entry.glyphs.reset(pango_glyph_string_new());
        pango_shape_with_flags(text.data(), int(text.size()), text.data(), int(text.size()), &item->analysis,
                               entry.glyphs.get(), PANGO_SHAPE_ROUND_POSITIONS);
        entry.font.reset(static_cast<::PangoFont*>(g_object_ref(item->analysis.font)));
        PangoRectangle logical;
        pango_glyph_string_extents(entry.glyphs.get(), entry.font.get(), nullptr, &logical);
        // The layout's line starts at the top: its baseline is the glyphs' ascent.
        ShapedLine line;
        line.baseline = -logical.y;
        line.logical = {0, 0, logical.width, logical.height};
        pango_extents_to_pixels(&line.logical, nullptr);
        entry.logical = line.logical;
        entry.lines.push_back(line);
        return entry;
    }

    // The item of a line of every printable ASCII character in the font, or null when the line is
    // more than one item (a character from another font) for this font.
    const PangoItem* ascii_item(PangoFont& font) {
        auto found = ascii_items.find(font.key);
        if (found != ascii_items.end()) return found->second.get();
        std::string all;
        for (char c = 0x20; c <= 0x7E; ++c)
            all += c;
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_font_desc_new(font.description));
        GList* items = pango_itemize(context.get(), all.data(), 0, int(all.size()), attrs, nullptr);
        pango_attr_list_unref(attrs);
        std::unique_ptr<PangoItem, ItemDeleter> kept;
        if (items && !items->next) {
            auto* item = static_cast<PangoItem*>(items->data);
            if (item->offset == 0 && item->length == int(all.size())) kept.reset(pango_item_copy(item));
        }
        g_list_free_full(items, [](gpointer item) { pango_item_free(static_cast<PangoItem*>(item)); });
        return ascii_items.emplace(font.key, std::move(kept)).first->second.get();
    }

    struct ItemDeleter {
        void operator()(PangoItem* item) const { pango_item_free(item); }
    };
    std::unordered_map<std::string, std::unique_ptr<PangoItem, ItemDeleter>> ascii_items;
    bool directly = true;

    TextEngine() : map(pango_cairo_font_map_new()), context(pango_font_map_create_context(map.get())) {
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(context.get(), 96.0);
    }

    // Enough for every label of a window and the texts that change between two paints.
    static constexpr std::size_t capacity = 256;

    GObjectPtr<PangoFontMap> map;
    GObjectPtr<PangoContext> context;
    // Most recently used first; index finds an entry by font description and text.
    std::list<std::pair<std::string, ShapedText>> recent;
    std::unordered_map<std::string, std::list<std::pair<std::string, ShapedText>>::iterator> index;
};

}  // namespace

void shape_ascii_directly(bool directly) { TextEngine::instance().shape_ascii_directly(directly); }

Size text_extent(FontObject& font, std::wstring_view text) {
    const PangoRectangle& logical = TextEngine::instance().shaped(font, text).logical;
    return {logical.width, logical.height};
}

int draw_text(DeviceContext& dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip) {
    const ShapedText& shaped = TextEngine::instance().shaped(dc_font(dc), text);
    const PangoRectangle& whole = shaped.logical;
    cairo_t* cr = context(dc);
    if (!cr) return whole.height;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return whole.height;

    // Vertical placement: from the top, or the text's block centred (truncating toward zero).
    int top = rect.top;
    if (format & dt_vcenter) top = rect.top + (rect.height() - whole.height) / 2;

    cairo_save(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
    cairo_clip(cr);
    for (const ShapedLine& shaped_line : shaped.lines) {
        const PangoRectangle& logical = shaped_line.logical;
        int line_width = logical.width;
        int left = rect.left;
        if (format & dt_center)
            left = rect.left + (rect.width() - line_width) / 2;
        else if (format & dt_right)
            left = rect.right - line_width;
        int line_top = top + logical.y;
        if (dc.state.background_mode == BackgroundMode::opaque) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, left, line_top, line_width, logical.height);
            cairo_fill(cr);
        }
        int baseline = top + PANGO_PIXELS(shaped_line.baseline);
        set_source(cr, dc.state.text_colour);
        cairo_move_to(cr, left, baseline);
        if (shaped.glyphs)
            pango_cairo_show_glyph_string(cr, shaped.font.get(), shaped.glyphs.get());
        else
            pango_cairo_show_layout_line(cr, shaped_line.line);
        cairo_new_path(cr);
    }
    cairo_restore(cr);
    finish(dc);
    return whole.height;
}

}  // namespace Winlet::platform::cairo_driver

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig (2.14, which Pango loads on first use) keeps a few hundred bytes of its configuration
// parser that it never frees; LeakSanitizer would report them at the exit of every program that
// draws text. This tells it to ignore leaks allocated inside libfontconfig only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Without a count of the suppressed leaks on standard error at exit, which would follow every
// program's own last message there.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
