#pragma once
// The gallery's owned window: a long text in a read-only, scrolling view.

#include "winlet/edit_view.h"
#include "winlet/static_text.h"
#include "winlet/window.h"

namespace Gallery {

class TextWindow final : public Winlet::Window {
public:
    TextWindow();

    Winlet::StaticText heading;
    Winlet::EditView view;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
};

}  // namespace Gallery
