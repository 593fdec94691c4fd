#pragma once
// The headless backend: no display. Windows, focus, capture, stacking, the screen size, timers, the
// message queue and the edit-box stand-ins are plain state; synthetic input produces the same
// messages the desktop backend produces; every window's pixels can be read and saved as PNG.
//
// Tests call install() (a fresh backend per test), drive it through the calls below and read what
// the windows drew. Time stands still until advance() moves the clock.
//
// The stand-in frame of a top-level window: a 24-px caption above the client area and a 1-px border
// on the other three sides. Windows created with cw_usedefault are placed at (40, 40), each further
// one 24 px down and right, and get a 640 x 480 client area.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "winlet/platform/core/backend.h"
#include "winlet/platform/core/busy_queue.h"
#include "winlet/platform/core/raster_driver.h"

namespace Winlet::platform::headless {

constexpr int frame_border = 1;
constexpr int frame_caption = 24;

struct Question {
    WindowHandle owner = nullptr;
    std::wstring text;
    std::wstring caption;
};

struct EditState {
    std::wstring text;
    std::uint32_t style = 0;
    bool enabled = true;
    bool focused = false;
    Bounds rect;  // in the parent's client coordinates
    int selection_start = 0;
    int selection_end = 0;  // the caret is here; start == end: no selection
    FontHandle font = nullptr;
};

class HeadlessBackend : public Backend {
public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    // --- Time --------------------------------------------------------------------------------
    // Moves the clock on by ms, firing every timer that falls due on the way, in the order of their
    // due times (timers due at the same time in the order they were set), each as Msg::timer.
    // Timers keep a fixed rate (see timer_schedule.h): a tick is due one interval after the last one
    // was due, and ticks that a slow callback ran past are dropped.
    void advance(unsigned ms);
    // The program is busy for ms (as a slow timer callback would be): the clock moves on and no
    // timer fires meanwhile.
    void spend(unsigned ms);
    std::uint32_t now() const { return clock; }

    // --- Messages ----------------------------------------------------------------------------
    // Dispatches the waiting posted messages (paints) until none is left; returns how many were
    // dispatched. The quit message is left for get_message.
    int pump();

    // --- Screen, message box -----------------------------------------------------------------
    void set_screen_size(Size size) { screen = size; }
    // The answer every yes/no question gets from now on (default: yes).
    void set_answer(bool yes) { answer = yes; }
    const std::vector<Question>& questions() const { return asked; }
    // Every OK-only notice shown, in order; each returns at once, as if acknowledged.
    const std::vector<Question>& notices() const { return noticed; }
    // From now on questions and notices stay open after the call returns, as in a page whose program
    // cannot wait, until answer_later answers them (false: back to answering at once).
    void set_answer_later(bool later) { answering_later = later; }
    // Answers the oldest question still open with yes or no, or closes the oldest notice still open
    // when there is no question; false when nothing is open.
    bool answer_later(bool yes);
    // Every pointer shape the program set, in order.
    std::vector<CursorShape> cursor_shapes;
    // From now on run_busy queues its work, as a page does, until run_busy_later runs it (false: back
    // to running it at once). Meanwhile the input below is held back, to come after the work in
    // order, no timer fires (advance only moves the clock on, as spend does), pump paints nothing,
    // and a message loop that waits runs the work first.
    void set_busy_later(bool later) { busy_later = later; }
    // Runs the busy work waiting, puts the arrow back, then lets the held input in; false when no
    // work was waiting.
    bool run_busy_later();
    bool busy_waiting() const { return busy.busy(); }

    // --- Pointer (screen coordinates) --------------------------------------------------------
    // Moves the pointer: Msg::mouse_move (with mk_lbutton while the left button is down) to the
    // capture window, else to the window that took the press (implicit grab), else to the window
    // under the pointer.
    void move_pointer(Point screen);
    // The same at a point in a window's client coordinates.
    void move_pointer(WindowHandle window, Point client);
    // Presses / releases the left button where the pointer is. A press activates the top-level
    // window under the pointer (focus messages first) and starts the implicit grab; a press on an
    // edit box focuses it (edit boxes handle the mouse themselves and get no mouse messages; a
    // window holding the capture gets the press first).
    void press();
    void release();
    // move_pointer, press, release at a point of a window.
    void click(WindowHandle window, Point client);
    Point pointer() const { return pointer_at; }
    bool left_button() const { return button_down; }

    // --- Keyboard (to the window with the keyboard focus) ---------------------------------------
    // Into an edit box, a character is typed into its text (digits only with es_number, nothing when
    // read-only or disabled; 8 deletes backwards) and Tab goes to its procedure as Msg::character 9;
    // key down and key up stay inside the edit box. Other windows get the messages themselves.
    void key_down(int vk);
    void character(wchar_t ch);
    void key_up(int vk);
    // Key down, character (if ch is not 0) and key up.
    void key(int vk, wchar_t ch = 0);
    // A character for each letter of text.
    void type(std::wstring_view text);

