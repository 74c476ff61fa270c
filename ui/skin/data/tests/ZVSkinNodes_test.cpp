/*
 * Tests the skin nodes built from description dictionaries: how image names resolve against the
 * shared skin folder, the empty images an image layer falls back on, the defaults taken when
 * values are missing or of the wrong type, which keys each node's dataDict writes, that copies
 * share their child nodes and keep their class, and the cap on decorations. SkinFolder sets the
 * shared ZVSkinPathHelper folder for one scope and restores the previous one, so tests do not see
 * each other's folder.
 */
#include "ui/skin/data/ZVSkinNodes.h"
#include "platform/limits/JXDescriptionLimits.h"
#include "ui/skin/data/ZVSkinPathHelper.h"
#include "ui/skin/data/ZVSkinProtocolValueTransformer.h"

#include "platform/tests/JXQtGuiTestApp.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ZVSkinNodes_test {
namespace {

// Points the shared skin folder at `path` (null: none) for one test.
class SkinFolder {
 public:
  // The previous folder is read before it is replaced, so the destructor can restore it.
  explicit SkinFolder(const QString& path) : m_previous(ZVSkinPathHelper::defaultHelper()->pathToSkin()) {
    ZVSkinPathHelper::defaultHelper()->setPathToSkin(path);
  }
  ~SkinFolder() { ZVSkinPathHelper::defaultHelper()->setPathToSkin(m_previous); }

 private:
  QString m_previous;
};

// Makes an empty file; only its existence matters to name resolution. The ASSERT only leaves this
// helper, not the calling test.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

QVariantMap named(const QString& name) { return {{QStringLiteral("ImgName"), name}}; }

// Builds the expected colour from float components.
QColor rgba(double r, double g, double b, double a) {
  return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

TEST(ZVSkinNodesTest, ImageNamesFollowDefaultsAndTheFilesOfTheSkinFolder) {
  QTemporaryDir dir;
  for (const char* file : {"a.png", "b.png", "b@2x.png", "c.png.png", "c@2x.png"})
    touch(dir.path() + u'/' + QString::fromLatin1(file));
  struct Case {
    const char* name;
    bool folderSet;
    const char* normal;  // nullptr: none
    const char* retina;
  };
  const Case cases[] = {
      {"skin_def.png", true, "skin_def.png", "skin_def@2x.png"},  // no file looked at
      {"skin_def.png", false, "skin_def.png", "skin_def@2x.png"},
      {"a.png", true, "a.png", nullptr},  // no "@2x" twin
      {"b.png", true, "b.png", "b@2x.png"},
      {"b.png", false, nullptr, nullptr},
      {"missing.png", true, nullptr, nullptr},
      {"c.png.png", true, "c.png.png", "c@2x.png"},  // every ".png" leaves the base
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.folderSet ? " in folder" : " no folder"));
    SkinFolder folder(c.folderSet ? dir.path() : QString());
    const QVariantMap d = named(QString::fromLatin1(c.name));
    const ZVImageNode node(&d);
    EXPECT_EQ(node.imgName, QString::fromLatin1(c.name));
    EXPECT_EQ(node.seNormalImageName, c.normal ? QString::fromLatin1(c.normal) : QString());
    EXPECT_EQ(node.seNormalImageName.isNull(), c.normal == nullptr);
    EXPECT_EQ(node.seRetinaImageName, c.retina ? QString::fromLatin1(c.retina) : QString());
    EXPECT_EQ(node.seRetinaImageName.isNull(), c.retina == nullptr);
  }
  // An empty name keeps no names, still reads the geometry, and writes {}.
  QVariantMap d = named(QString(QLatin1String("")));
  d.insert(QStringLiteral("ScalSize"), QStringLiteral("3,4"));
  d.insert(QStringLiteral("StretchTypeH"), QStringLiteral("2"));
  const ZVImageNode empty(&d);
  EXPECT_TRUE(empty.imgName.isNull());
  EXPECT_EQ(empty.scalSize, (JXSize{3, 4}));
  EXPECT_EQ(empty.stretchTypeH, 2);
  EXPECT_TRUE(empty.dataDict().isEmpty());
}

