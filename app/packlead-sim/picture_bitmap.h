// The bitmap that packlead-sim's pictures are drawn into and saved from as PNG files, on the
// headless backend: nothing is ever shown.
#pragma once

#include <cstdint>
#include <string>

#include "winlet/platform/platform.h"

namespace Packlead::Sim {

// A width x height memory bitmap (initially black) selected into a memory context that is set up
// as the window procedure sets up a window's context for a paint: transparent text background, the
// hollow brush and the toolkit font. Installs the headless backend first where no backend is
// installed (so that the pictures of one process share one backend and one toolkit font).
class PictureBitmap {
public:
    PictureBitmap(std::int32_t width, std::int32_t height);
    ~PictureBitmap();
    PictureBitmap(const PictureBitmap&) = delete;
    PictureBitmap& operator=(const PictureBitmap&) = delete;

    Winlet::platform::DcHandle dc() const { return memory_; }

    // Writes the picture to path; false when it cannot, with errno telling why (the system's
    // reason, as Winlet::platform::headless::save_png leaves it).
    bool save_png(const std::string& path) const;

private:
    Winlet::platform::DcHandle screen_ = nullptr;
    Winlet::platform::DcHandle memory_ = nullptr;
    Winlet::platform::BitmapHandle image_ = nullptr;
    Winlet::platform::BitmapHandle original_bitmap_ = nullptr;
    Winlet::platform::BrushHandle original_brush_ = nullptr;
    Winlet::platform::FontHandle original_font_ = nullptr;
};

}  // namespace Packlead::Sim
