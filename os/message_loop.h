#pragma once

#include <functional>

namespace os {

// Lets the application handle every message already queued, without waiting.
void ProcessMessages();

// Handles messages until done() is true, sleeping on the event loop between
// them: a flag that a message or a timer sets ends the wait, and while nothing
// arrives the process uses no processor time. done() is checked before the
// first message and after each batch.
void WaitUntil(const std::function<bool()>& done);

}  // namespace os
