// The Cairo raster driver: image memory, the Cairo context of each device context, and the driver
// object that the shared drawing code calls.

#include "winlet/platform/raster/cairo/cairo_driver.h"
#include "winlet/platform/raster/spans/rounded_shapes.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "winlet/platform/raster/cairo/gtk_font_setting.h"

namespace Winlet::platform {

namespace cairo_driver {

namespace {

// The pixels of an image, 64-byte aligned, and a Cairo surface on them made when Cairo first draws.
class CairoStorage : public ImageStorage {
public:
    CairoStorage(int w, int h) : width(w), height(h) {
        const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
        memory = static_cast<std::uint32_t*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
        if (!memory) throw std::bad_alloc();
        std::memset(memory, 0, bytes);
    }
    ~CairoStorage() override {
        // A context may still hold the surface; finishing it first makes sure nothing of Cairo
        // touches the pixels once they are freed.
        if (surface) cairo_surface_finish(surface.get());
        surface.reset();
        std::free(memory);
    }
    std::uint32_t* pixels() override { return memory; }

    cairo_surface_t* cairo_surface() {
        if (!surface)
            surface.reset(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(memory),
                                                              CAIRO_FORMAT_RGB24, width, height, width * 4));
        return surface.get();
    }

private:
    int width, height;
    std::uint32_t* memory = nullptr;
    SurfacePtr surface;
};

// A DC's Cairo context, made again when the DC draws on another image.
struct CairoDcData : DcData {
    ContextPtr cr;
    std::uint64_t image_serial = 0;
    std::uint64_t clip_serial = 0;
};

class CairoDriver : public spans::SpanShapes {
public:
    std::unique_ptr<ImageStorage> make_storage(int w, int h) override { return std::make_unique<CairoStorage>(w, h); }
    Size text_extent(FontObject& font, std::wstring_view text) override {
        return cairo_driver::text_extent(font, text);
    }
    int draw_text(DeviceContext& dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip) override {
        return cairo_driver::draw_text(dc, text, rect, format, clip);
    }
    // Without a display the font is the one GTK would give a window, as far as GTK's settings files
    // name it (read once); else DejaVu Sans at 10 points, which GTK's own default, Sans 10, is here.
    FontSpec fallback_caption_font() override {
        static const FontSpec font = [] {
            const std::optional<std::string> setting = settings_font_name();
            return setting ? font_spec_of(*setting) : FontSpec{"DejaVu Sans", 10, false, false};
        }();
        return font;
    }
};

}  // namespace

cairo_surface_t* surface_of(Image& image) { return static_cast<CairoStorage&>(image.storage()).cairo_surface(); }

cairo_t* context(DeviceContext& dc) {
    Image* image = dc.surface();
    if (!image) return nullptr;
    auto* data = dynamic_cast<CairoDcData*>(dc.driver_data.get());
    if (!data) {
        dc.driver_data = std::make_unique<CairoDcData>();
        data = static_cast<CairoDcData*>(dc.driver_data.get());
    }
    cairo_surface_t* surface = surface_of(*image);
    if (!data->cr || data->image_serial != image->serial()) {
        data->cr.reset(cairo_create(surface));
        data->image_serial = image->serial();
        data->clip_serial = dc.clip_serial - 1;
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* c = data->cr.get();
    cairo_new_path(c);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(c, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
    if (data->clip_serial != dc.clip_serial) {
        cairo_reset_clip(c);
        if (dc.system_clip || dc.state.clip) {
            for (const Rect& r : dc.drawable_rects())
                cairo_rectangle(c, r.x, r.y, r.width, r.height);
            // An empty region clips everything away: an empty path clips to nothing.
            cairo_clip(c);
        }
        data->clip_serial = dc.clip_serial;
    }
    return c;
}

void finish(DeviceContext& dc) {
    if (Image* image = dc.surface()) cairo_surface_flush(surface_of(*image));
}

void set_source(cairo_t* cr, ColorRef colour) {
    cairo_set_source_rgb(cr, red_of(colour) / 255.0, green_of(colour) / 255.0, blue_of(colour) / 255.0);
}

}  // namespace cairo_driver

RasterDriver& raster_driver() {
    static cairo_driver::CairoDriver driver;
    return driver;
}

}  // namespace Winlet::platform
