#pragma once

#include <QtCore/QObject>
#include <functional>
#include <string>

class QLocalServer;

// The local socket beside the instance lock, by which a second start of the
// program asks the first to bring its open window forward.
namespace os {

// The first copy's end. Only the holder of the instance lock listens, so a
// socket file found at the path is a leftover and is replaced.
class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  // Listens at path; onForward runs on the event loop for each request.
  InstanceChannel(const std::string& path, std::function<void()> onForward);
  ~InstanceChannel() override;

  bool IsListening() const;
  // Why it does not listen, as a sentence.
  const std::string& Error() const { return m_error; }

 private:
  void Accept();

  QLocalServer* m_server;
  std::function<void()> m_onForward;
  std::string m_error;
};

// The second copy's end: asks the copy listening at path to bring its window
// forward, and waits for its answer on the event loop for at most timeoutMs
// milliseconds. True when it answered.
bool AskToComeForward(const std::string& path, int timeoutMs);

}  // namespace os
