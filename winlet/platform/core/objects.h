#pragma once
// The drawing objects behind the platform's handles: pens, brushes, fonts, bitmaps, regions and
// icons. They belong to no backend: a test may install a fresh backend and keep using a font made
// before. Every live object is registered in its ObjectStore, so a handle can be checked before it
// is used and whatever is still alive at process exit is freed then.

#include <memory>
#include <string>
#include <unordered_map>

#include "winlet/platform/core/backend.h"
#include "winlet/platform/core/image.h"
#include "winlet/platform/core/raster_driver.h"
#include "winlet/platform/core/region.h"

namespace Winlet::platform {

struct PenObject {
    PenStyle style = PenStyle::solid;
    int width = 1;
    ColorRef colour = 0;
    bool stock = false;
};

struct BrushObject {
    ColorRef colour = 0;
    bool hollow = false;
    bool stock = false;
};

struct FontObject {
    FontSpec spec;
    std::unique_ptr<FontData> data;  // the raster driver's, made on first use
    bool stock = false;
};

struct BitmapObject {
    std::unique_ptr<Image> image;  // opaque, at least 1 x 1
    Size size;                     // the size asked for (may be 0 x 0)
    DeviceContext* selected_in = nullptr;
};

struct RegionObject {
    Region region;
};

struct IconObject {
    std::unique_ptr<Image> image;  // premultiplied alpha: transparent (0) where the mask was white
};

// Owns the live objects of one kind and answers whether a handle is one of them.
template <class T>
class ObjectStore {
public:
    T* add(std::unique_ptr<T> object) {
        T* handle = object.get();
        items.emplace(handle, std::move(object));
        return handle;
    }
    bool contains(const T* handle) const { return handle && items.count(handle) != 0; }
    // Frees the object; false if the handle is not a live object of this store.
    bool remove(const T* handle) { return handle && items.erase(handle) != 0; }
    template <class F>
    void for_each(F&& f) const {
        for (const auto& [key, value] : items)
            f(*value);
    }
    // How many objects a program made and must give back: stock objects, made on first use and
    // kept for the process, are not counted.
    int owned_count() const {
        int n = 0;
        for (const auto& [key, value] : items) {
            // The check names the type, not the binding (clang 14, Emscripten's, refuses the latter).
            if constexpr (requires(const T& object) { object.stock; })
                n += value->stock ? 0 : 1;
            else
                ++n;
        }
        return n;
    }

private:
    std::unordered_map<const T*, std::unique_ptr<T>> items;
};

// Every store of drawing objects, process-wide (created on first use, freed at exit). The device
// contexts have a store of their own (device_contexts(), dc.h).
struct Objects {
    ObjectStore<PenObject> pens;
    ObjectStore<BrushObject> brushes;
    ObjectStore<FontObject> fonts;
    ObjectStore<BitmapObject> bitmaps;
    ObjectStore<RegionObject> regions;
    ObjectStore<IconObject> icons;

    static Objects& instance();
};

// The stock objects (never deleted).
BrushHandle stock_white_brush();
// The stock font for the installed backend's caption font (one per description, never deleted).
FontHandle stock_caption_font();

// The image of a live icon (alpha, transparent where the mask was white); null for a dead handle.
// Backends must look icons up through this: a class may still name an icon that was destroyed.
const Image* icon_image(IconHandle icon);

// What select_clip_rgn and exclude_clip_rect report of a clip (none: no clip, a simple one).
RegionKind region_kind(const std::optional<Region>& region);

}  // namespace Winlet::platform
