/*
 * Tests the desktop-entry key-file helpers. FindKeyFileValue picks a value by group and exact key.
 * UnescapeKeyFileString undoes the string escapes only. ExecArguments splits an Exec line into
 * arguments, undoing quoting and dropping field codes, and gives nothing when the line is invalid.
 */
#include "os/desktop_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace os {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopEntry, FindsAValueOnlyInItsGroupAndUnderItsExactName) {
  const std::string entry =
      "Exec=before-any-group\n"
      "# [Desktop Entry]\n"
      "[Desktop Entry]\r\n"
      "Name[de]=Netz\n"
      "exec=lower-case-name\n"
      "  Exec  =  first --x  \r\n"
      "Exec=second\n"
      "Broken line without separator\n"
      "Name = Web\n"
      "[Desktop Action new-window]\n"
      "Exec=action\n"
      "Icon=web\n"
      "[Desktop Entry]\n"
      "Icon=from-a-repeated-group";
  // Keys and groups match case-sensitively. Blanks around '=' and a trailing CR are trimmed. Lines
  // before any group, comment lines and lines without '=' are skipped. The first Exec in the group
  // wins, and a repeated group still adds its keys.
  struct Case {
    const char* group;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"Desktop Entry", "Exec", "first --x"},
      {"Desktop Entry", "exec", "lower-case-name"},
      {"Desktop Entry", "Name", "Web"},
      {"Desktop Entry", "Name[de]", "Netz"},
      {"Desktop Entry", "Icon", "from-a-repeated-group"},
      {"Desktop Action new-window", "Exec", "action"},
      {"Desktop Entry", "Comment", std::nullopt},
      {"desktop entry", "Exec", std::nullopt},
      {"Missing", "Exec", std::nullopt},
  };
  for (const Case& c : cases) {
    auto found = FindKeyFileValue(entry, c.group, c.key);
    EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, c.value)
        << "[" << c.group << "] " << c.key;
  }
}

TEST(DesktopEntry, UndoesTheStringEscapesAndLeavesOtherBackslashes) {
  EXPECT_EQ(UnescapeKeyFileString(R"(a\sb\tc\nd\re\\f\"g\$h\)"), "a b\tc\nd\re\\f\\\"g\\$h\\");
}

TEST(DesktopEntry, SplitsExecLinesAsTheFormatSets) {
  struct Case {
    const char* exec;
    std::optional<Arguments> arguments;
  } cases[] = {
      {"web --new-window %u", Arguments{"web", "--new-window"}},
      {"  web\t%U  ", Arguments{"web"}},
      // Quoting is undone before field codes are read.
      {R"("/opt/my web/web" "%u")", Arguments{"/opt/my web/web"}},
      {R"(web "" %f)", Arguments{"web", ""}},
      {R"(web --x=%u --y="a b"c)", Arguments{"web", "--x=", "--y=a bc"}},
      {"web %i %c %k %F %d %D %n %N %v %m", Arguments{"web"}},
      {"web 100%% %%u a%ub", Arguments{"web", "100%", "%u", "ab"}},
      // Both levels of escaping: the string escapes, then the quoting.
      {R"(web "a\\\\b" "\\$HOME" "q\"t" "\\`x\\`" "c\d")",
       Arguments{"web", "a\\b", "$HOME", "q\"t", "`x`", "c\\d"}},
      {R"(web x\sy "x\sy" a\tb)", Arguments{"web", "x", "y", "x y", "a", "b"}},
      // No shell: its characters are plain text.
      {R"(web 'a b' $HOME ~ a|b;c)", Arguments{"web", "'a", "b'", "$HOME", "~", "a|b;c"}},
      {"", Arguments{}},
      {"%u %U", Arguments{}},
      {R"("" --x)", Arguments{}},
      {R"(web "unclosed)", std::nullopt},
      {R"(web "a\")", std::nullopt},
      {"web %z", std::nullopt},
      {"web 50%", std::nullopt},
  };
  // A lone field code drops its whole argument, one inside an argument is removed, and %% gives %.
  // An empty program makes the list empty. An unclosed quote, a dangling backslash, an unknown
  // code or a lone % make the line invalid.
  for (const Case& c : cases) EXPECT_EQ(ExecArguments(c.exec), c.arguments) << c.exec;
}

}  // namespace
}  // namespace os
