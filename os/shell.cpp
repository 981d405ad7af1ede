/*
 * Sends notification-area and document-opening calls to the Shell installed in a process-wide
 * seam, whose built-in shell shows nothing and opens nothing. It also turns image sources into
 * icon handles through one mutex-guarded table that maps source to handle and back, so a repeated
 * source gets its earlier handle and IconSource can reverse it.
 */
#include "os/shell.h"

#include <QtCore/QFileInfo>
#include <QtCore/QString>
#include <map>
#include <mutex>

#include "base/exception.h"
#include "base/strings.h"

namespace os {
namespace {

// Without a desktop there is no notification area, and nothing opens.
class NoShell : public Shell {
 public:
  bool NotifyIcon(DWORD, const NotifyIconData&) override { return false; }
  std::intptr_t Execute(HWND, const std::string&, const std::string&, const std::string&,
                        const std::string&, int) override {
    return kShellErrorNoAssociation;
  }

 private:
  static constexpr std::intptr_t kShellErrorNoAssociation = 31;  // SE_ERR_NOASSOC
};

NoShell g_noShell;
// constinit means the seam already points at g_noShell before any dynamic initialiser can call
// into it.
constinit Seam<Shell> g_shell{g_noShell};

// Handles by source, so one image is one handle for the whole run.
struct IconTable {
  std::mutex lock;
  std::map<std::string, HICON> bySource;
  std::map<HICON, std::string> sources;
};

IconTable& Icons() {
  static IconTable table;
  return table;
}

HICON HandleFor(const std::string& source) {
  IconTable& t = Icons();
  std::lock_guard guard(t.lock);
  // Handles count from 1 in order of first use, so 0 stays free for no image; a repeated source
  // finds its entry and adds nothing.
  auto [it, added] = t.bySource.emplace(source, t.sources.size() + 1);
  if (added) t.sources.emplace(it->second, source);
  return it->second;
}

}  // namespace

bool Shell_NotifyIcon(DWORD message, const NotifyIconData& data) {
  NotifyIconData sent = data;
  // The copy is cut so the tip has at most 63 characters: a 70-character tip reaches the shell as
  // its first 63.
  if (sent.szTip.size() >= kNotifyTipSize) sent.szTip.resize(kNotifyTipSize - 1);
  return g_shell.Current().NotifyIcon(message, sent);
}

std::intptr_t ShellExecute(HWND parent, const std::string& operation, const std::string& file,
                           const std::string& parameters, const std::string& directory,
                           int showCommand) {
  return g_shell.Current().Execute(parent, operation, file, parameters, directory, showCommand);
}

Shell* SetShell(Shell* shell) { return g_shell.Install(shell); }

HICON LoadIcon(const std::string& name) {
  const std::string source = ":/icons/" + base::UpperCase(name);
  // Only a resource folder counts, and an empty name gives 0 rather than a handle for the icons
  // root itself.
  if (name.empty() || !QFileInfo(QString::fromLatin1(source)).isDir()) return 0;
  return HandleFor(source);
}

HICON LoadIconFile(const std::string& path) {
  QFileInfo info(QString::fromLocal8Bit(path));
  if (path.empty() || !info.isFile() || !info.isReadable()) {
    throw base::EFOpenError(base::CannotOpenFileMessage(path));
  }
  return HandleFor(info.absoluteFilePath().toStdString());
}

std::string IconSource(HICON icon) {
  IconTable& t = Icons();
  std::lock_guard guard(t.lock);
  auto it = t.sources.find(icon);
  return it == t.sources.end() ? std::string() : it->second;
}

}  // namespace os
