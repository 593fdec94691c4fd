#pragma once
// Device contexts and drawing: memory DCs and bitmaps, pens, brushes, the font, rectangles, ellipses,
// lines, pixels, text, saved states, clip regions and bit-block copies. The same on every backend:
// the core writes fills, 1-px lines, pixels and copies by hand into images and hands ellipses, rounded
// rectangles, wide pens and text to the build's raster driver (raster_driver.h). Part of the
// platform's interface: platform.h includes this header, and callers include platform.h.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "winlet/platform/core/types.h"

namespace Winlet::platform {

// A memory device context compatible with dc (or the screen if null). It starts with a 1 x 1 bitmap
// selected ("the bitmap it had at its creation"), the stock black pen, a white solid brush, the
// caption font, black text colour and opaque background mode.
DcHandle create_compatible_dc(DcHandle dc);
bool delete_dc(DcHandle dc);
// A device context that draws on dc's surface through the area (dc's coordinates): its own (0, 0)
// is the area's top left corner, and nothing it draws reaches outside the area or outside where dc
// draws when it is made. Its clip regions are in its own coordinates. It starts as a memory DC
// does (stock pen, white brush, caption font) and draws nothing once dc is gone; delete it with
// delete_dc. Null for a DC without a surface. whole, if given, tells whether it draws on all of the
// area (dc's clip may cut it).
DcHandle create_sub_dc(DcHandle dc, Bounds area, bool* whole = nullptr);
SurfacePoint surface_point(DcHandle dc, int x, int y);
// A bitmap of w x h pixels, initially black.
BitmapHandle create_compatible_bitmap(DcHandle dc, int w, int h);
Size bitmap_size(BitmapHandle bitmap);

PenHandle create_pen(PenStyle style, int width, ColorRef colour);
BrushHandle create_solid_brush(ColorRef colour);
// Stock objects are never deleted (delete_object ignores them).
BrushHandle stock_hollow_brush();
PenHandle stock_black_pen();

// The desktop's caption font, and a font made from a description. The headless backend always
// answers the raster driver's fixed font (DejaVu Sans 10 with Cairo and Pango); GTK answers
// gtk-font-name, Windows the caption font of its non-client metrics.
FontSpec caption_font();
FontHandle create_font(const FontSpec& spec);

// Select returns the object it replaces.
PenHandle select_object(DcHandle dc, PenHandle pen);
BrushHandle select_object(DcHandle dc, BrushHandle brush);
FontHandle select_object(DcHandle dc, FontHandle font);
BitmapHandle select_object(DcHandle dc, BitmapHandle bitmap);  // memory DCs only
bool delete_object(PenHandle pen);
bool delete_object(BrushHandle brush);
bool delete_object(FontHandle font);
bool delete_object(BitmapHandle bitmap);
bool delete_object(RegionHandle region);

BackgroundMode set_bk_mode(DcHandle dc, BackgroundMode mode);
ColorRef set_text_color(DcHandle dc, ColorRef colour);  // returns the previous text colour

// Outline with the pen, interior with the brush; right and bottom exclusive. A 1-px pen draws its
// outline on the rectangle's outermost pixels.
bool rectangle(DcHandle dc, int left, int top, int right, int bottom);
bool round_rect(DcHandle dc, int left, int top, int right, int bottom, int ellipse_w, int ellipse_h);
bool ellipse(DcHandle dc, int left, int top, int right, int bottom);
Point move_to(DcHandle dc, int x, int y);  // returns the previous current position
// A line with the pen from the current position to (x, y), leaving out the end point; (x, y)
// becomes the current position.
bool line_to(DcHandle dc, int x, int y);
// Lines from the current position through the points in turn, as line_to to each of them; the last
// point becomes the current position.
bool polyline_to(DcHandle dc, const Point* points, std::size_t count);
// Pixel read and write (tests and tools).
ColorRef get_pixel(DcHandle dc, int x, int y);
void set_pixel(DcHandle dc, int x, int y, ColorRef colour);

// Text in the selected font. "\r\n" breaks lines; a tab is as wide as a blank (no tab stops).
Size text_extent(DcHandle dc, std::wstring_view text);
// Draws text clipped to rect in the text colour (opaque mode also fills behind the glyphs with
// white). dt_center / dt_right align each line horizontally; dt_vcenter centres a single line
// vertically; 0 draws from the top left. Returns the height of the text drawn.
int draw_text(DcHandle dc, std::wstring_view text, Bounds rect, std::uint32_t format);
// The same text placed in rect, but clipped to clip instead: the ink of a glyph may reach a little past
// the box its text measures (bold and italic faces do), and a caller that places the text in a larger
// cell lets all of it show there.
int draw_text(DcHandle dc, std::wstring_view text, Bounds rect, std::uint32_t format, Bounds clip);

// The whole state of a DC (clip, pen, brush, font, text colour, background mode, current position)
// on a stack. save_dc returns the new depth (> 0); restore_dc(n) goes back to the state saved as n
// (n < 0: relative, -1 = the last one).
int save_dc(DcHandle dc);
bool restore_dc(DcHandle dc, int saved);

RegionHandle create_rect_rgn(int left, int top, int right, int bottom);
// Replaces the DC's clip by a copy of region (null: no clip beyond the drawing surface).
RegionKind select_clip_rgn(DcHandle dc, RegionHandle region);
// Removes the rectangle from the DC's clip.
RegionKind exclude_clip_rect(DcHandle dc, int left, int top, int right, int bottom);

// Copies w x h pixels from (src_x, src_y) of src to (x, y) of dst, through the destination's clip.
// Copying a DC onto itself at a shifted position is safe.
bool bit_blt(DcHandle dst, int x, int y, int w, int h, DcHandle src, int src_x, int src_y);

}  // namespace Winlet::platform
