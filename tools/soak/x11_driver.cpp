/*
 * Plays the user's part on an X display and looks at the result. Windows are found through the
 * properties that the window manager keeps on the root window, and wishes such as activating or
 * closing go to it as client messages, while pointer and keys are faked through XTest. The windows
 * belong to another program and can vanish between two requests, so lookups report failure by
 * their result and X errors are merely counted. Waiting goes through pump(), which also answers
 * requests for the offered text: a client can paste only while somebody pumps.
 */
#include "tools/soak/x11_driver.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace Packlead::Soak {

namespace {

// X errors from requests on windows that went away in between; counted, never fatal.
std::atomic<std::uint64_t> error_count{0};

// Xlib's default handler ends the process on a protocol error. Returning instead lets the failed
// call report through its own result; Xlib ignores the value returned here.
int count_error(Display*, XErrorEvent*) {
    ++error_count;
    return 0;
}

using Clock = std::chrono::steady_clock;

}  // namespace

// On failure the reason is in error and no connection stays open. An empty name means the display
// in DISPLAY.
std::optional<X11Driver> X11Driver::open(const std::string& name, std::string& error) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (display == nullptr) {
        error = "cannot open the display '" + (name.empty() ? std::string(XDisplayName(nullptr)) : name) + "'";
        return std::nullopt;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        error = "the display has no XTest extension";
        XCloseDisplay(display);
        return std::nullopt;
    }
    // The handler holds for the whole process, and it is set before the constructor sends its
    // first requests.
    XSetErrorHandler(count_error);
    return X11Driver(display);
}

X11Driver::X11Driver(Display* display) : display(display) {
    root = DefaultRootWindow(display);
    screen_w = DisplayWidth(display, DefaultScreen(display));
    screen_h = DisplayHeight(display, DefaultScreen(display));
    // False creates an atom that does not exist yet, so the lookups work even before a window
    // manager has used these names.
    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    net_client_list = atom("_NET_CLIENT_LIST");
    net_active_window = atom("_NET_ACTIVE_WINDOW");
    net_close_window = atom("_NET_CLOSE_WINDOW");
    net_wm_name = atom("_NET_WM_NAME");
    utf8_string = atom("UTF8_STRING");
    net_frame_extents = atom("_NET_FRAME_EXTENTS");
    wm_state = atom("WM_STATE");
    clipboard = atom("CLIPBOARD");
    targets = atom("TARGETS");
    text_atom = atom("TEXT");
    // An unmapped window owns the selections; a client asks it for their content.
    selection_window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    // Waits until the server has handled the requests so far, so an error from them is counted by
    // now.
    XSync(display, False);
}

// Windows and atoms are mere numbers valid on the connection, so copying them is enough. The
// connection itself must have one owner: the null display left in other makes its destructor do
// nothing, otherwise it would be closed twice.
X11Driver::X11Driver(X11Driver&& other) noexcept
    : display(other.display),
      root(other.root),
      selection_window(other.selection_window),
      screen_w(other.screen_w),
      screen_h(other.screen_h),
      offered(std::move(other.offered)),
      served(other.served),
      net_client_list(other.net_client_list),
      net_active_window(other.net_active_window),
      net_close_window(other.net_close_window),
      net_wm_name(other.net_wm_name),
      utf8_string(other.utf8_string),
      net_frame_extents(other.net_frame_extents),
      wm_state(other.wm_state),
      clipboard(other.clipboard),
      targets(other.targets),
      text_atom(other.text_atom) {
    other.display = nullptr;
}

X11Driver::~X11Driver() {
    if (display == nullptr) return;
    XDestroyWindow(display, selection_window);
    XCloseDisplay(display);
}

// The count is shared by the whole process. Errors arrive asynchronously, so one from a request
// without a reply may show up only after a later round trip.
std::uint64_t X11Driver::x_errors() const { return error_count.load(); }

void X11Driver::flush() { XFlush(display); }

std::vector<Window> X11Driver::client_windows() { return long_property(root, net_client_list, XA_WINDOW, 4096); }

