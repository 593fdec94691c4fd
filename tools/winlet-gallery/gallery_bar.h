#pragma once
// The gallery's row of buttons along the top of its main window.

#include "winlet/controls/button.h"
#include "winlet/controls/control_bar.h"

namespace Gallery {

class GalleryBar final : public Winlet::ControlBar {
public:
    GalleryBar();

    Winlet::Button run;     // counts its clicks
    Winlet::Button latch;   // stays down until it is clicked again
    Winlet::Button toggle;  // disables and enables Run
    Winlet::Button open;    // opens the text window
    Winlet::Button start;   // starts the animation
    Winlet::Button stop;    // stops it
};

}  // namespace Gallery
