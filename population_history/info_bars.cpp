// The small panes of the history view and its two information bars: the description of the
// compressed view on top, and below the scroll scale text, the colour key of the reasons for a change
// and the button back to the Dog Action window.

#include "population_history/info_bars.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "winlet/drawing/os_state.h"
#include "winlet/platform/platform.h"

namespace Packlead::PopulationHistory::GuiBits {

namespace pf = Winlet::platform;

namespace {

constexpr Winlet::Rgb pane_background{240, 240, 205};
// The opening of the compressed view's description, which never changes once it is shown.
constexpr std::wstring_view fixed_opening = L"Full History view: all ";

// The width of a text in the toolkit font, measured on a screen device context.
std::int32_t screen_text_width(std::wstring_view text) {
    const pf::DcHandle screen = pf::get_dc(nullptr);
    const pf::FontHandle previous_font = pf::select_object(screen, Winlet::_internal::toolkit_font());
    const pf::Size size = pf::text_extent(screen, text);
    pf::select_object(screen, previous_font);
    pf::release_dc(nullptr, screen);
    return size.w;
}

// An empty or inverted area has nothing to show; the platform would turn an inverted rectangle
// round and paint outside the pane.
bool empty(const Winlet::Rect& area) { return area.w <= 0 || area.h <= 0; }

}  // namespace

void CentredTextPane::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    if (empty(area)) return;
    canvas.fill(area, pane_background);
    canvas.draw_text(text, area, pf::dt_vcenter);
}

void EmptyPane::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    if (empty(area)) return;
    canvas.fill(area, pane_background);
}

TopInfoBar::TopInfoBar() = default;

TopInfoBar::~TopInfoBar() = default;

// The caption is centred, so its fixed opening lies where the text's width puts it. The strip under
// the opening keeps what the last paint drew there only when that paint drew the opening at the
// same place in the same area; a text that appears, moves or starts differently is drawn whole, so
// that no part of an older picture stays behind in the strip.
void TopInfoBar::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    caption.rect = area;
    const pf::DcHandle dc = canvas.dc();
    std::int32_t opening_left = -1;
    if (area.w > 4 && caption.text.starts_with(fixed_opening)) {
        // The same centring as the caption's own draw_text.
        const std::int32_t width = std::min(area.w - 4, pf::text_extent(dc, caption.text).w);
        opening_left = area.x + (area.w - width) / 2;
    }
    const bool opening_in_place =
        !canvas.full && opening_left >= 0 && opening_left == painted_opening_left && !area.differs(painted_area);
    painted_area = area;
    painted_opening_left = opening_left;
    if (!opening_in_place) {
        caption.paint(canvas, area);
        return;
    }
    const std::int32_t opening = pf::text_extent(dc, fixed_opening).w;
    const Winlet::ClipScope saved(canvas);
    pf::exclude_clip_rect(dc, opening_left, area.y, opening_left + opening, area.y + area.h);
    caption.paint(canvas, area);
}

void BottomInfoBar::ColorKeyPane::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    if (empty(area)) return;
    const pf::DcHandle dc = canvas.dc();
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t h = area.h;
    canvas.fill(area, pane_background);
    // The swatch is outlined with whatever pen the context has.
    const pf::BrushHandle brush = pf::create_solid_brush(colour.value());
    const pf::BrushHandle previous_brush = pf::select_object(dc, brush);
    pf::rectangle(dc, x + 6, y + 4, x + h - 6, y + h - 4);
    pf::select_object(dc, previous_brush);
    pf::delete_object(brush);
    canvas.draw_text(label, Winlet::Rect{x + h - 6, y + 4, area.w - h + 12, h - 8}, pf::dt_vcenter);
}

BottomInfoBar::BottomInfoBar()
    : newborn_key(Winlet::Rgb{0, 255, 0}, L"newborn dogs"),
      fight_key(Winlet::Rgb{255, 0, 0}, L"killed in fight"),
      old_age_key(Winlet::Rgb{125, 0, 80}, L"died of old age") {
    back_button.configure(L"Back to Action", L"Show Dog Action Window", false);
    scroll_label.text = L"<--- Scrollable view @ 1 pixel = 1 encounter ---> ";
    reason_label.text = L"Reason for last change:";
}

BottomInfoBar::~BottomInfoBar() = default;

void BottomInfoBar::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t h = area.h;
    // A bar narrower than its fixed parts places them partly left of its own left edge; the clip
    // keeps them inside the bar.
    const Winlet::ClipScope clipped(canvas, area);

    canvas.fill(area, pane_background);

    // From right to left: the button with a 25 px margin on its right, the three keys, the reason
    // label, and whatever is left for the scroll label.
    const std::int32_t button_width = Winlet::standard_label_size().w;
    std::int32_t rest = area.w - (button_width + 25);
    // The button repaints on its own too (hover), outside this clip; so its rectangle itself is
    // kept inside the bar.
    const std::int32_t button_left = std::max(rest, 0);
    const std::int32_t button_right = std::max(rest + button_width, button_left);
    const Winlet::Rect button{x + button_left, y + 3, button_right - button_left, std::max(h - 6, 0)};
    back_button.paint_child(canvas, button, this);

    for (ColorKeyPane* key : {&old_age_key, &fight_key, &newborn_key}) {
        const std::int32_t width = screen_text_width(key->label) + 2 * h;
        rest -= width;
        key->rect = Winlet::Rect{x + rest, y, width, h};
        key->paint(canvas, key->rect);
    }

    const std::int32_t reason_width = screen_text_width(reason_label.text) + 5;
    rest -= reason_width;
    reason_label.rect = Winlet::Rect{x + rest, y, reason_width, h};
    reason_label.paint(canvas, reason_label.rect);

    scroll_label.rect = Winlet::Rect{x, y, rest, h};
    scroll_label.paint(canvas, scroll_label.rect);
}

}  // namespace Packlead::PopulationHistory::GuiBits
