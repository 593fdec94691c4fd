// The screen shows what the windows drew: each paint presents only the part of a window's picture
// that changed, and over the animation with the history window following, steps, jumps, filters, a
// followed dog and a reset, the picture the presents built up stays the backing store's.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dog_action/dog_action_window.h"
#include "population_history/population_history_window.h"
#include "view_fixture.h"

namespace dog_action_test {
namespace {

using Packlead::DogModel;
using Packlead::DogAction::DogActionWindow;
using Winlet::DisplaySystem;

class PresentedPictureTest : public view_test::ViewTest {
protected:
    // The pixels that the screen shows differently from the window's backing store.
    int stale_pixels(pf::WindowHandle handle) const {
        const pf::Bounds client = pf::get_client_rect(handle);
        int stale = 0;
        for (int y = 0; y < client.height(); ++y)
            for (int x = 0; x < client.width(); ++x)
                stale += backend->shown_pixel(handle, x, y) == backend->pixel(handle, x, y) ? 0 : 1;
        return stale;
    }
    void command(Winlet::Control& source) {
        Winlet::CommandEvent event{&source};
        window->on_command(&event);
        backend->pump();
    }

    std::unique_ptr<DogModel> model;
    tetherref<DogActionWindow> window;
};

TEST_F(PresentedPictureTest, TheScreenShowsEveryPictureTheWindowsDrew) {
    backend->keep_shown_pictures();
    model = std::make_unique<DogModel>(218);
    window = DisplaySystem::open_main_window<DogActionWindow>(L"Action view", model.get());
    ASSERT_TRUE(window);
    backend->user_move(window->handle(), {20, 20}, {900, 560});
    backend->activate(window->handle());
    backend->pump();
    DogActionWindow& w = *window.get();
    command(w.bottom_bar.history_button);
    ASSERT_NE(w.history_window.get(), nullptr);
    const pf::WindowHandle history = w.history_window->handle();
    backend->user_move(history, {60, 300}, {700, 420});
    backend->pump();

    // Fastest: one shown encounter a millisecond.
    while (w.diagram.delay_ms > 1)
        command(w.top_bar.speed_buttons.second_button);
    const auto check = [&](const std::string& when) {
        ASSERT_EQ(stale_pixels(w.handle()), 0) << when;
        ASSERT_EQ(stale_pixels(history), 0) << when;
    };
    check("opened");

    const int presents = backend->present_count(w.handle());
    command(w.top_bar.run_button);
    for (int tick = 0; tick < 300; ++tick) {
        backend->advance(1);
        check("tick " + std::to_string(tick + 1));
    }
    EXPECT_GT(backend->present_count(w.handle()), presents + 250);

    command(w.top_bar.stop_button);
    check("stopped");
    // A dog followed: its information window opens and the halo shows.
    const Packlead::Dog& first = *model->dogs.front();
    backend->click(w.handle(), {w.diagram.rect.x + first.diagram_x, w.diagram.rect.y + first.diagram_y});
    backend->pump();
    check("a dog followed");
    for (int k = 0; k < 20; ++k)
        command(w.top_bar.step_button);
    check("steps");
    command(w.top_bar.boss_changes_button);
    command(w.top_bar.run_button);
    for (int tick = 0; tick < 100; ++tick) {
        backend->advance(1);
        check("boss changes only, tick " + std::to_string(tick + 1));
    }
    command(w.top_bar.stop_button);
    command(w.top_bar.jump_button);
    check("a jump");
    // The history window's range made larger: both of its diagrams are drawn anew.
    Winlet::CommandEvent larger{&w.history_window->scale_control.increase_button};
    w.history_window->on_command(&larger);
    w.history_window->repaint_now();
    check("a new range");
}

}  // namespace
}  // namespace dog_action_test
