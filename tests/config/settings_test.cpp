/*
 * Tests the settings of the [Options] section. LoadSettings reads the settings file of a data
 * directory into a Settings. When it meets a bad value it reports it to the user and goes on with
 * the remaining keys. It returns the phone-book entry chosen by RAS and arms the check timer.
 * SaveSettings writes every key in a fixed order as a single replacement of the file, and the
 * Settings setters hold the rules of the options window. Loaded gathers the loaded settings, the
 * returned entry, the shown messages and the timer, and Load fills it.
 */
#include "config/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QtCore/QTimer>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/exception.h"
#include "os/message_box.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// RAS counts from 1 into this list, and 0 means none: RAS=1 names "Office" and RAS=2 names "Home".
const base::StringList kPhoneBook = {"Office", "Home"};

// On first run exactly these seven keys are written, with CRLF line ends; StartCheck is not among
// them.
const std::string kFirstRunFile =
    "[Options]\r\nAutoCheck=true\r\nTime=10\r\nPlayCheck=false\r\nPopCheck=false\r\n"
    "Playfile=\r\nInternet=false\r\nRAS=0\r\n";

std::string DataDir(const TempDir& dir) { return dir.Path().string() + "/"; }

// Loads settings from a data directory, recording what the user was shown.
struct Loaded {
  Settings settings;
  std::optional<std::string> service;
  std::vector<std::string> messages;
  QTimer timer;
};

void Load(const TempDir& dir, Loaded& loaded) {
  // The sink records the messages shown while it exists, so it is created before the load and its
  // messages are copied out before it goes away.
  os::RecordingMessageSink sink;
  loaded.service = LoadSettings(loaded.settings, DataDir(dir), kPhoneBook, loaded.timer);
  loaded.messages = sink.messages;
}

void ExpectTimerFollows(const Loaded& loaded) {
  // Time is in minutes and the interval in milliseconds, so a Time of 10 gives 600000.
  EXPECT_EQ(loaded.timer.interval(), loaded.settings.Time() * 60000);
  EXPECT_EQ(loaded.timer.isActive(), loaded.settings.AutoCheck);
}

TEST(Settings, FirstRunCreatesTheSevenKeysAndKeepsTheDefaults) {
  TempDir dir;
  Loaded loaded;
  Load(dir, loaded);
  EXPECT_EQ(ReadFile(SettingsFilePath(DataDir(dir))), kFirstRunFile);  // no StartCheck
  EXPECT_EQ(loaded.settings, Settings());
  EXPECT_TRUE(loaded.settings.StartCheck);
  EXPECT_FALSE(loaded.settings.Internet);
  EXPECT_EQ(loaded.service, std::nullopt);
  EXPECT_TRUE(loaded.messages.empty());
  EXPECT_TRUE(loaded.timer.isActive());
  EXPECT_EQ(loaded.timer.interval(), 600000);
}

TEST(Settings, FirstRunInADirectoryThatMayNotBeWrittenStillArmsTheTimer) {
  TempDir dir;
  // With the directory read-only the write fails; the user is told, the defaults are kept and the
  // timer still runs.
  fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  Loaded loaded;
  Load(dir, loaded);
  EXPECT_EQ(loaded.messages,
            std::vector<std::string>{"Unable to write to " + SettingsFilePath(DataDir(dir))});
  EXPECT_EQ(loaded.settings, Settings());
  EXPECT_TRUE(loaded.timer.isActive());
  EXPECT_FALSE(fs::exists(SettingsFilePath(DataDir(dir))));
}

struct LoadCase {
  const char* what;
  std::string options;                      // the lines of [Options]
  std::function<void(Settings&)> expected;  // applied to the built-in defaults
  // Messages are expected in the order they were shown.
  std::vector<std::string> messages = {};
  std::optional<std::string> service = std::nullopt;
};

