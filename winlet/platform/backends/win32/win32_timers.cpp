// The timer thread of the Win32 backend (see win32_timers.h).

#include "winlet/platform/backends/win32/win32_timers.h"

#include <timeapi.h>

#include <algorithm>
#include <limits>

// The flag that asks for a waitable timer with the resolution of the hardware clock instead of the
// system's timer tick (Windows 10 1803 and later); MinGW-w64 10's headers do not name it yet.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace Winlet::platform::win32 {

namespace {

// Holds the lock for a scope.
class Locked {
public:
    explicit Locked(SRWLOCK& lock) : lock(lock) { AcquireSRWLockExclusive(&lock); }
    ~Locked() { ReleaseSRWLockExclusive(&lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SRWLOCK& lock;
};

}  // namespace

std::int64_t TimerThread::now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

TimerThread::TimerThread(HWND target, UINT message) : target(target), message(message) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency = std::max<std::int64_t>(f.QuadPart, 1);
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    high_resolution_ = timer != nullptr;
    if (!timer) {
        // Older systems: a plain waitable timer, which waits in steps of the system timer; one
        // millisecond steps from then on.
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        period_raised = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (timer && wake) thread = CreateThread(nullptr, 0, thread_main, this, 0, nullptr);
}

TimerThread::~TimerThread() {
    if (thread) {
        {
            Locked held(lock);
            ending = true;
        }
        SetEvent(wake);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    if (timer) CloseHandle(timer);
    if (wake) CloseHandle(wake);
    if (period_raised) timeEndPeriod(1);
}

void TimerThread::start(NativeWindow* window, std::uintptr_t id, unsigned interval_ms) {
    {
        Locked held(lock);
        const Key key{window, id};
        if (auto found = entries.find(key); found != entries.end()) by_serial.erase(found->second.serial);
        Entry entry;
        // A 0 ms timer ticks as fast as the messages are taken.
        entry.interval = std::max<std::int64_t>(std::int64_t(interval_ms) * frequency / 1000, 1);
        entry.due = now() + entry.interval;
        entry.serial = ++last_serial;
        entries[key] = entry;
        by_serial[entry.serial] = key;
    }
    SetEvent(wake);
}

void TimerThread::stop(NativeWindow* window, std::uintptr_t id) {
    Locked held(lock);
    auto found = entries.find(Key{window, id});
    if (found == entries.end()) return;
    by_serial.erase(found->second.serial);
    entries.erase(found);
    // The thread may wake once more for the stopped timer's tick and find nothing due.
}

std::optional<std::pair<NativeWindow*, std::uintptr_t>> TimerThread::taken(WPARAM serial) {
    Locked held(lock);
    auto found = by_serial.find(std::uint64_t(serial));
    if (found == by_serial.end()) return std::nullopt;
    const Key key = found->second;
    Entry& entry = entries[key];
    entry.queued = false;
    const std::int64_t t = now();
    entry.busy = t - entry.posted >= entry.interval;
    // The next tick fell due while this one waited: the thread posts it now.
    if (entry.due <= t + early(entry)) SetEvent(wake);
    return std::pair{key.window, key.id};
}

DWORD WINAPI TimerThread::thread_main(void* self) {
    static_cast<TimerThread*>(self)->run();
    return 0;
}

std::int64_t TimerThread::early(const Entry& entry) const { return std::min(lateness, entry.interval / 2); }

void TimerThread::run() {
    for (;;) {
        std::int64_t next = std::numeric_limits<std::int64_t>::max();
        {
            Locked held(lock);
            if (ending) return;
            const std::int64_t now_ = now();
            for (auto& [key, entry] : entries) {
                // The waits wake late by about the same time every time (a third of a millisecond
                // under Wine): a tick is taken as due that early (at most half its interval), so
                // that 1 ms timers do not lose every fourth tick to the lateness.
                const std::int64_t t = now_ + early(entry);
                if (entry.due <= t && !entry.queued) {
                    // Ticks that fell due while the program was busy (the last tick waited in the
                    // queue for more than an interval) were missed: they are skipped, not fired
                    // in a burst, and the latest one that fell due is posted now. A wait that
                    // woke late (by less than two intervals) only delays its tick: the next one
                    // follows as soon as this one is taken (see taken), and the rate holds.
                    if (entry.busy || t - entry.due >= 2 * entry.interval) {
                        if (t - entry.due >= entry.interval)
                            entry.due += (t - entry.due) / entry.interval * entry.interval;
                        entry.busy = false;
                    }
                    if (PostMessageW(target, message, WPARAM(entry.serial), 0)) {
                        entry.queued = true;
                        entry.posted = now_;
                        // The fixed rate: the next tick is due one interval after this one was.
                        entry.due += entry.interval;
                    }
                }
                // A due tick behind a waiting one waits for the queue, not for the clock.
                if (!(entry.queued && entry.due <= t)) next = std::min(next, entry.due - early(entry));
            }
        }
        if (next == std::numeric_limits<std::int64_t>::max()) {
            WaitForSingleObject(wake, INFINITE);
            continue;
        }
        // Relative due times are in units of 100 ns, negative.
        const std::int64_t start = now();
        const std::int64_t wait = next - start;
        if (wait > 0) {
            LARGE_INTEGER due;
            const std::int64_t units = wait / frequency * 10'000'000 + wait % frequency * 10'000'000 / frequency;
            due.QuadPart = -std::max<std::int64_t>(units, 1);
            SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
            const HANDLE handles[] = {wake, timer};
            if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
                // How late this wait woke, averaged over the last few, at most 2 ms.
                const std::int64_t late = std::clamp<std::int64_t>(now() - (start + wait), 0, 2 * frequency / 1000);
                Locked held(lock);
                lateness += (late - lateness) / 8;
            }
        }
    }
}

}  // namespace Winlet::platform::win32
