// The gallery's button bar: captions, tooltips and the cell order.

#include "gallery_bar.h"

namespace Gallery {

GalleryBar::GalleryBar() {
    run.configure(L"Run", L"Counts the clicks", true);
    latch.configure(L"Latch", L"Stays down until clicked again", true);
    // The caption fits a Run button that is enabled; GalleryWindow swaps it with "Enable Run" as
    // it flips the state.
    toggle.configure(L"Disable Run", L"Disables or enables Run", true);
    open.configure(L"Open Text", L"Opens a window with a long text", true);
    start.configure(L"Start", L"Starts the animation", true);
    stop.configure(L"Stop", L"Stops the animation", true);
    // The order here is the order in the list. The pointers refer to members of this bar, so they
    // hold only while the bar lives and stays in place.
    for (Winlet::Control* item : {static_cast<Winlet::Control*>(&run), static_cast<Winlet::Control*>(&latch),
                                  static_cast<Winlet::Control*>(&toggle), static_cast<Winlet::Control*>(&open),
                                  static_cast<Winlet::Control*>(&start), static_cast<Winlet::Control*>(&stop)})
        item_list->push_back(item);
}

}  // namespace Gallery
