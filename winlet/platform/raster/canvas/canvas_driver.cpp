// The canvas raster driver: image memory, the shapes (handed to raster/spans/) and the text.

#include "winlet/platform/raster/canvas/canvas_driver.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/text_codec.h"
#include "winlet/platform/raster/spans/rounded_shapes.h"

// The page's side of the text: one scratch canvas (an OffscreenCanvas where there is one), the
// advances measured so far per font, and the coverage of a line drawn in it. Metrics are measured in
// the font at 16 times its size and scaled down, so that they keep their fractions: the line's ascent
// and descent are then rounded up, and each character's advance (with the kerning to the character
// after it) rounded to whole pixels, as Pango does with hinted metrics.
// clang-format off
EM_JS(void, winlet_canvas_line_metrics, (const char* css, const char* large_css, int* out), {
    const text = Module.winletText || (Module.winletText = (function() {
        const canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(64, 32)
                                                              : document.createElement("canvas");
        return { canvas: canvas, context: canvas.getContext("2d", { willReadFrequently: true }), fonts: {} };
    })());
    const context = text.context;
    context.font = UTF8ToString(large_css);
    const m = context.measureText("Hg");
    HEAP32[out >> 2] = Math.ceil(m.fontBoundingBoxAscent / 16 - 1e-6);
    HEAP32[(out >> 2) + 1] = Math.ceil(m.fontBoundingBoxDescent / 16 - 1e-6);
    text.fonts[UTF8ToString(css)] = { large: UTF8ToString(large_css), widths: new Map(), advances: new Map() };
    Module.winletAdvance = Module.winletAdvance || function(font, ch, next) {
        const key = ch + "\u0000" + next;
        let advance = font.advances.get(key);
        if (advance !== undefined) return advance;
        const width = (s) => {
            let w = font.widths.get(s);
            if (w === undefined) {
                text.context.font = font.large;
                w = text.context.measureText(s).width;
                font.widths.set(s, w);
            }
            return w;
        };
        advance = Math.round((width(ch + next) - width(next)) / 16);
        font.advances.set(key, advance);
        return advance;
    };
});

EM_JS(int, winlet_canvas_line_width, (const char* css, const char* line), {
    const text = Module.winletText;
    const font = text.fonts[UTF8ToString(css)];
    const chars = [...UTF8ToString(line)];
    let x = 0;
    for (let i = 0; i < chars.length; ++i) x += Module.winletAdvance(font, chars[i], i + 1 < chars.length ? chars[i + 1] : "");
    return x;
});

EM_JS(void, winlet_canvas_line_coverage, (const char* css, const char* line, int pad, int width, int height,
                                          int ascent, unsigned char* out), {
    const text = Module.winletText;
    const canvas = text.canvas;
    if (canvas.width < width) canvas.width = width;
    if (canvas.height < height) canvas.height = height;
    const context = text.context;
    const font = text.fonts[UTF8ToString(css)];
    context.font = UTF8ToString(css);
    context.clearRect(0, 0, width, height);
    context.fillStyle = "#000";
    context.textBaseline = "alphabetic";
    const chars = [...UTF8ToString(line)];
    let x = pad;
    for (let i = 0; i < chars.length; ++i) {
        context.fillText(chars[i], x, ascent);
        x += Module.winletAdvance(font, chars[i], i + 1 < chars.length ? chars[i + 1] : "");
    }
    const pixels = context.getImageData(0, 0, width, height).data;
    for (let i = 0, n = width * height; i < n; ++i) HEAPU8[out + i] = pixels[4 * i + 3];
});

// The advance of one character followed by another (0: none), as winletAdvance has it.
EM_JS(int, winlet_canvas_advance, (const char* css, int ch, int next), {
    const font = Module.winletText.fonts[UTF8ToString(css)];
    return Module.winletAdvance(font, String.fromCodePoint(ch), next ? String.fromCodePoint(next) : "");
});

