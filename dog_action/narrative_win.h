#pragma once
// The owned window that explains the model and the purpose of the application, in a read-only
// scrolling text view. The A key brings the Dog Action window back to the front.

#include <cstdint>
#include <string>

#include "winlet/controls/edit_view.h"
#include "winlet/toolkit/window.h"

namespace Packlead::DogAction {

// The narrative, with its CR LF line breaks.
const std::wstring& narrative_text();

// How the seed paragraph tells the user to repeat a run of seed N: by default "Start "packlead
// --seed N" to see it again."; a program started another way (a web page) sets its own.
void set_repeat_instruction(std::wstring (*instruction)(std::uint32_t seed));

class NarrativeWin final : public Winlet::Window {
public:
    NarrativeWin();
    ~NarrativeWin() override;

    Winlet::EditView text_view;

    // Ends the text with a paragraph that names the run's seed, so that a run seen in the windows
    // can be started again: "This run: seed N. Start "packlead --seed N" to see it again."
    void show_run_seed(std::uint32_t seed);

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    // opened: the owner's shortcuts are copied; an unhandled A key raises the owner.
    bool on_notify(Winlet::NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;
};

}  // namespace Packlead::DogAction
