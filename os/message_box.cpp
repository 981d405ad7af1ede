/*
 * Sends each message through whichever sink the seam holds, starting with one that prints the text
 * and a newline to standard error and flushes at once.
 */
#include "os/message_box.h"

#include <cstdio>

#include "os/seam.h"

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
constinit Seam<MessageSink> g_sink{g_standardError};

}  // namespace

void ShowMessage(const std::string& text) { g_sink.Current().Show(text); }

MessageSink* SetMessageSink(MessageSink* sink) { return g_sink.Install(sink); }

}  // namespace os
