// TimerSlot: registration in the DisplaySystem's timer registry and the native timer behind it.

#include "winlet/toolkit/timer_slot.h"

#include "winlet/toolkit/control.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace Winlet {

TimerSlot::TimerSlot(Control* owner) : owner(owner) {
    std::vector<TimerSlot*>& registry = DisplaySystem::instance().timers;
    id = std::int32_t(registry.size());
    registry.push_back(this);
}

TimerSlot::~TimerSlot() {
    std::vector<TimerSlot*>& registry = DisplaySystem::instance().timers;
    if (id >= 0 && std::size_t(id) < registry.size() && registry[std::size_t(id)] == this)
        registry[std::size_t(id)] = nullptr;
}

// The native window of the owner's root, or null while the owner is not in an opened window.
static platform::WindowHandle timer_window(const Control* owner) {
    const Window* window = owner != nullptr ? owner->root() : nullptr;
    return window != nullptr ? window->handle() : nullptr;
}

void TimerSlot::start(std::uint32_t interval_ms) {
    platform::set_timer(timer_window(owner), std::uintptr_t(id), interval_ms);
    running = true;
}

void TimerSlot::stop() {
    platform::kill_timer(timer_window(owner), std::uintptr_t(id));
    running = false;
}

}  // namespace Winlet
