#pragma once

#include <functional>
#include <memory>

namespace os {
class InstanceChannel;
}

// The single-instance guard on the main form: at its creation it acts on what
// the process's TPreviousInstance found.
namespace platform {

// Thrown out of TJustOne32's constructor in a second copy, which has asked
// the first to come forward and is to end at once with exit code 0; the
// program's entry catches it. Not a std::exception, so that no handler of
// errors takes it for one.
struct ESecondCopy {};

class TJustOne32 {
 public:
  // How long a second copy waits for the first to answer.
  static constexpr int kAnswerTimeoutMs = 800;

  // In a second copy: asks the first to bring its window forward, then throws
  // ESecondCopy. In the first: listens for such requests. Without a
  // TPreviousInstance, or when its lock failed, it does nothing.
  TJustOne32();
  ~TJustOne32();
  TJustOne32(const TJustOne32&) = delete;
  TJustOne32& operator=(const TJustOne32&) = delete;

  // A later start of the program asks this copy to bring its window forward.
  std::function<void(TJustOne32&)> OnBringForward;

 private:
  std::unique_ptr<os::InstanceChannel> m_channel;
};

}  // namespace platform
