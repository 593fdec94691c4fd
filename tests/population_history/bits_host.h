#pragma once
// What the tests of the history view's bars and scale share: a window that fills its client area,
// runs the drawing a test gives it and records the commands that reach it, and colours around the
// pieces unlike anything they draw.

#include <functional>
#include <vector>

#include "winlet/toolkit/window.h"

namespace history_test {

constexpr Winlet::Rgb window_background{70, 140, 190};
constexpr Winlet::Rgb pane_background{240, 240, 205};

class HostWindow final : public Winlet::Window {
public:
    using Painter = std::function<void(Winlet::Canvas&, HostWindow&)>;
    explicit HostWindow(Winlet::Rect at) { rect = at; }

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override {
        canvas.fill(area, window_background);
        if (painter) painter(canvas, *this);
    }
    bool on_command(Winlet::CommandEvent* event) override {
        commands.push_back(event->source);
        return true;
    }

    Painter painter;
    std::vector<Winlet::Control*> commands;
};

}  // namespace history_test
