// ControlBar: the cells sized from the font and the passing on of the mouse to the item under it.

#include "winlet/controls/control_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "host_window.h"
#include "winlet/controls/button.h"

namespace Winlet::testing {
namespace {

namespace pf = platform;

// A button that records the mouse actions it is given.
class ProbeButton final : public Button {
public:
    std::vector<MouseAction> seen;
    void on_mouse(MouseAction action, std::int32_t x, std::int32_t y) override {
        seen.push_back(action);
        Button::on_mouse(action, x, y);
    }
    int count(MouseAction action) const { return int(std::count(seen.begin(), seen.end(), action)); }
};

class ProbeBar final : public ControlBar {
public:
    void add_items(int n) {
        for (int i = 0; i < n; ++i) {
            probes.push_back(std::make_unique<ProbeButton>());
            item_list->push_back(probes.back().get());
        }
    }
    std::vector<std::unique_ptr<ProbeButton>> probes;
};

// Cells are as wide as "Verb and Nounor" and as high as a bar (108 and 30 with the Cairo driver's
// font) whatever the bar's own height, which only sets the margin (an eighth of it) around each
// item: in a bar 30 high the first item is (3, 3, 102, 24) there.
struct CellCase {
    Rect bar;
};

class ControlBarCellTest : public ControlsTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(ControlBarCellTest, PlacesItemsInEqualCells) {
    const CellCase& c = GetParam();
    ProbeBar& bar = host().add<ProbeBar>(c.bar);
    bar.add_items(3);
    host().relayout();
    const FontSizes sizes = font_sizes();
    EXPECT_EQ(bar.cell_width, sizes.cell);
    const int margin = c.bar.h / 8;
    const Rect first{c.bar.x + margin, c.bar.y + margin, sizes.cell - 2 * margin, sizes.bar - 2 * margin};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Rect& r = bar.probes[i]->rect;
        EXPECT_EQ(r.x, first.x + sizes.cell * i);
        EXPECT_EQ(r.y, first.y);
        EXPECT_EQ(r.w, first.w);
        EXPECT_EQ(r.h, first.h);
        EXPECT_EQ(bar.probes[i]->parent, &bar);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, ControlBarCellTest,
                         ::testing::Values(CellCase{Rect{0, 0, 500, 30}}, CellCase{Rect{20, 50, 500, 48}},
                                           CellCase{Rect{10, 10, 400, 7}}));

TEST_F(ControlsTest, ControlBarFillsItsBackgroundAndPaintsItems) {
    ColourScheme scheme;
    scheme.background = Rgb{210, 210, 250};
    ProbeBar& bar = host().add<ProbeBar>(Rect{0, 100, 400, 30});
    bar.set_colours(scheme);
    bar.add_items(2);
    host().relayout();
    // Items are 3 pixels in from their cells (an eighth of the bar's 30).
    const int cell = font_sizes().cell;
    EXPECT_EQ(at(1, 101), scheme.background);         // the margin
    EXPECT_EQ(at(cell - 1, 115), scheme.background);  // the gap between the cells
    EXPECT_EQ(at(300, 115), scheme.background);       // right of the last cell
    EXPECT_EQ(at(cell + 3, 103), (Rgb{0, 0, 0}));     // the second item's outline
}

// The bar alone is invalidated (as when its own look changes): it fills its background over the
// clean buttons, so it must paint them again, and they stay its children, once each.
TEST_F(ControlsTest, ControlBarInvalidatedAloneStillShowsItsButtons) {
    ColourScheme scheme;
    scheme.background = Rgb{210, 210, 250};
    ProbeBar& bar = host().add<ProbeBar>(Rect{0, 100, 400, 30});
    bar.set_colours(scheme);
    bar.add_items(3);
    host().relayout();
    const FontSizes sizes = font_sizes();
    const int cell = sizes.cell;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        bar.invalidate(true);
        host().repaint_now();
        EXPECT_FALSE(bar.probes[1]->has_flag(Control::dirty));
        EXPECT_EQ(at(cell + 3, 103), (Rgb{0, 0, 0}));                               // the second button's outline
        EXPECT_EQ(at(cell + cell / 2, 100 + sizes.bar - 6), (Rgb{240, 240, 240}));  // its face
        EXPECT_EQ(at(cell - 1, 115), scheme.background);                            // the gap between the cells
        std::vector<Control*> children;
        for (Control* child = bar.first_child; child != nullptr && children.size() < 10; child = child->next_sibling)
            children.push_back(child);
        EXPECT_EQ(children, (std::vector<Control*>{bar.probes[0].get(), bar.probes[1].get(), bar.probes[2].get()}));
    }
    backend->click(handle(), pf::Point{cell + cell / 2, 115});
    EXPECT_EQ(host().commands, std::vector<Control*>{bar.probes[1].get()});
}

TEST_F(ControlsTest, ControlBarPassesTheMouseOnlyToTheItemUnderIt) {
    ProbeBar& bar = host().add<ProbeBar>(Rect{0, 0, 500, 30});
    bar.add_items(3);
    host().relayout();

    // In the gap between the first two cells, and right of the last one: no item is reached.
    const int cell = font_sizes().cell;
    for (const pf::Point at : {pf::Point{cell - 1, 15}, pf::Point{400, 15}}) {
        backend->click(handle(), at);
        for (auto& probe : bar.probes)
            EXPECT_TRUE(probe->seen.empty());
    }
    EXPECT_TRUE(host().commands.empty());

    // Inside the second item a press (and a hover) arrive twice, through the tree and through the
    // bar; the click still fires one command.
    ProbeButton& second = *bar.probes[1];
    backend->move_pointer(handle(), pf::Point{cell + cell / 2, 15});
    EXPECT_EQ(second.count(MouseAction::hover), 2);
    backend->press();
    EXPECT_EQ(second.count(MouseAction::press), 2);
    backend->release();
    EXPECT_EQ(second.count(MouseAction::release), 1);
    EXPECT_EQ(host().commands, std::vector<Control*>{&second});
    EXPECT_TRUE(bar.probes[0]->seen.empty());
    EXPECT_TRUE(bar.probes[2]->seen.empty());
}

}  // namespace
}  // namespace Winlet::testing
