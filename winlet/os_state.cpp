// The toolkit's process-wide native state and its one font.

#include "winlet/drawing.h"

namespace Winlet::_internal {

namespace {

// The one record. It is made on first use and destroyed at exit; a test may destroy it earlier
// (OsState::reset) so that the next use builds it again on a fresh backend. Everything runs on the
// thread of the message loop, so the lazy creation needs no lock.
std::unique_ptr<OsState>& os_state_slot() {
    static std::unique_ptr<OsState> state;
    return state;
}

}  // namespace

OsState::OsState() {
    // The desktop's caption font is the toolkit's only font. If it cannot be made, the font stays
    // null and text is drawn and measured in each device context's default font.
    font = platform::create_font(platform::caption_font_description());
    null_brush = platform::stock_hollow_brush();
}

OsState::~OsState() {
    if (font) platform::delete_object(font);
}

OsState& OsState::instance() {
    auto& state = os_state_slot();
    if (!state) state = std::make_unique<OsState>();
    return *state;
}

void OsState::reset() {
    os_state_slot().reset();
}

platform::FontHandle toolkit_font() {
    return OsState::instance().font;
}

}  // namespace Winlet::_internal
