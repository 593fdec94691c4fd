#pragma once
// A push button drawn by the toolkit itself: a caption in a framed face whose colour follows the
// button's state. A click (by mouse, by Enter while focused, or by a shortcut key) is reported to
// the button's ancestors as a command.

#include <cstdint>

#include "winlet/toolkit/control.h"

namespace Winlet {

class Button : public Control {
public:
    // The values of state. Pressed and latched look the same.
    enum : std::int32_t {
        released = 0,
        pressed = 1,  // the pointer or a key holds the button down
        latched = 2,  // set only by the application, for a button that stays down while a mode is on
    };

    Button();

    std::int32_t state = released;

    void paint(Canvas& canvas, const Rect& area) override;
    void on_mouse(MouseAction action, std::int32_t x, std::int32_t y) override;
    bool on_notify(NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;
};

}  // namespace Winlet
