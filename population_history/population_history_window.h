#pragma once
// The Population History view, "History view": the compressed view of the whole run with its cursor
// bar over the scrolling view at one pixel per encounter, the two scales with the range buttons, the
// "<<" button that switches between following the live feed and a saved position, and the two info
// bars. The Dog Action window opens it as an owned window and feeds it after model steps.

#include <cstdint>

#include "model/dog_model.h"
#include "population_history/compressed_history_diagram.h"
#include "population_history/cursor_bar.h"
#include "population_history/info_bars.h"
#include "population_history/scale_controls.h"
#include "population_history/scrolling_history_diagram.h"
#include "winlet/controls/button.h"
#include "winlet/toolkit/window.h"

namespace Packlead::PopulationHistory {

class PopulationHistoryWindow final : public Winlet::Window {
public:
    explicit PopulationHistoryWindow(HistoryLog* history);
    ~PopulationHistoryWindow() override;

    HistoryLog* history;
    GuiBits::TopInfoBar top_bar;
    GuiBits::BottomInfoBar bottom_bar;
    GuiBits::ScaleControl scale_control;
    GuiBits::ScaleDisplay compressed_scale;
    GuiBits::ScaleDisplay scrolling_scale;
    GuiBits::EmptyPane filler_top;
    GuiBits::EmptyPane filler_bottom;
    Winlet::Button sync_button;
    // The scrolling view's right edge saved when "<<" switched it to following.
    std::int32_t saved_right_edge = 0;
    CompressedHistoryDiagram compressed_view;
    CursorBar cursor_bar;
    ScrollingHistoryDiagram scrolling_view;

    // The scheme of the buttons: "<<", the range buttons and "Back to Action".
    static const Winlet::ColourScheme button_scheme;
    // When the top bar was last repainted by the live feed, shared by all history windows.
    static std::uint32_t last_top_bar_refresh;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    bool on_command(Winlet::CommandEvent* event) override;
    // follow_changed and opened.
    bool on_notify(Winlet::NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;

    // The live feed from the Dog Action window after model steps; returns true.
    bool live_update(bool force);
    // The history was cleared for a new run: shows the new run from its start, following, with
    // nothing of the old one left in any buffer, and repaints now.
    void restart();
};

}  // namespace Packlead::PopulationHistory
