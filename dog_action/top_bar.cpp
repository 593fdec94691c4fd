// TopBar: the animation controls in their cells, and the two speed buttons sharing one cell.

#include "dog_action/top_bar.h"

#include <cstdint>
#include <vector>

namespace Packlead::DogAction::GuiBits {

TopBar::DoubleButton::DoubleButton() {
    first_button.configure(L"<<", L"Slower", false);
    second_button.configure(L">>", L"Faster", false);
}

TopBar::DoubleButton::~DoubleButton() = default;

void TopBar::DoubleButton::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    // Each button takes half of the cell; the first gives up 2 px to keep the two apart. Halving an
    // integer truncates toward zero, as the product with 0.5 would.
    const std::int32_t half = area.w / 2;
    first_button.paint_child(canvas, Winlet::Rect{area.x, area.y, half - 2, area.h}, this);
    second_button.paint_child(canvas, Winlet::Rect{area.x + half, area.y, half, area.h}, this);
}

TopBar::TopBar() {
    std::vector<Winlet::Control*>& cells = *item_list;

    stop_button.configure(L"Stop", L"Stop animation", true);
    cells.push_back(&stop_button);
    // The window opens with the animation stopped: Stop shows it, held down and unusable.
    stop_button.set_enabled(false);
    stop_button.state = Winlet::Button::latched;
    stop_button.invalidate(true);

    step_button.configure(L"Single step", L"Single step through animation", true);
    cells.push_back(&step_button);
    run_button.configure(L"Run", L"Run animation", true);
    cells.push_back(&run_button);

    speed_buttons.first_button.configure(L"<<", L"Slower", true);
    speed_buttons.second_button.configure(L">>", L"Faster", true);
    cells.push_back(&speed_buttons);

    delay_text.configure(L"---", L"delay in miiliseconds", false);
    cells.push_back(&delay_text);
    proposal_text.configure(L"---", L"dominant dog\u00B4s proposal", false);
    cells.push_back(&proposal_text);
    response_text.configure(L"---", L"other dog\u00B4s response", false);
    cells.push_back(&response_text);
    filters_label.configure(L"Show only ->", L"Filters that accelerate the display of encounters", false);
    cells.push_back(&filters_label);

    boss_changes_button.configure(L"Boss changes", L"Show only changes of boss", true);
    cells.push_back(&boss_changes_button);
    births_deaths_button.configure(L"Births/deaths", L"Show only births and deaths", true);
    cells.push_back(&births_deaths_button);
    jump_button.configure(L"Jump 500000", L"Run 500000 encounters without updating the screen", true);
    cells.push_back(&jump_button);
}

TopBar::~TopBar() = default;

}  // namespace Packlead::DogAction::GuiBits
