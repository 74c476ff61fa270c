/*
 * Checks how a preference set becomes the argument list for the preferences program, the shorter
 * list for its sibling, and the notice dictionary. Every key gets a distinct value, so a value in
 * the wrong place shows up as a mismatch. A QGuiApplication must exist before fonts and screens
 * are used.
 */
#include "common/ZVPreferenceLauncher.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Each of the 29 keys gets its own index as text, from "0" to "28". A few keys then get values
// that the expected lists can pick out: a scheme name, a keyboard name, two fonts, and a tab value
// that overrides the index.
QVariantMap preferenceSet() {
  QVariantMap p;
  const char* keys[] = {"pinYinMode",
                        "spUseQuanPin",
                        "keyCnUseCnSymbol",
                        "fuzzyCode",
                        "keyEnCnSwitch",
                        "keyPressValue",
                        "candPageSize",
                        "keyGrowlSwitch",
                        "upSoftMode",
                        "keyAddPlanSwitch",
                        "autoUpSoftTime",
                        "singleLineMode",
                        "keyCurrentUser",
                        "keyDefaultCnEn",
                        "keyDefaultJianFan",
                        "keyPreferenceTab",
                        "keyDefaultShape",
                        "keyQuanBanSwitch",
                        "keyAutoEngMode",
                        "keyRandomChangeSkinSwitch",
                        "keyNotiSwitch",
                        "keyUseCellDict",
                        "keyJianFanSwitch",
                        "keyAutoSpaces",
                        "keyEngHelper",
                        "keyEngHelperSet",
                        "keyMaciCloudSet",
                        "keyEmojiSwitch",
                        "keyTempCnEnSymbolSwitch"};
  int n = 0;
  for (const char* k : keys) p.insert(QString::fromLatin1(k), QString::number(n++));
  p[QStringLiteral("spChemeName")] = QStringLiteral("Zevra");
  // The expected list shows this value as "--US": a hyphen is added in front, and the value's own
  // hyphen is not taken off.
  p[QStringLiteral("keyboardSelected")] = QStringLiteral("-US");  // starts with a hyphen
  // This replaces index 15, so "-15" never appears, and "-2" shows up a second time, at position
  // 22.
  p[QStringLiteral("keyPreferenceTab")] = QStringLiteral("2");
  QFont current(QStringLiteral("Noto Sans CJK SC"));
  current.setPointSizeF(13.5);
  QFont byDefault(QStringLiteral("WenQuanYi Micro Hei"));
  byDefault.setPointSizeF(16);
  p[QStringLiteral("currentFontInCandidatesWindow")] = current;
  p[QStringLiteral("defaultFontInCandidatesWindow")] = byDefault;
  return p;
}

class ZVPreferenceLauncherTest : public testing::Test {
 protected:
  // Only one QGuiApplication is created for the whole process. argc and argv are static because Qt
  // keeps references to them for the life of the application.
  void SetUp() override {
    static int argc = 1;
    static char name[] = "common_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
  }
};

TEST_F(ZVPreferenceLauncherTest, LaunchListHasTheThirtySixArgumentsInOrder) {
  // Each entry is "-" followed by a value. The 13.5-point current font comes out as "-13" at
  // position 9, with its name at position 10. The 16-point default font comes out as "-16" at
  // position 15, with its name at position 16. The remaining indices fill the other positions in
  // their own order.
  const QStringList expected = {"-ZVPreferences",
                                "-0",
                                "-1",
                                "-Zevra",
                                "-2",
                                "-3",
                                "-4",
                                "-5",
                                "-6",
                                "-13",
                                "-Noto Sans CJK SC",
                                "-7",
                                "-8",
                                "-9",
                                "-10",
                                "-16",
                                "-WenQuanYi Micro Hei",
                                "-11",
                                "-12",
                                "-13",
                                "-14",
                                "--US",
                                "-2",
                                "-16",
                                "-17",
                                "-18",
                                "-19",
                                "-20",
                                "-21",
                                "-22",
                                "-23",
                                "-24",
                                "-25",
                                "-26",
                                "-27",
                                "-28"};
  EXPECT_EQ(ZVPreferenceArguments(preferenceSet()), expected);
}

