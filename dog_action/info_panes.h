#pragma once
// The keys of the Dog Action diagram: the colours of packleads (top pane), of the other dogs
// (bottom pane) and the letters and rings of an encounter (right pane). Fixed texts only; the
// colours are those the diagram uses.

#include <cstdint>
#include <string_view>

#include "winlet/drawing/drawing.h"

namespace Packlead::DogAction {

// A 20 x 20 square of colour and its caption right of it; returns the x of the next key.
std::int32_t draw_colour_key(Winlet::Canvas& canvas, std::int32_t x, std::int32_t y, std::wstring_view caption,
                             Winlet::Rgb colour);
// An empty 20 x 20 frame holding the letter, ringed 10 px wide in colour, and its caption; returns
// the y of the next key.
std::int32_t draw_decal_key(Winlet::Canvas& canvas, std::int32_t x, std::int32_t y, std::wstring_view caption,
                            Winlet::Rgb colour, std::wstring_view letter);

// The paints of the three panes, each into its rectangle.
void paint_top_info(Winlet::Canvas& canvas, const Winlet::Rect& area);
void paint_bottom_info(Winlet::Canvas& canvas, const Winlet::Rect& area);
void paint_right_info(Winlet::Canvas& canvas, const Winlet::Rect& area);

}  // namespace Packlead::DogAction
