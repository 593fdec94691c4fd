#pragma once
// What the tests of the two views share: a fresh headless backend and toolkit state per case, the
// application's name, a fresh encounter state, and pixel reading.

#include <gtest/gtest.h>

#include <cstdint>

#include "model/dog_model.h"
#include "winlet/display_system.h"
#include "winlet/drawing.h"
#include "winlet/platform/headless/headless.h"
#include "winlet/window.h"

namespace view_test {

namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = &hl::install();
        Winlet::DisplaySystem::instance().reset();
        Winlet::_internal::OsState::instance().class_name = L"CanvasHost";
        Winlet::DisplaySystem::instance().app_name = L"Packlead>*";
        Packlead::current_encounter = Packlead::EncounterState{};
    }
    void TearDown() override {
        Winlet::DisplaySystem::instance().reset();
        Packlead::current_encounter = Packlead::EncounterState{};
    }

    static pf::ColorRef colour(Winlet::Rgb rgb) { return rgb.value(); }
    pf::ColorRef pixel(const Winlet::Window& window, int x, int y) const {
        return backend->pixel(window.handle(), x, y);
    }

    hl::HeadlessBackend* backend = nullptr;
};

}  // namespace view_test

// Each view's tests use it in their own namespace.
namespace dog_action_test {
using view_test::ViewTest;
namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;
}  // namespace dog_action_test

namespace history_test {
using view_test::ViewTest;
namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;
}  // namespace history_test
