// The Dog Action diagram clears only what its last paint drew, and leaves what it draws again over
// all of its pixels (squares in their places, 1-px boss lines): over thousands of encounters of real
// runs (births, deaths, new bosses, a followed dog with its halo and thick line), every picture it
// builds up is the one a full repaint of the same moment gives.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dog_action/dog_action_diagram.h"
#include "view_fixture.h"
#include "winlet/platform/core/image.h"

namespace dog_action_test {
namespace {

using Packlead::DogModel;
using Packlead::DogAction::DogActionDiagram;
using Winlet::Rect;
using Winlet::Rgb;

// A main window that paints a diagram at area on a grey ground.
class Host final : public Winlet::Window {
public:
    Host(DogModel* model, Rect area) : diagram(model), area(area) { rect = Rect{50, 50, area.w + 40, area.h + 60}; }

    void paint(Winlet::Canvas& canvas, const Rect& client) override {
        canvas.fill(client, Rgb{240, 240, 240});
        diagram.paint_child(canvas, area, this);
    }

    DogActionDiagram diagram;
    Rect area;
};

class IncrementalPaintTest : public view_test::ViewTest {
protected:
    // The diagram's pixels, read straight from the window's backing store (the colour bytes only).
    std::vector<std::uint32_t> picture(const Host& host) const {
        const pf::Image* image = backend->surface(host.handle());
        std::vector<std::uint32_t> pixels;
        if (image == nullptr) return pixels;
        for (int y = host.area.y; y < host.area.y + host.area.h; ++y) {
            const std::uint32_t* row = image->row(y) + host.area.x;
            for (int x = 0; x < host.area.w; ++x)
                pixels.push_back(row[x] & 0xFFFFFFu);
        }
        return pixels;
    }
};

TEST_F(IncrementalPaintTest, EveryPictureBuiltUpIsTheFullRepaintOfItsMoment) {
    struct Case {
        const char* name;
        std::int32_t dogs;
        Rect area;
        bool in_place;  // the diagram paints onto the window's picture, or into its own buffer
        int steps_per_paint;
        int paints;
    };
    const Case cases[] = {
        {"a few dogs in large slots", 12, {20, 30, 330, 260}, true, 1, 500},
        {"the program's start, every encounter", 39, {10, 40, 900, 420}, true, 1, 500},
        {"the program's start, every eleventh", 39, {10, 40, 900, 420}, true, 11, 300},
        {"into a back buffer", 39, {10, 40, 700, 300}, false, 3, 250},
        {"more dogs than fit in full slots", 150, {15, 25, 640, 380}, true, 2, 200},
        {"more dogs than pixels across", 700, {5, 5, 400, 300}, true, 1, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_afresh();
        Winlet::DisplaySystem::instance().buffers_in_place = c.in_place;
        auto model = std::make_unique<DogModel>(7u + std::uint32_t(c.dogs));
        model->initial_population = c.dogs;
        model->reset();
        tetherref<Host> live = Winlet::DisplaySystem::open_main_window<Host>(L"Live", model.get(), c.area);
        tetherref<Host> full = Winlet::DisplaySystem::open_main_window<Host>(L"Full", model.get(), c.area);
        backend->pump();
        int step = 0;
        for (int paint = 0; paint < c.paints; ++paint) {
            for (int k = 0; k < c.steps_per_paint; ++k, ++step) {
                if (model->dogs.size() < 2) model->reset();
                // Now and then a dog is followed (a halo and a thick line to its boss), or none.
                if (step % 97 == 3) model->followed_dog.watch(model->dogs[std::size_t(step) % model->dogs.size()]);
                if (step % 389 == 200) model->followed_dog.reset();
                model->step();
            }
            live->diagram.invalidate(true);
            live->repaint_now();
            // The full repaint: its picture in place is taken for unknown, so it paints all of it.
            full->diagram.release_buffer();
            full->diagram.invalidate(true);
            full->repaint_now();
            ASSERT_EQ(picture(*live.get()), picture(*full.get()))
                << "after step " << step << " with " << model->dogs.size() << " dogs";
        }
        Winlet::DisplaySystem::instance().reset();
    }
}

}  // namespace
}  // namespace dog_action_test
