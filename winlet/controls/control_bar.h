#pragma once
// A horizontal strip of equally wide cells, one control per cell, sized from the font. A derived bar
// appends its controls (its own members) through item_list; the bar lays them out, paints them and
// passes the mouse on to the control under the pointer.

#include <cstdint>
#include <vector>

#include "winlet/toolkit/control.h"

namespace Winlet {

class ControlBar : public Control {
public:
    ControlBar();
    // Releases the list; the items belong to the derived bar and are not deleted here.
    ~ControlBar() override;

    // One control per cell, left to right; not owned.
    std::vector<Control*> items;
    // The list in use, always items.
    std::vector<Control*>* item_list;
    // The width of every cell, gaps included; measured by every paint.
    std::int32_t cell_width = 0;

    void paint(Canvas& canvas, const Rect& area) override;
    void on_mouse(MouseAction action, std::int32_t x, std::int32_t y) override;
};

}  // namespace Winlet
