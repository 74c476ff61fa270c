/*
 * Tests the lookups of the shared ZVSkinPathHelper and the hook that supplies a preferred skin
 * font.
 */
#include "ui/skin/data/ZVSkinPathHelper.h"

#include "platform/draw/JXFonts.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ZVSkinPathHelperTest, OneHelperWhoseLookupNeedsAFolder) {
  ZVSkinPathHelper* helper = ZVSkinPathHelper::defaultHelper();
  // defaultHelper returns the same object on each call, so path changes made here are seen by
  // every other user and are reset at the end.
  EXPECT_EQ(helper, ZVSkinPathHelper::defaultHelper());
  QTemporaryDir dir;
  // anim is a directory, so fileExistInSkin reports folders as well as files.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("anim")));
  helper->setPathToSkin(QString());
  EXPECT_FALSE(helper->fileExistInSkin(QStringLiteral("anim")));
  EXPECT_FALSE(helper->fileExistInSkin(QString()));
  helper->setPathToSkin(dir.path());
  EXPECT_TRUE(helper->fileExistInSkin(QStringLiteral("anim")));
  EXPECT_FALSE(helper->fileExistInSkin(QStringLiteral("missing.png")));
  helper->setPathToSkin(QString());
}

TEST(ZVSkinPathHelperTest, PreferredFontComesOnlyFromAnInstalledProvider) {
  jxqt::guiApp();
  // With no provider installed, there is no preferred font.
  EXPECT_FALSE(ZVSkinCheckPreferedFont().has_value());
  ZVSetSkinPreferedFontProvider([] { return std::optional(ZVSkinFontChoice{QStringLiteral("DejaVu Sans"), 18}); });
  ASSERT_TRUE(ZVSkinCheckPreferedFont().has_value());
  EXPECT_EQ(ZVSkinCheckPreferedFont()->family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(JXFontSize(*ZVSkinCheckPreferedFont()), 18);
  // A size of 0 counts as no choice, and so do an empty optional and an empty provider function.
  ZVSetSkinPreferedFontProvider([] { return std::optional(ZVSkinFontChoice{QStringLiteral("DejaVu Sans"), 0}); });
  EXPECT_FALSE(ZVSkinCheckPreferedFont().has_value());
  ZVSetSkinPreferedFontProvider([] { return std::optional<ZVSkinFontChoice>(); });  // the dynamic font
  EXPECT_FALSE(ZVSkinCheckPreferedFont().has_value());
  ZVSetSkinPreferedFontProvider({});
  EXPECT_FALSE(ZVSkinCheckPreferedFont().has_value());
}

}  // namespace
