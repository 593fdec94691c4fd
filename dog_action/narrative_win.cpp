// NarrativeWin: the narrative in a read-only text view with a white margin, the owner's keys, and
// the A key that brings the owner back.

#include "dog_action/narrative_win.h"

#include <string>

#include <vector>

#include "winlet/platform/platform.h"

namespace Packlead::DogAction {

namespace pf = Winlet::platform;

namespace {

// The narrative with CR LF line breaks, on which the edit box breaks its lines: a blank line
// between paragraphs, a single break after each view's heading.
constexpr const wchar_t* narrative =
    L"This example application models a collection of dogs who are willing to follow a strong boss "
    L"but also have some desire to be a boss themselves. They encounter each other at random "
    L"constantly resolving the issue of who is strongest and should be adopted as the boss and "
    L"occasionally fighting to the death over it. They also weaken and die with old age and Packleads "
    L"(a boss that has no boss) can be fertile and produce new dogs. When a dog encounters another "
    L"dog with the same boss or who is his boss they simply stroke each other. That makes them feel "
    L"more confident and ready to fight against the odds (they can still win) and it also fuels the "
    L"fertility of Packleads.\r\n\r\n"
    L"Two visualisations are provided:\r\n\r\n"
    L"The Dog Action View: \r\n"
    L"Showing all of the dogs, their relative strengths, the relationships between them and each "
    L"encounter as it happens.\r\n\r\n"
    L"The Population History View: \r\n"
    L"Showing a scrollable window into the full history of the population size indicating the reason "
    L"for each increase and decrease. Above the scrollable view, the full history is shown in a "
    L"compressed form showing the maximums and minimums of each compressed pixel segment. A movable "
    L"cursor indicates the portion of the full history being displayed in detail by the scrollable "
    L"view.\r\n\r\n"
    L"Typically the dog population will become extinct after several million encounters. It would "
    L"take a long time to reach that running the visualisation even on its fastest settings so a "
    L"button is provided  [ +500000] to run 500,000 encounters quickly without visualisation. Before "
    L"becoming extinct a population can experience periods of stability, peaks of population and near "
    L"extinction events. These are quite easy to locate and examine using the combination  Population "
    L"History View, even among many millions of encounters. \r\n\r\n"
    L"It is not a serious attempt to model dog populations. Its purpose is to demonstrate the "
    L"simplicity, safety and robustness of programming techniques using the tetherref smart pointer "
    L"when modelling collections of volatile objects that reference each other. It uses the dog "
    L"metaphor to create a model with a dynamic that is both disruptive and sustainable and "
    L"interesting enough to visualise.";

}  // namespace

const std::wstring& narrative_text() {
    static const std::wstring text(narrative);
    return text;
}

NarrativeWin::NarrativeWin() {
    text_view.text = narrative_text();
    // The multi-line bit leaves the frame out: the view sits on the window's white margin alone.
    text_view.edit_style = pf::es_multiline;
    text_view.set_flag(Winlet::Control::disabled, false);
    // The view only shows text; Tab passes it by.
    text_view.set_flag(Winlet::Control::focusable, false);
    text_view.invalidate(true);
}

namespace {

std::wstring start_with_seed(std::uint32_t seed) {
    const std::wstring number = std::to_wstring(seed);
    return L"Start \"packlead --seed " + number + L"\" to see it again.";
}

std::wstring (*repeat_instruction)(std::uint32_t) = start_with_seed;

}  // namespace

void set_repeat_instruction(std::wstring (*instruction)(std::uint32_t seed)) {
    repeat_instruction = instruction ? instruction : start_with_seed;
}

void NarrativeWin::show_run_seed(std::uint32_t seed) {
    text_view.text =
        narrative_text() + L"\r\n\r\nThis run: seed " + std::to_wstring(seed) + L". " + repeat_instruction(seed);
    // The edit box takes the text when it is made at the first paint; one that is already there is
    // given it now.
    if (const pf::WindowHandle box = text_view.handle()) pf::set_window_text(box, text_view.text);
}

// The text view's destructor destroys its native edit box before the Window part goes.
NarrativeWin::~NarrativeWin() = default;

void NarrativeWin::paint(Winlet::Canvas& canvas, const Winlet::Rect& area) {
    canvas.fill(area, Winlet::Rgb{255, 255, 255});
    text_view.paint_child(canvas, Winlet::Rect{area.x + 4, area.y + 4, area.w - 8, area.h - 8}, this);
}

bool NarrativeWin::on_notify(Winlet::NotifyCode code, std::intptr_t, std::int32_t detail, std::int32_t) {
    if (code == Winlet::notify::opened) {
        // The Dog Action window's keys keep working while the narrative has the keyboard focus.
        // Only the entries the owner has now are copied; later ones stay the owner's.
        copy_owner_shortcuts();
    } else if (code == Winlet::notify::unhandled_key && detail == 0x41) {
        // A: back to the owner, restoring it if it was minimised.
        if (owner != nullptr) {
            pf::bring_window_to_top(owner->handle());
            pf::show_window(owner->handle(), pf::ShowCommand::show_normal);
        }
    }
    return false;
}

}  // namespace Packlead::DogAction
