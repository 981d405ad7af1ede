/*
 * Checks which browser TGoToWeb::Go picks through the freedesktop MIME association lists and
 * desktop entries, and how it starts it. Each row gets a fresh temporary tree with a user config
 * dir, two system config dirs, a data home and two data dirs. The XDG variables and PATH point
 * into that tree, and a shell recorder stands in for the browser. A row that expects a start waits
 * for the recorder's args file and compares its lines with the row's arguments followed by the
 * UTF-8 address; a row with none expects Go to return false.
 */
#include "platform/go_to_web.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "os/default_apps.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Stands in for the browser: writes its arguments one a line to "args" beside
// its folder, renaming the file into place so that it is never seen half
// written. Its folder has a space, so an unquoted path to it breaks.
constexpr char kRecorderDir[] = "my bin";
// Quoting "$@" keeps each argument on its own line even when it holds spaces, so "x y" or "--opt=a
// b" comes back as one line. dirname of $0 puts "args" at the tree's root, one level above "my
// bin".
constexpr char kRecorder[] =
    "#!/bin/sh\n"
    "out=\"$(dirname \"$0\")/../args\"\n"
    "printf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
// "@BIN@" in a file of a row stands for the recorder's folder.
constexpr char kBinMark[] = "@BIN@";
// The program part of an Exec line, quoted because the recorder's folder holds a space; Replaced
// swaps "@BIN@" for the real folder before any file is written.
const std::string kRecord = "\"@BIN@/record-args\"";

// An address full of what a shell would act on, with an ANSI "é"; the browser
// gets it as one argument in UTF-8.
const std::string kUrl = "http://example.com/caf\xE9 x?q=$(touch y)&r=`z`;|'\"*";
// The same address with the single byte 0xE9 in its two-byte UTF-8 form; every started row checks
// its last recorded line against this, whatever the row's url.
const std::string kUrlUtf8 = "http://example.com/caf\xC3\xA9 x?q=$(touch y)&r=`z`;|'\"*";

// Every tree has an entry for each of these in the last data directory, which
// records its own name before the address.
const char* const kTaggedEntries[] = {"test", "second",   "plain",  "home",   "etc1",
                                      "etc2", "datahome", "share1", "share2", "web"};

// `more` lands before Exec, so a row can add keys such as Hidden or TryExec to an otherwise
// minimal entry.
std::string Entry(const std::string& exec, const std::string& more = "") {
  return "[Desktop Entry]\nType=Application\nName=Browser\n" + more + "Exec=" + exec + "\n";
}

std::string Defaults(const std::string& lines) { return "[Default Applications]\n" + lines; }
// The IDs go in unchanged, so a row can pass a semicolon list with stray spaces, as the
// first-installed-ID row does.
std::string Html(const std::string& ids) { return Defaults("text/html=" + ids + "\n"); }

// Replaces every occurrence; the next search starts after the inserted text, so a replacement that
// itself contains the mark is not scanned again. For example, "@BIN@/a @BIN@/b" with the folder
// "/t/my bin" becomes "/t/my bin/a /t/my bin/b".
std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
    text.replace(at, mark.size(), by);
  }
  return text;
}

