#pragma once

#include "os/message_box.h"

// The program's message boxes: a modal box with the error symbol and OK, as
// the program's errors are shown. Shows messages once installed
// (os::SetMessageSink).
namespace app {

class WidgetMessageSink : public os::MessageSink {
 public:
  void Show(const std::string& text) override;
};

}  // namespace app