TEST(ZVSkinNodesTest, ImageLayerWithoutImagesHoldsFourEmptyOnesAndTheLastComponentDecidesTheDefaultFlag) {
  SkinFolder folder{QString()};
  // Only Level, no Component: the layer falls back on four distinct empty image nodes.
  const QVariantMap none{{QStringLiteral("Level"), qint64(2)}};
  const ZVImageLayerNode blank(&none);
  ASSERT_EQ(blank.imageNodes.size(), 4u);
  EXPECT_FALSE(blank.isDefaultImg);
  EXPECT_NE(blank.imageNodes[0], blank.imageNodes[1]);
  for (const auto& node : blank.imageNodes) {
    EXPECT_TRUE(node->imgName.isNull());
    EXPECT_EQ(node->scalSize, JXSize{});
    EXPECT_EQ(node->stretchCenter, JXRect{});
  }
  EXPECT_EQ(ZVImageLayerNode(nullptr).imageNodes.size(), 4u);

  struct Case {
    QVariantList components;
    size_t nodes;
    bool isDefault;
  };
  // The flag follows the last dictionary component only, e.g. "long.png" then "abc" gives true
  // while "abc" then "abcd" gives false; non-dictionary items are skipped, and a list with none
  // gives the four empty nodes.
  const Case cases[] = {
      {{named(QStringLiteral("x"))}, 1, true},
      {{named(QStringLiteral("long.png")), named(QStringLiteral("abc"))}, 2, true},
      {{named(QStringLiteral("abc")), named(QStringLiteral("abcd"))}, 2, false},
      {{QVariantMap{}}, 1, true},  // no name at all
      {{QStringLiteral("x"), qint64(3), named(QStringLiteral("page.png"))}, 1, false},
      {{QStringLiteral("x")}, 4, false},  // no dictionary item: the four empty ones
  };
  for (const Case& c : cases) {
    const QVariantMap d{{QStringLiteral("Component"), c.components}};
    const ZVImageLayerNode layer(&d);
    EXPECT_EQ(layer.imageNodes.size(), c.nodes);
    EXPECT_EQ(layer.isDefaultImg, c.isDefault);
    // A copy keeps the flag.
    EXPECT_EQ(layer.copy()->isDefaultImg, c.isDefault);
  }
}

TEST(ZVSkinNodesTest, DefaultsOfPaddingsShadowsTextAndPositions) {
  jxqt::guiApp();
  // A numeric padding is no padding; a string one is read.
  const QVariantMap numeric{{QStringLiteral("Padding"), qint64(5)},
                            {QStringLiteral("HotBgPadding"), QStringLiteral("1,2,3,4")}};
  const ZVCandLayerNode text(&numeric);
  EXPECT_EQ(text.padding, nullptr);
  ASSERT_NE(text.hotBgPadding, nullptr);
  EXPECT_EQ(text.hotBgPadding->leftPadding, 4);
  EXPECT_FALSE(text.dataDict().contains(QStringLiteral("Padding")));
  // A layer dictionary without "Shadow" still has a shadow; no dictionary, none.
  ASSERT_NE(text.shadowNode, nullptr);
  EXPECT_EQ(text.shadowNode->color, rgba(0, 0, 0, 1));
  EXPECT_EQ(ZVCandLayerNode(nullptr).shadowNode, nullptr);
  // Whole numbers given as arrays read 0.
  const QVariantMap arrayLevel{{QStringLiteral("Level"), QVariantList{qint64(4)}}};
  EXPECT_EQ(ZVBGLayerNode(&arrayLevel).level, 0);

  const QVariantMap empty;
  // An empty dictionary gives each node its kind's defaults: white text and offset (7, 6) for a
  // popup, grey 217/255 text and position (20, 17) for a status tip, and the same grey for a
  // banner's content.
  const ZVHummingStateNode popup(&empty);
  EXPECT_EQ(popup.textAttrDict.color, rgba(1, 1, 1, 1));
  EXPECT_EQ(popup.cursorOffset, (JXPoint{7, 6}));
  const ZVGrowlStateNode tip(&empty);
  EXPECT_EQ(tip.textAttrDict.color, rgba(217.0 / 255, 217.0 / 255, 217.0 / 255, 1));
  EXPECT_EQ(tip.textPos, (JXPoint{20, 17}));
  EXPECT_EQ(ZVBannerNode(&empty).contentAttrDict.color, rgba(217.0 / 255, 217.0 / 255, 217.0 / 255, 1));
}

