#pragma once
// What the tests of the two views share: a fresh headless backend and toolkit state per case, the
// application's name, a fresh encounter state, pixel reading and the host windows of
// tests/support/host_window.h, and the colours the pieces of the views are shown on.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "model/dog_model.h"
#include "tests/support/host_window.h"
#include "winlet/drawing/drawing.h"
#include "winlet/platform/backends/headless/headless.h"
#include "winlet/toolkit/display_system.h"
#include "winlet/toolkit/window.h"

namespace view_test {

namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;

// The ground the panes of both views fill themselves with, and a window ground unlike anything the
// panes and bars draw.
constexpr Winlet::Rgb pane_background{240, 240, 205};
constexpr Winlet::Rgb window_background{70, 140, 190};

class ViewTest : public ::testing::Test, public Winlet::testing::PixelReader {
protected:
    void SetUp() override { start_afresh(); }
    // A fresh headless backend, toolkit state and encounter state (a test that runs several worlds
    // one after the other calls it again).
    void start_afresh() {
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

    hl::HeadlessBackend* backend = nullptr;
};

// A view test with one open host window on the window ground, to paint pieces of a view in.
class PieceTest : public ViewTest {
protected:
    using HostWindow = Winlet::testing::HostWindow;

    void open_host(const wchar_t* title, const Winlet::Rect& at) {
        window = Winlet::DisplaySystem::open_main_window<HostWindow>(title, at, window_background);
        ASSERT_TRUE(window);
        read_pixels_of(*window.get());
        backend->activate(window->handle());
        backend->pump();
    }
    // Paints the window with painter from now on, at once.
    void show(HostWindow::Painter painter) { window->show(std::move(painter)); }

    // A piece the window paints as its child. It outlives the window, which keeps its links to
    // the children it painted last until it is deleted in TearDown.
    template <class T, class... Args>
    T& make(Args&&... args) {
        auto piece = std::make_shared<T>(std::forward<Args>(args)...);
        kept.push_back(piece);
        return *piece;
    }

    tetherref<HostWindow> window;
    std::vector<std::shared_ptr<void>> kept;
};

// Where a text's ink lies within its extent in the toolkit font: the middle of its inked columns
// less the middle of its extent, in half pixels. A text centred by its extent has its ink centred
// up to this offset, which depends on the font's side bearings and on blanks at either end.
inline int ink_offset_halves(std::wstring_view text) {
    const pf::ColorRef white = pf::rgb(255, 255, 255);
    const Winlet::testing::DrawnText drawn = Winlet::testing::draw_alone(text, white, pf::rgb(0, 0, 0));
    int first = -1, last = -1;
    for (int x = 0; x < drawn.w; ++x)
        for (int y = 0; y < drawn.h; ++y)
            if (drawn.pixels[std::size_t(y * drawn.w + x)] != white) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    const int m = Winlet::testing::DrawnText::margin;
    return first < 0 ? 0 : (first - m) + (last - m) - (drawn.extent.w - 1);
}

}  // namespace view_test

// Each view's tests use it in their own namespace.
namespace dog_action_test {
using view_test::pane_background;
using view_test::PieceTest;
using view_test::ViewTest;
using view_test::window_background;
using Winlet::testing::box;
using Winlet::testing::DiagramHost;
using Winlet::testing::HostWindow;
using Winlet::testing::text_extent_of;
namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;
}  // namespace dog_action_test

namespace history_test {
using view_test::pane_background;
using view_test::PieceTest;
using view_test::ViewTest;
using view_test::window_background;
using Winlet::testing::box;
using Winlet::testing::HostWindow;
using Winlet::testing::text_extent_of;
namespace pf = Winlet::platform;
namespace hl = Winlet::platform::headless;
}  // namespace history_test
