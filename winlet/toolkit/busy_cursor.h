#pragma once
// Shows the busy pointer over the program's windows for as long as it lives: made before work that
// keeps the message loop from running for a noticeable time, it puts the arrow back when it goes.

#include "winlet/platform/platform.h"

namespace Winlet {

class BusyCursor {
public:
    BusyCursor() { platform::set_cursor_shape(platform::CursorShape::busy); }
    ~BusyCursor() { platform::set_cursor_shape(platform::CursorShape::arrow); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace Winlet
