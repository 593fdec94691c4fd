#pragma once
// An icon drawn at run time: a derived class paints the picture, realise turns it into a native icon.

#include <memory>

#include "winlet/drawing/drawing.h"
#include "winlet/drawing/os_state.h"

namespace Winlet {

class Icon {
public:
    Icon();
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;

    // Draws the picture into area of the canvas.
    virtual void paint(Canvas& canvas, const Rect& area) = 0;

    // Makes the native icon from two paints (a 32 x 32 colour image and a 32 x 32 mask image) unless
    // it exists already.
    void realise();

    // A native icon of the picture at size x size, made as realise makes the window icon: the
    // picture, and the same drawing painted again as its mask (white there is transparent). The
    // caller destroys it; null if the platform could not make it.
    platform::IconHandle draw(int size);

    // The native icon (null until realised, or if the platform could not make it).
    std::unique_ptr<_internal::win_icon_parms> parms;

protected:
    // The owner destroys the icon as the derived object it made (the application keeps its icon on
    // the stack). The destructor is not virtual, so it is protected: deleting a derived icon through
    // an Icon pointer does not compile.
    ~Icon();
};

}  // namespace Winlet
