// The text window: a heading above the text view, which takes the rest of the client area.

#include "text_window.h"

#include <string>

namespace Gallery {

namespace {

// Long enough to need the scroll bar.
std::wstring long_text() {
    std::wstring text =
        L"This window is owned by the gallery's main window: it stays above it and closes with it.\r\n\r\n"
        L"The text below lives in a read-only, multi-line native text view that scrolls vertically. "
        L"The toolkit lays it out and paints its frame like any other control, and the view handles "
        L"its own keys, selection and scrolling.\r\n\r\n";
    for (int i = 1; i <= 30; ++i)
        text += L"Line " + std::to_wstring(i) + L" of the long text.\r\n";
    return text;
}

}  // namespace

TextWindow::TextWindow() {
    rect.set(Winlet::platform::cw_usedefault, 0, 420, 280);
    heading.text = L"A long text in an EditView";
    view.configure(long_text(), L"", true);
}

void TextWindow::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    canvas.fill(area, scheme().background);
    const std::int32_t line = Winlet::bar_height(canvas);
    heading.paint_child(canvas, Winlet::Rect{8, 4, area.w - 16, line}, this);
    view.paint_child(canvas, Winlet::Rect{8, 4 + line, area.w - 16, area.h - line - 12}, this);
}

}  // namespace Gallery
