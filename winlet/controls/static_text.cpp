// StaticText: a background and a centred caption.

#include "winlet/controls/static_text.h"

namespace Winlet {

StaticText::StaticText() = default;

void StaticText::paint(Canvas& canvas, const Rect& area) {
    canvas.fill(area, scheme().background);
    // The caption is drawn in the context's current text colour, so a parent's paint may choose it.
    canvas.draw_text(text, area, platform::dt_center);
}

}  // namespace Winlet