// Prefers the UTF-8 title and falls back to the older WM_NAME when that is absent or empty. A
// window without either, or one that has gone, gives an empty string.
std::string X11Driver::title(Window window) {
    std::string result;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is in units of 32 bits, so 1024 reads at most 4096 bytes of the title.
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8_string, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 8) result.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        if (!result.empty()) return result;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

std::vector<Window> X11Driver::windows_titled(const std::string& wanted) {
    std::vector<Window> found;
    for (Window window : client_windows())
        if (title(window) == wanted) found.push_back(window);
    return found;
}

// Asking about a window that has gone raises an X error, so a false result here also adds to
// x_errors().
bool X11Driver::exists(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

// IsViewable requires every ancestor to be mapped too: a mapped client inside an unmapped frame
// does not count.
bool X11Driver::viewable(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// The items of a property in format 32 (which Xlib hands out as longs), at most max of them; none when
// the window lacks the property or has it in another format.
std::vector<unsigned long> X11Driver::long_property(Window window, Atom property, Atom type, long max) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, max, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        XFree(data);
    }
    return items;
}

// WM_STATE is both the name and the type of the property; its first item is the state. A window
// without the property counts as not minimised.
bool X11Driver::iconic(Window window) {
    const std::vector<unsigned long> state = long_property(window, wm_state, wm_state, 2);
    return !state.empty() && state[0] == IconicState;
}

std::optional<Rect> X11Driver::client_rect(Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // The position in the attributes is relative to the parent, which is usually the window
    // manager's frame. Translating the client's own corner gives root coordinates: a client at (5,
    // 28) in a borderless frame at (100, 50) comes out at (105, 78).
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child)) return std::nullopt;
    return Rect{x, y, attributes.width, attributes.height};
}

Window X11Driver::owner_of(Window window) {
    Window owner = 0;
    return XGetTransientForHint(display, window, &owner) ? owner : 0;
}

// Climbs from parent to parent until the next one is the root, which gives the top-level window
// that covering() can find among the root's children. A window that was never reparented is its
// own frame. If a query fails on the way, the window itself is returned; the depth limit bounds
// the climb.
Window X11Driver::frame_of(Window window) {
    Window current = window;
    for (int depth = 0; depth < 16; ++depth) {
        Window root_return = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root_return, &parent, &children, &count)) return window;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
    return current;
}

Window X11Driver::active_window() {
    const std::vector<unsigned long> active = long_property(root, net_active_window, XA_WINDOW, 2);
    return active.empty() ? 0 : active[0];
}

// The window manager listens on the root window with these masks, so the event is sent there,
// while the window field names the window concerned. The items not set stay 0.
void X11Driver::client_message(Window window, Atom type, long l0, long l1, long l2) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

bool X11Driver::activate(Window window, int timeout_ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Source 2: a pager or task bar, that is the user's own choice, which the window manager obeys.
    client_message(window, net_active_window, 2, CurrentTime, 0);
    int sent_ms = 0;
    // The property is read before the clock, so a window that is already active succeeds even with
    // a timeout of 0.
    while (active_window() != window) {
        if (Clock::now() >= end) return false;
        pump(20);
        // Repeats the request after every tenth wait of 20 ms, in case the window manager ignored
        // or overrode an earlier one.
        if ((sent_ms += 20) % 200 == 0) client_message(window, net_active_window, 2, CurrentTime, 0);
    }
    return true;
}

// This message has the time first and the source second, the other way round from the one in
// activate(). It only asks; the window may stay open, for instance behind a question.
void X11Driver::close(Window window) { client_message(window, net_close_window, CurrentTime, 2, 0); }

void X11Driver::iconify(Window window) {
    XIconifyWindow(display, window, DefaultScreen(display));
    XFlush(display);
}

// Mapping is also how a client asks the window manager to bring a minimised window back.
void X11Driver::map_raised(Window window) {
    XMapRaised(display, window);
    XFlush(display);
}

