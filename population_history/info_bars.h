#pragma once
// The top and bottom lines of the history view and the small panes they are made of.

#include <cstdint>
#include <string>
#include <utility>

#include "winlet/controls/button.h"
#include "winlet/drawing/drawing.h"
#include "winlet/toolkit/control.h"
#include "winlet/toolkit/pane.h"

namespace Packlead::PopulationHistory::GuiBits {

// A filled pane showing one text, centred.
class CentredTextPane final : public Winlet::Pane {
public:
    std::wstring text;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
};

// A filled pane with nothing in it.
class EmptyPane final : public Winlet::Pane {
public:
    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
};

// The top line: the description of the compressed view. Between full redraws the fixed start of
// the text is not repainted while it stays where the last paint put it.
class TopInfoBar final : public Winlet::Control {
public:
    TopInfoBar();
    ~TopInfoBar() override;

    CentredTextPane caption;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;

private:
    // Where the last paint drew the text: its area and the text's left end, or -1 when that text
    // did not start with the fixed opening.
    Winlet::Rect painted_area;
    std::int32_t painted_opening_left = -1;
};

// The bottom line, laid out from right to left: the "Back to Action" button, the three colour keys
// of the reasons for a change, "Reason for last change:" and the scroll scale text.
class BottomInfoBar final : public Winlet::Control {
public:
    // One colour swatch with its label.
    class ColorKeyPane final : public Winlet::Pane {
    public:
        ColorKeyPane(Winlet::Rgb colour, std::wstring label) : colour(colour), label(std::move(label)) {}

        Winlet::Rgb colour;
        std::wstring label;

        void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    };

    BottomInfoBar();
    ~BottomInfoBar() override;

    Winlet::Button back_button;
    CentredTextPane scroll_label;
    CentredTextPane reason_label;
    ColorKeyPane newborn_key;
    ColorKeyPane fight_key;
    ColorKeyPane old_age_key;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
};

}  // namespace Packlead::PopulationHistory::GuiBits
