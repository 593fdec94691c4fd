#pragma once
// A caption centred on the scheme's background. Not focusable; reacts to no event.

#include "winlet/toolkit/control.h"

namespace Winlet {

class StaticText : public Control {
public:
    StaticText();

    void paint(Canvas& canvas, const Rect& area) override;
};

}  // namespace Winlet
