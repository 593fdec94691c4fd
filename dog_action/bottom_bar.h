#pragma once
// The bar across the bottom of the Dog Action window: reset with a new initial population and its
// OK/Cancel confirmation, the population statistics, the number of encounters, the keys toggle and
// the history. It only builds and lays out its controls; the Dog Action window carries out their
// commands.

#include <cstdint>
#include <string>

#include "winlet/controls/button.h"
#include "winlet/controls/control_bar.h"
#include "winlet/controls/edit_field.h"
#include "winlet/controls/static_text.h"

namespace Packlead::DogAction::GuiBits {

class BottomBar final : public Winlet::ControlBar {
public:
    // "OK" (40 % of the cell less 2 px) and "Cancel" (60 %) in one cell.
    class OkCancelControl final : public Winlet::Control {
    public:
        OkCancelControl();
        ~OkCancelControl() override;

        Winlet::Button first_button;
        Winlet::Button second_button;

        void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    };

    // A label and an edit field, each half of the cell.
    class AnnotatedEdit final : public Winlet::Control {
    public:
        AnnotatedEdit();
        // Destroys the edit field's native edit box first, then the members.
        ~AnnotatedEdit() override;

        Winlet::StaticText label;
        Winlet::EditField edit;

        // The edit gets an empty text, the tooltip, focusable and the edit style; the label gets
        // the label text and the same tooltip, not focusable.
        void set_annotation(const std::wstring& label_text, const std::wstring& tooltip_text, std::uint32_t edit_style);

        void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    };

    BottomBar();
    ~BottomBar() override;

    // The cells, left to right.
    Winlet::Button reset_button;
    AnnotatedEdit initial_edit;
    OkCancelControl ok_cancel;
    Winlet::StaticText current_text;
    Winlet::StaticText average_text;
    Winlet::StaticText minimum_text;
    Winlet::StaticText maximum_text;
    Winlet::StaticText encounters_label;
    Winlet::StaticText encounters_text;
    Winlet::Button keys_button;
    Winlet::Button history_button;
};

}  // namespace Packlead::DogAction::GuiBits
