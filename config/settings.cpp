#include "config/settings.h"

#include <QtCore/QTimer>
#include <algorithm>
#include <filesystem>

#include "base/exception.h"
#include "base/host_port.h"
#include "os/message_box.h"
#include "os/profile.h"

namespace config {
namespace {

// Booleans are stored as these texts; only the exact "true" reads as true.
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// Written with "false" when the file is created and never read or written again.
constexpr char kPopCheckKey[] = "PopCheck";
constexpr char kPopCheckValue[] = "false";

// A new file is the user's alone: it may hold the proxy password as plain
// text. An existing file keeps the mode it has.
constexpr mode_t kSettingsFileMode = 0600;

std::string UnableToWriteMessage(const std::string& path) { return "Unable to write to " + path; }

std::string LoginHostMessage(const std::string& text) {
  return "'" + text + "' is not a valid LoginHost value";
}

// The section [Options] of one file, with the conversions of its values.
class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

  const std::string& Path() const { return m_path; }

  std::string ReadString(const char* key, const std::string& fallback) const {
    return os::GetPrivateProfileString(kSettingsSection, key, fallback, m_path);
  }
  bool ReadBool(const char* key, bool fallback) const {
    return ReadString(key, fallback ? kTrue : kFalse) == kTrue;
  }
  int ReadInteger(const char* key, int fallback) const {
    return os::GetPrivateProfileInt(kSettingsSection, key, fallback, m_path);
  }

 private:
  std::string m_path;
};

// The writes of one save, which reach the file together in one replacement:
// a crash or a full disk leaves the old file or the new one, never a mix.
class SettingsWrite {
 public:
  explicit SettingsWrite(const std::string& path)
      : m_path(path), m_batch(path, kSettingsFileMode) {}

  void WriteString(const char* key, const std::string& value) {
    if (!m_batch.WriteString(kSettingsSection, key, value)) Refused();
  }
  void WriteBool(const char* key, bool value) { WriteString(key, value ? kTrue : kFalse); }
  void WriteInteger(const char* key, int value) { WriteString(key, base::IntToStr(value)); }
  void Commit() {
    if (!m_batch.Commit()) Refused();
  }

 private:
  [[noreturn]] void Refused() const { throw base::EFileError(UnableToWriteMessage(m_path)); }

  std::string m_path;
  os::ProfileBatch m_batch;
};

void WriteFirstRunFile(const std::string& path) {
  const Settings defaults;
  SettingsWrite file(path);
  file.WriteBool("AutoCheck", defaults.AutoCheck);
  file.WriteInteger("Time", defaults.Time());
  file.WriteBool("PlayCheck", defaults.PlayCheck);
  file.WriteString(kPopCheckKey, kPopCheckValue);
  file.WriteString("Playfile", defaults.Playfile);
  file.WriteBool("Internet", defaults.Internet);
  file.WriteInteger("RAS", defaults.RAS);
  file.Commit();
}

// A bad stored value costs that value only: it is shown, replaced by its
// built-in default, and loading goes on. Giving up at the first one would
// leave the rest of the options at their defaults, the check timer unarmed
// and the profile table closed for the whole run.
std::optional<std::string> ReadSettingsFile(const SettingsFile& file, Settings& settings,
                                            const base::StringList& phoneBook) {
  settings.AutoCheck = file.ReadBool("AutoCheck", true);
  settings.PlayCheck = file.ReadBool("PlayCheck", false);
  settings.StartCheck = file.ReadBool("StartCheck", true);

  std::string timeText = file.ReadString("Time", base::IntToStr(kDefaultTime));
  std::optional<std::int32_t> time = base::TryStrToInt(timeText);
  if (!time) os::ShowMessage(base::InvalidIntegerMessage(timeText));
  settings.SetTime(time.value_or(kDefaultTime));

  settings.Playfile = file.ReadString("Playfile", "");
  settings.Proxy = file.ReadString("Proxy", "");
  settings.Proxyport = file.ReadString("Proxyport", "");
  settings.Proxyuser = file.ReadString("Proxyuser", "");
  settings.Proxypasswd = file.ReadString("Proxypasswd", "");
  settings.Internet = file.ReadBool("Internet", false);

  std::optional<std::string> service;
  long long ras = file.ReadInteger("RAS", 0);
  if (ras != 0) {
    if (ras < 1 || ras > static_cast<long long>(phoneBook.size())) {
      os::ShowMessage(base::ListIndexMessage(ras - 1));
      ras = 0;
    } else {
      service = phoneBook[static_cast<std::size_t>(ras - 1)];
    }
  }
  settings.RAS = static_cast<int>(ras);

  settings.Loopcheck = file.ReadBool("Loopcheck", false);
  // In this order, so that a file with both set loads as Hangup alone.
  settings.SetNoHangup(file.ReadBool("NoHangup", false));
  settings.SetHangup(file.ReadBool("Hangup", false));
  settings.CheckOnline = file.ReadBool("CheckOnline", false);
  settings.DbClickCheck = file.ReadBool("DbClickCheck", false);

  std::string loginHost = file.ReadString("LoginHost", kDefaultLoginHost);
  // The login URL is built from this text, so nothing that could end the host
  // part of a URL (a '/', '@', blank, line break) may get through.
  if (base::ParseHostPort(loginHost)) {
    settings.LoginHost = loginHost;
  } else {
    os::ShowMessage(LoginHostMessage(loginHost));
  }
  return service;
}

}  // namespace

