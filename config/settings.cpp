#include "config/settings.h"

#include <QtCore/QTimer>
#include <algorithm>
#include <filesystem>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/exception.h"
#include "base/host_port.h"
#include "os/message_box.h"
#include "os/profile.h"

namespace config {
namespace {

// Booleans are stored as these texts; only the exact "true" reads as true.
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// A new file is the user's alone: it may hold the proxy password as plain
// text. An existing file keeps the mode it has.
constexpr mode_t kSettingsFileMode = 0600;

std::string UnableToWriteMessage(const std::string& path) { return "Unable to write to " + path; }

std::string InvalidValueMessage(const std::string& text, const char* key) {
  return "'" + text + "' is not a valid " + std::string(key) + " value";
}

// How a key's value is stored, and what a bad stored value costs.
enum class Kind {
  kBoolean,         // kTrue or kFalse
  kInteger,         // decimal; a text that is no whole number is shown and the default kept
  kPhoneBookEntry,  // 0 (none) or a position from 1, read by the profile files' integer
                    // rule; a position off the phone book is shown and becomes 0
  kString,          // as typed
  kHost,            // host[:port]; any other text is shown and the default kept
};

// Where a key's value lives in Settings.
template <typename T>
struct Field {
  T (*get)(const Settings&);
  void (*set)(Settings&, T);  // nullptr: the key is no setting
};
using AnyField = std::variant<Field<bool>, Field<int>, Field<std::string>>;

template <auto member>
constexpr auto Member() {
  using T = std::remove_cvref_t<decltype(std::declval<Settings&>().*member)>;
  return Field<T>{[](const Settings& s) -> T { return s.*member; },
                  [](Settings& s, T value) { s.*member = std::move(value); }};
}

// A value whose setter keeps the rules of Settings.
template <auto getter, auto setter>
constexpr auto Accessors() {
  using T = std::invoke_result_t<decltype(getter), const Settings&>;
  return Field<T>{[](const Settings& s) -> T { return (s.*getter)(); },
                  [](Settings& s, T value) { (s.*setter)(value); }};
}

// PopCheck is written "false" with the first-run file and never read or
// written again.
constexpr Field<bool> kNoSetting = {[](const Settings&) { return false; }, nullptr};

struct Key {
  const char* name;
  Kind kind;
  AnyField field;    // its default is its value in a default Settings
  int firstRun = 0;  // its place in the first-run file, from 1; 0: not there
};

// Every key of [Options], in the order a save writes them to a file that has
// none of them, which is also the order a load reads them: NoHangup before
// Hangup, so that a file with both set loads as Hangup alone.
constexpr Key kKeys[] = {
    {"AutoCheck", Kind::kBoolean, Member<&Settings::AutoCheck>(), 1},
    {"PlayCheck", Kind::kBoolean, Member<&Settings::PlayCheck>(), 3},
    {"StartCheck", Kind::kBoolean, Member<&Settings::StartCheck>()},
    {"Internet", Kind::kBoolean, Member<&Settings::Internet>(), 6},
    {"Time", Kind::kInteger, Accessors<&Settings::Time, &Settings::SetTime>(), 2},
    {"Playfile", Kind::kString, Member<&Settings::Playfile>(), 5},
    {"Proxy", Kind::kString, Member<&Settings::Proxy>()},
    {"Proxyport", Kind::kString, Member<&Settings::Proxyport>()},
    {"Proxyuser", Kind::kString, Member<&Settings::Proxyuser>()},
    {"Proxypasswd", Kind::kString, Member<&Settings::Proxypasswd>()},
    {"RAS", Kind::kPhoneBookEntry, Member<&Settings::RAS>(), 7},
    {"Loopcheck", Kind::kBoolean, Member<&Settings::Loopcheck>()},
    {"NoHangup", Kind::kBoolean, Accessors<&Settings::NoHangup, &Settings::SetNoHangup>()},
    {"Hangup", Kind::kBoolean, Accessors<&Settings::Hangup, &Settings::SetHangup>()},
    {"CheckOnline", Kind::kBoolean, Member<&Settings::CheckOnline>()},
    {"DbClickCheck", Kind::kBoolean, Member<&Settings::DbClickCheck>()},
    {"LoginHost", Kind::kHost, Member<&Settings::LoginHost>()},
    {"PopCheck", Kind::kBoolean, kNoSetting, 4},
};

bool IsSetting(const Key& key) {
  return std::visit([](const auto& field) { return field.set != nullptr; }, key.field);
}

template <typename T>
T Get(const Key& key, const Settings& settings) {
  return std::get<Field<T>>(key.field).get(settings);
}

template <typename T>
void Set(const Key& key, Settings& settings, T value) {
  std::get<Field<T>>(key.field).set(settings, std::move(value));
}

const Settings& Defaults() {
  static const Settings defaults;
  return defaults;
}

// The value of key in settings as the file holds it.
std::string StoredText(const Key& key, const Settings& settings) {
  switch (key.kind) {
    case Kind::kBoolean:
      return Get<bool>(key, settings) ? kTrue : kFalse;
    case Kind::kInteger:
    case Kind::kPhoneBookEntry:
      return base::IntToStr(Get<int>(key, settings));
    case Kind::kString:
    case Kind::kHost:
      break;
  }
  return Get<std::string>(key, settings);
}

// The section [Options] of one file.
class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : m_path(std::move(path)) {}

