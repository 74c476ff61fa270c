/*
 * Checks the version and machine helpers declared in ZVBundleInfo.h: comparison of version text,
 * the installed version against the build's version macros, the channel defaults, and identifiers
 * that must not change between calls.
 */
#include "common/ZVBundleInfo.h"

#include <jx_build_config.h>

#include <gtest/gtest.h>

namespace {

TEST(ZVBundleInfo, VersionTextComparesDigitRunsByValue) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"5.3.0.1234", "5.3.0.1234", 0},
      {"5.3.0.1234", "5.3.0.999", 1},
      {"5.9.9.9", "5.10.0.0", -1},
      {"5.10", "5.9", 1},
      {"5.3", "5.3.0", -1},
      {"05.3", "5.3", 0},
      {"1.0a", "1.0b", -1},
  };
  for (const Case& c : cases) {
    const int r = CompareVersionText(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // Only the sign of the comparison is checked: (r > 0) - (r < 0) maps any result to -1, 0 or 1,
    // so a result of 7 counts as 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(ZVBundleInfo, InstalledVersionAgainstGivenText) {
  // The build's Info.plist carries the full version of this build.
  ASSERT_EQ(GetInputMethodVersion().value_or(QString()), QStringLiteral(JX_FULL_VERSION));
  // Surrounding spaces and line ends in the given text must not change the result.
  EXPECT_EQ(GetVersionCompareResult(QStringLiteral(" " JX_FULL_VERSION "\n")), 0);
  EXPECT_EQ(GetVersionCompareResult(QStringLiteral("0.9.9.999")), -1);     // given is older
  EXPECT_EQ(GetVersionCompareResult(QStringLiteral("999.0.0.0\r\n")), 1);  // given is newer
  EXPECT_EQ(GetQuDao(), QStringLiteral("0000"));                           // no channel in the build
  EXPECT_EQ(GetInputMethodMainVersion().value_or(QString()), QStringLiteral(JX_SHORT_VERSION));
  EXPECT_FALSE(GetWBInputMethodVersion().has_value());
  EXPECT_EQ(GetWBQuDao(), QStringLiteral("0000"));
  EXPECT_FALSE(ZVInputMethodIsPreviewTestVersion());
}

TEST(ZVBundleInfo, MachineFactsAreStable) {
  EXPECT_FALSE(GetHardwareModel().isEmpty());
  const QString id = GetUUID();
  // An empty id is accepted; any other id must be 32 characters with no hyphens.
  EXPECT_TRUE(id.isEmpty() || (id.size() == 32 && !id.contains(QLatin1Char('-'))));
  EXPECT_EQ(GetUUID(), id);
}

}  // namespace
