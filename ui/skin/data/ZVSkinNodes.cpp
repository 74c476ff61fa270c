/*
 * Builds the node tree from the dictionaries of a skin description and writes each node back as a
 * dictionary. Each constructor reads its keys through orEmpty and get, so a null dictionary reads
 * like an empty one. Values are converted by ZVSkinProtocolValueTransformer and the plist value
 * helpers, and sub-nodes are built through nodeOf only from dictionary values. The dataDict
 * methods of the image, shadow, banner and status-tip nodes go through OrderedForm, which stops at
 * the first absent value; the layer and window nodes insert each part that is present. ZVImageNode
 * asks ZVSkinPathHelper::defaultHelper() about files, so its image names depend on what that
 * helper finds when the node is built.
 */
#include "ZVSkinNodes.h"

#include "ZVSkinPathHelper.h"
#include "ZVSkinPlistValues.h"
#include "ZVSkinProtocolValueTransformer.h"
#include "platform/limits/JXDescriptionLimits.h"

#include <QVariantList>

#include <algorithm>

namespace {

using T = ZVSkinProtocolValueTransformer;

// A null dictionary is swapped for one static empty map, so every lookup below gives an invalid
// QVariant and each converter falls back to its own default.
const QVariantMap& orEmpty(const QVariantMap* dict) {
  static const QVariantMap empty;
  return dict != nullptr ? *dict : empty;
}

// A missing key gives an invalid QVariant, and the converters receive it unchanged.
QVariant get(const QVariantMap& d, const char* key) { return d.value(QLatin1String(key)); }

// A padding for a string value, none for anything else.
std::shared_ptr<ZVSkinPadding> paddingOf(const QVariant& value) {
  // Only a string makes a padding. A number or a dictionary under "Padding" leaves the field null,
  // and dataDict then leaves the entry out.
  if (value.typeId() != QMetaType::QString) return nullptr;
  return std::make_shared<ZVSkinPadding>(value);
}

// A node of type N for a dictionary value, none for anything else.
template <typename N>
std::shared_ptr<N> nodeOf(const QVariant& value) {
  // The node gets a pointer to this local map, which lives only during the constructor call; the
  // constructors shown read from it there and keep no pointer to it.
  const auto map = ZVSkinMapValue(value);
  if (!map) return nullptr;
  return std::make_shared<N>(&*map);
}

// Widened to qint64 so that every number this file writes has the same 64-bit integer type.
QVariant number(int32_t v) { return QVariant(static_cast<qint64>(v)); }

// A dictionary form that ends at its first absent entry: entries are added
// in order until one is absent (an invalid QVariant).
class OrderedForm {
 public:
  // Once one value is invalid, it and every later add are dropped, even valid ones. For example, a
  // shadow whose colour string is null gives only {"Available"}, because Color is added second.
  OrderedForm& add(const char* key, const QVariant& value) {
    if (m_ended || !value.isValid()) {
      m_ended = true;
      return *this;
    }
    m_map.insert(QLatin1String(key), value);
    return *this;
  }
  QVariantMap map() const { return m_map; }

 private:
  QVariantMap m_map;
  bool m_ended = false;
};

// Only a null string counts as absent. An empty but non-null name is still written as "", and the
// form goes on.
QVariant textOrAbsent(const QString& text) { return text.isNull() ? QVariant() : QVariant(text); }

}  // namespace

// ---- ZVImageNode

ZVImageNode::ZVImageNode(const QVariantMap* dict) {
  const QVariantMap& d = orEmpty(dict);
  const QVariant nameValue = get(d, "ImgName");
  // A non-string ImgName, such as a number, counts as no name, so all three name fields stay null.
  const QString name = nameValue.typeId() == QMetaType::QString ? nameValue.toString() : QString();
  if (!name.isEmpty()) {
    // The extension is the text after the last "." of the last path
    // component; the base is the name without every ".<extension>".
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype slash = name.lastIndexOf(u'/');
    const QString ext = dot > slash ? name.mid(dot + 1) : QString();
    QString base = name;
    base.remove(u'.' + ext);
    const QString retina = base + QStringLiteral("@2x.") + ext;
    imgName = name;
    if (base.endsWith(QStringLiteral("_def"))) {
      seNormalImageName = name;
      seRetinaImageName = retina;
    } else {
      const ZVSkinPathHelper* helper = ZVSkinPathHelper::defaultHelper();
      // A retina name is looked up only after the normal file is found, so a skin that has only
      // the "@2x" file gets neither name.
      if (helper->fileExistInSkin(name)) {
        seNormalImageName = name;
        if (helper->fileExistInSkin(retina)) seRetinaImageName = retina;
      }
    }
  }
  scalSize = T::sizeFormString(get(d, "ScalSize"));
  stretchCenter = T::rectFromString(get(d, "StretchCenter"));
  stretchTypeH = ZVSkinIntValue(get(d, "StretchTypeH"));
  stretchTypeV = ZVSkinIntValue(get(d, "StretchTypeV"));
}

