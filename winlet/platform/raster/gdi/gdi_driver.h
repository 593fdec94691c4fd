#pragma once
// The raster driver of the Windows build: GDI draws text into the images, which are 32-bpp top-down
// DIB sections, so that GDI and the shared pixel code work on the same memory.
//
// Checklist of what it implements (see raster_driver.h):
// - image memory: one DIB section per image (CreateDIBSection, BI_RGB, 32 bpp, top-down);
// - ellipse, round_rect, wide_rectangle and wide_line as spans of pixels written through the DC's
//   clip (spans::SpanShapes, raster/spans/, the base of every raster driver, so that these shapes
//   are the same pixels on every system);
// - the text, on a memory DC with the image selected and the DC's clip selected as a GDI region
//   (kept per DC and image until the clip changes);
// - text_extent and draw_text with DrawTextW (no prefix characters, no tab expansion), fonts made
//   with CreateFontW from their FontSpec and kept with the font;
// - the fallback caption font (Tahoma 8.25 points bold, the caption font of Wine with Tahoma and of
//   the classic Windows look).
//
// Only platform code includes this header (it brings in windows.h).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "winlet/platform/core/dc.h"
#include "winlet/platform/core/objects.h"
#include "winlet/platform/core/raster_driver.h"

namespace Winlet::platform::gdi {

// The DIB section behind an image made by this driver.
HBITMAP bitmap_of(Image& image);

// A new GDI font for a description (the caller deletes it with DeleteObject). Sizes in points at 96
// dots per inch: the height is -round(points * 96 / 72) pixels, the em height without leading.
HFONT create_hfont(const FontSpec& spec);

// UTF-8 (FontSpec::family) and the UTF-16 of the wide functions.
std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);

}  // namespace Winlet::platform::gdi
