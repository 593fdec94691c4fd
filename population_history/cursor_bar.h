#pragma once
// The bar under the compressed view: a white cursor whose width and position mark the part of the
// history the scrolling view shows. Dragging the cursor moves the scrolling view; dragging anywhere
// else on the bar makes it follow the live feed again.

#include <cstdint>

#include "model/dog_model.h"
#include "winlet/toolkit/control.h"

namespace Packlead::PopulationHistory {

class ScrollingHistoryDiagram;

class CursorBar final : public Winlet::Control {
public:
    CursorBar(const HistoryLog* history, ScrollingHistoryDiagram* scrolling_view);
    ~CursorBar() override;

    const HistoryLog* history;
    ScrollingHistoryDiagram* scrolling_view;
    // The white cursor and the grey handle around it as last drawn; the handle is the grab area.
    Winlet::Rect cursor;
    Winlet::Rect handle;
    std::int32_t last_x = 0;
    std::int32_t last_delta = 0;
    // At the press: the distance from the pointer to the cursor's right edge.
    std::int32_t grab_distance = 0;
    // The press landed on the handle and the button is still down.
    bool dragging = false;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    void on_mouse(Winlet::MouseAction action, std::int32_t x, std::int32_t y) override;
};

}  // namespace Packlead::PopulationHistory
