#include "JXMachineInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(JXMachineInfo, ParsesTheSystemFiles) {
  EXPECT_EQ(JXMachineInfo::versionFromOsRelease("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"),
            QStringLiteral("12"));
  EXPECT_EQ(JXMachineInfo::versionFromOsRelease("VERSION_ID=22.04\n"), QStringLiteral("22.04"));
  EXPECT_EQ(JXMachineInfo::versionFromOsRelease("NAME=x\n"), QString());

  EXPECT_EQ(JXMachineInfo::modelFromProductName("ThinkPad X1 Carbon\n"), QStringLiteral("ThinkPad X1 Carbon"));
  EXPECT_EQ(JXMachineInfo::modelFromProductName("  \n"), QStringLiteral("Unknown"));
  EXPECT_EQ(JXMachineInfo::modelFromProductName(""), QStringLiteral("Unknown"));

  EXPECT_EQ(JXMachineInfo::identifierFromMachineId("0123456789abcdef0123456789abcdef\n"),
            QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  EXPECT_EQ(JXMachineInfo::identifierFromMachineId("0123-4567"), QString());
  EXPECT_EQ(JXMachineInfo::identifierFromMachineId("0123456789abcdef0123456789abcdeg"), QString());
}

TEST(JXMachineInfo, ReadsThisMachine) {
  EXPECT_FALSE(JXMachineInfo::hardwareModel().isEmpty());
  const QString id = JXMachineInfo::machineIdentifier();
  EXPECT_TRUE(id.isEmpty() || id.size() == 32);
  EXPECT_EQ(JXMachineInfo::machineIdentifier(), id);  // stable
}

}  // namespace
