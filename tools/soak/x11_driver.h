#pragma once
// What the soak driver does on an X display, as a user with a mouse and a keyboard would, through
// Xlib and the XTest extension: it finds the top-level windows by title in the window manager's
// client list, activates, moves, resizes, minimises, restores and closes them through the window
// manager, sends pointer and key events, reads pixels of the screen, and offers text on the
// clipboard (CLIPBOARD and PRIMARY) for a paste.
//
// Windows come and go while the driver works on them; a request on a window that has just gone
// raises an X error that the driver counts and otherwise ignores.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Packlead::Soak {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The pixels of a rectangle of the screen, as 0xRRGGBB, row by row.
struct Picture {
    Rect area;
    std::vector<std::uint32_t> pixels;
};

class X11Driver {
public:
    // Opens the display (DISPLAY when the name is empty) and checks for XTest; nullopt with a
    // message when either is missing.
    static std::optional<X11Driver> open(const std::string& name, std::string& error);
    X11Driver(X11Driver&& other) noexcept;
    X11Driver& operator=(X11Driver&&) = delete;
    ~X11Driver();

    int screen_width() const { return screen_w; }
    int screen_height() const { return screen_h; }

    // The managed top-level windows (the window manager's _NET_CLIENT_LIST) in mapping order.
    std::vector<Window> client_windows();
    std::string title(Window window);
    std::vector<Window> windows_titled(const std::string& title);
    bool exists(Window window);
    bool viewable(Window window);
    bool iconic(Window window);
    // The client area in screen coordinates.
    std::optional<Rect> client_rect(Window window);
    // The window it is transient for (its owner), or 0.
    Window owner_of(Window window);
    // The window manager's frame around the client (the ancestor that is a child of the root).
    Window frame_of(Window window);

    Window active_window();
    // Asks the window manager to activate the window (as a click on its task bar entry does) and
    // waits up to `timeout_ms` for it to become the active one.
    bool activate(Window window, int timeout_ms);
    void close(Window window);  // the window manager's close (_NET_CLOSE_WINDOW)
    void iconify(Window window);
    void map_raised(Window window);
    // Gives the client area the size, keeping the frame where it is as far as the screen allows.
    void resize(Window window, int width, int height);
    void move_frame(Window window, int x, int y);

    void pointer_to(int x, int y);
    void button(unsigned button, bool down);
    void click(int x, int y);
    // Presses and releases the key, with the modifiers held around it.
    void key(unsigned long keysym, bool shift = false, bool control = false, bool alt = false);
    // Types one ASCII character, with Shift where the keyboard map needs it; false when the map
    // has no key for it.
    bool type_char(char c);

    // The screen's pixels of the rectangle (clipped to the screen).
    Picture capture(Rect area);
    // The rectangles of the viewable windows stacked above the frame of `window` (other windows,
    // menus, tooltips), which cover parts of it.
    std::vector<Rect> covering(Window window);

    // Makes the text the content of CLIPBOARD and PRIMARY; the requests for it are served while
    // the driver pumps events.
    void offer_text(const std::string& text);
    std::uint64_t selection_requests_served() const { return served; }

    // Waits `ms` milliseconds while serving selection requests.
    void pump(int ms);
    void flush();
    std::uint64_t x_errors() const;

private:
    explicit X11Driver(Display* display);
    void serve_events();
    void client_message(Window window, Atom type, long l0, long l1, long l2);
    std::vector<unsigned long> long_property(Window window, Atom property, Atom type, long max);

    Display* display = nullptr;
    Window root = 0;
    Window selection_window = 0;
    int screen_w = 0, screen_h = 0;
    std::string offered;
    std::uint64_t served = 0;
    Atom net_client_list = 0, net_active_window = 0, net_close_window = 0, net_wm_name = 0, utf8_string = 0,
         net_frame_extents = 0, wm_state = 0, clipboard = 0, targets = 0, text_atom = 0;
};

}  // namespace Packlead::Soak
