#pragma once
// Something that can paint itself into a rectangle.

#include "winlet/drawing/drawing.h"

namespace Winlet {

// A Pane that is not a Control gets no events and is not linked into the control tree: it is a
// member of the object that paints it, which calls its paint with an area directly. It is never
// deleted through a Pane pointer, hence the protected, non-virtual destructor.
class Pane {
public:
    Rect rect;

    virtual void paint(Canvas& canvas, const Rect& area) = 0;

protected:
    Pane() = default;
    ~Pane() = default;
    Pane(const Pane&) = default;
    Pane& operator=(const Pane&) = default;
};

}  // namespace Winlet
