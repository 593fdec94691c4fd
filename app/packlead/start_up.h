#pragma once
// What the desktop program does once its display is open and before it opens its first window.
// The program and the tools that measure it on the real display start the same way, so that they
// show the same windows with the same paints.

#include "app/packlead/app_icon.h"

namespace Packlead {

// Sets the toolkit's window class name, the application's name, its icon (drawn now) and the
// default colour scheme that every window takes when it opens. The icon is the caller's and must
// live as long as the windows: the window class takes it when it is registered.
void prepare_toolkit(AppIcon& icon);

}  // namespace Packlead
