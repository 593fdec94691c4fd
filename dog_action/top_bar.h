#pragma once
// The bar across the top of the Dog Action window: stop, single step, run, the speed, the delay,
// the two phrases of the current encounter, the encounter filters and the 500000-encounter jump.
// It only builds and lays out its controls; the Dog Action window carries out their commands.

#include "winlet/controls/button.h"
#include "winlet/controls/control_bar.h"
#include "winlet/controls/static_text.h"

namespace Packlead::DogAction::GuiBits {

class TopBar final : public Winlet::ControlBar {
public:
    // Two buttons in one cell, "<<" and ">>", 2 px apart.
    class DoubleButton final : public Winlet::Control {
    public:
        DoubleButton();
        ~DoubleButton() override;

        Winlet::Button first_button;
        Winlet::Button second_button;

        void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    };

    TopBar();
    ~TopBar() override;

    // The cells, left to right.
    Winlet::Button stop_button;
    Winlet::Button step_button;
    Winlet::Button run_button;
    DoubleButton speed_buttons;
    Winlet::StaticText delay_text;
    Winlet::StaticText proposal_text;
    Winlet::StaticText response_text;
    Winlet::StaticText filters_label;
    Winlet::Button boss_changes_button;
    Winlet::Button births_deaths_button;
    Winlet::Button jump_button;
};

}  // namespace Packlead::DogAction::GuiBits
