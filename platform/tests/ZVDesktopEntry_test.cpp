/*
 * Checks ZVParseDesktopEntry on small desktop-entry texts and ZVExecProgramName on Exec lines.
 * Both are table- or line-driven, so each failure reports its case.
 */
#include "platform/ZVDesktopEntry.h"

#include <gtest/gtest.h>

namespace ZVDesktopEntry_test {
namespace {

TEST(ZVDesktopEntry, ReadsTheDesktopEntryGroupOnly) {
  // wmClass and hidden have defaults, so rows without them omit them.
  struct Case {
    const char* what;
    const char* bytes;
    bool entry;
    const char* name;
    const char* exec;
    const char* icon;
    const char* wmClass = "";
    bool hidden = false;
  } cases[] = {
      {"plain", "[Desktop Entry]\nName=Editor\nExec=/usr/bin/gedit %U\nIcon=gedit\n", true, "Editor",
       "/usr/bin/gedit %U", "gedit"},
      {"localized names and other groups ignored",
       "# c\n[Desktop Entry]\nName[zh_CN]=编辑器\nName = Editor \r\n[Desktop Action new]\nName=New\nIcon=x\n", true,
       "Editor", "", ""},
      {"no group", "Name=Editor\n", false, "", "", ""},
      {"not UTF-8", "[Desktop Entry]\nName=\xff\xfe\n", false, "", "", ""},
      {"first of a repeated key", "[Desktop Entry]\nName=A\nName=B\n", true, "A", "", ""},
      {"window class, hidden", "[Desktop Entry]\nStartupWMClass=Gedit\nHidden=true\n", true, "", "", "", "Gedit", true},
  };
  // Only the [Desktop Entry] group is read. Comments, localized keys and later groups are skipped,
  // spaces around = and a trailing CR are trimmed, and the first of a repeated key wins. Text with
  // no group or bad UTF-8 gives no entry.
  for (const Case& c : cases) {
    const auto e = ZVParseDesktopEntry(c.bytes);
    ASSERT_EQ(e.has_value(), c.entry) << c.what;
    if (!e) continue;
    EXPECT_EQ(e->name, c.name) << c.what;
    EXPECT_EQ(e->exec, c.exec) << c.what;
    EXPECT_EQ(e->icon, c.icon) << c.what;
    EXPECT_EQ(e->wmClass, c.wmClass) << c.what;
    EXPECT_EQ(e->hidden, c.hidden) << c.what;
  }
  // The program name is the base name of the first word that is neither env nor a NAME=VALUE
  // assignment; double quotes keep a path with spaces as one word.
  EXPECT_EQ(ZVExecProgramName("/usr/bin/gedit %U"), "gedit");
  EXPECT_EQ(ZVExecProgramName("\"/opt/My App/run\" --x"), "run");
  EXPECT_EQ(ZVExecProgramName(""), "");
  EXPECT_EQ(ZVExecProgramName("env A=1 B=2 /usr/bin/gedit %U"), "gedit");
  EXPECT_EQ(ZVExecProgramName("/usr/bin/env LANG=C \"/opt/My App/run\""), "run");
}

}  // namespace
}  // namespace ZVDesktopEntry_test
