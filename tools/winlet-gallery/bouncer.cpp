// The animation: a dark track with a block moving along it.

#include "bouncer.h"

#include <string>

namespace Gallery {

namespace {
constexpr std::int32_t block_width = 40;
}

Bouncer::Bouncer() : timer(this) {
    enable_buffer();
    tooltip = L"Animated in a back buffer";
}

void Bouncer::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    canvas.fill(area, Winlet::Rgb{40, 60, 90});
    // The block's travel: the width less a margin of 4 on both sides and the block itself. A width
    // of 636 leaves 588.
    const std::int32_t room = area.w - 2 * 4 - block_width;
    if (room > 0) {
        // Bounce off both ends of the track.
        if (position > room) position = room;
        canvas.fill(Winlet::Rect{area.x + 4 + position, area.y + 4, block_width, area.h - 8},
                    Winlet::Rgb{250, 190, 60});
    }
    const Winlet::platform::ColorRef previous =
        Winlet::platform::set_text_color(canvas.dc(), Winlet::Rgb{255, 255, 255}.value());
    canvas.draw_text(L"Ticks: " + std::to_wstring(ticks), area, Winlet::platform::dt_center);
    // Puts the old colour back so that later drawing on the same canvas is not affected.
    Winlet::platform::set_text_color(canvas.dc(), previous);
}

bool Bouncer::on_timer(Winlet::TimerEvent* event) {
    if (event->timer != &timer) return false;
    const std::int32_t room = rect.w - 2 * 4 - block_width;
    position += step;
    // Landing on an end or passing it pins the block there and turns it round: with a room of 50,
    // 48 + 6 becomes 50 and the next tick gives 44.
    if (position <= 0 || position >= room) {
        position = position <= 0 ? 0 : room;
        step = -step;
    }
    ++ticks;
    invalidate(true);
    return true;
}

}  // namespace Gallery
