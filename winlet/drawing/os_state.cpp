// The toolkit's process-wide native state and its one font.

#include "winlet/drawing/os_state.h"

#include <memory>

namespace Winlet::_internal {

namespace {

// Whether the record below has been made once.
bool os_state_made = false;

// The one record, made on first use under the thread-safe initialisation of function-local statics
// and destroyed at exit. It is made after the platform objects its constructor uses (the font store),
// so it is destroyed, and deletes its font, before them. A test may destroy it earlier
// (OsState::reset); the next use then builds it again on a fresh backend.
std::unique_ptr<OsState>& os_state_slot() {
    static std::unique_ptr<OsState> state = (os_state_made = true, std::make_unique<OsState>());
    return state;
}

}  // namespace

OsState::OsState() {
    // The desktop's caption font is the toolkit's only font. If it cannot be made, the font stays
    // null and text is drawn and measured in each device context's default font.
    font = platform::create_font(platform::caption_font());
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
    // Never made yet: nothing to drop (and nothing must be made now, perhaps with no backend).
    if (os_state_made) os_state_slot().reset();
}

platform::FontHandle toolkit_font() { return OsState::instance().font; }

}  // namespace Winlet::_internal
