/*
 * Tests ZVSkinData and ZVSkinFileUtility on real and made-up descriptions: where initSkinFile
 * looks for skin.plist, which protocol and version checks reject a skin with which error, how
 * status tips and popups are slotted by type, how information dictionaries are filled out, and
 * that a description written back by protocolDic reads again to the same dictionary. Each test
 * first calls jxqt::guiApp(). Skins are written under a QTemporaryDir, and tests that resolve
 * image files point the shared ZVSkinPathHelper at the folder and set it back to null afterwards.
 */
#include "ui/skin/data/ZVSkinData.h"
#include "ui/skin/data/ZVSkinPathHelper.h"

#include "ZVMacSkinFixture.h"
#include "platform/JXPropertyList.h"
#include "platform/tests/JXQtGuiTestApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using jxskinfixture::MacSkinDescription;
using jxskinfixture::WriteMacSkin;

// root is taken by value, so the caller's map is left alone; an invalid value removes the key,
// e.g. QVariant() for "ProtocolVersion" makes a description with no protocol.
QVariantMap withAdditional(QVariantMap root, const char* key, const QVariant& value) {
  QVariantMap addit = root.value(QStringLiteral("AdditionalInfo")).toMap();
  if (value.isValid())
    addit.insert(QString::fromLatin1(key), value);
  else
    addit.remove(QString::fromLatin1(key));
  root.insert(QStringLiteral("AdditionalInfo"), addit);
  return root;
}

// Writes `root` as skin.plist under a "Skin" folder of `dir` named `name`.
QString writeSkin(const QTemporaryDir& dir, const QString& name, const QVariantMap& root) {
  // EXPECT rather than ASSERT, so the path is answered even when a write failed and the caller's
  // checks then fail.
  const QString skin = dir.path() + u'/' + name + QStringLiteral("/Skin");
  EXPECT_TRUE(QDir().mkpath(skin));
  EXPECT_TRUE(JXPropertyList::writeFile(skin + QStringLiteral("/skin.plist"), root));
  return skin;
}

TEST(ZVSkinDataTest, TheDescriptionIsFoundOnlyDirectlyInTheFolderInAnyCase) {
  jxqt::guiApp();
  QTemporaryDir dir;
  const QString upper = writeSkin(dir, QStringLiteral("upper"), MacSkinDescription());
  // The upper-case name shows the description file is matched without regard to case.
  ASSERT_TRUE(QFile::rename(upper + QStringLiteral("/skin.plist"), upper + QStringLiteral("/SKIN.PLIST")));
  ZVSkinError error;
  EXPECT_NE(ZVSkinFileUtility::initSkinFile(upper, &error, false), nullptr);

  // skin.plist is written two folders below this one (deep/Skin/inner/Skin), so it is not directly
  // in it and the load fails with 901 "SkinIncomplete".
  const QString deep = dir.path() + QStringLiteral("/deep/Skin");
  writeSkin(dir, QStringLiteral("deep/Skin/inner"), MacSkinDescription());
  EXPECT_EQ(ZVSkinFileUtility::initSkinFile(deep, &error, false), nullptr);
  EXPECT_EQ(error.code, 901);
  EXPECT_EQ(error.domain, QStringLiteral("LoadSkinError"));
  EXPECT_EQ(error.userInfo, (QVariantMap{{QStringLiteral("ErrorReason"), QStringLiteral("SkinIncomplete")}}));

  // A description that holds no dictionary is no description either.
  const QString array = dir.path() + QStringLiteral("/array/Skin");
  ASSERT_TRUE(QDir().mkpath(array));
  // A well-formed property list whose root is an array, not a dictionary.
  ASSERT_TRUE(JXPropertyList::writeFile(array + QStringLiteral("/skin.plist"), QVariantList{qint64(1)}));
  // Cleared so the code checked comes from this call alone.
  error = {};
  EXPECT_EQ(ZVSkinFileUtility::initSkinFile(array, &error, false), nullptr);
  EXPECT_EQ(error.code, 901);

  // Nothing there, or a file: no skin and no error.
  for (const QString& path : {dir.path() + QStringLiteral("/none"), array + QStringLiteral("/skin.plist")}) {
    // Preset to code 1 so an untouched error can be told from one that was written.
    ZVSkinError untouched{QStringLiteral("keep"), 1, {}};
    EXPECT_EQ(ZVSkinFileUtility::initSkinFile(path, &untouched, false), nullptr);
    EXPECT_EQ(untouched.code, 1);
  }
  // A leading "~" is the home folder.
  const QString home = QDir::homePath() + QStringLiteral("/tilde-skin");
  // Written under the real home folder to test "~", and removed at the end.
  ASSERT_FALSE(WriteMacSkin(home).isEmpty());
  // A null error pointer is accepted.
  EXPECT_NE(ZVSkinFileUtility::initSkinFile(QStringLiteral("~/tilde-skin/Skin"), nullptr, false), nullptr);
  QDir(home).removeRecursively();
}

