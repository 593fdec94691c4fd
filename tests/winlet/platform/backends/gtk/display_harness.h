#pragma once
// Helpers for tests that run the GTK backend on a real (virtual) display: a window whose procedure
// records its messages, running the message loop until something happened, running the X tools
// that act like a user (xdotool) or look like one (ImageMagick's import), and reading their output.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "winlet/platform/platform.h"

namespace Winlet::platform::gtk_test {

struct WindowOptions {
    std::uint32_t style = ws_overlapped_window;  // ws_popup for a popup
    WindowHandle parent = nullptr;               // owner, or the window a popup belongs to
    IconHandle icon = nullptr;
    std::wstring title = L"Winlet display test";
    ColorRef background = rgb(255, 255, 255);
};

// A shown window of the test class whose procedure records every message it gets. Msg::close is
// recorded and, unless close_destroys is set, refused. Msg::paint fills the client area with
// `background`.
class RecordingWindow {
public:
    // frame: a top-level window's frame position and client size (left, top, left + w, top + h);
    // a popup's client rectangle on the screen.
    explicit RecordingWindow(Bounds frame, const WindowOptions& options = {});
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    WindowHandle handle() const { return window; }
    unsigned long x11_id() const;
    // Brings the window to the front with the window manager and waits until the keyboard focus is
    // on `focus` (the window itself if null).
    void activate(WindowHandle focus = nullptr);

    std::vector<Message> messages;
    bool close_destroys = false;
    ColorRef background;
    std::function<void(const Message&)> on_message;  // called after recording

    // The messages of one kind, in order.
    std::vector<Message> of_kind(Msg msg) const;

private:
    static LResult procedure(WindowHandle window, Msg msg, WParam wparam, LParam lparam);
    WindowHandle window = nullptr;
};

// Paints box solid in colour (outline included) on dc, with a pen and brush made for it.
void fill(DcHandle dc, Bounds box, ColorRef colour);

// Runs the real message loop (get_message / dispatch_message) until `done` returns true or
// timeout_ms have passed; true if `done` became true. `done` is checked every few milliseconds.
bool run_loop_until(const std::function<bool()>& done, unsigned timeout_ms);
// Runs the message loop for the given time.
void run_loop_for(unsigned ms);

struct CommandResult {
    int status = -1;
    std::string output;
};
// Runs a shell command and returns its exit status and standard output.
CommandResult run_command(const std::string& command);

struct ScreenPixel {
    int red = -1, green = -1, blue = -1;
    bool operator==(const ScreenPixel&) const = default;
};
// Takes a screenshot of the whole screen (as a user would see it) and reads the given pixels.
std::vector<ScreenPixel> screenshot_pixels(const std::vector<Point>& points);

// True if the named tools are on the PATH.
bool have_tools(const std::vector<std::string>& tools);

}  // namespace Winlet::platform::gtk_test
