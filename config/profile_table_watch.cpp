#include "config/profile_table_watch.h"

#include <sys/stat.h>

#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTimer>
#include <utility>

namespace config {
namespace {

// A write is a record, then the header; a pack is a new file renamed over the
// old one. Changes this close together are one change.
constexpr int kSettleMs = 100;

// What tells one state of the file from another; empty when there is none.
std::string Stamp(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
         std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
         std::to_string(status.st_mtim.tv_nsec);
}

}  // namespace

ProfileTableWatch::ProfileTableWatch(const ProfileTable& table, std::function<void()> onChanged)
    : m_table(table),
      m_onChanged(std::move(onChanged)),
      m_watcher(new QFileSystemWatcher(this)),
      m_settle(new QTimer(this)) {
  m_settle->setSingleShot(true);
  m_settle->setInterval(kSettleMs);
  connect(m_watcher, &QFileSystemWatcher::fileChanged, m_settle, qOverload<>(&QTimer::start));
  connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
  connect(m_settle, &QTimer::timeout, this, &ProfileTableWatch::Settled);
  const std::string directory = m_table.DBFPath().empty() ? "." : m_table.DBFPath();
  m_watcher->addPath(QString::fromStdString(directory));
  Accept();
}

ProfileTableWatch::~ProfileTableWatch() = default;

void ProfileTableWatch::Accept() {
  m_accepted = Stamp(m_table.ResolvedPath());
  Rewatch();
}

// A file renamed over, or deleted, drops out of the watch.
void ProfileTableWatch::Rewatch() {
  const std::string path = m_table.ResolvedPath();
  const QString name = QString::fromStdString(path);
  if (!m_watcher->files().contains(name) && !Stamp(path).empty()) m_watcher->addPath(name);
}

void ProfileTableWatch::Settled() {
  Rewatch();
  if (Stamp(m_table.ResolvedPath()) == m_accepted) return;
  if (m_onChanged) m_onChanged();
}

}  // namespace config