void Settings::SetTime(int minutes) { m_time = std::clamp(minutes, kTimeMin, kTimeMax); }

void Settings::SetNoHangup(bool on) {
  m_noHangup = on;
  if (on) m_hangup = false;
}

void Settings::SetHangup(bool on) {
  m_hangup = on;
  if (on) m_noHangup = false;
}

std::optional<std::string> Settings::ChooseConnection(int position,
                                                      const base::StringList& phoneBook) {
  if (position == 0) {
    Internet = true;
    return std::nullopt;
  }
  if (position < 0 || static_cast<std::size_t>(position) > phoneBook.size()) return std::nullopt;
  RAS = position;
  return phoneBook[static_cast<std::size_t>(position - 1)];
}

std::string SettingsFilePath(const std::string& dataDir) { return dataDir + kSettingsFileName; }

std::optional<std::string> LoadSettings(Settings& settings, const std::string& dataDir,
                                        const base::StringList& phoneBook, QTimer& checkTimer) {
  settings = Settings();
  SettingsFile file(SettingsFilePath(dataDir));
  std::optional<std::string> service;
  std::error_code error;
  if (!std::filesystem::exists(file.Path(), error)) {
    // The first run keeps the built-in defaults whether or not the file could
    // be made; a directory that may not be written must not stop the timer.
    try {
      WriteFirstRunFile(file.Path());
    } catch (const base::EFileError& e) {
      os::ShowMessage(e.Message());
    }
  } else {
    service = ReadSettingsFile(file, settings, phoneBook);
  }
  ApplyTimer(settings, checkTimer);
  return service;
}

void SaveSettings(const Settings& settings, const std::string& dataDir) {
  SettingsWrite file(SettingsFilePath(dataDir));
  file.WriteBool("AutoCheck", settings.AutoCheck);
  file.WriteBool("PlayCheck", settings.PlayCheck);
  file.WriteBool("StartCheck", settings.StartCheck);
  file.WriteBool("Internet", settings.Internet);
  file.WriteInteger("Time", settings.Time());
  file.WriteString("Playfile", settings.Playfile);
  file.WriteString("Proxy", settings.Proxy);
  file.WriteString("Proxyport", settings.Proxyport);
  file.WriteString("Proxyuser", settings.Proxyuser);
  file.WriteString("Proxypasswd", settings.Proxypasswd);
  file.WriteInteger("RAS", settings.RAS);
  file.WriteBool("Loopcheck", settings.Loopcheck);
  file.WriteBool("NoHangup", settings.NoHangup());
  file.WriteBool("Hangup", settings.Hangup());
  file.WriteBool("CheckOnline", settings.CheckOnline);
  file.WriteBool("DbClickCheck", settings.DbClickCheck);
  file.WriteString("LoginHost", settings.LoginHost);
  file.Commit();
}

void ApplyTimer(const Settings& settings, QTimer& checkTimer) {
  // Setting the interval restarts a running QTimer; only a new period may
  // cost the user the time already counted down.
  int interval = settings.Time() * kMillisecondsPerMinute;
  if (checkTimer.interval() != interval) checkTimer.setInterval(interval);
  if (!settings.AutoCheck) {
    checkTimer.stop();
  } else if (!checkTimer.isActive()) {
    checkTimer.start();
  }
}

}  // namespace config