TEST_F(ZVPreferenceLauncherTest, NoticeCarriesFontsAsTextAndNoFontObjects) {
  const QVariantMap info = ZVPreferenceNotificationInfo(preferenceSet());
  EXPECT_EQ(info.value(QStringLiteral("kZevraPreferencesXibName")).toString(), QStringLiteral("ZVPreferences"));
  // The font objects are left out of the notice. Their names and sizes go in as text instead.
  EXPECT_FALSE(info.contains(QStringLiteral("currentFontInCandidatesWindow")));
  EXPECT_FALSE(info.contains(QStringLiteral("defaultFontInCandidatesWindow")));
  // The notice gives the size with six decimals, so 13.5 becomes "13.500000", while the argument
  // list above cuts it to "-13".
  EXPECT_EQ(info.value(QStringLiteral("kSizeOfCurrentFontInCandidatesWindow")).toString(), QStringLiteral("13.500000"));
  EXPECT_EQ(info.value(QStringLiteral("kNameOfCurrentFontInCandidatesWindow")).toString(),
            QStringLiteral("Noto Sans CJK SC"));
  EXPECT_EQ(info.value(QStringLiteral("kSizeOfDefaultFontInCandidatesWindow")).toString(), QStringLiteral("16.000000"));
  EXPECT_EQ(info.value(QStringLiteral("keyboardSelected")).toString(), QStringLiteral("-US"));
}

// A font sized in pixels, as the candidate window sizes its fonts, goes out
// at the size the window draws it at, in the unit of the stored setting (16
// pixels go out as 16, not as -1 nor as the 12 points Qt gives them at 96
// dots per inch): the appearance pane shows and previews what is drawn.
TEST_F(ZVPreferenceLauncherTest, FontSizedInPixelsGoesOutAtTheSizeItIsDrawnAt) {
  // The expected values below only hold at 96 logical dots per inch, so the test stops here on any
  // other screen.
  ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96);
  QVariantMap p = preferenceSet();
  QFont pixels(QStringLiteral("Noto Sans CJK SC"));
  pixels.setPixelSize(16);
  p[QStringLiteral("currentFontInCandidatesWindow")] = pixels;
  pixels.setPixelSize(20);
  p[QStringLiteral("defaultFontInCandidatesWindow")] = pixels;
  const QStringList args = ZVPreferenceArguments(p);
  // Positions 9 and 15 hold the sizes of the current and default fonts, as in the full list above.
  EXPECT_EQ(args.value(9), QStringLiteral("-16"));
  EXPECT_EQ(args.value(15), QStringLiteral("-20"));
  const QVariantMap info = ZVPreferenceNotificationInfo(p);
  EXPECT_EQ(info.value(QStringLiteral("kSizeOfCurrentFontInCandidatesWindow")).toString(), QStringLiteral("16.000000"));
  EXPECT_EQ(info.value(QStringLiteral("kSizeOfDefaultFontInCandidatesWindow")).toString(), QStringLiteral("20.000000"));
}

TEST_F(ZVPreferenceLauncherTest, SiblingListHasTwentyFiveValues) {
  const QStringList args = ZVWBPreferenceArguments(preferenceSet());
  // There are 26 entries: the leading "-ZVPreferences" and then 25 values.
  ASSERT_EQ(args.size(), 26);
  EXPECT_EQ(args[0], QStringLiteral("-ZVPreferences"));
  EXPECT_EQ(args[6], QStringLiteral("-13"));
  EXPECT_EQ(args[7], QStringLiteral("-Noto Sans CJK SC"));
  // A key that is missing from the set goes out as a bare "-".
  EXPECT_EQ(args[20], QStringLiteral("-"));  // WbFourOnlyUpScreen is not in the set
}

}  // namespace
