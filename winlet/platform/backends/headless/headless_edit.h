#pragma once
// What the headless backend keeps for an edit box besides the shared record: the selection.

#include "winlet/platform/core/backend.h"

namespace Winlet::platform::headless {

struct HeadlessEdit : BackendWindowData {
    int selection_start = 0;
    int selection_end = 0;  // the caret

    static HeadlessEdit* of(const NativeWindow& window) { return dynamic_cast<HeadlessEdit*>(window.native.get()); }
};

}  // namespace Winlet::platform::headless
