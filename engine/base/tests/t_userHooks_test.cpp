/*
 * Checks the process-wide user hooks. The current user id and user folder fall back to defaults
 * until a hook is set, and again once it is cleared. User files are named only when the whole path
 * fits the engine's bound. Each case that sets a hook clears it before it ends.
 */
#include "base/t_userHooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/jx_test_support.h"

namespace {

// Hook targets that answer for a signed-in user.
uint32_t SignedInUser() { return 42; }
std::u16string SignedInFolder() { return u"/data/users/0000002a/"; }

TEST(t_userHooks, DefaultsUntilTheUserManagerAnswers) {
  EXPECT_EQ(t_userHooks::GetCurrentUserId(), 0u);
  const std::string data = std::getenv("XDG_DATA_HOME");
  // The default folder is XDG_DATA_HOME with "/JXInput/" appended.
  EXPECT_EQ(t_userHooks::GetUserFolder(), jxtest::U16(data) + u"/JXInput/");

  t_userHooks::SetCurrentUserIdHook(&SignedInUser);
  t_userHooks::SetUserFolderHook(&SignedInFolder);
  EXPECT_EQ(t_userHooks::GetCurrentUserId(), 42u);
  EXPECT_EQ(t_userHooks::GetUserFolder(), u"/data/users/0000002a/");

  // Passing null removes a hook and brings the defaults back.
  t_userHooks::SetCurrentUserIdHook(nullptr);
  t_userHooks::SetUserFolderHook(nullptr);
  EXPECT_EQ(t_userHooks::GetCurrentUserId(), 0u);
  EXPECT_TRUE(t_userHooks::GetUserFolder().ends_with(u"/JXInput/"));
}

// A user file is named only where there is a folder and the whole name,
// with its terminator, fits the engine's bound: never cut, never a bare
// name of the working folder.
TEST(t_userHooks, AUserFileIsNamedOnlyWhereTheWholeNameFits) {
  // With 247 units of folder, a 12-unit name gives 259 units plus the terminator, the most that
  // fits; a 13-unit name gives 260, which does not.
  const std::u16string folder = u"/" + std::u16string(245, u'f') + u"/";  // 247 units
  const char16_t* const none = nullptr;
  const struct {
    const char* what;
    const char16_t* folder;
    const char16_t* name;
    const char16_t* part2;
    const char16_t* part3;
    std::u16string named;  // empty: no file
  } rows[] = {
      {"a name that fits", folder.c_str(), u"abcdefghijk", none, none, folder + u"abcdefghijk"},         // 258
      {"the longest that fits", folder.c_str(), u"abcdefghijkl", none, none, folder + u"abcdefghijkl"},  // 259
      {"one unit more", folder.c_str(), u"abcdefghijklm", none, none, u""},                              // 260
      {"far past the bound", folder.c_str(), u"abcdefghijklmnopqrstuvwxyz", none, none, u""},
      {"parts and a suffix", u"/d", u"sub", u"name", u".ini", u"/d/sub/name.ini"},
      {"a folder without its '/'", u"/d", u"name", none, none, u"/d/name"},
      {"empty parts left out", u"/d/", u"name", u"", none, u"/d/name"},
      {"parts past the bound", folder.c_str(), u"sub", u"abcdefgh", u".ini", u""},
      {"no folder", u"", u"name", none, none, u""},
      {"a null folder", none, u"name", none, none, u""},
      {"no name", u"/d/", u"", none, none, u""},
      {"a null name", u"/d/", none, none, none, u""},
  };
  // SCOPED_TRACE labels each failure with its row. An empty expected name means UserFileIn gives
  // an empty string.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(std::u16string(t_userHooks::UserFileIn(r.folder, r.name, r.part2, r.part3).sz()), r.named);
  }
  // The bound itself: fewer than 260 units, and never an empty name.
  EXPECT_TRUE(t_path::Fits(std::u16string(259, u'n').c_str()));
  EXPECT_FALSE(t_path::Fits(std::u16string(260, u'n').c_str()));
  EXPECT_FALSE(t_path::Fits(u""));
  EXPECT_FALSE(t_path::Fits(nullptr));

  // The current user's file: in the folder the hook answers, by the same rule.
  struct Unhook {
    // Clears the hook even when an expectation fails, so later cases see the default folder.
    ~Unhook() { t_userHooks::SetUserFolderHook(nullptr); }
  } unhook;
  t_userHooks::SetUserFolderHook(&SignedInFolder);
  EXPECT_EQ(std::u16string(t_userHooks::GetUserFile(u"scd", u"L1.zcel").sz()), u"/data/users/0000002a/scd/L1.zcel");
  // A folder of 253 units plus "env.ini" makes 260 units, past the bound, so no file is named.
  t_userHooks::SetUserFolderHook([] { return u"/" + std::u16string(251, u'f') + u"/"; });
  EXPECT_TRUE(t_userHooks::GetUserFile(u"env.ini").IsEmpty());
  // An empty folder from the hook names no file either.
  t_userHooks::SetUserFolderHook([] { return std::u16string(); });
  EXPECT_TRUE(t_userHooks::GetUserFile(u"env.ini").IsEmpty());
}

}  // namespace
