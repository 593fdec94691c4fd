#pragma once
// A timer owned by a control: registered with the DisplaySystem, whose registry index is the native
// timer id, and ticking on the native window of the owner's root Window.

#include <cstdint>

namespace Winlet {

class Control;

class TimerSlot {
public:
    // Registers the slot; its id is its index in the registry.
    explicit TimerSlot(Control* owner);
    // Leaves a null registry entry behind, so that a late tick for it is ignored. Ids are not reused.
    ~TimerSlot();
    TimerSlot(const TimerSlot&) = delete;
    TimerSlot& operator=(const TimerSlot&) = delete;

    // Starts (or restarts) the timer with the given interval.
    void start(std::uint32_t interval_ms);
    void stop();

    Control* owner;
    std::int32_t id;
    bool running = false;
};

}  // namespace Winlet
