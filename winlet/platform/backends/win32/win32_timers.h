#pragma once
// The timers of the Win32 backend. SetTimer never fires faster than every 10 ms (the system's timer
// resolution), and the animation asks for 1 ms. So one thread of its own waits on a high-resolution
// waitable timer for the next tick of any timer and posts a private message to the UI thread's
// message window, which then fires the timer.
//
// Checklist:
// - start (or restart) and stop a timer of a window, by window and id;
// - fixed rate: each tick is due one interval after the previous one was due, not after its
//   callback returned; the ticks that fell due while the program was busy (its last tick waited in
//   the queue for an interval or more) are skipped, not caught up in a burst, and so are ticks two
//   intervals overdue; a tick delayed by a wait that woke late is still fired;
// - at most one message per timer in the queue: a tick that falls due while the last one waits is
//   posted once that one is taken;
// - the message carries a serial number of the timer's current start, so that a message that was
//   posted before a stop or restart fires nothing.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace Winlet::platform {
struct NativeWindow;
}

namespace Winlet::platform::win32 {

class TimerThread {
public:
    // Ticks are posted to target as message (wparam: the start's serial number, lparam 0).
    TimerThread(HWND target, UINT message);
    ~TimerThread();
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    // False if the thread or its waitable timer could not be made.
    bool running() const { return thread != nullptr; }

    void start(NativeWindow* window, std::uintptr_t id, unsigned interval_ms);
    void stop(NativeWindow* window, std::uintptr_t id);

    // The posted tick with this serial number has been taken from the queue: the timer it names (if
    // it still runs under that start), which may post again from now on.
    std::optional<std::pair<NativeWindow*, std::uintptr_t>> taken(WPARAM serial);

    // Whether the high-resolution waitable timer was available (else a plain waitable timer with
    // the system timer at 1 ms).
    bool high_resolution() const { return high_resolution_; }

private:
    struct Key {
        NativeWindow* window;
        std::uintptr_t id;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry {
        std::int64_t interval = 0;  // in counter ticks
        std::int64_t due = 0;       // counter value of the next tick
        std::uint64_t serial = 0;
        bool queued = false;      // a tick is in the queue
        std::int64_t posted = 0;  // when it was posted
        bool busy = false;        // the last tick waited in the queue for an interval or more
    };

    static DWORD WINAPI thread_main(void* self);
    void run();
    static std::int64_t now();
    // How early a tick of the entry is taken as due (the lock held).
    std::int64_t early(const Entry& entry) const;

    HWND target;
    UINT message;
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;   // auto-reset: the timers changed, or the thread must end
    HANDLE timer = nullptr;  // the waitable timer
    bool high_resolution_ = false;
    bool period_raised = false;
    bool ending = false;
    std::int64_t frequency = 1;
    std::int64_t lateness = 0;  // how late the waits wake, in counter ticks
    SRWLOCK lock = SRWLOCK_INIT;
    std::map<Key, Entry> entries;
    std::map<std::uint64_t, Key> by_serial;
    std::uint64_t last_serial = 0;
};

}  // namespace Winlet::platform::win32
