#pragma once
// The gallery's main window: every ready-made control of the toolkit in one place. It prints a
// line on standard output for each command it handles, so that a test can follow it.

#include <cstdint>
#include <string_view>

#include "bouncer.h"
#include "gallery_bar.h"
#include "model/tether.h"
#include "text_window.h"
#include "winlet/controls/button.h"
#include "winlet/controls/edit_field.h"
#include "winlet/controls/static_text.h"
#include "winlet/toolkit/window.h"

namespace Gallery {

// Writes one line to standard output and flushes it at once.
void say(std::wstring_view line);

class GalleryWindow final : public Winlet::Window {
public:
    GalleryWindow();

    GalleryBar bar;
    Winlet::StaticText counter;      // "Run clicks: N"
    Winlet::StaticText latch_state;  // "Latch is on/off"
    Winlet::StaticText digits_label;
    Winlet::EditField digits;        // digits only, right-aligned
    Winlet::Button read;             // reads the digits
    Winlet::StaticText read_result;  // what Read found
    Bouncer bouncer;
    Winlet::StaticText hint;

    std::int32_t run_clicks = 0;
    bool latch_on = false;
    tetherref<TextWindow> text_window;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    bool on_command(Winlet::CommandEvent* event) override;
    bool on_notify(Winlet::NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;

    // Prints where the controls a test acts on are, in client coordinates.
    void print_layout() const;
};

}  // namespace Gallery
