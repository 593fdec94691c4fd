#pragma once
// The web backend's class (see web.h). Only platform code and the backend's tests include this
// header.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <emscripten.h>

#include "winlet/platform/backends/web/web.h"
#include "winlet/platform/core/backend.h"
#include "winlet/platform/core/busy_queue.h"
#include "winlet/platform/core/gathered_areas.h"

namespace Winlet::platform::web {

// The frame of a top-level window in the page: a title bar above the client area and a border on
// the other three sides, in CSS pixels (web_page.js draws it so).
constexpr int frame_border = 1;
constexpr int frame_caption = 24;

// What the backend keeps for a window: the number of its element in the page and the part of its
// backing store not yet copied to its canvas.
struct WebWindow : BackendWindowData {
    int id = 0;
    GatheredAreas dirty;
    std::uint64_t copies = 0;
    static WebWindow* of(const NativeWindow& window) { return dynamic_cast<WebWindow*>(window.native.get()); }
};

class WebBackend : public Backend {
public:
    explicit WebBackend(const std::string& desktop_id);
    ~WebBackend() override;

    // --- The event loop ------------------------------------------------------------------------
    // One animation frame at the page's time now_ms (performance.now()): fires the timer ticks that
    // are due, dispatches the paints and copies what changed to the canvases. The frame loop calls it;
    // so may a test that runs the loop itself.
    void frame(double now_ms);
    // The time a frame may spend on ticks before it drops the rest, as after a stall (40 ms); tests
    // that count ticks lift it, so that a slow machine does not change the count.
    void set_frame_budget(double ms) { frame_budget_ms = ms; }
    // The clock that measures what the ticks' callbacks spend (the page's real time in
    // milliseconds): a callback that takes longer than its timer's interval moves the ticks after
    // it on. Tests that count ticks stop it, so that a loaded machine does not change the count.
    void set_work_clock(double (*clock)()) { work_clock = clock; }
    // Copies what changed to the canvases (the end of every frame).
    void flush();
    // Frames run so far, and the ticks fired in them.
    std::uint64_t frames() const { return frame_count; }
    std::uint64_t ticks() const { return tick_total; }
    // How often the window's changes were copied to its canvas.
    std::uint64_t copies(const NativeWindow& window) const;

    // The window of an element number of the page (null if none is alive).
    NativeWindow* window_of(int id) const;
    int id_of(const NativeWindow& window) const;
    // Visible top-level windows and popups, bottom first.
    const std::vector<NativeWindow*>& stacking() const { return stack; }

    // --- Native events, from the page (web_input.cpp) -------------------------------------------
    void pointer(int id, int kind, Point screen);
    void key(int msg, int code);
    void activate_from_page(int id);
    // The user moved or resized a top-level window by its frame.
    void moved_by_user(NativeWindow& window, Point frame_position, Size client);
    // Marks the active window in the page and moves the page's focus to the core's.
    void show_active();
    void answer(int question, bool yes);

    // --- Busy work (run_busy) ------------------------------------------------------------------
    // The page calls it once it shows the busy pointer (web_page.js, busyWait): runs the work
    // waiting, puts the arrow back and lets in the input held meanwhile. False when none waited.
    bool run_busy_work();
    // Work waits for the page (or runs): frames fire no tick, paint nothing and copy nothing.
    bool busy_waiting() const { return busy.busy(); }
    // True when the page's input is held back behind busy work (web_input.cpp's entry points);
    // input is called again when its turn comes.
    bool hold(std::function<void()> input) { return busy.hold(std::move(input)); }

    // --- Hooks (Backend) ---------------------------------------------------------------------
    void create_native(NativeWindow& window) override;
    void destroy_native(NativeWindow& window) override;
    void set_visible(NativeWindow& window, bool visible) override;
    void set_iconic(NativeWindow& window, bool iconic) override;
    void raise(NativeWindow& window) override;
    void move_native(NativeWindow& window) override;
    Bounds frame_rect(const NativeWindow& window) override;
    Point client_origin(const NativeWindow& window) override;
    void set_title(NativeWindow& window) override;
    void present(NativeWindow& window, std::span<const Bounds> areas) override;
    // All of the window's client area is to be copied to its canvas.
    void present_whole(NativeWindow& window);
    void set_native_focus(NativeWindow& window) override;
    void start_timer(NativeWindow& window, std::uintptr_t id, unsigned interval_ms) override;
    void stop_timer(NativeWindow& window, std::uintptr_t id) override;
    std::uint32_t tick_count() override;
    Size screen_size() override;
    void set_cursor_shape(CursorShape shape) override;
    void run_busy(std::function<void()> work) override;
    void message_box_yes_no(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                            std::function<void(bool)> answer) override;
    void message_box_ok(NativeWindow* owner, std::wstring_view text, std::wstring_view caption,
                        std::function<void()> closed) override;
    void wait_events() override;
    void edit_set_text(NativeWindow& edit, std::wstring_view text) override;
    std::wstring edit_text(const NativeWindow& edit) override;
    void edit_set_enabled(NativeWindow& edit) override;
    void edit_set_selection(NativeWindow& edit, int start, int end) override;
    void edit_set_font(NativeWindow& edit) override;

private:
    double frame_budget_ms = 40;
    double (*work_clock)() = &emscripten_get_now;
    struct Timer {
        unsigned interval = 1;
        std::uint64_t due = 0;
        std::uint64_t order = 0;
    };
    NativeWindow* top_of(NativeWindow* window) const;
    // Sets the page up on the desktop element and lets its events in (web_input.cpp).
    void connect_page();
    void restack();
    void raise_in_stack(NativeWindow* window);
    // The page's time in milliseconds since the backend was made, never going back.
    double now();
    void place(NativeWindow& window);

    std::string desktop;
    double start_ms = 0;
    double clock = 0;
    // While a tick fires: the time it fires at and the page's time when it began.
    bool firing = false;
    double fire_start_clock = 0;
    double fire_start_real = 0;
    std::uint64_t timer_order = 0;
    std::map<std::pair<NativeWindow*, std::uintptr_t>, Timer> timers;
    std::vector<NativeWindow*> stack;  // top-level windows and popups, bottom first
    std::map<int, NativeWindow*> by_id;
    int next_id = 1;
    int default_placements = 0;
    NativeWindow* grab = nullptr;  // the window a press went to, until the release
    int next_question = 1;
    std::map<int, std::function<void(bool)>> questions;
    BusyQueue busy;
    std::uint64_t frame_count = 0;
    std::uint64_t tick_total = 0;
    std::vector<std::uint32_t> rgba;  // a changed area, as the canvas takes it (R, G, B, A bytes)
};

}  // namespace Winlet::platform::web
