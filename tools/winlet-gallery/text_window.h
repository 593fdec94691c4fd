#pragma once
// The gallery's owned window: a long text in a read-only, scrolling view.

#include "winlet/controls/edit_view.h"
#include "winlet/controls/static_text.h"
#include "winlet/toolkit/window.h"

namespace Gallery {

class TextWindow final : public Winlet::Window {
public:
    TextWindow();

    Winlet::StaticText heading;
    Winlet::EditView view;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
};

}  // namespace Gallery
