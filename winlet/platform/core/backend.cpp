// Backend's own members: the shared core it owns, and the defaults of its hooks.

#include "winlet/platform/core/backend.h"

#include <memory>
#include <vector>

#include "winlet/platform/core/raster_driver.h"
#include "winlet/platform/core/window_core.h"

namespace Winlet::platform {

Backend::Backend() : core_(std::make_unique<WindowCore>(*this)) {}
Backend::~Backend() = default;

std::vector<NativeWindow*> Backend::windows() const { return core_->windows(); }

FontSpec Backend::caption_font() { return raster_driver().fallback_caption_font(); }

}  // namespace Winlet::platform
