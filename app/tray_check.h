#pragma once

#include "app/tray_controller.h"

// The tray program's check cycle: every start request (the timer, the start-up
// step, the menu, a double-click) runs the one CheckCycle over the tray
// controller, its windows and the options window's settings and accounts.
// Closing the main form ends a running cycle, so the program can exit.
namespace app {

TForm3::CheckCycleFn MakeTrayCheckCycle(TForm3& trayApp);

}  // namespace app
