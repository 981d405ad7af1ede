#pragma once

#include <optional>
#include <string>

#include "base/strings.h"

class QTimer;

// The global options and their file, ROZAZAV.INI in the data directory,
// section [Options]. The file is read once at start (LoadSettings) and written
// once at exit (SaveSettings); in between the one live Settings is edited by
// the options window and read by the tray controller and the check cycle.
namespace config {

inline constexpr char kSettingsFileName[] = "ROZAZAV.INI";
inline constexpr char kSettingsSection[] = "Options";

// The period of the check timer, in minutes (the spin box's range).
inline constexpr int kTimeMin = 1;
inline constexpr int kTimeMax = 1440;
inline constexpr int kDefaultTime = 10;
inline constexpr int kMillisecondsPerMinute = 60000;

// The web-mail service's host[:port]: the demo service on this machine.
inline constexpr char kDefaultLoginHost[] = "127.0.0.1:8025";

// Each field bears its key's name and holds its built-in default. The rules
// that the options window's controls enforce on each other live here, so the
// window only binds to them: Time stays within kTimeMin..kTimeMax, NoHangup
// and Hangup are never both set (the later one set wins), and the connection
// list chooses between the dedicated connection and a phone-book entry.
class Settings {
 public:
  bool AutoCheck = true;      // periodic checking: the check timer runs
  bool StartCheck = true;     // one check after start-up
  bool DbClickCheck = false;  // a double-click on the tray icon checks
  bool PlayCheck = false;     // play Playfile on new mail
  std::string Playfile;       // the wave file
  bool Loopcheck = false;     // play it in a loop
  bool Internet = false;      // true: dedicated connection; false: dial-up
  int RAS = 0;                // 0: "None"; n: the n-th phone-book entry (from 1)
  bool CheckOnline = false;   // check only while a connection is up
  std::string Proxy;          // HTTP proxy host; empty: no proxy
  std::string Proxyport;      // as typed
  std::string Proxyuser;      // Basic proxy authentication
  std::string Proxypasswd;    // stored in the file as plain text
  std::string LoginHost = kDefaultLoginHost;

  int Time() const { return m_time; }
  void SetTime(int minutes);  // raised to kTimeMin, lowered to kTimeMax

  bool NoHangup() const { return m_noHangup; }  // keep the dial-up connection after a check
  bool Hangup() const { return m_hangup; }      // always hang up after a check
  void SetNoHangup(bool on);                    // setting it clears Hangup
  void SetHangup(bool on);                      // setting it clears NoHangup

  // The connection list shows "None" at position 0 and the phone-book entries
  // after it. "None" selects the dedicated connection and keeps RAS; an entry
  // becomes RAS and its name, returned, becomes the dialer's Service. A
  // position off the list changes nothing.
  std::optional<std::string> ChooseConnection(int position, const base::StringList& phoneBook);

  // The connection list and the hang-up and on-line options apply to dial-up only.
  bool DialUpControlsEnabled() const { return !Internet; }

  bool operator==(const Settings&) const = default;

 private:
  int m_time = kDefaultTime;
  bool m_noHangup = false;
  bool m_hangup = false;
};

// dataDir (ending in '/') + kSettingsFileName.
std::string SettingsFilePath(const std::string& dataDir);

// Fills settings from the file in dataDir, or, when there is none, creates it
// with the first-run keys and keeps the built-in defaults; then ApplyTimer.
// phoneBook is the dialer's list of entry names; the returned name is the
// entry RAS chose, to become the dialer's Service (nullopt for "None").
// A bad stored value (a Time that is not a whole number, a RAS off the phone
// book, a LoginHost that is not host[:port]) and a first-run file that cannot
// be written are shown with os::ShowMessage; loading goes on with the
// built-in default for that key.
std::optional<std::string> LoadSettings(Settings& settings, const std::string& dataDir,
                                        const base::StringList& phoneBook, QTimer& checkTimer);

// Writes every key, in the file's order, in one replacement of the file.
// Throws base::EFileError "Unable to write to <path>" when the system refuses
// the write; the file is then left as it was.
void SaveSettings(const Settings& settings, const std::string& dataDir);

// The check timer runs every Time minutes exactly when AutoCheck is set. A
// timer already running with that period keeps its countdown.
void ApplyTimer(const Settings& settings, QTimer& checkTimer);

}  // namespace config
