#pragma once
// The holders of native handles, the toolkit's process-wide native state and its one font.

#include <cstdint>
#include <string>

#include "winlet/platform/platform.h"

namespace Winlet {

namespace _internal {

// Holders of native handles. A holder never releases its handle: the object that owns the holder
// releases the handle itself, then deletes the holder.
struct _os_parms_base {
    virtual ~_os_parms_base() = default;
};

struct win_canvas_parms : _os_parms_base {
    platform::DcHandle dc = nullptr;
};

struct win_memory_parms : win_canvas_parms {
    platform::BitmapHandle bitmap = nullptr;
};

struct win_window_parms : _os_parms_base {
    platform::WindowHandle window = nullptr;
};

struct win_icon_parms : _os_parms_base {
    platform::IconHandle icon = nullptr;
};

struct win_pen_parms : _os_parms_base {
    platform::PenHandle pen = nullptr;
    platform::PenHandle previous_pen = nullptr;
    platform::DcHandle dc = nullptr;
    platform::ColorRef previous_text_colour = 0;
};

struct win_window_canvas_xtra_parms : _os_parms_base {
    platform::FontHandle previous_font = nullptr;
    platform::BrushHandle previous_brush = nullptr;
};

struct win_editctrl_parms : _os_parms_base {
    platform::WindowHandle window = nullptr;
};

// Process-wide native state of the toolkit, created on first use and destroyed at exit. Creating it
// makes the toolkit font from the desktop's caption font and fetches the stock hollow brush;
// destroying it deletes the font.
struct OsState {
    void* module_instance = nullptr;
    platform::FontHandle font = nullptr;
    platform::BrushHandle null_brush = nullptr;
    std::wstring class_name;
    std::int32_t window_count = 0;
    platform::WindowProc edit_procedure = nullptr;
    platform::WindowProc popup_procedure = nullptr;
    bool class_registered = false;

    OsState();
    ~OsState();
    OsState(const OsState&) = delete;
    OsState& operator=(const OsState&) = delete;

    static OsState& instance();

    // Tests only: destroys the record (deleting its font) so that the next instance() creates a
    // fresh one. Every handle in it belongs to the installed backend, so call this while the
    // backend that made them is still installed, i.e. before installing the next one. The
    // application never calls it.
    static void reset();
};

// The one font of the toolkit (the desktop's caption font), created on first use.
platform::FontHandle toolkit_font();

}  // namespace _internal

}  // namespace Winlet
