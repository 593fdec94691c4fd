// ControlBar: the cell layout and the passing on of the mouse to the item under the pointer.

#include "winlet/controls/control_bar.h"

namespace Winlet {

ControlBar::ControlBar() : item_list(&items) {}

ControlBar::~ControlBar() = default;

void ControlBar::paint(Canvas& canvas, const Rect& area) {
    canvas.fill(area, scheme().background);
    // Cells are as wide as a sample caption and as high as a bar, whatever the captions are; the
    // bar's own height only sets the margin around each item.
    cell_width = platform::text_extent(canvas.dc(), samples::cell).w;
    const std::int32_t cell_height = bar_height(canvas);
    const std::int32_t margin = area.h / 8;
    Rect cell{area.x + margin, area.y + margin, cell_width - 2 * margin, cell_height - 2 * margin};
    for (Control* item : items) {
        item->paint_child(canvas, cell, this);
        cell.x += cell_width;
    }
}

void ControlBar::on_mouse(MouseAction action, std::int32_t x, std::int32_t y) {
    // Before the first paint (or with a font that measures nothing) there are no cells to hit.
    if (cell_width <= 0 || x < rect.x) return;
    const std::size_t index = static_cast<std::size_t>((x - rect.x) / cell_width);
    if (index >= items.size()) return;
    // The item itself decides whether the point is inside it: a point in the gap between two
    // items reaches none of them.
    items[index]->dispatch_mouse(action, x, y);
}

}  // namespace Winlet
