/*
 * Checks the parsing helpers of JXMachineInfo against fixed text from the system files and the
 * application-specific id derived from the machine id, then reads this machine's real values and
 * checks that they are consistent and stable across calls.
 */
#include "platform/JXMachineInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(JXMachineInfo, ParsesTheSystemFiles) {
  EXPECT_EQ(JXMachineInfo::versionFromOsRelease("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"),
            QStringLiteral("12"));
  EXPECT_EQ(JXMachineInfo::versionFromOsRelease("VERSION_ID=22.04\n"), QStringLiteral("22.04"));
  // A text without a VERSION_ID line gives an empty version, not the NAME value.
  EXPECT_EQ(JXMachineInfo::versionFromOsRelease("NAME=x\n"), QString());

  EXPECT_EQ(JXMachineInfo::modelFromProductName("ThinkPad X1 Carbon\n"), QStringLiteral("ThinkPad X1 Carbon"));
  // Whitespace alone counts as no name, so the model falls back to "Unknown" just as for empty
  // input.
  EXPECT_EQ(JXMachineInfo::modelFromProductName("  \n"), QStringLiteral("Unknown"));
  EXPECT_EQ(JXMachineInfo::modelFromProductName(""), QStringLiteral("Unknown"));

  // The trailing newline is dropped and the 32 hex digits come back uppercased.
  EXPECT_EQ(JXMachineInfo::identifierFromMachineId("0123456789abcdef0123456789abcdef\n"),
            QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
  // Text that is not exactly 32 hex digits gives an empty identifier.
  EXPECT_EQ(JXMachineInfo::identifierFromMachineId("0123-4567"), QString());
  EXPECT_EQ(JXMachineInfo::identifierFromMachineId("0123456789abcdef0123456789abcdeg"), QString());
}

// The derivation is systemd's app-specific id (`systemd-id128 machine-id
// --app-specific=<app id>` printed the second value on a machine whose id
// was the second key), so the id of one application tells nothing of the
// machine id or of another application's id.
TEST(JXMachineInfo, ReportsDeriveAnApplicationIdFromTheMachineId) {
  const QByteArray app = QByteArray::fromHex("3622635e33b64650bb51e51c18148968");
  const struct {
    const char* machine;
    const char* derived;
  } cases[] = {{"0123456789abcdef0123456789abcdef", "2B199B49CD0A4FEBAF860DE4E8727EE6"},
               {"3D1219C7C4C5404AAA1F6D2A48ADFDA4", "5D7D174A46BA4C079A9725A0B9D88236"},
               {"3d1219c7c4c5404aaa1f6d2a48adfda", ""},
               {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(JXMachineInfo::appSpecificIdentifier(QString::fromLatin1(c.machine), app), QString::fromLatin1(c.derived))
        << c.machine;
  // Changing only the application key changes the derived id.
  EXPECT_NE(JXMachineInfo::appSpecificIdentifier(QStringLiteral("0123456789abcdef0123456789abcdef"),
                                                 QByteArray::fromHex("00000000000000000000000000000001")),
            QStringLiteral("2B199B49CD0A4FEBAF860DE4E8727EE6"));

  const QString machine = JXMachineInfo::machineIdentifier();
  const QString report = JXMachineInfo::reportIdentifier();
  EXPECT_EQ(report, JXMachineInfo::appSpecificIdentifier(machine, app));
  // The report is empty exactly when this machine has no readable id.
  EXPECT_EQ(report.isEmpty(), machine.isEmpty());
  if (!machine.isEmpty()) {
    EXPECT_NE(report, machine);
  }
  EXPECT_EQ(JXMachineInfo::reportIdentifier(), report);  // the same on every run
}

TEST(JXMachineInfo, ReadsThisMachine) {
  EXPECT_FALSE(JXMachineInfo::hardwareModel().isEmpty());
  const QString id = JXMachineInfo::machineIdentifier();
  // A machine id, when present, is always 32 characters long.
  EXPECT_TRUE(id.isEmpty() || id.size() == 32);
  EXPECT_EQ(JXMachineInfo::machineIdentifier(), id);  // stable
}

}  // namespace
