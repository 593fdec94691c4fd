// DogInfoWin: the followed dog's status on a pale yellow ground.

#include "dog_action/dog_info_win.h"

namespace Packlead::DogAction {

namespace pf = Winlet::platform;

DogInfoWin::DogInfoWin() { style = info_style; }

DogInfoWin::~DogInfoWin() = default;

void DogInfoWin::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    canvas.fill(area, Winlet::Rgb{255, 255, 220});
    // Left-aligned from the top; each CR LF starts a new line.
    const pf::Bounds text_box{area.x + 4, area.y + 4, area.x + area.w - 4, area.y + area.h - 4};
    pf::draw_text(canvas.dc(), status_text, text_box, pf::dt_left);
}

bool DogInfoWin::on_notify(Winlet::NotifyCode code, std::intptr_t, std::int32_t, std::int32_t) {
    if (code == Winlet::notify::opened) {
        // The small title bar shows the window's own title without the application name.
        title = L"Dog info.";
        pf::set_window_text(handle(), title);
        // The Dog Action window's keys keep working while this window has the keyboard focus.
        copy_owner_shortcuts();
    }
    return false;
}

}  // namespace Packlead::DogAction