TEST(Settings, LoadsEveryKeyAndSurvivesBadValues) {
  const auto same = [](Settings&) {};
  const LoadCase cases[] = {
      {"an empty section", "", same},
      {"only the exact \"true\" is true", "AutoCheck=True\r\nStartCheck=TRUE\r\nPlayCheck=true\r\n",
       [](Settings& s) {
         // "True" and "TRUE" count as false, which turns off AutoCheck and StartCheck even though
         // both default to true.
         s.AutoCheck = false;
         s.StartCheck = false;
         s.PlayCheck = true;
       }},
      {"Time raised to 1", "Time=0\r\n", [](Settings& s) { s.SetTime(1); }},
      {"Time lowered to 1440", "Time=5000\r\n", [](Settings& s) { s.SetTime(1440); }},
      {"a Time that is no number, and loading goes on",
       "Time=ten\r\nDbClickCheck=true\r\n",
       [](Settings& s) { s.DbClickCheck = true; },
       {"'ten' is not a valid integer value"}},
      {"an empty Time",
       "Time=\r\nCheckOnline=true\r\n",
       [](Settings& s) { s.CheckOnline = true; },
       {"'' is not a valid integer value"}},
      {"both hang-up keys: Hangup wins", "NoHangup=true\r\nHangup=true\r\n",
       [](Settings& s) { s.SetHangup(true); }},
      {"NoHangup alone", "NoHangup=true\r\nHangup=false\r\n",
       [](Settings& s) { s.SetNoHangup(true); }},
      {"RAS in hexadecimal", "RAS=0x2\r\n", [](Settings& s) { s.RAS = 2; }, {}, "Home"},
      {"RAS that is no number", "RAS=Home\r\n", same},
      {"RAS past the phone book, and loading goes on",
       "RAS=3\r\nLoopcheck=true\r\n",
       [](Settings& s) { s.Loopcheck = true; },
       {"List index out of bounds (2)"}},
      {"negative RAS", "RAS=-2147483648\r\n", same, {"List index out of bounds (-2147483649)"}},
      {"a dedicated connection",
       "Internet=true\r\nRAS=1\r\n",
       [](Settings& s) {
         s.Internet = true;
         s.RAS = 1;
       },
       {},
       "Office"},
      {"texts, quoted and not",
       "Playfile=\"/home/u/new mail.wav\"\r\nProxy=proxy.lan\r\n"
       "Proxyport=3128\r\nProxyuser=u\r\nProxypasswd=p w\r\nLoginHost=localhost:9000\r\n",
       [](Settings& s) {
         // Quotes around a value are removed.
         s.Playfile = "/home/u/new mail.wav";
         s.Proxy = "proxy.lan";
         s.Proxyport = "3128";
         s.Proxyuser = "u";
         s.Proxypasswd = "p w";
         s.LoginHost = "localhost:9000";
       }},
      {"an IPv6 LoginHost", "LoginHost=[::1]:8025\r\n",
       [](Settings& s) { s.LoginHost = "[::1]:8025"; }},
      {"a LoginHost that would change the URL",
       "LoginHost=127.0.0.1/x?\r\nTime=20\r\n",
       [](Settings& s) { s.SetTime(20); },
       {"'127.0.0.1/x?' is not a valid LoginHost value"}},
      {"a LoginHost with a bad port",
       "LoginHost=127.0.0.1:99999\r\n",
       same,
       {"'127.0.0.1:99999' is not a valid LoginHost value"}},
      {"PopCheck means nothing", "PopCheck=true\r\n", same},
  };
  // Each case starts with a fresh directory, so no case sees the file of another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(SettingsFilePath(DataDir(dir)), "[Options]\r\n" + c.options);
    Loaded loaded;
    Load(dir, loaded);
    Settings expected;
    c.expected(expected);
    EXPECT_EQ(loaded.settings, expected);
    EXPECT_EQ(loaded.messages, c.messages);
    EXPECT_EQ(loaded.service, c.service);
    ExpectTimerFollows(loaded);
  }
}

