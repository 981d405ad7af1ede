#include "os/message_box.h"

#include <cstdio>

namespace os {
namespace {

class StandardErrorSink : public MessageSink {
 public:
  void Show(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
};

StandardErrorSink g_standardError;
MessageSink* g_sink = &g_standardError;

}  // namespace

void ShowMessage(const std::string& text) { g_sink->Show(text); }

MessageSink* SetMessageSink(MessageSink* sink) {
  MessageSink* previous = g_sink;
  g_sink = sink ? sink : &g_standardError;
  return previous == &g_standardError ? nullptr : previous;
}

}  // namespace os
