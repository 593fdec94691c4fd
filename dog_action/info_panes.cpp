// The key panes of the Dog Action diagram: colour squares for the packleads and the other dogs, and
// the letters and rings with which the diagram marks an encounter.

#include "dog_action/info_panes.h"

#include <algorithm>

#include "winlet/drawing/os_state.h"
#include "winlet/platform/platform.h"

namespace Packlead::DogAction {

namespace pf = Winlet::platform;

namespace {

constexpr Winlet::Rgb pane_background{240, 240, 205};

// The caption of a key: left-aligned from the top, its CR LF pairs breaking the lines.
void draw_caption(Winlet::Canvas& canvas, std::wstring_view caption, pf::Bounds box) {
    pf::draw_text(canvas.dc(), caption, box, pf::dt_left);
}

}  // namespace

std::int32_t draw_colour_key(Winlet::Canvas& canvas, std::int32_t x, std::int32_t y, std::wstring_view caption,
                             Winlet::Rgb colour) {
    const pf::DcHandle dc = canvas.dc();
    // The square's outline comes from the context's current pen.
    const pf::BrushHandle brush = pf::create_solid_brush(colour.value());
    const pf::BrushHandle previous_brush = pf::select_object(dc, brush);
    pf::rectangle(dc, x + 5, y + 5, x + 25, y + 25);
    pf::select_object(dc, previous_brush);
    pf::delete_object(brush);
    // Three lines of the desktop font may need more than the 45 px the key was laid out for; the
    // box grows to its text, so that the last line is not cut off (the panes are taller than that).
    const std::int32_t text_height = pf::text_extent(dc, caption).h;
    draw_caption(canvas, caption, {x + 30, y + 3, x + 180, y + 3 + std::max(45, text_height)});
    return x + 180;
}

std::int32_t draw_decal_key(Winlet::Canvas& canvas, std::int32_t x, std::int32_t y, std::wstring_view caption,
                            Winlet::Rgb colour, std::wstring_view letter) {
    const pf::DcHandle dc = canvas.dc();
    // An empty frame: the pane's background and the letter show through it.
    const pf::BrushHandle previous_brush = pf::select_object(dc, Winlet::_internal::OsState::instance().null_brush);
    pf::rectangle(dc, x + 5, y + 5, x + 25, y + 25);
    pf::select_object(dc, previous_brush);
    if (!letter.empty()) canvas.draw_text(letter, Winlet::Rect{x + 5, y + 5, 20, 20}, pf::dt_center);

    // The disc is drawn with the frame cut out of the clip, which leaves a ring 10 px wide around
    // the frame: the same ring the diagram draws around a dog in an encounter.
    const Winlet::ClipScope saved(canvas);
    pf::exclude_clip_rect(dc, x + 5, y + 5, x + 25, y + 25);
    const pf::BrushHandle brush = pf::create_solid_brush(colour.value());
    const pf::BrushHandle replaced_brush = pf::select_object(dc, brush);
    pf::ellipse(dc, x - 5, y - 5, x + 35, y + 35);
    pf::select_object(dc, replaced_brush);
    pf::delete_object(brush);
    draw_caption(canvas, caption, {x + 40, y, x + 190, y + 45});
    return y + 45;
}

void paint_top_info(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    canvas.fill(area, pane_background);
    const std::int32_t x1 =
        draw_colour_key(canvas, x, y, L"newbie packlead\r\nnever argues\r\nno fights", Winlet::Rgb{250, 250, 250});
    // The key shows pure red; the diagram shades fertile packleads towards it.
    const std::int32_t x2 =
        draw_colour_key(canvas, x1, y, L"fertile packlead\r\ndefends self at\r\n0.75 strength", Winlet::Rgb{255, 0, 0});
    // The hint is centred between the second key and the pane's right edge, so that it never
    // reaches into the right pane; a pane too narrow for it shows no hint.
    const std::int32_t hint_x = x2 + 5;
    const Winlet::Rect hint_box{hint_x, y, std::max(0, x + area.w - hint_x), area.h};
    canvas.draw_text(L"Click on a dog to see and follow its status.", hint_box, pf::dt_center);
}

void paint_bottom_info(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    canvas.fill(area, pane_background);
    draw_colour_key(canvas, x, y, L"dog or trooper\r\nnever argues\r\nno fights", Winlet::Rgb{200, 200, 200});
    draw_colour_key(canvas, x + 180, y, L"seasoned trooper\r\ndefends boss at\r\n0.85 strength",
                    Winlet::Rgb{250, 250, 100});
    draw_colour_key(canvas, x + 360, y, L"super trooper\r\ndefends boss 0.80\r\nattacks boss 0.85",
                    Winlet::Rgb{255, 180, 100});
}

void paint_right_info(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    const std::int32_t x = area.x;
    const std::int32_t y = area.y;
    const std::int32_t w = area.w;
    // Everything is clipped to the pane: the texts below reach 15 px past its right edge, and a
    // pane less than 390 px tall loses its lowest keys.
    const Winlet::ClipScope clipped(canvas, area);

    canvas.fill(area, pane_background);
    draw_caption(canvas, L"Current encounter", {x + 15, y + 25, x + w + 15, y + 45});
    draw_decal_key(canvas, x + 15, y + 50, L"Proposer. The\r\ndominant dog", Winlet::Rgb{0, 255, 0}, L"P");
    draw_decal_key(canvas, x + 15, y + 95, L"Replier. The\r\nother dog", Winlet::Rgb{0, 255, 0}, L"R");
    draw_caption(canvas, L"When it turns\r\nto a fight.", {x + 15, y + 145, x + w + 15, y + 190});
    draw_decal_key(canvas, x + 15, y + 185, L"Victor.\r\nThe winner", Winlet::Rgb{0, 0, 255}, L"");
    draw_decal_key(canvas, x + 15, y + 230, L"Defeated.\r\nKilled", Winlet::Rgb{255, 0, 0}, L"");
    draw_caption(canvas, L"Also", {x + 15, y + 280, x + w + 15, y + 305});
    draw_decal_key(canvas, x + 15, y + 300, L"New born dog.", Winlet::Rgb{255, 255, 255}, L"");
    draw_decal_key(canvas, x + 15, y + 345, L"Dies of old age.", Winlet::Rgb{125, 0, 80}, L"");
}

}  // namespace Packlead::DogAction