// Keys already in the file are rewritten where they stand, and the missing ones are appended in
// save order; that is why StartCheck and the keys after it follow RAS here.
TEST(Settings, SaveWritesEveryKeyInItsOrderAndLeavesTheRest) {
  TempDir dir;
  std::string path = SettingsFilePath(DataDir(dir));
  Loaded loaded;
  Load(dir, loaded);
  Settings& s = loaded.settings;
  s.StartCheck = false;
  s.SetTime(25);
  s.Proxy = "proxy.lan";
  s.Proxypasswd = "s3cret";
  s.SetNoHangup(true);
  // Setting Hangup after NoHangup turns NoHangup off again.
  s.SetHangup(true);
  // Entry 2 is "Home", which the reload below returns.
  s.ChooseConnection(2, kPhoneBook);
  SaveSettings(s, DataDir(dir));
  EXPECT_EQ(ReadFile(path),
            "[Options]\r\nAutoCheck=true\r\nTime=25\r\nPlayCheck=false\r\nPopCheck=false\r\n"
            "Playfile=\r\nInternet=false\r\nRAS=2\r\nStartCheck=false\r\nProxy=proxy.lan\r\n"
            "Proxyport=\r\nProxyuser=\r\nProxypasswd=s3cret\r\nLoopcheck=false\r\n"
            "NoHangup=false\r\nHangup=true\r\nCheckOnline=false\r\nDbClickCheck=false\r\n"
            "LoginHost=127.0.0.1:8025\r\n");

  Loaded again;
  Load(dir, again);
  EXPECT_EQ(again.settings, s);
  EXPECT_EQ(again.service, "Home");
}

// A file that lost its keys gets them back in the order a save writes them.
TEST(Settings, SaveToAnEmptySectionWritesEveryKeyInItsOrder) {
  TempDir dir;
  std::string path = SettingsFilePath(DataDir(dir));
  WriteFile(path, "[Options]\r\n");
  Settings s;
  s.PlayCheck = true;
  s.Playfile = "/home/u/mail.wav";
  s.SetTime(7);
  s.RAS = 1;
  s.SetNoHangup(true);
  SaveSettings(s, DataDir(dir));
  EXPECT_EQ(ReadFile(path),
            "[Options]\r\nAutoCheck=true\r\nPlayCheck=true\r\nStartCheck=true\r\n"
            "Internet=false\r\nTime=7\r\nPlayfile=/home/u/mail.wav\r\nProxy=\r\n"
            "Proxyport=\r\nProxyuser=\r\nProxypasswd=\r\nRAS=1\r\nLoopcheck=false\r\n"
            "NoHangup=true\r\nHangup=false\r\nCheckOnline=false\r\nDbClickCheck=false\r\n"
            "LoginHost=127.0.0.1:8025\r\n");
}

// The comment line, the LF line ends and the [Other] section survive the save byte for byte. Keys
// that were missing are appended at the end of [Options], before the blank line.
TEST(Settings, SaveLeavesPopCheckAndForeignLinesAlone) {
  TempDir dir;
  std::string path = SettingsFilePath(DataDir(dir));
  const std::string head = "; mine\n[Options]\nPopCheck=true\nTime=5\n";
  const std::string tail = "\n[Other]\nTime=1\n";
  WriteFile(path, head + tail);
  Loaded loaded;
  Load(dir, loaded);
  SaveSettings(loaded.settings, DataDir(dir));
  std::string saved = ReadFile(path);
  EXPECT_TRUE(saved.starts_with(head)) << saved;
  EXPECT_TRUE(saved.ends_with("LoginHost=127.0.0.1:8025\r\n" + tail)) << saved;
  // The existing PopCheck line is kept once and never written a second time.
  EXPECT_EQ(saved.find("PopCheck"), saved.rfind("PopCheck"));

  WriteFile(path, "[Options]\r\n");
  SaveSettings(loaded.settings, DataDir(dir));
  // A save adds no PopCheck to a file that lacks one.
  EXPECT_EQ(ReadFile(path).find("PopCheck"), std::string::npos);
}

void ExpectUnableToWrite(const Settings& settings, const TempDir& dir) {
  std::string path = SettingsFilePath(DataDir(dir));
  try {
    SaveSettings(settings, DataDir(dir));
    ADD_FAILURE() << "saved";
  } catch (const base::EFileError& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + path);
  }
}

