#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/message_window.h"
#include "os/seam.h"

// The shell's notification-area icon (Shell_NotifyIcon) and document opening
// (ShellExecute). The desktop side lives with the widgets; this layer holds the
// records, the installable shell and a recorder for tests, so the tray logic
// runs without a display.
namespace os {

// An image the shell can show, from LoadIcon or LoadIconFile; 0 is no image.
using HICON = std::uintptr_t;
using DWORD = std::uint32_t;

constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;

constexpr UINT NIF_MESSAGE = 0x00000001;  // uCallbackMessage is valid
constexpr UINT NIF_ICON = 0x00000002;     // hIcon is valid
constexpr UINT NIF_TIP = 0x00000004;      // szTip is valid

constexpr std::size_t kNotifyTipSize = 64;         // szTip: 63 characters and a terminating zero
constexpr std::uint32_t kNotifyIconDataSize = 88;  // cbSize of the ANSI record

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_RESTORE = 9;

struct NotifyIconData {
  std::uint32_t cbSize = kNotifyIconDataSize;
  HWND hWnd = 0;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = 0;
  std::string szTip;  // at most kNotifyTipSize - 1 characters; longer text is cut
  bool operator==(const NotifyIconData&) const = default;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Mouse activity on the icon comes back as uCallbackMessage posted to hWnd,
  // with wParam = uID and lParam = the mouse message (WM_LBUTTONDOWN ...).
  virtual bool NotifyIcon(DWORD message, const NotifyIconData& data) = 0;
  // "Open" of a document or address; above 32 is success, as the shell reports it.
  virtual std::intptr_t Execute(HWND parent, const std::string& operation, const std::string& file,
                                const std::string& parameters, const std::string& directory,
                                int showCommand) = 0;
};

bool Shell_NotifyIcon(DWORD message, const NotifyIconData& data);
std::intptr_t ShellExecute(HWND parent, const std::string& operation, const std::string& file,
                           const std::string& parameters, const std::string& directory,
                           int showCommand);

// Installs shell (not owned) and returns the previous one; nullptr restores the
// built-in shell, which has no notification area and opens nothing.
Shell* SetShell(Shell* shell);

// Remembers every call while it is installed, for tests.
class RecordingShell : public Shell {
 public:
  struct NotifyCall {
    DWORD message;
    NotifyIconData data;
  };
  struct ExecuteCall {
    std::string operation, file, parameters;
    int showCommand;
  };

  bool NotifyIcon(DWORD message, const NotifyIconData& data) override {
    notifications.push_back({message, data});
    return true;
  }
  std::intptr_t Execute(HWND, const std::string& operation, const std::string& file,
                        const std::string& parameters, const std::string&,
                        int showCommand) override {
    executions.push_back({operation, file, parameters, showCommand});
    return executeResult;
  }

  std::vector<NotifyCall> notifications;
  std::vector<ExecuteCall> executions;
  std::intptr_t executeResult = 42;

 private:
  ScopedInstall<Shell, SetShell> m_installed{this};
};

// Icon resources are the program's Qt resources ":/icons/NAME", a folder of
// PNG files of several sizes. The name is upper-cased first, as LoadIcon does
// with a resource name. A missing resource gives 0. The same name always gives
// the same handle, so equal handles mean the same image.
HICON LoadIcon(const std::string& name);
// An icon file on disk; raises EFOpenError when it cannot be read.
HICON LoadIconFile(const std::string& path);
// Where the image of a handle comes from (a resource folder or a file); empty
// for 0 or an unknown handle.
std::string IconSource(HICON icon);

}  // namespace os