TEST(GoToWeb, StartsTheDefaultBrowserWithTheAddress) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // below the tree's root
    // Go's result must equal whether this is set; when it is, the recorded lines must be these
    // followed by kUrlUtf8.
    std::optional<Strings> recorded;  // the arguments before the address; none: Go fails
    // Only rows that expect failure change this, since a started browser is always checked against
    // kUrlUtf8.
    std::string url = kUrl;
  } rows[] = {
      {"a quoted program and a quoted field code",
       {{"config/mimeapps.list", Html("quoted.desktop")},
        {"data/applications/quoted.desktop", Entry(kRecord + " --new-window \"%u\"")}},
       Strings{"--new-window"}},
      {"a program in lower case found through PATH",
       {{"config/mimeapps.list", Html("lower.desktop")},
        {"share1/applications/lower.desktop", Entry("record-args %U")}},
       Strings{}},
      {"a line with no program",
       {{"config/mimeapps.list", Html("none.desktop")},
        {"data/applications/none.desktop", Entry("\"%u\" %U")}},
       std::nullopt},
      {"a program that does not exist",
       {{"config/mimeapps.list", Html("missing.desktop")},
        {"data/applications/missing.desktop", Entry("\"@BIN@/no-such-browser\" %u")}},
       std::nullopt},
      {"the desktops' own lists in their order, then the plain one",
       {{"config/test-mimeapps.list", Html("test.desktop")},
        {"config/second-mimeapps.list", Html("second.desktop")},
        {"config/mimeapps.list", Html("plain.desktop")}},
       Strings{"test"}},
      {"the second desktop's list over the plain one",
       {{"config/second-mimeapps.list", Html("second.desktop")},
        {"config/mimeapps.list", Html("plain.desktop")}},
       Strings{"second"}},
      {"the user's config over a desktop's list in the system's",
       {{"config/mimeapps.list", Html("home.desktop")},
        {"etc1/test-mimeapps.list", Html("etc1.desktop")}},
       Strings{"home"}},
      {"the config dirs in their order",
       {{"etc1/mimeapps.list", Html("etc1.desktop")},
        {"etc2/test-mimeapps.list", Html("etc2.desktop")}},
       Strings{"etc1"}},
      {"config over data",
       {{"etc2/mimeapps.list", Html("etc2.desktop")},
        {"data/applications/test-mimeapps.list", Html("datahome.desktop")}},
       Strings{"etc2"}},
      {"the data home over the data dirs",
       {{"data/applications/mimeapps.list", Html("datahome.desktop")},
        {"share1/applications/test-mimeapps.list", Html("share1.desktop")}},
       Strings{"datahome"}},
      {"the data dirs in their order",
       {{"share1/applications/mimeapps.list", Html("share1.desktop")},
        {"share2/applications/mimeapps.list", Html("share2.desktop")}},
       Strings{"share1"}},
      {"the first installed ID of a list; the user's deleted entry hides the system's",
       {{"config/mimeapps.list", Html(" absent.desktop;web.desktop;tryexec.desktop;none.desktop; "
                                      "plain.desktop;home.desktop")},
        {"data/applications/web.desktop", Entry(kRecord + " web %u", "Hidden=true\n")},
        {"data/applications/tryexec.desktop",
         Entry(kRecord + " tryexec %u", "TryExec=@BIN@/absent\n")},
        {"data/applications/none.desktop", Entry("%u")}},
       Strings{"plain"}},
      {"a list with nothing installed gives way to the next file",
       {{"config/mimeapps.list", Html("absent.desktop")},
        {"etc1/mimeapps.list", Html("etc1.desktop")}},
       Strings{"etc1"}},
      {"the http handler when web pages have no default",
       {{"config/mimeapps.list",
         "[Added Associations]\ntext/html=home.desktop;\n" +
             Defaults("text/html=absent.desktop\nx-scheme-handler/http=web.desktop;\n")}},
       Strings{"web"}},
      {"web pages over http addresses, whichever file sets them",
       {{"config/mimeapps.list", Defaults("x-scheme-handler/http=home.desktop\n")},
        {"etc2/mimeapps.list", Html("etc2.desktop")}},
       Strings{"etc2"}},
      {"a list over the size cap is not read",
       {{"config/mimeapps.list", Html("home.desktop") + std::string(os::kDesktopFileMax, '#')},
        {"etc1/mimeapps.list", Html("etc1.desktop")}},
       Strings{"etc1"}},
      {"field codes, %% and escapes",
       {{"config/mimeapps.list", Html("codes.desktop")},
        {"data/applications/codes.desktop",
         Entry(kRecord + R"( 100%% %f%F %i %c %k %d "a\\\\b" "\\$HOME" x\sy "x\sy" "q\"t" )" +
               R"(--opt="a b" "" %u)")}},
       Strings{"100%", "a\\b", "$HOME", "x", "y", "x y", "q\"t", "--opt=a b", ""}},
      {"an empty address", {{"config/mimeapps.list", Html("web.desktop")}}, std::nullopt, ""},
      {"an address a browser would read as an option",
       {{"config/mimeapps.list", Html("web.desktop")}},
       std::nullopt,
       "--remote-debugging-port=9222"},
  };
  testsupport::ScopedEnvironment env;
  // Read once before the loop, so each row puts its own recorder folder in front of the original
  // PATH rather than the previous row's.
  const std::string path = qEnvironmentVariable("PATH").toStdString();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir tmp;
    const fs::path root = tmp.Path();
    const std::string bin = (root / kRecorderDir).string();
    fs::create_directories(bin);
    WriteFile(bin + "/record-args", kRecorder);
    // owner_all sets the execute bit; without it the recorder could not be started and every
    // expected start would fail.
    fs::permissions(bin + "/record-args", fs::perms::owner_all);
    for (const char* dir : {"config", "etc1", "etc2", "data/applications", "share1/applications",
                            "share2/applications"}) {
      fs::create_directories(root / dir);
    }
    // The tagged fallbacks sit only in share2/applications, the last data dir. A list naming
    // "etc1.desktop" resolves here, and the recorder writes "etc1" before the address. An entry a
    // row writes under an earlier dir with the same ID wins, as the hidden "web.desktop" row
    // shows.
    for (const char* tag : kTaggedEntries) {
      WriteFile(root / "share2/applications" / (std::string(tag) + ".desktop"),
                Replaced(Entry(kRecord + " " + tag + " %u"), kBinMark, bin));
    }
    for (const auto& [file, text] : row.files) {
      WriteFile(root / file, Replaced(text, kBinMark, bin));
    }
    env.Set("XDG_CONFIG_HOME", (root / "config").string());
    // Both lists are colon-separated and searched in order, which the rows about etc1 over etc2
    // and share1 over share2 rely on.
    env.Set("XDG_CONFIG_DIRS", (root / "etc1").string() + ":" + (root / "etc2").string());
    env.Set("XDG_DATA_HOME", (root / "data").string());
    env.Set("XDG_DATA_DIRS", (root / "share1").string() + ":" + (root / "share2").string());
    // Two desktop names in mixed case: rows expect "test-mimeapps.list" to be read before
    // "second-mimeapps.list", so the names are matched in lower case and in this order.
    env.Set("XDG_CURRENT_DESKTOP", "Test:SECOND");
    // With the recorder's folder first on PATH, an Exec line can name "record-args" bare.
    env.Set("PATH", bin + ":" + path);

    TGoToWeb web;
    web.Url = row.url;
    const bool started = web.Go();
    EXPECT_EQ(started, row.recorded.has_value());
    if (!started || !row.recorded) continue;
    const fs::path args = root / "args";
    // Polls for up to 60 seconds instead of reading at once; the recorder's rename means that once
    // the file exists, it is complete.
    ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(args); }, 60000))
        << "the browser wrote no arguments";
    Strings expected = *row.recorded;
    expected.push_back(kUrlUtf8);
    EXPECT_EQ(base::SplitLines(ReadFile(args)), expected);
  }
}

}  // namespace
}  // namespace platform