    // --- Window manager ----------------------------------------------------------------------
    // The user activates a window (it is raised; focus messages follow) or another application is
    // activated (the active window loses the focus).
    void activate(WindowHandle window);
    void deactivate();
    // The close box.
    void request_close(WindowHandle window);
    // The user minimises / restores the window (minimising also deactivates it).
    void minimize(WindowHandle window);
    void restore(WindowHandle window);
    // The user moves or resizes a top-level window (frame position, client size).
    void user_move(WindowHandle window, Point frame_position, Size client);

    // --- Looking at windows ------------------------------------------------------------------
    std::vector<WindowHandle> all_windows() const;
    WindowHandle find_by_title(std::wstring_view title) const;
    std::vector<WindowHandle> popups_of(WindowHandle parent) const;
    std::vector<WindowHandle> edits_of(WindowHandle parent) const;
    // Visible top-level windows and popups, bottom first.
    std::vector<WindowHandle> stacking() const;
    // The top-level window that has the focus, or holds the edit box that has it.
    WindowHandle active_window() const;
    // The visible window under a screen point (edit boxes included; null: the desktop).
    WindowHandle window_at(Point screen) const;
    EditState edit_state(WindowHandle edit) const;
    // How often the window's backing store was presented, and the areas the last present named.
    int present_count(WindowHandle window) const;
    std::vector<Bounds> last_presented(WindowHandle window) const;
    // From now on every window keeps the picture its presents showed, as a screen would: each
    // present copies only the area it names from the backing store (pixels never presented read 0).
    void keep_shown_pictures() { keeping_shown = true; }
    // A pixel of that picture (client coordinates); 0xFFFFFFFF outside, or while nothing is kept.
    ColorRef shown_pixel(WindowHandle window, int x, int y) const;
    // A pixel of the window's backing store (client coordinates); 0xFFFFFFFF outside.
    ColorRef pixel(WindowHandle window, int x, int y) const;
    // The backing store itself (null for edit boxes and dead windows).
    const Image* surface(WindowHandle window) const;

    // --- Hooks (Backend) ---------------------------------------------------------------------
    void create_native(NativeWindow& window) override;
    void destroy_native(NativeWindow& window) override;
    void set_visible(NativeWindow& window, bool visible) override;
    void set_iconic(NativeWindow& window, bool iconic) override;
    void raise(NativeWindow& window) override;
    Bounds frame_rect(const NativeWindow& window) override;
    Point client_origin(const NativeWindow& window) override;
    void present(NativeWindow& window, std::span<const Bounds> areas) override;
    void set_native_focus(NativeWindow& window) override;
    void start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) override;
    void stop_timer(NativeWindow& window, std::uintptr_t id) override;
    std::uint32_t tick_count() override { return clock; }
    Size screen_size() override { return screen; }
    void set_cursor_shape(CursorShape shape) override { cursor_shapes.push_back(shape); }
    void run_busy(std::function<void()> work) override;
    void message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                            std::function<void(bool)> reply) override;
    void message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                        std::function<void()> closed) override;
    void wait_events() override;
    void edit_set_text(NativeWindow& edit, std::wstring_view text) override;
    std::wstring edit_text(const NativeWindow& edit) override;
    void edit_set_selection(NativeWindow& edit, int start, int end) override;

private:
    struct Timer {
        unsigned interval = 1;
        std::uint64_t due = 0;
        std::uint64_t order = 0;
    };
    bool alive(WindowHandle window) const;
    NativeWindow* top_of(NativeWindow* window) const;
    void type_into(NativeWindow& edit, wchar_t ch);
    void raise_in_stack(NativeWindow* window);

    std::uint64_t clock = 0;
    std::uint64_t timer_order = 0;
    std::map<std::pair<NativeWindow*, std::uintptr_t>, Timer> timers;
    Size screen{1920, 1080};
    bool answer = true;
    bool answering_later = false;
    bool busy_later = false;
    BusyQueue busy;
    std::deque<std::function<void(bool)>> open_questions;
    std::deque<std::function<void()>> open_notices;
    std::vector<Question> asked;
    std::vector<Question> noticed;
    std::vector<NativeWindow*> stack;  // top-level windows and popups, bottom first
    std::map<const NativeWindow*, int> presents;
    std::map<const NativeWindow*, std::vector<Bounds>> presented;
    struct Shown {
        int w = 0, h = 0;
        std::vector<std::uint32_t> pixels;
    };
    bool keeping_shown = false;
    std::map<const NativeWindow*, Shown> shown;
    int default_placements = 0;
    Point pointer_at;
    bool button_down = false;
    NativeWindow* grab = nullptr;  // the implicit grab of a press
};

// Installs a fresh headless backend (destroying the previous backend and all its windows).
HeadlessBackend& install();
// The installed headless backend; aborts if the installed backend is not a headless one.
HeadlessBackend& current();

// Writes a window's backing store or a bitmap to a PNG file; false on failure, with errno telling
// why: EINVAL for a window or bitmap that is not there, else as write_png (png_file.h) leaves it,
// the system's reason when the file cannot be opened, written or closed.
bool save_png(WindowHandle window, const std::string& path);
bool save_png(BitmapHandle bitmap, const std::string& path);
// An icon's picture with its transparency.
bool save_png(IconHandle icon, const std::string& path);

}  // namespace Winlet::platform::headless
