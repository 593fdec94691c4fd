// The GDI raster driver: image memory as DIB sections, one memory DC that every GDI drawing call
// selects its image and clip into, and the text.
//
// Checklist (see gdi_driver.h): make_storage, ellipse, round_rect, wide_rectangle and wide_line
// (from spans::SpanShapes, winlet/platform/raster/spans/), text_extent, draw_text,
// fallback_caption_font, and the helpers the Win32 backend shares.
//
// The platform layer is used from one thread, so one memory DC serves every device context: a call
// selects the DC's image into it (it stays selected until another image is drawn on or the image
// goes), selects the DC's clip region when it is not the one selected last, draws, and ends with
// GdiFlush so that the pixels are in memory before the shared code reads or writes them.

#include "winlet/platform/raster/gdi/gdi_driver.h"
#include "winlet/platform/raster/spans/rounded_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Winlet::platform {

namespace gdi {

namespace {

// The caption font of Windows' classic look and of Wine with Tahoma installed, where the desktop
// names none.
const FontSpec classic_caption_font{"Tahoma", 8.25, true, false};

// The caption font of the desktop's non-client metrics as a description.
FontSpec desktop_caption_font() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return classic_caption_font;
    const LOGFONTW& font = metrics.lfCaptionFont;
    FontSpec spec;
    spec.family = narrow(font.lfFaceName);
    if (spec.family.empty()) return classic_caption_font;
    spec.bold = font.lfWeight >= FW_SEMIBOLD;
    spec.italic = font.lfItalic != 0;
    double pixels = -font.lfHeight;
    if (font.lfHeight > 0) {
        // A positive height is the cell's, leading included: the em height is what remains.
        HDC screen = GetDC(nullptr);
        HFONT realised = CreateFontIndirectW(&font);
        HGDIOBJ previous = SelectObject(screen, realised);
        TEXTMETRICW tm{};
        GetTextMetricsW(screen, &tm);
        SelectObject(screen, previous);
        DeleteObject(realised);
        ReleaseDC(nullptr, screen);
        pixels = tm.tmHeight - tm.tmInternalLeading;
    }
    // 96 pixels make an inch of 72 points.
    spec.points = pixels > 0 ? pixels * 72.0 / 96.0 : 8.25;
    return spec;
}

class GdiDriver;
GdiDriver& driver();

// The pixels of an image: a DIB section, 32 bits a pixel, rows top to bottom without padding (a row
// of 32-bit pixels is always a multiple of four bytes long).
class DibStorage : public ImageStorage {
public:
    DibStorage(int w, int h);
    ~DibStorage() override;
    DibStorage(const DibStorage&) = delete;
    DibStorage& operator=(const DibStorage&) = delete;
    std::uint32_t* pixels() override { return bits; }
    HBITMAP bitmap() const { return section; }

private:
    HBITMAP section = nullptr;
    std::uint32_t* bits = nullptr;
};

// A font realised for GDI, with the extents of the texts measured last in it.
class GdiFont : public FontData {
public:
    explicit GdiFont(const FontSpec& spec) : font(create_hfont(spec)) {}
    ~GdiFont() override;
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    HFONT font;
    int line_height = -1;  // tmHeight, measured on first use
    // Measuring a text with DrawTextW costs far more than looking it up, and the same labels are
    // measured on every paint.
    std::unordered_map<std::wstring, Size> extents;
};

// What a DC keeps: the GDI region of its clip, for the clip and image it was made for.
class GdiDcData : public DcData {
public:
    GdiDcData();
    ~GdiDcData() override {
        if (region) DeleteObject(region);
    }
    GdiDcData(const GdiDcData&) = delete;
    GdiDcData& operator=(const GdiDcData&) = delete;

