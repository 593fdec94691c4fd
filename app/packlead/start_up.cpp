/*
 * Puts the program's window identity and colours into two process-wide toolkit singletons, which
 * windows opened afterwards draw on.
 */
#include "app/packlead/start_up.h"

#include "winlet/toolkit/display_system.h"

namespace Packlead {

void prepare_toolkit(AppIcon& icon) {
    Winlet::_internal::OsState::instance().class_name = L"CanvasHost";
    Winlet::DisplaySystem& display = Winlet::DisplaySystem::instance();
    display.app_name = L"Packlead>*";
    display.app_icon = &icon;
    // Drawing needs a working platform backend, so main installs one before this runs.
    icon.realise();
    display.default_scheme = Winlet::ColourScheme{{80, 80, 120},   {180, 180, 180}, {255, 255, 255},
                                                  {240, 240, 240}, {240, 240, 240}, {240, 240, 240}};
}

}  // namespace Packlead