// Only imgName is set, and the se names stay null, so the package generator copies no file for
// such a node and names it with its fallback.
std::shared_ptr<ZVImageNode> ZVImageNode::initWithImageName(const QString& name) {
  auto node = std::make_shared<ZVImageNode>();
  node->imgName = name;
  return node;
}

// The order of the adds decides what is dropped: a null imgName is first, so the node gives {}
// even when its geometry is set.
QVariantMap ZVImageNode::dataDict() const {
  return OrderedForm()
      .add("ImgName", textOrAbsent(imgName))
      .add("ScalSize", T::stringFromSize(scalSize))
      .add("StretchCenter", T::stringFromRect(stretchCenter))
      .add("StretchTypeH", number(stretchTypeH))
      .add("StretchTypeV", number(stretchTypeV))
      .map();
}

// ---- ZVShadowNode

ZVShadowNode::ZVShadowNode(const QVariantMap* dict) {
  const QVariantMap& d = orEmpty(dict);
  available = ZVSkinBoolValue(get(d, "Available"));
  color = T::colorFromString(get(d, "Color"));
  offset = T::pointFromString(get(d, "Offset"), ZVSkinPointPlain);
  radius = ZVSkinIntValue(get(d, "Radius"));
}

QVariantMap ZVShadowNode::dataDict() const {
  return OrderedForm()
      .add("Available", QVariant(available))
      .add("Color", textOrAbsent(T::stringFromColor(color)))
      .add("Offset", T::stringFromPoint(offset))
      .add("Radius", number(radius))
      .map();
}

// ---- Layers

ZVSkinLayerNode::ZVSkinLayerNode(const QVariantMap* dict) {
  const QVariantMap& d = orEmpty(dict);
  level = ZVSkinIntValue(get(d, "Level"));
  // A layer read from a dictionary always gets a shadow, a default one when "Shadow" is missing or
  // is not a dictionary. Reading a layer and writing it back therefore adds a "Shadow" entry the
  // source did not have.
  if (dict != nullptr) {
    const auto shadow = ZVSkinMapValue(get(d, "Shadow"));
    shadowNode = std::make_shared<ZVShadowNode>(shadow ? &*shadow : nullptr);
  }
}

QVariantMap ZVSkinLayerNode::dataDict() const {
  // Level is always written. Shadow is written only when the node holds one.
  QVariantMap form{{QStringLiteral("Level"), number(level)}};
  if (shadowNode) form.insert(QStringLiteral("Shadow"), shadowNode->dataDict());
  return form;
}

ZVBGLayerNode::ZVBGLayerNode(const QVariantMap* dict) : ZVSkinLayerNode(dict) {
  const QVariantMap& d = orEmpty(dict);
  // A missing or non-dictionary ImgNode leaves imgNode null, and dataDict then leaves it out.
  imgNode = nodeOf<ZVImageNode>(get(d, "ImgNode"));
  cursorOffset = T::pointFromString(get(d, "CurOffset"), ZVSkinPointPlain);
}

QVariantMap ZVBGLayerNode::dataDict() const {
  QVariantMap form = ZVSkinLayerNode::dataDict();
  // CurOffset is always written, unlike ImgNode.
  form.insert(QStringLiteral("CurOffset"), T::stringFromPoint(cursorOffset));
  if (imgNode) form.insert(QStringLiteral("ImgNode"), imgNode->dataDict());
  return form;
}

ZVCandLayerNode::ZVCandLayerNode(const QVariantMap* dict) : ZVSkinLayerNode(dict) {
  const QVariantMap& d = orEmpty(dict);
  padding = paddingOf(get(d, "Padding"));
  style = T::attrDictFromRawDict(get(d, "Style"), ZVSkinTextCandidate);
  hotStyle = T::attrDictFromRawDict(get(d, "HotStyle"), ZVSkinTextCandidate);
  hotBgColor = T::colorFromString(get(d, "HotBgColor"));
  hotBgPadding = paddingOf(get(d, "HotBgPadding"));
}