TEST(ZVSkinDataTest, ProtocolAndVersionChecks) {
  jxqt::guiApp();
  QTemporaryDir dir;
  const QVariantMap base = MacSkinDescription();
  const QString tip = QStringLiteral("请升级输入法");
  struct Case {
    const char* name;
    QVariantMap root;
    bool check;
    int code;  // 0: loads
    QVariantMap info;
  };
  // A too-old skin reports its own TipInformation under "installError".
  const QVariantMap tooOld{{QStringLiteral("installError"), tip}};
  // "1.0" is not the fixture's "1.0.0", so the protocol check rejects it with 905 whatever the
  // check flag; the minimum version is compared only when check is true, and a minimum equal to
  // the running "3.1" already gives 906; with no TipInformation the 906 error carries an empty
  // userInfo.
  const Case cases[] = {
      {"protocol",
       withAdditional(base, "ProtocolVersion", QStringLiteral("1.0")),
       false,
       905,
       {{QStringLiteral("installError"), QStringLiteral("不支持当前的皮肤")}}},
      {"noProtocol",
       withAdditional(base, "ProtocolVersion", QVariant()),
       false,
       905,
       {{QStringLiteral("installError"), QStringLiteral("不支持当前的皮肤")}}},
      {"older", withAdditional(base, "MiniumSupportVersion", QStringLiteral("2.9")), true, 0, {}},
      {"equal", withAdditional(base, "MiniumSupportVersion", QStringLiteral("3.1")), true, 906, tooOld},
      {"newer", withAdditional(base, "MiniumSupportVersion", QStringLiteral("3.10")), true, 906, tooOld},
      {"equalNoCheck", withAdditional(base, "MiniumSupportVersion", QStringLiteral("3.1")), false, 0, {}},
      {"newerNoCheck", withAdditional(base, "MiniumSupportVersion", QStringLiteral("3.10")), false, 0, {}},
      {"noMinimum", withAdditional(base, "MiniumSupportVersion", QVariant()), true, 0, {}},
      {"noTip",
       withAdditional(withAdditional(base, "MiniumSupportVersion", QStringLiteral("4")), "TipInformation", QVariant()),
       true,
       906,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString skin = writeSkin(dir, QString::fromLatin1(c.name), c.root);
    ZVSkinError error;
    // "3.1" is passed as the running version the minimum is compared with.
    const auto data = ZVSkinFileUtility::initSkinFile(skin, &error, c.check, QStringLiteral("3.1"));
    // A skin is returned exactly when no error code is set.
    EXPECT_EQ(data != nullptr, c.code == 0);
    EXPECT_EQ(error.code, c.code);
    // Domain and userInfo are only checked for failures; every failure here is in "InstallSkin".
    if (c.code == 0) continue;
    EXPECT_EQ(error.domain, QStringLiteral("InstallSkin"));
    EXPECT_EQ(error.userInfo, c.info);
  }
}

TEST(ZVSkinDataTest, StatusTipsAndPopupsFillEightSlotsByType) {
  jxqt::guiApp();
  auto item = [](const QVariant& type, const char* pos) {
    QVariantMap d{{QStringLiteral("TextPos"), QString::fromLatin1(pos)}};
    if (type.isValid()) d.insert(QStringLiteral("Type"), type);
    return QVariant(d);
  };
  // Seven items: type 2 as a number and again as a string, types 8 and -1 out of range, one
  // without a type, one that is not a dictionary, and type "7" as a string.
  const QVariantList items{item(qint64(2), "1,1"),          item(QStringLiteral("2"), "2,2"),
                           item(qint64(8), "3,3"),          item(qint64(-1), "4,4"),
                           item(QVariant(), "5,5"),         QStringLiteral("not a tip"),
                           item(QStringLiteral("7"), "6,6")};
  const QVariantMap root{{QStringLiteral("NotificationInfo"),
                          QVariantMap{{QStringLiteral("GrowlNotif"), items}, {QStringLiteral("HummingNotif"), items}}}};
  const auto data = ZVSkinData::initWithSkinProtolDict(root);
  // Eight slots whatever the input; slot 2 is filled twice and ends holding the later item,
  // TextPos (2, 2).
  ASSERT_EQ(data->growlArr.size(), 8u);
  ASSERT_EQ(data->hummingArr.size(), 8u);
  for (int slot = 0; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    // Only types 2 and 7 land; out-of-range types, the missing type and the string item fill
    // nothing, and slot 0 stays empty too.
    EXPECT_EQ(data->growlArr[slot] != nullptr, slot == 2 || slot == 7);
    EXPECT_EQ(data->hummingArr[slot] != nullptr, slot == 2 || slot == 7);
  }
  EXPECT_EQ(data->growlArr[2]->textPos, (JXPoint{2, 2}));
  EXPECT_EQ(data->hummingArr[7]->textPos, (JXPoint{6, 6}));
  EXPECT_EQ(data->candViewNode, nullptr);
  EXPECT_EQ(data->bannerNode, nullptr);
  EXPECT_FALSE(data->additInfo.has_value());

  // Written back: only the filled slots, in slot order; absent sections left out.
  const QVariantMap written = data->protocolDic();
  EXPECT_EQ(QStringList(written.keys()), QStringList{QStringLiteral("NotificationInfo")});
  const QVariantList growl =
      written.value(QStringLiteral("NotificationInfo")).toMap().value(QStringLiteral("GrowlNotif")).toList();
  ASSERT_EQ(growl.size(), 2);
  // Type is written back as a number even where it was read from a string.
  EXPECT_EQ(growl[0].toMap().value(QStringLiteral("Type")).toLongLong(), 2);
  EXPECT_EQ(growl[1].toMap().value(QStringLiteral("Type")).toLongLong(), 7);

  // The additional information gains an empty SkinVersion when it has none.
  const auto withInfo = ZVSkinData::initWithSkinProtolDict(
      {{QStringLiteral("AdditionalInfo"), QVariantMap{{QStringLiteral("SkinName"), QStringLiteral("n")}}}});
  EXPECT_EQ(withInfo->additInfo->value(QStringLiteral("SkinVersion")), QVariant(QString(QLatin1String(""))));
}

TEST(ZVSkinDataTest, FromBytesTheInformationIsNormalisedAndNodesAreAlwaysMade) {
  jxqt::guiApp();
  QVariantMap root = MacSkinDescription();
  // With AdditionalInfo removed, reading from bytes still gives a dictionary of information, whose
  // exact keys and values the check below lists.
  root.remove(QStringLiteral("AdditionalInfo"));
  QVariantMap author{{QStringLiteral("AuthorName"), QStringLiteral("甲")},
                     {QStringLiteral("Extra"), QStringLiteral("x")}};
  root.insert(QStringLiteral("AuthorInfo"), author);
  // Serialised to XML so the bytes path is tested, not the dictionary path.
  const auto data = ZVSkinData::initWithSkinProtolData(JXPropertyList::toXml(root));
  ASSERT_TRUE(data->additInfo.has_value());
  const QString empty = QLatin1String("");
  EXPECT_EQ(*data->additInfo, (QVariantMap{{QStringLiteral("AssignedSkinID"), empty},
                                           {QStringLiteral("MiniumSupportVersion"), QStringLiteral("2.9")},
                                           {QStringLiteral("ProtocolVersion"), QStringLiteral("1.0.0")},
                                           {QStringLiteral("SkinName"), QStringLiteral("2.9")},
                                           {QStringLiteral("TipInformation"), QStringLiteral("欢迎使用泽维输入法")}}));
  // The author dictionary keeps AuthorName, drops the unknown "Extra" key and fills the three
  // other known keys with empty strings.
  EXPECT_EQ(*data->authorInfo, (QVariantMap{{QStringLiteral("AuthorName"), QStringLiteral("甲")},
                                            {QStringLiteral("AuthorMail"), empty},
                                            {QStringLiteral("SinaWeibo"), empty},
                                            {QStringLiteral("KelvaneWeibo"), empty}}));
  // Tips in file order, not by slot.
  ASSERT_EQ(data->growlArr.size(), 2u);
  EXPECT_EQ(data->growlArr[0]->type, 0);
  EXPECT_EQ(data->growlArr[1]->type, 3);

  // Bytes that do not parse still give a candidate-view and banner node and a default
  // ProtocolVersion "1.0.0", but no status tips.
  const auto garbage = ZVSkinData::initWithSkinProtolData(QByteArray("not a property list"));
  EXPECT_NE(garbage->candViewNode, nullptr);
  EXPECT_NE(garbage->bannerNode, nullptr);
  EXPECT_TRUE(garbage->growlArr.empty());
  EXPECT_EQ(garbage->additInfo->value(QStringLiteral("ProtocolVersion")).toString(), QStringLiteral("1.0.0"));

  // copy makes a new data object whose node pointers are the same as the original's.
  const auto copy = data->copy();
  EXPECT_NE(copy.get(), data.get());
  EXPECT_EQ(copy->candViewNode, data->candViewNode);
  EXPECT_EQ(copy->bannerNode, data->bannerNode);
  EXPECT_EQ(copy->growlArr, data->growlArr);
  EXPECT_EQ(copy->hummingArr, data->hummingArr);
}

TEST(ZVSkinDataTest, TheFixtureReadsWritesBackAndReadsAgainToTheSameNodes) {
  jxqt::guiApp();
  QTemporaryDir dir;
  const QString first = WriteMacSkin(dir.path() + QStringLiteral("/first"));
  ASSERT_FALSE(first.isEmpty());
  // Image names resolve against this folder, so the "@2x" files written by the fixture are found.
  ZVSkinPathHelper::defaultHelper()->setPathToSkin(first);
  ZVSkinError error;
  const auto data = ZVSkinFileUtility::initSkinFile(first, &error, true, QStringLiteral("3.1"));
  ASSERT_NE(data, nullptr) << error.code;

  // What the fixture holds, read as the nodes hold it.
  const auto& view = *data->candViewNode;
  ASSERT_TRUE(view.bgNode && view.candLayerNode && view.pageUpNode && view.pageDownNode);
  EXPECT_EQ(view.bgNode->imgNode->seRetinaImageName, QStringLiteral("skin@2x.png"));
  EXPECT_EQ(view.bgNode->cursorOffset, (JXPoint{4, -3}));
  EXPECT_EQ(view.bgNode->shadowNode->radius, 9);
  EXPECT_EQ(view.pageDownNode->imageNodes[0]->seNormalImageName, QStringLiteral("pagedown.png"));
  // pagedown.png has no twin in the fixture, so the retina name stays null.
  EXPECT_TRUE(view.pageDownNode->imageNodes[0]->seRetinaImageName.isNull());
  EXPECT_EQ(view.candLayerNode->padding->dStr(), QStringLiteral("6,10,6,10"));
  EXPECT_TRUE(view.candLayerNode->hotStyle.font.bold());
  EXPECT_EQ(view.candLayerNode->hotBgColor.alphaF(), 0.8f);
  ASSERT_EQ(view.charNodesArr.size(), 2u);
  // deco_def.png is a default name, so its "@2x" name is set although neither file exists.
  EXPECT_EQ(view.charNodesArr[1]->imageNodes[0]->seRetinaImageName, QStringLiteral("deco_def@2x.png"));
  // Slot 3 holds the fixture's type-3 status tip, marked Hidden.
  EXPECT_TRUE(data->growlArr[3]->textHidden);
  EXPECT_EQ(data->hummingArr[1]->cursorOffset, (JXPoint{-5, 12}));
  EXPECT_EQ(data->hummingArr[5]->animIn, 0);
  EXPECT_EQ(data->bannerNode->titlePos, (JXPoint{12, 30}));
  // The fixture's own SkinVersion is kept, not replaced by the empty default.
  EXPECT_EQ(data->additInfo->value(QStringLiteral("SkinVersion")).toString(), QStringLiteral("1.2"));

  const QVariantMap written = data->protocolDic();
  // The written dictionary goes into a second folder with the same images, so image resolution
  // gives the same names.
  const QString second = WriteMacSkin(dir.path() + QStringLiteral("/second"), written);
  ASSERT_FALSE(second.isEmpty());
  ZVSkinPathHelper::defaultHelper()->setPathToSkin(second);
  const auto again = ZVSkinFileUtility::initSkinFile(second, &error, true, QStringLiteral("3.1"));
  // Reset before the ASSERT below, so a failed load cannot leave the shared folder set for later
  // tests.
  ZVSkinPathHelper::defaultHelper()->setPathToSkin(QString());
  ASSERT_NE(again, nullptr) << error.code;
  // A second read and write reproduces the first written form exactly.
  EXPECT_EQ(again->protocolDic(), written);
  // The fields the written form leaves out: the resolved file names.
  EXPECT_EQ(again->candViewNode->bgNode->imgNode->seNormalImageName, view.bgNode->imgNode->seNormalImageName);
  EXPECT_EQ(again->candViewNode->bgNode->imgNode->seRetinaImageName, view.bgNode->imgNode->seRetinaImageName);
  EXPECT_EQ(again->candViewNode->candLayerNode->style.font, view.candLayerNode->style.font);
  EXPECT_EQ(again->growlArr[3]->textAttrDict.font, data->growlArr[3]->textAttrDict.font);
  EXPECT_EQ(again->growlArr[3]->textAttrDict.color, data->growlArr[3]->textAttrDict.color);
}

}  // namespace
