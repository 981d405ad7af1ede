#pragma once

#include <string>
#include <vector>

#include "os/seam.h"

// Messages for the user (message boxes). The program shows them in a window,
// the command line writes them to standard error, and tests record them.
namespace os {

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void Show(const std::string& text) = 0;  // text in ANSI, as the program holds it
};

// Shows text through the installed sink (standard error until one is set).
void ShowMessage(const std::string& text);

// Installs sink (not owned) and returns the previous one; nullptr restores
// standard error.
MessageSink* SetMessageSink(MessageSink* sink);

// Keeps every message shown while it is installed, for tests.
class RecordingMessageSink : public MessageSink {
 public:
  void Show(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;

 private:
  ScopedInstall<MessageSink, SetMessageSink> m_installed{this};
};

}  // namespace os