// The coverage of one character drawn with its origin pad pixels in from the left of a box width x
// height, its baseline ascent pixels down.
EM_JS(void, winlet_canvas_glyph_coverage, (const char* css, int ch, int pad, int width, int height, int ascent,
                                           unsigned char* out), {
    const text = Module.winletText;
    const canvas = text.canvas;
    if (canvas.width < width) canvas.width = width;
    if (canvas.height < height) canvas.height = height;
    const context = text.context;
    context.font = UTF8ToString(css);
    context.clearRect(0, 0, width, height);
    context.fillStyle = "#000";
    context.textBaseline = "alphabetic";
    context.fillText(String.fromCodePoint(ch), pad, ascent);
    const pixels = context.getImageData(0, 0, width, height).data;
    for (let i = 0, n = width * height; i < n; ++i) HEAPU8[out + i] = pixels[4 * i + 3];
});
// clang-format on

namespace Winlet::platform {

namespace canvas {

std::string css_font(const FontSpec& spec) {
    std::ostringstream css;
    if (spec.italic) css << "italic ";
    if (spec.bold) css << "bold ";
    css << spec.points << "pt \"" << spec.family << "\"";
    return css.str();
}

namespace {

// Glyphs reach this far beyond a line's advances on either side (left bearings, italics).
constexpr int ink_pad = 3;

class HeapStorage : public ImageStorage {
public:
    HeapStorage(int w, int h) {
        memory = static_cast<std::uint32_t*>(std::calloc(std::size_t(w) * std::size_t(h), 4));
        if (!memory) throw std::bad_alloc();
    }
    ~HeapStorage() override { std::free(memory); }
    HeapStorage(const HeapStorage&) = delete;
    HeapStorage& operator=(const HeapStorage&) = delete;
    std::uint32_t* pixels() override { return memory; }

private:
    std::uint32_t* memory = nullptr;
};

// A line of text in one font: its advance width and, once drawn, the coverage of its glyphs over
// the box from ink_pad left of its start to ink_pad right of its end, one line high.
struct ShapedLine {
    int width = 0;
    std::vector<unsigned char> coverage;
    bool drawn = false;
};

struct CanvasFont : FontData {
    explicit CanvasFont(const FontSpec& spec) : css(css_font(spec)) {
        FontSpec large = spec;
        large.points *= 16;
        int metrics[2] = {0, 0};
        winlet_canvas_line_metrics(css.c_str(), css_font(large).c_str(), metrics);
        ascent = metrics[0];
        line_height = metrics[0] + metrics[1];
    }
    std::string css;
    int ascent = 0;
    int line_height = 0;

    // The advance of ch followed by next (0: the end of the line), measured once.
    int advance(char32_t ch, char32_t next) {
        const std::uint64_t key = (std::uint64_t(ch) << 32) | next;
        if (auto found = advances.find(key); found != advances.end()) return found->second;
        const int value = winlet_canvas_advance(css.c_str(), int(ch), int(next));
        advances.emplace(key, value);
        return value;
    }

