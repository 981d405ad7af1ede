#pragma once

class QWidget;

namespace app {

// Puts the window's frame in the middle of the screen the pointer is on (where
// the tray icon was just clicked), inside that screen when it is larger.
void CentreOnScreen(QWidget& window);

}  // namespace app
