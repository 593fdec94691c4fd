#pragma once
// A small owned window that shows the status of the dog the user follows. The Dog Action window
// keeps its text up to date and closes it when the dog is gone.

#include <cstdint>
#include <string>

#include "winlet/toolkit/window.h"

namespace Packlead::DogAction {

class DogInfoWin final : public Winlet::Window {
public:
    // A title bar with a close box, no sizing border, no minimise or maximise box; bit 0 asks for
    // the owner's native window as parent, so the window stays above it.
    static constexpr std::uint32_t info_style = 0x00C80001;

    DogInfoWin();
    ~DogInfoWin() override;

    // The text shown in the window.
    std::wstring status_text;

    void paint(Winlet::Canvas& canvas, const Winlet::Rect& area) override;
    // opened: the title bar shows "Dog info." alone, and the owner's shortcuts are copied.
    bool on_notify(Winlet::NotifyCode code, std::intptr_t info, std::int32_t detail, std::int32_t extra) override;
};

}  // namespace Packlead::DogAction