  const std::string& Path() const { return m_path; }

  std::string ReadString(const char* key, const std::string& fallback) const {
    return os::GetPrivateProfileString(kSettingsSection, key, fallback, m_path);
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

  void Write(const Key& key, const Settings& settings) {
    if (!m_batch.WriteString(kSettingsSection, key.name, StoredText(key, settings))) Refused();
  }
  void Commit() {
    if (!m_batch.Commit()) Refused();
  }

 private:
  [[noreturn]] void Refused() const { throw base::EFileError(UnableToWriteMessage(m_path)); }

  std::string m_path;
  os::ProfileBatch m_batch;
};

void WriteFirstRunFile(const std::string& path) {
  std::vector<const Key*> keys;
  for (const Key& key : kKeys) {
    if (key.firstRun > 0) keys.push_back(&key);
  }
  std::ranges::sort(keys, {}, &Key::firstRun);
  SettingsWrite file(path);
  for (const Key* key : keys) file.Write(*key, Defaults());
  file.Commit();
}

// Reads one key into settings; a phone-book entry also names the dialer's
// Service. A bad stored value costs that value only: it is shown, replaced
// by its built-in default, and loading goes on. Giving up at the first one
// would leave the rest of the options at their defaults, the check timer
// unarmed and the profile table closed for the whole run.
void ReadKey(const SettingsFile& file, const Key& key, Settings& settings,
             const base::StringList& phoneBook, std::optional<std::string>& service) {
  auto stored = [&] { return file.ReadString(key.name, StoredText(key, Defaults())); };
  switch (key.kind) {
    case Kind::kBoolean:
      Set(key, settings, stored() == kTrue);
      break;
    case Kind::kInteger: {
      std::string text = stored();
      std::optional<std::int32_t> value = base::TryStrToInt(text);
      if (!value) os::ShowMessage(base::InvalidIntegerMessage(text));
      Set(key, settings, value.value_or(Get<int>(key, Defaults())));
      break;
    }
    case Kind::kPhoneBookEntry: {
      long long entry = file.ReadInteger(key.name, Get<int>(key, Defaults()));
      if (entry != 0) {
        if (entry < 1 || entry > static_cast<long long>(phoneBook.size())) {
          os::ShowMessage(base::ListIndexMessage(entry - 1));
          entry = 0;
        } else {
          service = phoneBook[static_cast<std::size_t>(entry - 1)];
        }
      }
      Set(key, settings, static_cast<int>(entry));
      break;
    }
    case Kind::kString:
      Set(key, settings, stored());
      break;
    case Kind::kHost: {
      std::string text = stored();
      // The login URL is built from this text, so nothing that could end the
      // host part of a URL (a '/', '@', blank, line break) may get through.
      if (!base::ParseHostPort(text)) {
        os::ShowMessage(InvalidValueMessage(text, key.name));
        text = Get<std::string>(key, Defaults());
      }
      Set(key, settings, std::move(text));
      break;
    }
  }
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
    for (const Key& key : kKeys) {
      if (IsSetting(key)) ReadKey(file, key, settings, phoneBook, service);
    }
  }
  ApplyTimer(settings, checkTimer);
  return service;
}

void SaveSettings(const Settings& settings, const std::string& dataDir) {
  SettingsWrite file(SettingsFilePath(dataDir));
  for (const Key& key : kKeys) {
    if (IsSetting(key)) file.Write(key, settings);
  }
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
