#pragma once
// The vertical scale of the history view: the two buttons that change the range both diagrams show,
// and the column of population numbers beside a diagram.

#include "winlet/controls/button.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/pane.h"

namespace Packlead::PopulationHistory::GuiBits {

// Two stacked buttons, ">" over "<", that multiply or divide `range` by 1.4. It owns the range.
class ScaleControl final : public Winlet::Control {
public:
    ScaleControl();
    ~ScaleControl() override;

    Winlet::Button increase_button;
    Winlet::Button decrease_button;
    // The population shown over the full height of a diagram.
    double range = 110.0;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    // Changes the range for either button and lets the command go on to the window (false).
    bool on_command(Winlet::CommandEvent* event) override;
};

// The population numbers beside a diagram, spaced by the range.
class ScaleDisplay final : public Winlet::Pane {
public:
    explicit ScaleDisplay(const ScaleControl* scale_control) : scale_control(scale_control) {}

    const ScaleControl* scale_control;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
};

}  // namespace Packlead::PopulationHistory::GuiBits
