/*
 * Acts at the main form's creation on what the process's TPreviousInstance found: a second copy
 * asks the first to come forward and throws, while a first copy keeps a listening channel.
 */
#include "platform/just_one32.h"

#include <cstdio>

#include "os/instance_channel.h"
#include "platform/previous_instance.h"

namespace platform {

TJustOne32::TJustOne32() {
  const TPreviousInstance* previous = PreviousInstance();
  if (previous == nullptr || previous->ChannelPath.empty()) return;
  if (previous->AlreadyRunning) {
    // Whether or not the first copy answers, this one ends.
    os::AskToComeForward(previous->ChannelPath, kAnswerTimeoutMs);
    throw ESecondCopy();
  }
  // The callback holds this, and the channel is a member, so the channel goes with the object.
  m_channel = std::make_unique<os::InstanceChannel>(previous->ChannelPath, [this] {
    if (OnBringForward) OnBringForward(*this);
  });
  if (!m_channel->IsListening()) {
    std::fprintf(stderr, "inboxer: a second start cannot bring this one forward: %s\n",
                 m_channel->Error().c_str());
  }
}

TJustOne32::~TJustOne32() = default;

}  // namespace platform
