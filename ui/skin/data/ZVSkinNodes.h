// The node tree of a Mac-protocol skin description: the candidate window with
// its background, text and image layers and decorations, the banner, the
// status tips and mode popups, and the image and shadow nodes below them.
//
// Every node is built from its dictionary of the description (a null
// dictionary gives every field its default), gives its dictionary form back
// for writing (numbers and flags as property-list numbers, geometry, colours
// and paddings as value strings, text styles as raw dictionaries) and copies
// shallowly: a copy shares its sub-nodes and paddings. Nodes are held by
// shared pointers; fields are public and may be set one by one.
#pragma once

#include "ZVSkinPadding.h"
#include "platform/draw/JXFonts.h"
#include "platform/draw/JXGeometry.h"

#include <QColor>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <vector>

class ZVImageNode {
 public:
  // The image names: a name whose base ends with "_def" (a default image)
  // keeps its normal name and gets "<base>@2x.<ext>" as its retina name
  // without looking at files; any other name gets a normal name only when the
  // file is in the current skin folder (ZVSkinPathHelper) and a retina name
  // only when its "@2x" twin is there too. An empty name keeps no names.
  explicit ZVImageNode(const QVariantMap* dict = nullptr);
  static std::shared_ptr<ZVImageNode> initWithImageName(const QString& name);
  virtual ~ZVImageNode() = default;
  // Ends at the first absent entry: a node without a name gives {}.
  virtual QVariantMap dataDict() const;
  std::shared_ptr<ZVImageNode> copy() const { return std::make_shared<ZVImageNode>(*this); }

  QString imgName;            // null: none
  QString seNormalImageName;  // null: none
  QString seRetinaImageName;  // null: none
  JXSize scalSize;
  JXRect stretchCenter;
  int32_t stretchTypeH = 0;
  int32_t stretchTypeV = 0;
};

class ZVShadowNode {
 public:
  explicit ZVShadowNode(const QVariantMap* dict = nullptr);
  virtual ~ZVShadowNode() = default;
  // Ends at the first absent entry (an invalid colour is absent).
  virtual QVariantMap dataDict() const;
  std::shared_ptr<ZVShadowNode> copy() const { return std::make_shared<ZVShadowNode>(*this); }

  bool available = false;
  QColor color = QColor::fromRgbF(0, 0, 0, 1);
  JXPoint offset;
  int32_t radius = 0;
};

// The common part of the candidate window's layers.
class ZVSkinLayerNode {
 public:
  // The shadow is built whenever there is a dictionary (defaults when it has
  // no "Shadow"); none without one.
  explicit ZVSkinLayerNode(const QVariantMap* dict = nullptr);
  virtual ~ZVSkinLayerNode() = default;
  // Absent sub-nodes and paddings are left out.
  virtual QVariantMap dataDict() const;

  int32_t level = 0;
  std::shared_ptr<ZVShadowNode> shadowNode;
};

class ZVBGLayerNode : public ZVSkinLayerNode {
 public:
  explicit ZVBGLayerNode(const QVariantMap* dict = nullptr);
  QVariantMap dataDict() const override;
  std::shared_ptr<ZVBGLayerNode> copy() const { return std::make_shared<ZVBGLayerNode>(*this); }

  std::shared_ptr<ZVImageNode> imgNode;
  JXPoint cursorOffset;
};

class ZVCandLayerNode : public ZVSkinLayerNode {
 public:
  explicit ZVCandLayerNode(const QVariantMap* dict = nullptr);
  QVariantMap dataDict() const override;
  std::shared_ptr<ZVCandLayerNode> copy() const { return std::make_shared<ZVCandLayerNode>(*this); }

  std::shared_ptr<ZVSkinPadding> padding;
  JXTextAttributes style;
  JXTextAttributes hotStyle;
  QColor hotBgColor = QColor::fromRgbF(0, 0, 0, 1);
  std::shared_ptr<ZVSkinPadding> hotBgPadding;
};

// A page button or a decoration.
class ZVImageLayerNode : public ZVSkinLayerNode {
 public:
  // One image node per dictionary item of "Component"; isDefaultImg tells
  // whether the last one has no name or one of at most 3 characters. Without
  // any image node the layer holds 4 empty ones and isDefaultImg is false.
  explicit ZVImageLayerNode(const QVariantMap* dict = nullptr);
  QVariantMap dataDict() const override;
  std::shared_ptr<ZVImageLayerNode> copy() const { return std::make_shared<ZVImageLayerNode>(*this); }

  std::shared_ptr<ZVSkinPadding> padding;
  int32_t align = 0;
  std::vector<std::shared_ptr<ZVImageNode>> imageNodes;
  bool isDefaultImg = false;
};

class ZVCandViewNode {
 public:
  explicit ZVCandViewNode(const QVariantMap* dict = nullptr);
  virtual ~ZVCandViewNode() = default;
  virtual QVariantMap dataDict() const;
  std::shared_ptr<ZVCandViewNode> copy() const { return std::make_shared<ZVCandViewNode>(*this); }

  void addCharNode(std::shared_ptr<ZVImageLayerNode> node);
  // Removes every entry that is `node`.
  void removeCharNode(const std::shared_ptr<ZVImageLayerNode>& node);

  std::shared_ptr<ZVBGLayerNode> bgNode;
  std::shared_ptr<ZVCandLayerNode> candLayerNode;
  std::shared_ptr<ZVImageLayerNode> pageUpNode;
  std::shared_ptr<ZVImageLayerNode> pageDownNode;
  std::vector<std::shared_ptr<ZVImageLayerNode>> charNodesArr;
};

class ZVBannerNode {
 public:
  explicit ZVBannerNode(const QVariantMap* dict = nullptr);
  virtual ~ZVBannerNode() = default;
  // TitleAttr, TitlePos, ContentAttr, ContentPos, AnimIn, AnimOut; no image.
  virtual QVariantMap dataDict() const;
  std::shared_ptr<ZVBannerNode> copy() const { return std::make_shared<ZVBannerNode>(*this); }

  JXTextAttributes titleAttrDict;
  JXPoint titlePos;
  JXTextAttributes contentAttrDict;
  JXPoint contentPos;
  int32_t animIn = 0;
  int32_t animOut = 0;
  std::shared_ptr<ZVImageNode> bgImg;
};

// A status tip; "type" is also its slot in the skin data (0 to 7).
class ZVGrowlStateNode {
 public:
  explicit ZVGrowlStateNode(const QVariantMap* dict = nullptr);
  virtual ~ZVGrowlStateNode() = default;
  // Ends at the first absent entry: a tip without an image gives neither
  // ImgNode nor TextAttr.
  virtual QVariantMap dataDict() const;
  virtual std::shared_ptr<ZVGrowlStateNode> copy() const { return std::make_shared<ZVGrowlStateNode>(*this); }

  int32_t type = 0;
  JXTextAttributes textAttrDict;
  JXPoint textPos{20, 17};
  bool textHidden = false;
  std::shared_ptr<ZVImageNode> imgNode;
  int32_t animIn = 0;
  int32_t animOut = 0;
};

// A mode-state popup: a status tip with an offset from the caret and white
// default text.
class ZVHummingStateNode : public ZVGrowlStateNode {
 public:
  explicit ZVHummingStateNode(const QVariantMap* dict = nullptr);
  QVariantMap dataDict() const override;
  std::shared_ptr<ZVGrowlStateNode> copy() const override { return std::make_shared<ZVHummingStateNode>(*this); }

  JXPoint cursorOffset{7, 6};
};
