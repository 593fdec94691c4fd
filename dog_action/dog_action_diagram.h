#pragma once
// The large control in the middle of the Dog Action window: every dog as a square on one of two
// guide lines, raised or lowered by its strength, with lines to the bosses, rings around the dogs
// of the current encounter and a halo around the followed dog. It also owns the animation timer,
// the encounter filters and the speed, and runs the model forward on each tick.

#include <cstdint>
#include <vector>

#include "dog_action/dog_info_win.h"
#include "model/dog_model.h"
#include "model/tether.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/timer_slot.h"

namespace Packlead::DogAction {

class DogActionDiagram final : public Winlet::Control {
public:
    explicit DogActionDiagram(DogModel* model);
    // Releases info_window (the window itself belongs to the window that opened it).
    ~DogActionDiagram() override;

    DogModel* model;
    // The DogInfoWin opened by the last click on a dog.
    tetherref<DogInfoWin> info_window;
    // Show only encounters that change a boss (outcome not no_change).
    bool boss_changes_only = false;
    // Show only births and deaths (outcome neither no_change nor boss_change).
    bool births_deaths_only = false;
    // Encounters still to run before one may be shown.
    std::int32_t skip_count = 0;
    // The animation timer's interval in milliseconds.
    std::int32_t delay_ms = 500;
    Winlet::TimerSlot timer;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    // A press runs the click handling: the dog under the point is followed in a new DogInfoWin.
    void on_mouse(Winlet::MouseAction action, std::int32_t x, std::int32_t y) override;
    // The animation timer's tick; returns false.
    bool on_timer(Winlet::TimerEvent* event) override;

    // Runs encounters until one is to be shown; returns the outcome of the last one run.
    Outcome advance();

private:
    // What the last paint drew over the background, and where: a paint onto the same picture (the
    // canvas not full, the same area at the same place) clears only that, not the whole area, and
    // then draws as on a clear background.
    struct DrawnLine {
        Winlet::platform::Point from;
        Winlet::platform::Point to;
        std::int32_t width;
    };
    struct Drawn {
        bool valid = false;
        Winlet::Rect area;
        Winlet::platform::SurfacePoint at;
        std::vector<Winlet::Rect> boxes;  // everything but lines and squares lies inside one of them
        std::vector<Winlet::Rect> squares;
        std::vector<DrawnLine> lines;
    };
    Drawn drawn;
    // Where this paint puts each dog's square, worked out before anything is drawn.
    struct Placement {
        std::int32_t x;
        std::int32_t y;
        bool upper;
    };
    std::vector<Placement> placements;

    // Makes the area background: all of it, or only what the last paint drew there. What this
    // paint draws over in any case is left: a square at the same place covers all of its pixels,
    // and a 1-px boss line drawn again ends the paint in its olive whatever lay under it. sq is the
    // width of this paint's squares (0: none drawn).
    void clear(Winlet::Canvas& canvas, const Winlet::Rect& area, std::int32_t sq);
};

}  // namespace Packlead::DogAction