void X11Driver::resize(Window window, int width, int height) {
    const auto rect = client_rect(window);
    if (!rect) return;
    // The request names the frame's place (north-west gravity): the client's less the frame's
    // left and top extents, moved in so that the new size stays on the screen where it can.
    long left = 0, top = 0;
    // The extents come as left, right, top, bottom, hence the indexes 0 and 2. Without the
    // property both stay 0.
    if (const std::vector<unsigned long> extents = long_property(window, net_frame_extents, XA_CARDINAL, 4);
        extents.size() == 4) {
        left = static_cast<long>(extents[0]);
        top = static_cast<long>(extents[2]);
    }
    int x = rect->x - static_cast<int>(left), y = rect->y - static_cast<int>(top);
    // The right and bottom borders are taken to be as wide as the left one. With a screen 1280
    // wide, a width of 800 and a left border of 5, x is at most 1280 - 800 - 10 = 470. For a
    // window larger than the screen the limit turns negative, and the outer max keeps the corner
    // at 0.
    x = std::max(0, std::min(x, screen_w - width - 2 * static_cast<int>(left)));
    y = std::max(0, std::min(y, screen_h - height - static_cast<int>(top) - static_cast<int>(left)));
    // X refuses a width or height of 0 with an error, hence at least 1.
    XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    XFlush(display);
}

void X11Driver::move_frame(Window window, int x, int y) {
    XMoveWindow(display, window, x, y);
    XFlush(display);
}

void X11Driver::pointer_to(int x, int y) {
    x = std::clamp(x, 0, screen_w - 1);
    y = std::clamp(y, 0, screen_h - 1);
    // Screen -1 means the one the pointer is on. The server treats faked input like that of a real
    // device, so it goes to whatever lies under the pointer.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void X11Driver::button(unsigned number, bool down) {
    XTestFakeButtonEvent(display, number, down ? True : False, CurrentTime);
    XFlush(display);
}

void X11Driver::click(int x, int y) {
    // A move away and back, so that the client sees a motion to the point before the press.
    pointer_to(x + 1, y);
    pump(5);
    pointer_to(x, y);
    pump(10);
    button(1, true);
    pump(20);
    button(1, false);
}

// Modifiers go down before the key and come up after it in reverse order, so the client sees them
// held at both press and release. A keysym without a key on the current keyboard map sends
// nothing. Shift is the caller's business: 'a' and 'A' normally have the same keycode.
void X11Driver::key(unsigned long keysym, bool shift, bool control, bool alt) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) return;
    const KeyCode shift_code = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode control_code = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode alt_code = XKeysymToKeycode(display, XK_Alt_L);
    if (shift) XTestFakeKeyEvent(display, shift_code, True, CurrentTime);
    if (control) XTestFakeKeyEvent(display, control_code, True, CurrentTime);
    if (alt) XTestFakeKeyEvent(display, alt_code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    pump(15);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (alt) XTestFakeKeyEvent(display, alt_code, False, CurrentTime);
    if (control) XTestFakeKeyEvent(display, control_code, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(display, shift_code, False, CurrentTime);
    XFlush(display);
}

bool X11Driver::type_char(char c) {
    // Printable ASCII characters are their own keysyms.
    const auto keysym = static_cast<KeySym>(static_cast<unsigned char>(c));
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) return false;
    // Shift is needed when the character is on the key's second level and not on its first. On a
    // usual layout 'A' finds 'a' first and 'A' second, so shift is true; for 'a' the first level
    // already matches.
    const bool shift =
        XkbKeycodeToKeysym(display, code, 0, 0) != keysym && XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
    key(keysym, shift);
    return true;
}

