#pragma once
// A small animation drawn into its own back buffer: a block that travels to and fro, one step per
// timer tick.

#include <cstdint>

#include "winlet/toolkit/control.h"
#include "winlet/toolkit/timer_slot.h"

namespace Gallery {

class Bouncer final : public Winlet::Control {
public:
    Bouncer();

    // Ticks the animation while running.
    Winlet::TimerSlot timer;
    // The block's left edge and the direction it travels in.
    std::int32_t position = 0;
    std::int32_t step = 6;
    // Ticks so far (shown in the picture).
    std::int32_t ticks = 0;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    bool on_timer(Winlet::TimerEvent* event) override;
};

}  // namespace Gallery
