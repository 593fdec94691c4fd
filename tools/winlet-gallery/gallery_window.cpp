// The gallery's main window: layout, commands and the close confirmation.

#include "gallery_window.h"

#include <cstdio>
#include <string>

#include "winlet/platform/platform.h"

namespace Gallery {

namespace pf = Winlet::platform;

// Builds the main window's contents, lays them out on each paint, and turns button clicks and
// close requests into state changes plus lines of output. The constructor sets the starting texts
// and shortcut keys; the paint hands each child its rectangle from one line height. A click
// arrives as a command whose source address picks the branch, which updates the window's own
// counters and labels and then reports through one shared print helper. Close requests go through
// a yes/no question whose answer becomes the return value.
void say(std::wstring_view line) {
    // The texts are plain ASCII; anything else is replaced rather than mis-encoded.
    std::string narrow;
    narrow.reserve(line.size());
    for (wchar_t ch : line)
        narrow.push_back(ch < 128 ? static_cast<char>(ch) : '?');
    std::printf("%s\n", narrow.c_str());
    // Standard output is block-buffered when it goes to a pipe, so without the flush a reader
    // waiting for this line could stall.
    std::fflush(stdout);
}

GalleryWindow::GalleryWindow() {
    rect.set(pf::cw_usedefault, 0, 660, 236);
    counter.text = L"Run clicks: 0";
    latch_state.text = L"Latch is off";
    digits_label.text = L"Digits only:";
    digits.configure(L"42", L"Takes digits only", true, pf::es_number | pf::es_right);
    read.configure(L"Read", L"Reads the digits", true);
    read_result.text = L"Read: nothing yet";
    hint.text = L"Tab moves between controls; closing the window asks first.";

    // Keys that click buttons from anywhere in the window; each is added to its button's tooltip.
    for (const auto& [target, key] : {std::pair<Winlet::Control*, const wchar_t*>{&bar.run, L"R"},
                                      {&bar.latch, L"L"},
                                      {&bar.open, L"O"},
                                      {&bar.start, L"up arrow key"},
                                      {&bar.stop, L"down arrow key"}})
        shortcut_list->push_back(make_shortcut(target, key));
}

void GalleryWindow::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    canvas.fill(area, scheme().background);
    // Everything vertical derives from this height. With a line of 24 the gap is 6, so the rows
    // below the bar start at 30, 60 and 90.
    const std::int32_t line = Winlet::bar_height(canvas);
    const std::int32_t gap = line / 4;
    // The children go in the same order on every paint: the window's own child list only grows.
    bar.paint_child(canvas, Winlet::Rect{0, 0, area.w, line}, this);

    std::int32_t y = line + gap;
    counter.paint_child(canvas, Winlet::Rect{12, y, 200, line}, this);
    latch_state.paint_child(canvas, Winlet::Rect{220, y, 200, line}, this);

    y += line + gap;
    digits_label.paint_child(canvas, Winlet::Rect{12, y, 100, line}, this);
    digits.paint_child(canvas, Winlet::Rect{116, y, 140, line}, this);
    // Insets the button above and below within its row: a line of 24 gives a margin of 3 and a
    // button 18 high.
    const std::int32_t margin = line / 8;
    read.paint_child(canvas, Winlet::Rect{268, y + margin, 96, line - 2 * margin}, this);
    read_result.paint_child(canvas, Winlet::Rect{376, y, 200, line}, this);

    y += line + gap;
    // The hint is anchored to the bottom edge and the animation takes what is left between. In an
    // area 236 high with a line of 24, the hint starts at 206 and the animation is 206 - 6 - 90 =
    // 110 high.
    const std::int32_t hint_y = area.h - line - gap;
    bouncer.paint_child(canvas, Winlet::Rect{12, y, area.w - 24, hint_y - gap - y}, this);
    hint.paint_child(canvas, Winlet::Rect{12, hint_y, area.w - 24, line}, this);
}