QVariantMap ZVCandLayerNode::dataDict() const {
  QVariantMap form = ZVSkinLayerNode::dataDict();
  if (padding) form.insert(QStringLiteral("Padding"), padding->dStr());
  // Both styles are always written, even when they were never in the source and hold only the
  // TextCandidate defaults.
  form.insert(QStringLiteral("Style"), T::rawDictFromAttrDict(&style));
  form.insert(QStringLiteral("HotStyle"), T::rawDictFromAttrDict(&hotStyle));
  const QString hotColor = T::stringFromColor(hotBgColor);
  // A colour that converts to a null string leaves HotBgColor out instead of writing an empty
  // entry.
  if (!hotColor.isNull()) form.insert(QStringLiteral("HotBgColor"), hotColor);
  if (hotBgPadding) form.insert(QStringLiteral("HotBgPadding"), hotBgPadding->dStr());
  return form;
}

ZVImageLayerNode::ZVImageLayerNode(const QVariantMap* dict) : ZVSkinLayerNode(dict) {
  const QVariantMap& d = orEmpty(dict);
  padding = paddingOf(get(d, "Padding"));
  align = ZVSkinIntValue(get(d, "Alignment"));
  const QVariant components = get(d, "Component");
  if (components.typeId() == QMetaType::QVariantList) {
    for (const QVariant& item : components.toList()) {
      auto node = nodeOf<ZVImageNode>(item);
      if (!node) continue;
      // The flag is overwritten for each item that is kept, so only the last kept one counts.
      // Non-dictionary items are skipped and do not count: ["x.png" node, 5] gives false, from the
      // 5-character name.
      isDefaultImg = node->imgName.isNull() || node->imgName.size() <= 3;
      imageNodes.push_back(std::move(node));
    }
  }
  if (imageNodes.empty()) {
    // The placeholders go through the normal constructor. Their empty name means no file lookup
    // and no se names, and the stretch kinds are read from "0" strings.
    const QVariantMap blank{{QStringLiteral("ImgName"), QString(QLatin1String(""))},
                            {QStringLiteral("ScalSize"), T::stringFromSize({})},
                            {QStringLiteral("StretchCenter"), T::stringFromRect({})},
                            {QStringLiteral("StretchTypeH"), QStringLiteral("0")},
                            {QStringLiteral("StretchTypeV"), QStringLiteral("0")}};
    // Four separate nodes are made, so changing one placeholder leaves the others as they are.
    for (int i = 0; i < 4; ++i) imageNodes.push_back(std::make_shared<ZVImageNode>(&blank));
    isDefaultImg = false;
  }
}

QVariantMap ZVImageLayerNode::dataDict() const {
  QVariantMap form = ZVSkinLayerNode::dataDict();
  form.insert(QStringLiteral("Alignment"), number(align));
  if (padding) form.insert(QStringLiteral("Padding"), padding->dStr());
  QVariantList images;
  for (const auto& node : imageNodes)
    if (node) images.append(node->dataDict());
  // Component is always written, and null entries are skipped inside it.
  form.insert(QStringLiteral("Component"), images);
  return form;
}

// ---- ZVCandViewNode

ZVCandViewNode::ZVCandViewNode(const QVariantMap* dict) {
  const QVariantMap& d = orEmpty(dict);
  // A missing or non-dictionary part leaves its pointer null, and dataDict then leaves that key
  // out.
  bgNode = nodeOf<ZVBGLayerNode>(get(d, "TrunkImageInfo"));
  candLayerNode = nodeOf<ZVCandLayerNode>(get(d, "FontSetting"));
  pageUpNode = nodeOf<ZVImageLayerNode>(get(d, "PageUpInfo"));
  pageDownNode = nodeOf<ZVImageLayerNode>(get(d, "PageDownInfo"));
  const QVariant decorations = get(d, "Characterization");
  if (decorations.typeId() == QMetaType::QVariantList) {
    // Each decoration becomes an image view of the window: those past the
    // limit are dropped (20,000 once took 4.8 s to lay out).
    for (const QVariant& item : decorations.toList()) {
      // The limit is checked before each add, so the list never holds more than
      // kMaxSkinDecorations. Non-dictionary items do not count toward it.
      if (charNodesArr.size() >= size_t(jxlimits::kMaxSkinDecorations)) break;
      if (auto node = nodeOf<ZVImageLayerNode>(item)) charNodesArr.push_back(std::move(node));
    }
  }
}

QVariantMap ZVCandViewNode::dataDict() const {
  QVariantMap form;
  if (bgNode) form.insert(QStringLiteral("TrunkImageInfo"), bgNode->dataDict());
  if (candLayerNode) form.insert(QStringLiteral("FontSetting"), candLayerNode->dataDict());
  if (pageUpNode) form.insert(QStringLiteral("PageUpInfo"), pageUpNode->dataDict());
  if (pageDownNode) form.insert(QStringLiteral("PageDownInfo"), pageDownNode->dataDict());
  QVariantList decorations;
  for (const auto& node : charNodesArr)
    if (node) decorations.append(node->dataDict());
  // Characterization is always written, as an empty list when there are no decorations.
  form.insert(QStringLiteral("Characterization"), decorations);
  return form;
}

