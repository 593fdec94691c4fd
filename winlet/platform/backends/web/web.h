#pragma once
// The web backend: the program's windows in a web page (Emscripten). Every top-level window is a
// positioned element of the page with a title bar (icon, title, close box), movable by its title
// bar and resizable by its corner where the desktop window is; its client area is a canvas. Popups
// (tooltips) are canvases without a frame that never take the keys; edit boxes are input and
// textarea elements over the canvas. The page's side is web_page.js, linked into the program's .js.
//
// A page cannot wait: the program's main returns after opening its first window, and the browser's
// animation frames run the event loop (run_page): each frame fires every timer tick that has fallen
// due since the last (at the timers' fixed rates, timer_schedule.h), dispatches the paints, and
// copies to the canvases what changed. A hidden page gets no frames and costs nothing; when it shows
// again the timers go on from where they were, without a burst of the ticks missed. Questions are
// boxes in the page, answered from the event loop. Busy work (run_busy) runs from it too, once the
// page shows the busy pointer; until then the frames fire no tick and copy nothing, and the page's
// events are held for after the work.

#include <cstdint>
#include <functional>
#include <string>

#include "winlet/platform/core/backend.h"

namespace Winlet::platform::web {

class WebBackend;

// Installs a fresh web backend on the page's element with this id (made if missing), destroying the
// previous backend and all its windows.
WebBackend& install(const std::string& desktop_id = "winlet-desktop");
// The installed web backend; aborts if the installed backend is another.
WebBackend& current();

// Runs the event loop on the browser's animation frames and returns at once. ended(exit code) is
// called once, from a frame, when the program has posted its quit message; the loop stops then.
void run_page(std::function<void(int)> ended);

// The page's address without its query and fragment ("http://127.0.0.1:8000/index.html").
std::string page_address();

// Tells the page that the program has ended (the windows are gone): the page shows the text.
void show_ended(const std::string& text);

}  // namespace Winlet::platform::web