bool GalleryWindow::on_command(Winlet::CommandEvent* event) {
    Winlet::Control* source = event->source;
    if (source == &bar.run) {
        ++run_clicks;
        counter.set_text(L"Run clicks: " + std::to_wstring(run_clicks));
        say(L"command Run");
        return true;
    }
    if (source == &bar.latch) {
        // The click released the button; it goes down again while the mode is on.
        latch_on = !latch_on;
        if (latch_on) {
            bar.latch.state = Winlet::Button::latched;
            bar.latch.invalidate(true);
        }
        latch_state.set_text(latch_on ? L"Latch is on" : L"Latch is off");
        say(L"command Latch");
        return true;
    }
    if (source == &bar.toggle) {
        // Copied before the caption changes, so the printed line names the action just taken: a
        // click on "Disable Run" prints "command Disable Run" although the button then reads
        // "Enable Run".
        const std::wstring caption = bar.toggle.text;
        // The button's own disabled flag is the only record of the state; being disabled now means
        // this click enables it.
        const bool enable = bar.run.has_flag(Winlet::Control::disabled);
        bar.run.set_enabled(enable);
        bar.toggle.set_text(enable ? L"Disable Run" : L"Enable Run");
        say(L"command " + caption);
        return true;
    }
    if (source == &bar.open) {
        // While the tether still yields a window, that one is raised, so repeated clicks don't
        // open a second.
        if (TextWindow* window = text_window.get())
            pf::bring_window_to_top(window->handle());
        else
            text_window = open_owned_window<TextWindow>(L"Text");
        say(L"command Open Text");
        return true;
    }
    if (source == &bar.start) {
        bouncer.timer.start(40);
        say(L"command Start");
        return true;
    }
    if (source == &bar.stop) {
        bouncer.timer.stop();
        say(L"command Stop");
        return true;
    }
    if (source == &read) {
        // Taken from the native control, so it is the text as it stands at the click. An empty
        // field still prints both lines, the second with nothing after "text ".
        const std::wstring typed = pf::get_window_text(digits.handle());
        read_result.set_text(L"Read: " + typed);
        say(L"command Read");
        say(L"text " + typed);
        return true;
    }
    return false;
}

bool GalleryWindow::on_notify(Winlet::NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) {
    if (code == Winlet::notify::close_requested) {
        say(L"close asked");
        // The gallery runs on GTK, which answers before the question returns.
        bool yes = false;
        // The callback writes to a local by reference, so it must run before this function
        // returns. If it is never called, the answer stays no.
        pf::message_box_yes_no(handle(), L"Close the Winlet Gallery?", L"Winlet Gallery",
                               [&yes](bool answer) { yes = answer; });
        say(yes ? L"close confirmed" : L"close kept");
        // True means the request was dealt with here and the window stays; false, after a yes,
        // lets the close go ahead.
        return !yes;
    }
    if (code == Winlet::notify::owned_closed) {
        say(L"owned closed");
        return true;
    }
    return Winlet::Window::on_notify(code, info, detail, extra);
}

void GalleryWindow::print_layout() const {
    const std::pair<const wchar_t*, const Winlet::Control*> named[] = {
        {L"run", &bar.run},     {L"latch", &bar.latch}, {L"toggle", &bar.toggle}, {L"open", &bar.open},
        {L"start", &bar.start}, {L"stop", &bar.stop},   {L"digits", &digits},     {L"read", &read},
        {L"bouncer", &bouncer}, {L"counter", &counter},
    };
    // Each line has six space-separated fields, such as "layout run 4 5 60 20", so the names must
    // not contain spaces.
    for (const auto& [name, control] : named) {
        const Winlet::Rect& r = control->rect;
        say(std::wstring(L"layout ") + name + L" " + std::to_wstring(r.x) + L" " + std::to_wstring(r.y) + L" " +
            std::to_wstring(r.w) + L" " + std::to_wstring(r.h));
    }
}

}  // namespace Gallery
