#pragma once

#include <QtCore/QObject>
#include <functional>
#include <string>

#include "config/profile_table.h"

class QFileSystemWatcher;
class QTimer;

namespace config {

// Tells the running program that another one (the `profiles` command) changed
// the profile table file, so that the list it shows and checks follows.
class ProfileTableWatch : public QObject {
  Q_OBJECT

 public:
  // Watches table's file, and its directory for a file created or replaced;
  // onChanged runs on the event loop once a burst of changes has settled, and
  // only when the file differs from the one last accepted.
  ProfileTableWatch(const ProfileTable& table, std::function<void()> onChanged);
  ~ProfileTableWatch() override;

  // The file as it is now is the one the list shows: after every load.
  void Accept();

 private:
  void Rewatch();
  void Settled();

  const ProfileTable& m_table;
  std::function<void()> m_onChanged;
  QFileSystemWatcher* m_watcher;
  QTimer* m_settle;
  std::string m_accepted;
};

}  // namespace config
