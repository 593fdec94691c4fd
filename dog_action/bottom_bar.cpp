// BottomBar: the reset controls, the population statistics and the view toggles in their cells,
// with the two composites that share a cell (the initial-population edit with its label, and OK
// with Cancel).

#include "dog_action/bottom_bar.h"

#include <cstdint>
#include <vector>

#include "winlet/platform/platform.h"

namespace Packlead::DogAction::GuiBits {

namespace pf = Winlet::platform;

namespace {

// trunc(w x tenths / 10) without floating point; the division truncates toward zero. The product
// is taken in 64 bits so that no cell width can overflow it.
std::int32_t tenths_of(std::int32_t w, std::int32_t tenths) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(w) * tenths / 10);
}

}  // namespace

BottomBar::OkCancelControl::OkCancelControl() {
    first_button.configure(L"OK", L"Confirm OK to reset model.", true);
    second_button.configure(L"Cancel", L"Cancel resetting of model.", true);
}

BottomBar::OkCancelControl::~OkCancelControl() = default;

void BottomBar::OkCancelControl::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    // OK takes 40 % of the cell less a 2 px gap, Cancel the other 60 %.
    const std::int32_t ok_width = tenths_of(area.w, 4);
    first_button.paint_child(canvas, Winlet::Rect{area.x, area.y, ok_width - 2, area.h}, this);
    second_button.paint_child(canvas, Winlet::Rect{area.x + ok_width, area.y, tenths_of(area.w, 6), area.h}, this);
}

BottomBar::AnnotatedEdit::AnnotatedEdit() = default;

BottomBar::AnnotatedEdit::~AnnotatedEdit() {
    // The edit box refers back to the edit field as its user data, so it goes while the field is
    // still whole. Its handle is cleared as well, so that the field's own destructor finds nothing
    // left to destroy.
    pf::destroy_window(edit.native->window);
    edit.native->window = nullptr;
}

void BottomBar::AnnotatedEdit::set_annotation(const std::wstring& label_text, const std::wstring& tooltip_text,
                                              std::uint32_t edit_style) {
    edit.configure(std::wstring{}, tooltip_text, true, edit_style);
    label.configure(label_text, tooltip_text, false);
    edit.invalidate(true);
}

void BottomBar::AnnotatedEdit::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    // The label on the left half, the edit field on the right half.
    const std::int32_t half = area.w / 2;
    label.paint_child(canvas, Winlet::Rect{area.x, area.y, half, area.h}, this);
    edit.paint_child(canvas, Winlet::Rect{area.x + half, area.y, half, area.h}, this);
}

BottomBar::BottomBar() {
    std::vector<Winlet::Control*>& cells = *item_list;

    // Reset, the initial population and OK/Cancel start unusable: the Dog Action window enables
    // them whenever the animation is stopped.
    reset_button.configure(L"Reset", L"Reset and run afresh", true);
    cells.push_back(&reset_button);
    reset_button.set_enabled(false);

    initial_edit.set_annotation(L"Initial", L" Initial dog population", pf::es_number | pf::es_right);
    cells.push_back(&initial_edit);
    // set_enabled does not reach the edit box; an edit box made later is created disabled anyway.
    initial_edit.edit.set_enabled(false);
    if (const pf::WindowHandle box = initial_edit.edit.handle(); box != nullptr) pf::enable_window(box, false);

    ok_cancel.configure(L"", L" OK/Cancel reset", false);
    cells.push_back(&ok_cancel);
    ok_cancel.first_button.set_enabled(false);
    ok_cancel.second_button.set_enabled(false);

    current_text.configure(L"Curr. ---", L"Current dog population", false);
    cells.push_back(&current_text);
    average_text.configure(L"Ave. ---", L"Average (mean) dog population", false);
    cells.push_back(&average_text);
    minimum_text.configure(L"Min. ---", L"Minimum dog population", false);
    cells.push_back(&minimum_text);
    maximum_text.configure(L"Max. ---", L"Maximum dog population", false);
    cells.push_back(&maximum_text);
    encounters_label.configure(L"encounters", L"Number of encounters executed", false);
    cells.push_back(&encounters_label);
    encounters_text.configure(L" --- ", L"Number of encounters executed", false);
    cells.push_back(&encounters_text);

    keys_button.configure(L"Keys/Info.", L"Show meaning of coloured squares and decals", true);
    cells.push_back(&keys_button);
    history_button.configure(L"Show history", L"Show detailed population history", true);
    cells.push_back(&history_button);
}

BottomBar::~BottomBar() = default;

}  // namespace Packlead::DogAction::GuiBits