    std::uint64_t id;  // no other DcData of the process has had it
    HRGN region = nullptr;
    std::uint64_t clip_serial = 0;
    std::uint64_t image_serial = 0;
};

std::uint64_t next_dc_data_id() {
    static std::uint64_t id = 0;
    return ++id;
}

GdiDcData::GdiDcData() : id(next_dc_data_id()) {}

// A GDI region made of rectangles (empty: a region that holds no pixel).
HRGN region_of(const std::vector<Rect>& rects) {
    if (rects.empty()) return CreateRectRgn(0, 0, 0, 0);
    if (rects.size() == 1) {
        const Rect& r = rects.front();
        return CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
    }
    std::vector<unsigned char> buffer(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(rects.size());
    data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
    LONG left = rects.front().x, top = rects.front().y, right = left, bottom = top;
    auto* out = reinterpret_cast<RECT*>(data->Buffer);
    for (const Rect& r : rects) {
        *out++ = RECT{r.x, r.y, r.x + r.width, r.y + r.height};
        left = std::min<LONG>(left, r.x);
        top = std::min<LONG>(top, r.y);
        right = std::max<LONG>(right, r.x + r.width);
        bottom = std::max<LONG>(bottom, r.y + r.height);
    }
    data->rdh.rcBound = RECT{left, top, right, bottom};
    return ExtCreateRegion(nullptr, DWORD(buffer.size()), data);
}

class GdiDriver : public spans::SpanShapes {
public:
    GdiDriver() : memory(CreateCompatibleDC(nullptr)) {
        if (!memory) {
            std::fputs("Winlet GDI driver: cannot make a memory device context\n", stderr);
            std::abort();
        }
        initial_bitmap = GetCurrentObject(memory, OBJ_BITMAP);
        initial_font = GetCurrentObject(memory, OBJ_FONT);
        SetBkColor(memory, RGB(255, 255, 255));
        SetTextAlign(memory, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        SetROP2(memory, R2_COPYPEN);
        SetMapMode(memory, MM_TEXT);
        SetGraphicsMode(memory, GM_COMPATIBLE);
    }

    std::unique_ptr<ImageStorage> make_storage(int w, int h) override { return std::make_unique<DibStorage>(w, h); }

    Size text_extent(FontObject& font, std::wstring_view text) override;
    int draw_text(DeviceContext& dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip) override;

    // The desktop's caption font, read once: a window and a picture drawn without one (the headless
    // backend's) use the same font.
    FontSpec fallback_caption_font() override {
        static const FontSpec desktop = desktop_caption_font();
        return desktop;
    }

    // An image's DIB section is about to be deleted: it must not stay selected.
    void forget_bitmap(HBITMAP bitmap) {
        if (selected_bitmap != bitmap) return;
        SelectObject(memory, initial_bitmap);
        selected_bitmap = nullptr;
        selected_clip = {};
    }

    // A font is about to be deleted: it must not stay selected.
    void forget_font(HFONT font) {
        if (selected_font != font) return;
        SelectObject(memory, initial_font);
        selected_font = nullptr;
    }

private:
    // What the memory DC's clip was last made from: a DC's data, its clip and its image.
    struct ClipKey {
        std::uint64_t dc = 0, clip = 0, image = 0;
        bool operator==(const ClipKey&) const = default;
    };

    GdiFont& font_data(FontObject& font) {
        if (!dynamic_cast<GdiFont*>(font.data.get())) font.data = std::make_unique<GdiFont>(font.spec);
        return static_cast<GdiFont&>(*font.data);
    }

    // The memory DC, with the DC's surface and clip selected; null if the DC has no surface.
    HDC begin(DeviceContext& dc) {
        Image* image = dc.surface();
        if (!image) return nullptr;
        HBITMAP bitmap = static_cast<DibStorage&>(image->storage()).bitmap();
        if (bitmap != selected_bitmap) {
            SelectObject(memory, bitmap);
            selected_bitmap = bitmap;
            selected_clip = {};
        }
        auto* data = dynamic_cast<GdiDcData*>(dc.driver_data.get());
        if (!data) {
            dc.driver_data = std::make_unique<GdiDcData>();
            data = static_cast<GdiDcData*>(dc.driver_data.get());
        }
        const ClipKey key{data->id, dc.clip_serial, image->serial()};
        if (!(key == selected_clip)) {
            if (!dc.system_clip && !dc.state.clip) {
                SelectClipRgn(memory, nullptr);
            } else {
                if (!data->region || data->clip_serial != dc.clip_serial || data->image_serial != image->serial()) {
                    if (data->region) DeleteObject(data->region);
                    data->region = region_of(dc.drawable_rects());
                    data->clip_serial = dc.clip_serial;
                    data->image_serial = image->serial();
                }
                // The DC gets a copy of the region.
                SelectClipRgn(memory, data->region);
            }
            selected_clip = key;
        }
        return memory;
    }

    // Ends a drawing: GDI may batch its calls, and the shared code reads and writes the pixels next.
    static void finish() { GdiFlush(); }

    static constexpr std::size_t extent_capacity = 1024;

    HDC memory;
    HGDIOBJ initial_bitmap, initial_font;
    HBITMAP selected_bitmap = nullptr;
    HFONT selected_font = nullptr;
    ClipKey selected_clip;
};

// The driver lives as long as the process: images and fonts are freed during static destruction
// too, and they tell the driver first.
GdiDriver& driver() {
    static GdiDriver* instance = new GdiDriver;
    return *instance;
}

DibStorage::DibStorage(int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!section || !memory) throw std::bad_alloc();
    // Every pixel starts at 0, as raster_driver.h asks (fresh pages are zero already; clearing them
    // costs no more than touching them once).
    bits = static_cast<std::uint32_t*>(memory);
    std::fill_n(bits, std::size_t(w) * std::size_t(h), 0u);
}

DibStorage::~DibStorage() {
    driver().forget_bitmap(section);
    DeleteObject(section);
}

GdiFont::~GdiFont() {
    driver().forget_font(font);
    DeleteObject(font);
}

Size GdiDriver::text_extent(FontObject& font_object, std::wstring_view text) {
    GdiFont& font = font_data(font_object);
    const std::wstring key(text);
    if (auto found = font.extents.find(key); found != font.extents.end()) return found->second;
    if (font.font != selected_font) {
        SelectObject(memory, font.font);
        selected_font = font.font;
    }
    if (font.line_height < 0) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(memory, &metrics);
        font.line_height = metrics.tmHeight;
    }
    Size size{0, font.line_height};
    if (!text.empty()) {
        RECT r{0, 0, 0, 0};
        DrawTextW(memory, key.c_str(), int(key.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_LEFT | DT_TOP);
        size = {int(r.right - r.left), int(r.bottom - r.top)};
    }
    if (font.extents.size() >= extent_capacity) font.extents.clear();
    font.extents.emplace(key, size);
    return size;
}

int GdiDriver::draw_text(DeviceContext& dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip) {
    FontObject& font_object = dc_font(dc);
    const Size whole = text_extent(font_object, text);
    HDC hdc = begin(dc);
    if (!hdc || text.empty() || rect.right <= rect.left || rect.bottom <= rect.top) return whole.h;
    GdiFont& font = font_data(font_object);
    if (font.font != selected_font) {
        SelectObject(memory, font.font);
        selected_font = font.font;
    }
    // The block of lines starts at the top, or is centred in the rectangle (rounding toward zero).
    int top = rect.top;
    if (format & dt_vcenter) top = rect.top + (rect.height() - whole.h) / 2;
    UINT flags = DT_NOPREFIX | DT_NOCLIP | DT_TOP;
    if (format & dt_center)
        flags |= DT_CENTER;
    else if (format & dt_right)
        flags |= DT_RIGHT;
    SetTextColor(memory, dc.state.text_colour);
    SetBkMode(memory, dc.state.background_mode == BackgroundMode::opaque ? OPAQUE : TRANSPARENT);
    // The text is cut to its clip rectangle as well as to the DC's clip; the clip is selected afresh
    // for the next call.
    IntersectClipRect(memory, clip.left, clip.top, clip.right, clip.bottom);
    selected_clip = {};
    const std::wstring copy(text);
    RECT box{rect.left, top, rect.right, top + whole.h};
    DrawTextW(memory, copy.c_str(), int(copy.size()), &box, flags);
    finish();
    return whole.h;
}

}  // namespace

HBITMAP bitmap_of(Image& image) { return static_cast<DibStorage&>(image.storage()).bitmap(); }

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

HFONT create_hfont(const FontSpec& spec) {
    std::wstring face = widen(spec.family);
    if (face.size() >= LF_FACESIZE) face.resize(LF_FACESIZE - 1);
    const int height = -int(std::lround(spec.points * 96.0 / 72.0));
    HFONT font = CreateFontW(height, 0, 0, 0, spec.bold ? FW_BOLD : FW_NORMAL, spec.italic ? TRUE : FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace gdi

RasterDriver& raster_driver() { return gdi::driver(); }

}  // namespace Winlet::platform
