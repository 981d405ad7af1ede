#include "platform/go_to_web.h"

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <optional>
#include <string_view>

#include "base/utf8.h"
#include "os/default_apps.h"

namespace platform {
namespace {

// Whose default application is the browser, in the order they are asked:
// web pages first; some desktops set only the handler of http addresses.
constexpr std::array<std::string_view, 2> kBrowserTypes = {"text/html", "x-scheme-handler/http"};

// What starts an option on a command line rather than an address.
constexpr char kOptionStart = '-';

std::optional<os::DesktopApplication> FindBrowser() {
  const os::XdgDirectories dirs = os::XdgDirectoriesFromEnvironment();
  for (std::string_view type : kBrowserTypes) {
    if (auto browser = os::DefaultApplication(type, dirs)) return browser;
  }
  return std::nullopt;
}

}  // namespace

TGoToWeb::TGoToWeb() = default;

TGoToWeb::~TGoToWeb() = default;

bool TGoToWeb::Go() {
  if (Url.empty() || Url.front() == kOptionStart) return false;
  std::optional<os::DesktopApplication> browser = FindBrowser();
  if (!browser) return false;
  QStringList arguments;
  for (auto it = browser->command.begin() + 1; it != browser->command.end(); ++it) {
    arguments << QString::fromStdString(*it);
  }
  arguments << QString::fromStdString(base::AnsiToUtf8(Url));
  return QProcess::startDetached(QString::fromStdString(browser->command.front()), arguments);
}

}  // namespace platform
