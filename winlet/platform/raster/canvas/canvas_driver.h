#pragma once
// The raster driver of the browser build: images in the program's own memory, ellipses, rounded
// rectangles and wide pens drawn by hand as pixel spans (raster/spans/, the same pixels as the
// Cairo driver's), and text through the canvas 2D API of the page.
//
// Text: each line is laid out by the canvas in the page's web font (DejaVu Sans, shipped with the
// site, so that a page measures the same in every browser), one character at a time with its advance
// rounded to whole pixels, as Pango lays out with hinted metrics; the line height is the font's
// ascent and descent, each rounded up. The grey coverage the canvas draws is read back once per font
// and text and kept, and laid over the image in the text colour.
//
// Only platform code includes this header.

#include <string>

#include "winlet/platform/core/raster_driver.h"
#include "winlet/platform/core/types.h"

namespace Winlet::platform::canvas {

// The CSS font of a description, as the canvas is given it ("bold 10pt "DejaVu Sans"").
std::string css_font(const FontSpec& spec);

}  // namespace Winlet::platform::canvas