// Reads from the root window, so whatever covers the area is in the picture too. The area is first
// cut to the screen, because X refuses a rectangle that reaches beyond it: {-10, 20, 100, 50}
// becomes {0, 20, 90, 50}. Callers must therefore go by picture.area, which is empty when nothing
// could be read.
Picture X11Driver::capture(Rect area) {
    Picture picture;
    const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    const int x1 = std::min(area.x + area.w, screen_w), y1 = std::min(area.y + area.h, screen_h);
    if (x1 <= x0 || y1 <= y0) return picture;
    picture.area = {x0, y0, x1 - x0, y1 - y0};
    XImage* image = XGetImage(display, root, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0),
                              AllPlanes, ZPixmap);
    if (image == nullptr) {
        picture.area = {};
        return picture;
    }
    picture.pixels.resize(static_cast<std::size_t>(picture.area.w) * static_cast<std::size_t>(picture.area.h));
    std::size_t i = 0;
    // Pixels stored as 32-bit words with the low byte first are read straight from the row;
    // XGetPixel handles the other layouts, one call per pixel. The mask drops the top byte, which
    // holds no colour, so that 0xFF102030 and 0x00102030 compare as equal.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    for (int y = 0; y < picture.area.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < picture.area.w; ++x)
            picture.pixels[i++] = static_cast<std::uint32_t>(direct ? row[x] : XGetPixel(image, x, y)) & 0xFFFFFFu;
    }
    XDestroyImage(image);
    return picture;
}

// Gives the rectangles, in root coordinates, of the visible top-level windows stacked above the
// window's frame. Menus and tooltips that bypass the window manager are children of the root too,
// so they are included. The result is a list of candidates: a rectangle need not overlap the
// window. If the frame is not found among the children, the list is empty.
std::vector<Rect> X11Driver::covering(Window window) {
    std::vector<Rect> covered;
    const Window frame = frame_of(window);
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root_return, &parent, &children, &count)) return covered;
    bool above = false;  // the children come from the bottom of the stack to its top
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == frame) {
            above = true;
            continue;
        }
        if (!above || children[i] == selection_window) continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        // Width and height leave out the border, while x and y name its outer corner: 100 wide
        // with a border of 1 covers 102 pixels.
        const int border = attributes.border_width;
        covered.push_back({attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border});
    }
    if (children != nullptr) XFree(children);
    return covered;
}

// Takes both the clipboard and the primary selection, so pasting by key and by middle button gives
// the same text. The text itself stays here and is handed over by serve_events() on request, so it
// must be set before the ownership.
void X11Driver::offer_text(const std::string& text) {
    offered = text;
    XSetSelectionOwner(display, clipboard, selection_window, CurrentTime);
    XSetSelectionOwner(display, XA_PRIMARY, selection_window, CurrentTime);
    XFlush(display);
}

// Handles what has already arrived and does not wait for more. Events other than selection
// requests are taken off the queue and dropped, which keeps it from growing.
void X11Driver::serve_events() {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // Old clients name no property: the target is the property then.
        const Atom property = request.property != None ? request.property : request.target;
        reply.xselection.property = property;
        if (request.target == targets) {
            // Xlib expects data in format 32 as an array of longs, which Atom is, even where a
            // long has 64 bits.
            const Atom offered_targets[] = {targets, utf8_string, XA_STRING, text_atom};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered_targets), 4);
        } else if (request.target == utf8_string || request.target == XA_STRING || request.target == text_atom) {
            // A request for TEXT leaves the encoding to the owner, so the reply names UTF8_STRING
            // as the type actually given.
            const Atom type = request.target == XA_STRING ? XA_STRING : utf8_string;
            XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered.data()), static_cast<int>(offered.size()));
            // Counts text handed over; a mere question for the targets does not count.
            ++served;
        } else {
            // None tells the requestor that this conversion is refused; without a reply it would
            // wait until its own timeout.
            reply.xselection.property = None;
        }
        // Sent after the property has been written, because the requestor reads it as soon as this
        // event arrives.
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
}

// Serves requests at least once, even for 0 or a negative time. The wait is cut into sleeps of at
// most 5 ms, so that a client asking for the text in the meantime is answered soon: 12 ms become
// sleeps of about 5, 5 and 2.
void X11Driver::pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    do {
        serve_events();
        const auto left = end - Clock::now();
        if (left <= Clock::duration::zero()) break;
        std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(5)));
    } while (true);
}

}  // namespace Packlead::Soak