    // One character's coverage over the box from glyph_pad left of its origin to glyph_pad right of
    // its advance, one line high, drawn once.
    struct Glyph {
        int width = 0;
        std::vector<unsigned char> coverage;
    };
    const Glyph& glyph(char32_t ch) {
        if (auto found = glyphs.find(ch); found != glyphs.end()) return found->second;
        Glyph entry;
        entry.width = advance(ch, 0) + 2 * glyph_pad();
        const int h = std::max(line_height, 1);
        entry.coverage.assign(std::size_t(entry.width) * std::size_t(h), 0);
        winlet_canvas_glyph_coverage(css.c_str(), int(ch), glyph_pad(), entry.width, h, ascent, entry.coverage.data());
        return glyphs.emplace(ch, std::move(entry)).first->second;
    }
    // How far a glyph's ink may reach past its origin and its advance (bearings, italics).
    int glyph_pad() const { return 3 + line_height; }

private:
    std::unordered_map<std::uint64_t, int> advances;
    std::unordered_map<char32_t, Glyph> glyphs;
};

// Whether the line's glyphs can be drawn one by one and laid side by side: each character stands on
// its own (no combining marks, no scripts whose letters join or reorder) and has its own glyph.
bool drawn_by_glyphs(std::wstring_view line) {
    return std::all_of(line.begin(), line.end(), [](wchar_t c) { return c >= 0x20 && c < 0x300 && c != 0x7F; });
}

CanvasFont& canvas_font(FontObject& font) {
    if (!font.data) font.data = std::make_unique<CanvasFont>(font.spec);
    return static_cast<CanvasFont&>(*font.data);
}

// The lines of a text: "\r\n", "\n" and "\r" each end one.
std::vector<std::wstring_view> lines_of(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The lines laid out last, by font and text: measuring and drawing go out to the page, and the same
// labels come on every paint.
class LineCache {
public:
    static LineCache& instance() {
        static LineCache cache;
        return cache;
    }

    ShapedLine& line(CanvasFont& font, std::wstring_view text) {
        std::string key = font.css;
        key += '\0';
        key += to_utf8(text);
        if (auto found = index.find(key); found != index.end()) {
            recent.splice(recent.begin(), recent, found->second);
            return found->second->second;
        }
        ShapedLine entry;
        if (drawn_by_glyphs(text)) {
            for (std::size_t i = 0; i < text.size(); ++i)
                entry.width += font.advance(char32_t(text[i]), i + 1 < text.size() ? char32_t(text[i + 1]) : 0);
        } else {
            entry.width = winlet_canvas_line_width(font.css.c_str(), key.c_str() + font.css.size() + 1);
        }
        if (recent.size() >= capacity) {
            index.erase(recent.back().first);
            recent.pop_back();
        }
        recent.emplace_front(std::move(key), std::move(entry));
        index.emplace(recent.front().first, recent.begin());
        return recent.front().second;
    }

    // The line's coverage, drawn by the canvas the first time.
    const std::vector<unsigned char>& coverage(CanvasFont& font, std::wstring_view text, ShapedLine& line) {
        if (!line.drawn) {
            const int w = line.width + 2 * ink_pad, h = std::max(font.line_height, 1);
            line.coverage.assign(std::size_t(w) * std::size_t(h), 0);
            if (drawn_by_glyphs(text)) {
                // Each glyph's coverage laid over the line's at its origin, as the canvas lays one
                // glyph over another: a + b - a * b / 255.
                int x = ink_pad;
                for (std::size_t i = 0; i < text.size(); ++i) {
                    const char32_t ch = char32_t(text[i]);
                    const CanvasFont::Glyph& glyph = font.glyph(ch);
                    const int left = x - font.glyph_pad();
                    const int from = std::max(0, -left), to = std::min(glyph.width, w - left);
                    for (int y = 0; y < h && from < to; ++y) {
                        const unsigned char* source = glyph.coverage.data() + std::size_t(y) * std::size_t(glyph.width);
                        unsigned char* target = line.coverage.data() + std::size_t(y) * std::size_t(w) + left;
                        for (int gx = from; gx < to; ++gx) {
                            const unsigned a = target[gx], b = source[gx];
                            if (b != 0) target[gx] = static_cast<unsigned char>(a + b - (a * b + 127) / 255);
                        }
                    }
                    x += font.advance(ch, i + 1 < text.size() ? char32_t(text[i + 1]) : 0);
                }
            } else {
                const std::string utf8 = to_utf8(text);
                winlet_canvas_line_coverage(font.css.c_str(), utf8.c_str(), ink_pad, w, h, font.ascent,
                                            line.coverage.data());
            }
            line.drawn = true;
        }
        return line.coverage;
    }

private:
    static constexpr std::size_t capacity = 512;
    std::list<std::pair<std::string, ShapedLine>> recent;
    std::unordered_map<std::string, std::list<std::pair<std::string, ShapedLine>>::iterator> index;
};

// Lays coverage over the image in colour, within clip.
void composite(Image& image, const std::vector<unsigned char>& coverage, int w, int h, int x0, int y0, const Rect& clip,
               ColorRef colour) {
    const Rect box = intersection(intersection(Rect{x0, y0, w, h}, clip), image.extent());
    if (box.empty()) return;
    const unsigned r = red_of(colour), g = green_of(colour), b = blue_of(colour);
    for (int y = box.y; y < box.y + box.height; ++y) {
        std::uint32_t* row = image.row(y);
        const unsigned char* cover = coverage.data() + std::size_t(y - y0) * std::size_t(w) + (box.x - x0);
        for (int x = box.x; x < box.x + box.width; ++x, ++cover) {
            const unsigned a = *cover;
            if (a == 0) continue;
            const std::uint32_t old = row[x];
            const unsigned keep = 255 - a;
            const unsigned nr = (r * a + ((old >> 16) & 0xFF) * keep + 127) / 255;
            const unsigned ng = (g * a + ((old >> 8) & 0xFF) * keep + 127) / 255;
            const unsigned nb = (b * a + (old & 0xFF) * keep + 127) / 255;
            row[x] = 0xFF000000u | (nr << 16) | (ng << 8) | nb;
        }
    }
}

class CanvasDriver : public spans::SpanShapes {
public:
    std::unique_ptr<ImageStorage> make_storage(int w, int h) override { return std::make_unique<HeapStorage>(w, h); }

    Size text_extent(FontObject& font_object, std::wstring_view text) override {
        CanvasFont& font = canvas_font(font_object);
        int width = 0, lines = 0;
        for (std::wstring_view line : lines_of(text)) {
            width = std::max(width, LineCache::instance().line(font, line).width);
            ++lines;
        }
        return {width, lines * font.line_height};
    }

    // Placed in rect, drawn within clip (glyphs may reach past the box their text measures).
    int draw_text(DeviceContext& dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip) override {
        CanvasFont& font = canvas_font(dc_font(dc));
        const std::vector<std::wstring_view> lines = lines_of(text);
        const int height = int(lines.size()) * font.line_height;
        Image* image = dc.surface();
        if (!image || rect.right <= rect.left || rect.bottom <= rect.top) return height;
        int top = rect.top;
        if (format & dt_vcenter) top = rect.top + (rect.height() - height) / 2;
        const Rect within{clip.left, clip.top, clip.width(), clip.height()};
        const std::vector<Rect>& drawable = dc.drawable_rects();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ShapedLine& line = LineCache::instance().line(font, lines[i]);
            int left = rect.left;
            if (format & dt_center)
                left = rect.left + (rect.width() - line.width) / 2;
            else if (format & dt_right)
                left = rect.right - line.width;
            const int line_top = top + int(i) * font.line_height;
            if (dc.state.background_mode == BackgroundMode::opaque) {
                const Rect box = intersection(Rect{left, line_top, line.width, font.line_height}, within);
                fill_rects(dc, &box, 1, rgb(255, 255, 255));
            }
            if (lines[i].empty()) continue;
            const std::vector<unsigned char>& coverage = LineCache::instance().coverage(font, lines[i], line);
            for (const Rect& clip : drawable)
                composite(*image, coverage, line.width + 2 * ink_pad, font.line_height, left - ink_pad, line_top,
                          intersection(clip, within), dc.state.text_colour);
        }
        return height;
    }

    // The page's web font, at the size of the Linux build's fallback.
    FontSpec fallback_caption_font() override { return {"DejaVu Sans", 10, false, false}; }
};

}  // namespace

}  // namespace canvas

RasterDriver& raster_driver() {
    static canvas::CanvasDriver driver;
    return driver;
}

}  // namespace Winlet::platform