TEST(Settings, AReadOnlyFileIsNotReplaced) {
  TempDir dir;
  std::string path = SettingsFilePath(DataDir(dir));
  WriteFile(path, kFirstRunFile);
  // Only the file is read-only; the save fails with its message and leaves the file's bytes
  // untouched.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Settings changed;
  changed.AutoCheck = false;
  ExpectUnableToWrite(changed, dir);
  EXPECT_EQ(ReadFile(path), kFirstRunFile);
}

// The save is one replacement of the file: a disk that fills up part-way
// leaves the old file, not the keys written before it filled.
TEST(Settings, AFailedSaveLeavesTheOldFileWhole) {
  TempDir dir;
  std::string path = SettingsFilePath(DataDir(dir));
  const std::string before = "[Options]\r\nTime=5\r\n";
  WriteFile(path, before);
  {
    // Writes are capped at 50 bytes only inside this block, which is less than a full save needs.
    testsupport::FileSizeLimit full(50);
    ExpectUnableToWrite(Settings(), dir);
  }
  EXPECT_EQ(ReadFile(path), before);
  // No temporary file is left behind in the directory.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// The file may hold the proxy password: a new one is the user's alone,
// whatever the umask; one the user made readable by others stays so.
TEST(Settings, ANewFileIsPrivateAndAnExistingOneKeepsItsMode) {
  TempDir dir;
  std::string path = SettingsFilePath(DataDir(dir));
  // Under umask 022 a new file would normally be readable by others, yet the settings file is
  // created owner-only.
  mode_t mask = ::umask(022);
  Loaded loaded;
  Load(dir, loaded);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // A mode the user set on the file survives a save.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  loaded.settings.Proxypasswd = "s3cret";
  SaveSettings(loaded.settings, DataDir(dir));
  ::umask(mask);
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_NE(ReadFile(path).find("Proxypasswd=s3cret"), std::string::npos);
}

TEST(Settings, HoldsTheRulesOfTheOptionsWindow) {
  Settings s;
  // Values below 1 become 1 and values above 1440 become 1440.
  for (auto [given, held] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {1440, 1440}, {1441, 1440}}) {
    s.SetTime(given);
    EXPECT_EQ(s.Time(), held) << given;
  }

  s.SetHangup(true);
  // Setting NoHangup clears Hangup, and clearing it later leaves both off.
  s.SetNoHangup(true);
  EXPECT_TRUE(s.NoHangup());
  EXPECT_FALSE(s.Hangup());
  s.SetNoHangup(false);
  EXPECT_FALSE(s.NoHangup() || s.Hangup());

  EXPECT_EQ(s.ChooseConnection(1, kPhoneBook), "Office");
  EXPECT_EQ(s.RAS, 1);
  EXPECT_TRUE(s.DialUpControlsEnabled());
  // An index past the list returns nullopt and leaves RAS as it was.
  EXPECT_EQ(s.ChooseConnection(3, kPhoneBook), std::nullopt);  // off the list: no change
  EXPECT_EQ(s.RAS, 1);
  // Index 0 is "None": it sets Internet to true and keeps RAS for the next time dial-up is chosen.
  EXPECT_EQ(s.ChooseConnection(0, kPhoneBook), std::nullopt);  // "None"
  EXPECT_TRUE(s.Internet);
  EXPECT_EQ(s.RAS, 1);  // remembered for the next time dial-up is chosen
  EXPECT_FALSE(s.DialUpControlsEnabled());
}

TEST(Settings, ApplyTimerFollowsAutoCheckAndTime) {
  QTimer timer;
  Settings s;
  s.SetTime(3);
  ApplyTimer(s, timer);
  EXPECT_TRUE(timer.isActive());
  // 3 minutes × 60000 = 180000 ms.
  EXPECT_EQ(timer.interval(), 180000);
  s.AutoCheck = false;
  ApplyTimer(s, timer);
  EXPECT_FALSE(timer.isActive());
  // Stopping the timer keeps its interval.
  EXPECT_EQ(timer.interval(), 180000);
}

}  // namespace
}  // namespace config