TEST(ZVSkinNodesTest, DictionaryFormsEndAtTheFirstAbsentValueOrLeaveOutAbsentParts) {
  jxqt::guiApp();
  SkinFolder folder{QString()};
  // QVariantMap keeps keys sorted, so the expected lists are in alphabetical order.
  auto keys = [](const QVariantMap& m) { return QStringList(m.keys()); };
  using L = QStringList;

  ZVGrowlStateNode tip;
  EXPECT_EQ(keys(tip.dataDict()), (L{"AnimIn", "AnimOut", "Hidden", "TextPos", "Type"}));  // no image: no TextAttr
  tip.imgNode = ZVImageNode::initWithImageName(QStringLiteral("t.png"));
  EXPECT_EQ(keys(tip.dataDict()), (L{"AnimIn", "AnimOut", "Hidden", "ImgNode", "TextAttr", "TextPos", "Type"}));
  // Hidden is written as a bool and Type as a 64-bit integer.
  EXPECT_EQ(tip.dataDict().value(QStringLiteral("Hidden")).typeId(), QMetaType::Bool);
  EXPECT_EQ(tip.dataDict().value(QStringLiteral("Type")).typeId(), QMetaType::LongLong);

  ZVHummingStateNode popup;
  // A popup writes everything a status tip does plus its Offset.
  EXPECT_EQ(keys(popup.dataDict()), (L{"AnimIn", "AnimOut", "Hidden", "Offset", "TextPos", "Type"}));

  ZVShadowNode shadow;
  // An invalid colour writes as a null string, and the dictionary ends there: Offset and Radius,
  // which would follow it, are left out as well.
  shadow.color = QColor();
  EXPECT_EQ(keys(shadow.dataDict()), (L{"Available"}));

  EXPECT_EQ(keys(ZVBannerNode().dataDict()),
            (L{"AnimIn", "AnimOut", "ContentAttr", "ContentPos", "TitleAttr", "TitlePos"}));

  // Nodes set one by one leave out what they lack.
  EXPECT_EQ(keys(ZVCandViewNode().dataDict()), (L{"Characterization"}));
  EXPECT_EQ(keys(ZVBGLayerNode().dataDict()), (L{"CurOffset", "Level"}));
  ZVImageLayerNode layer;
  layer.imageNodes.clear();
  EXPECT_EQ(keys(layer.dataDict()), (L{"Alignment", "Component", "Level"}));
  EXPECT_EQ(keys(ZVCandLayerNode().dataDict()), (L{"HotBgColor", "HotStyle", "Level", "Style"}));
}

TEST(ZVSkinNodesTest, CopiesShareTheirPartsAndKeepTheirClass) {
  jxqt::guiApp();
  const QVariantMap d{
      {QStringLiteral("TrunkImageInfo"), QVariantMap{{QStringLiteral("Level"), qint64(1)}}},
      {QStringLiteral("PageUpInfo"), QVariantMap{{QStringLiteral("Padding"), QStringLiteral("1,1,1,1")}}},
      {QStringLiteral("Characterization"),
       QVariantList{QVariantMap{}, QStringLiteral("skipped"), QVariantMap{{QStringLiteral("Level"), qint64(9)}}}}};
  const ZVCandViewNode view(&d);
  ASSERT_EQ(view.charNodesArr.size(), 2u);
  EXPECT_EQ(view.candLayerNode, nullptr);
  // The copy is a new view holding the same child pointers, not copies of them.
  const auto copy = view.copy();
  EXPECT_EQ(copy->bgNode, view.bgNode);
  EXPECT_EQ(copy->pageUpNode, view.pageUpNode);
  EXPECT_EQ(copy->charNodesArr, view.charNodesArr);
  const auto pageCopy = view.pageUpNode->copy();
  EXPECT_EQ(pageCopy->padding, view.pageUpNode->padding);
  EXPECT_EQ(pageCopy->imageNodes, view.pageUpNode->imageNodes);

  // Copied through a status-tip pointer, the popup's copy is still a popup.
  std::shared_ptr<ZVGrowlStateNode> popup = std::make_shared<ZVHummingStateNode>();
  EXPECT_NE(dynamic_cast<ZVHummingStateNode*>(popup->copy().get()), nullptr);

  ZVCandViewNode edited(&d);
  const auto first = edited.charNodesArr[0];
  // Adding an existing node again gives three entries; removing a node not in the list changes
  // nothing, while removing the repeated one takes out both, leaving the level-9 decoration.
  edited.addCharNode(first);
  edited.removeCharNode(std::make_shared<ZVImageLayerNode>());  // not in the list
  EXPECT_EQ(edited.charNodesArr.size(), 3u);
  edited.removeCharNode(first);
  ASSERT_EQ(edited.charNodesArr.size(), 1u);
  EXPECT_EQ(edited.charNodesArr[0]->level, 9);
}

TEST(ZVSkinNodesTest, DecorationsPastTheLimitAreDropped) {
  // A description listing 20,000 decorations once took 4.8 s to lay out.
  jxqt::guiApp();
  QVariantList many;
  // Levels 0 to 19,999 in order, so the last kept level shows which items survive.
  for (int i = 0; i < 20000; ++i) many.append(QVariantMap{{QStringLiteral("Level"), qint64(i)}});
  const QVariantMap d{{QStringLiteral("Characterization"), many}};
  const ZVCandViewNode view(&d);
  // The first kMaxSkinDecorations items are kept in order and the rest dropped, so the last kept
  // level is one less than the limit.
  ASSERT_EQ(view.charNodesArr.size(), size_t(jxlimits::kMaxSkinDecorations));
  EXPECT_EQ(view.charNodesArr.back()->level, jxlimits::kMaxSkinDecorations - 1);
}

}  // namespace

}  // namespace ZVSkinNodes_test