// No limit and no check for duplicates or null apply here. dataDict skips null entries later.
void ZVCandViewNode::addCharNode(std::shared_ptr<ZVImageLayerNode> node) { charNodesArr.push_back(std::move(node)); }

// Entries are compared as pointers, so a copy() of a node, which has the same content, is not
// removed.
void ZVCandViewNode::removeCharNode(const std::shared_ptr<ZVImageLayerNode>& node) { std::erase(charNodesArr, node); }

// ---- Notifications

ZVBannerNode::ZVBannerNode(const QVariantMap* dict) {
  const QVariantMap& d = orEmpty(dict);
  titleAttrDict = T::attrDictFromRawDict(get(d, "TitleAttr"), ZVSkinTextNotification);
  // Only the title point uses the BannerTitle conversion; the content point is read plainly.
  titlePos = T::pointFromString(get(d, "TitlePos"), ZVSkinPointBannerTitle);
  contentAttrDict = T::attrDictFromRawDict(get(d, "ContentAttr"), ZVSkinTextNotification);
  contentPos = T::pointFromString(get(d, "ContentPos"), ZVSkinPointPlain);
  animIn = ZVSkinIntValue(get(d, "AnimIn"));
  animOut = ZVSkinIntValue(get(d, "AnimOut"));
  bgImg = nodeOf<ZVImageNode>(get(d, "ImgNode"));
}

QVariantMap ZVBannerNode::dataDict() const {
  // bgImg is not part of this form; the package generator's bannerNotif adds "ImgNode" on its own.
  return OrderedForm()
      .add("TitleAttr", T::rawDictFromAttrDict(&titleAttrDict))
      .add("TitlePos", T::stringFromPoint(titlePos))
      .add("ContentAttr", T::rawDictFromAttrDict(&contentAttrDict))
      .add("ContentPos", T::stringFromPoint(contentPos))
      .add("AnimIn", number(animIn))
      .add("AnimOut", number(animOut))
      .map();
}

ZVGrowlStateNode::ZVGrowlStateNode(const QVariantMap* dict) {
  const QVariantMap& d = orEmpty(dict);
  type = ZVSkinIntValue(get(d, "Type"));
  textAttrDict = T::attrDictFromRawDict(get(d, "TextAttr"), ZVSkinTextNotification);
  // The text position has its own conversion kind, matching the field's {20, 17} default.
  textPos = T::pointFromString(get(d, "TextPos"), ZVSkinPointGrowlText);
  textHidden = ZVSkinBoolValue(get(d, "Hidden"));
  imgNode = nodeOf<ZVImageNode>(get(d, "ImgNode"));
  animIn = ZVSkinIntValue(get(d, "AnimIn"));
  animOut = ZVSkinIntValue(get(d, "AnimOut"));
}

QVariantMap ZVGrowlStateNode::dataDict() const {
  // Type and Hidden are always valid, so every tip keeps them. The image comes before TextAttr in
  // the add order.
  return OrderedForm()
      .add("Type", number(type))
      .add("Hidden", QVariant(textHidden))
      .add("TextPos", T::stringFromPoint(textPos))
      .add("AnimIn", number(animIn))
      .add("AnimOut", number(animOut))
      .add("ImgNode", imgNode ? QVariant(imgNode->dataDict()) : QVariant())
      .add("TextAttr", T::rawDictFromAttrDict(&textAttrDict))
      .map();
}

// The base constructor has already read TextAttr with the Notification kind. The second read below
// replaces it with the Humming kind, so it has to come after the base constructor.
ZVHummingStateNode::ZVHummingStateNode(const QVariantMap* dict) : ZVGrowlStateNode(dict) {
  const QVariantMap& d = orEmpty(dict);
  // The caret offset is read from "Offset", converted with its own kind.
  cursorOffset = T::pointFromString(get(d, "Offset"), ZVSkinPointHummingOffset);
  textAttrDict = T::attrDictFromRawDict(get(d, "TextAttr"), ZVSkinTextHumming);
}

QVariantMap ZVHummingStateNode::dataDict() const {
  QVariantMap form = ZVGrowlStateNode::dataDict();
  // Inserted after the base form, so Offset is written even when the base form ended early.
  form.insert(QStringLiteral("Offset"), T::stringFromPoint(cursorOffset));
  return form;
}
