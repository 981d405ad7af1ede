#pragma once

#include "os/message_box.h"

// The program's message boxes: a modal box with the error symbol and OK, as
// the program's errors are shown. Installed for as long as it lives.
namespace app {

class WidgetMessageSink : public os::MessageSink {
 public:
  WidgetMessageSink();
  ~WidgetMessageSink() override;
  WidgetMessageSink(const WidgetMessageSink&) = delete;
  WidgetMessageSink& operator=(const WidgetMessageSink&) = delete;

  void Show(const std::string& text) override;

 private:
  os::MessageSink* m_previous;
};

}  // namespace app
