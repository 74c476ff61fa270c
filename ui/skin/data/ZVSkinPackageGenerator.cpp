// Making mzsf packages and previews from a skin folder and its skin data.
#include "ZVSkinData.h"
#include "ZVSkinFiles.h"
#include "ZVSkinProtocolValueTransformer.h"
#include "platform/JXProcess.h"
#include "platform/JXPropertyList.h"
#include "platform/draw/JXFonts.h"
#include "platform/limits/JXSafeName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

namespace {

using VT = ZVSkinProtocolValueTransformer;

// Each zip run gets five minutes; a run that has not finished by then counts as a failure in
// packStaging.
constexpr int kToolTimeoutMs = 5 * 60 * 1000;
// The name of the outer archive inside the staging folder. generateSkin and writeFile both build
// its path from it.
const QString kPackageName = QStringLiteral("theSkin.mzsf");

QString key(const char* text) { return QString::fromLatin1(text); }

// Whole numbers written so that a zero is an empty string, which reads back
// as 0.
QString numberOrEmpty(int64_t value) { return value == 0 ? QString(QLatin1String("")) : QString::number(value); }
// The value is written as unsigned, so -1 becomes "4294967295", and 0 becomes "".
QString unsignedOrEmpty(int32_t value) {
  return value == 0 ? QString(QLatin1String("")) : QString::number(static_cast<uint32_t>(value));
}
// Always written, so 0 gives "0", unlike numberOrEmpty.
QString number(int64_t value) { return QString::number(value); }

// Written top, right, bottom, left with empty zeros: 2, 0, 3, 0 gives "2,,3,". A missing padding
// is written as a default-constructed one.
QString paddingString(const std::shared_ptr<ZVSkinPadding>& padding) {
  const ZVSkinPadding p = padding ? *padding : ZVSkinPadding();
  return QStringList{numberOrEmpty(p.topPadding), numberOrEmpty(p.rightPadding), numberOrEmpty(p.bottomPadding),
                     numberOrEmpty(p.leftPadding)}
      .join(u',');
}

// Every value is a string: Radius 0 gives "", and Available gives "1" or "0".
QVariantMap shadowDict(const ZVShadowNode& shadow) {
  return {{key("Color"), VT::stringFromColor(shadow.color)},
          {key("Offset"), VT::stringFromPoint(shadow.offset)},
          {key("Radius"), numberOrEmpty(shadow.radius)},
          {key("Available"), number(shadow.available ? 1 : 0)}};
}

// A layer without a shadow gets no "Shadow" key at all.
void insertShadow(QVariantMap& dict, const std::shared_ptr<ZVShadowNode>& shadow) {
  if (shadow) dict.insert(key("Shadow"), shadowDict(*shadow));
}

// An image dictionary named `name`; the background's stretch kinds are
// written with an empty zero, the others in full.
QVariantMap imageDict(const ZVImageNode* node, const QString& name, bool background = false) {
  const ZVImageNode empty;
  // A null node is written with a default node's size, stretch area and stretch kinds.
  const ZVImageNode& n = node ? *node : empty;
  return {{key("ImgName"), name},
          {key("ScalSize"), VT::stringFromSize(n.scalSize)},
          {key("StretchCenter"), VT::stringFromRect(n.stretchCenter)},
          {key("StretchTypeH"), background ? unsignedOrEmpty(n.stretchTypeH) : number(n.stretchTypeH)},
          {key("StretchTypeV"), background ? unsignedOrEmpty(n.stretchTypeV) : number(n.stretchTypeV)}};
}

// Four placeholders with empty names, the same count that ZVImageLayerNode creates for a layer
// without images.
QVariantList emptyComponents() {
  QVariantList list;
  for (int i = 0; i < 4; ++i) list.append(imageDict(nullptr, QString(QLatin1String(""))));
  return list;
}

// The name of a single image (the background, the banner): its retina file
// when it has one of its own, else its normal file, else the default.
QString singleImageName(const ZVImageNode* node, const QString& prefix) {
  const QString retina = node ? node->seRetinaImageName : QString();
  const QString normal = node ? node->seNormalImageName : QString();
  if (!retina.isEmpty() && retina != prefix + QStringLiteral("_def@2x.png")) return prefix + QStringLiteral("@2x.png");
  if (normal.isEmpty() || normal == prefix + QStringLiteral("_def.png")) return prefix + QStringLiteral("_def.png");
  return prefix + QStringLiteral(".png");
}

// The name of a numbered image ("chars_", "growl_", "humming_"); empty when
// it has neither file of its own.
QString numberedImageName(const ZVImageNode* node, const QString& prefix, int64_t n) {
  if (!node) return QString();
  const QString def = prefix + QStringLiteral("def");
  if (!node->seRetinaImageName.isEmpty() && node->seRetinaImageName != def + QStringLiteral("@2x.png"))
    return prefix + QString::number(n) + QStringLiteral("@2x.png");
  if (!node->seNormalImageName.isEmpty() && node->seNormalImageName != def + QStringLiteral(".png"))
    return prefix + QString::number(n) + QStringLiteral(".png");
  return QString();
}

// The alignment comes from the caller because page layers write 0 as "" while decorations write
// "0".
QVariantMap imageLayerDict(const ZVImageLayerNode& layer, QVariant alignment, QVariantList components) {
  QVariantMap dict{{key("Padding"), paddingString(layer.padding)},
                   {key("Alignment"), alignment},
                   {key("Level"), numberOrEmpty(layer.level)},
                   {key("Component"), components}};
  insertShadow(dict, layer.shadowNode);
  return dict;
}

QVariantMap pageLayerDict(const std::shared_ptr<ZVImageLayerNode>& layer) {
  if (!layer) {
    const QString none = QLatin1String("");
    return {{key("Padding"), none},
            {key("Alignment"), none},
            {key("Level"), none},
            {key("Shadow"), QVariantMap{{key("Color"), QStringLiteral("0,0,0,1.00")},
                                        {key("Offset"), QStringLiteral("0,0")},
                                        {key("Radius"), QStringLiteral("5")},
                                        {key("Available"), QStringLiteral("1")}}},
            {key("Component"), emptyComponents()}};
  }
  QVariantList components;
  for (const auto& image : layer->imageNodes)
    if (image) components.append(imageDict(image.get(), image->imgName.isNull() ? QLatin1String("") : image->imgName));
  // A layer whose image entries are all null gets the four placeholders, so Component is never
  // empty.
  if (components.isEmpty()) components = emptyComponents();
  return imageLayerDict(*layer, numberOrEmpty(layer->align), components);
}

template <typename N>
QVariantList stateList(const std::vector<std::shared_ptr<N>>& nodes, const QString& prefix, bool popup) {
  QVariantList list;
  // The image number is the node's position in the vector, with null entries counted as well.
  // Gatherer::copyStates names the copied files by node->type instead.
  for (size_t i = 0; i < nodes.size(); ++i) {
    const auto& node = nodes[i];
    if (!node) continue;
    const ZVImageNode* image = node->imgNode.get();
    QString name = numberedImageName(image, prefix, static_cast<int64_t>(i));
    // Fallback order: a file of its own, then the node's own imgName, then "<prefix>def.png".
    if (name.isEmpty()) name = image && !image->imgName.isEmpty() ? image->imgName : prefix + QStringLiteral("def.png");
    QVariantMap dict{{key("Type"), numberOrEmpty(node->type)},
                     {key("Hidden"), number(node->textHidden ? 1 : 0)},
                     {key("TextPos"), VT::stringFromPoint(node->textPos)},
                     {key("AnimIn"), numberOrEmpty(node->animIn)},
                     {key("AnimOut"), numberOrEmpty(node->animOut)},
                     {key("TextAttr"), VT::rawDictFromAttrDict(&node->textAttrDict)},
                     {key("ImgNode"), imageDict(image, name)}};
    if (popup) {
      // The cast makes plain status tips in the list get no "Offset", even in the popup list.
      if (const auto* humming = dynamic_cast<const ZVHummingStateNode*>(node.get()))
        dict.insert(key("Offset"), VT::stringFromPoint(humming->cursorOffset));
    }
    list.append(dict);
  }
  return list;
}

// Copies image files of the skin's "Skin" folder into the staging folder
// under canonical names: "<base>.<ext>" for the normal file and
// "<base>@2x.<ext>" for the retina file, each when its name is at least as
// long as given. Failures are skipped.
class Gatherer {
 public:
  Gatherer(QString source, QString staging) : m_source(std::move(source)), m_staging(std::move(staging)) {}

  void copy(const QString& name, const QString& base, bool retina) const {
    // Only files of the skin folder itself are taken.
    if (!JXIsSafeName(name.toStdString(), JXNameKind::FileName)) return;
    // The extension comes from the source name, so "a.jpg" copied as base "skin" gives "skin.jpg"
    // and not "skin.png".
    const QString target =
        m_staging + u'/' + base + (retina ? QStringLiteral("@2x.") : QStringLiteral(".")) + QFileInfo(name).suffix();
    // QFile::copy does not overwrite an existing file, so the target is removed first. A failed
    // copy is ignored.
    ZVSkinRemovePath(target);
    QFile::copy(m_source + u'/' + name, target);
  }

  // A name shorter than its minimum is not copied. The background passes 1, so any non-empty name
  // is taken; the others pass 2 and 5.
  void copyPair(const ZVImageNode& node, const QString& base, qsizetype minNormal, qsizetype minRetina) const {
    if (node.seNormalImageName.size() >= minNormal) copy(node.seNormalImageName, base, false);
    if (node.seRetinaImageName.size() >= minRetina) copy(node.seRetinaImageName, base, true);
  }

  template <typename N>
  void copyStates(const std::vector<std::shared_ptr<N>>& nodes, const QString& prefix) const {
    for (const auto& node : nodes)
      if (node && node->imgNode) copyPair(*node->imgNode, prefix + QString::number(node->type), 2, 5);
  }

 private:
  QString m_source;
  QString m_staging;
};

// Zips the staging folder as the package: everything in it (the entries a
// shell's "*" names: all but those starting with ".") into "Skin.zip",
// renamed "Skin", then "Skin" with the preview images into "theSkin.mzsf".
// zip runs in the folder with an argument vector, so nothing in the folder's
// path or the entries' names is read as a command or an option. True when
// every step worked and the package is there.
bool packStaging(const QString& staging) {
  // Outputs of an earlier run are removed first so that they are not zipped into Skin.zip and the
  // rename to "Skin" does not collide with them.
  for (const char* stale : {"Skin.zip", "Skin", "theSkin.mzsf"}) ZVSkinRemovePath(staging + u'/' + key(stale));
  const QStringList entries =
      QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  // An empty staging folder, for example one left by gatherNecessaryFile when there is no
  // background, fails here before zip runs.
  if (entries.isEmpty()) return false;
  QStringList args{QStringLiteral("Skin.zip"), QStringLiteral("-r"), QStringLiteral("-q")};
  // For example, an entry "-q.png" is passed as "./-q.png", so zip takes it as a path.
  for (const QString& entry : entries) args << QStringLiteral("./") + entry;
  const QString zip = ZVSkinPackageToolPaths().zip;
  const auto inner = JXProcess::run(zip, args, kToolTimeoutMs, staging);
  if (!inner.finished || inner.exitCode != 0) return false;
  // The inner archive is called "Skin" because unzipSkinFile unpacks the package and then reads
  // "<dest>/Skin" as the inner archive.
  if (!QFile::rename(staging + QStringLiteral("/Skin.zip"), staging + QStringLiteral("/Skin"))) return false;
  const auto outer = JXProcess::run(
      zip,
      {kPackageName, QStringLiteral("Skin"), QStringLiteral("doubleLineImage.png"), QStringLiteral("singleImage.png"),
       QStringLiteral("doubleLineImage@2x.png"), QStringLiteral("singleImage@2x.png")},
      kToolTimeoutMs, staging);
  // Success also needs the package to be a file, not just exit code 0.
  return outer.finished && outer.exitCode == 0 && QFileInfo(staging + u'/' + kPackageName).isFile();
}

// Puts the package at `dest`: renamed over it, or, across file systems,
// copied through a side file that replaces it.
bool movePackage(const QString& package, const QString& dest) {
  // The package is made owner-only before the move, so that a rename keeps these permissions at
  // the destination.
  QFile::setPermissions(package, QFile::ReadOwner | QFile::WriteOwner);
  if (::rename(QFile::encodeName(package).constData(), QFile::encodeName(dest).constData()) == 0) return true;
  // Only a move across file systems falls back to copying; any other rename error fails.
  if (errno != EXDEV) return false;
  QFile in(package);
  // QSaveFile writes to a temporary file and replaces dest only on commit, so a failed copy leaves
  // the old dest as it was.
  QSaveFile out(dest);
  if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
  char buffer[64 * 1024];
  // The loop ends on 0 or -1, and atEnd below tells the end of the file apart from a read error.
  for (qint64 n; (n = in.read(buffer, sizeof buffer)) > 0;)
    if (out.write(buffer, n) != n) return false;
  if (!in.atEnd() || !out.commit()) return false;
  // The committed file is new, so the owner-only permissions are set on it again.
  QFile::setPermissions(dest, QFile::ReadOwner | QFile::WriteOwner);
  in.close();
  // The source is removed only after a successful commit, so a failed fallback keeps the package
  // in staging.
  QFile::remove(package);
  return true;
}

// Text drawn with its box's bottom-left corner at (x, y), y from the image's
// bottom edge.
void drawText(QPainter& painter, const QString& text, const QFont& font, double x, double y, double imageHeight) {
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  // Qt's y axis points down, so the baseline is set one descent above the box's bottom: at height
  // 378 and y 35, it lands at 343 minus the descent.
  painter.drawText(QPointF(x, imageHeight - y - metrics.descent()), text);
}

}  // namespace

QString ZVSkinFileUtility::gatherNecessaryFile(const QString& skinDir, const std::shared_ptr<ZVSkinData>& data) {
  if (skinDir.isEmpty()) return QString();
  // The staging folder "<skinDir>/TMP" is emptied and made again on each call.
  const QString staging = skinDir + QStringLiteral("/TMP");
  ZVSkinRemovePath(staging);
  ZVSkinMakePrivateFolder(staging);
  const auto view = data ? data->candViewNode : nullptr;
  const auto bg = view && view->bgNode ? view->bgNode->imgNode : nullptr;
  // Without a background image name, the staging folder is returned empty, with no skin.plist. It
  // is reached only with non-null data, which the lines below use.
  if (!bg || bg->imgName.isEmpty()) return staging;

  const Gatherer gather(skinDir + QStringLiteral("/Skin"), staging);
  gather.copyPair(*bg, QStringLiteral("skin"), 1, 1);
  // Page images are numbered per layer from 0: "pageup_0" and so on.
  for (const auto& [layer, prefix] : {std::pair{view->pageUpNode, QStringLiteral("pageup_")},
                                      std::pair{view->pageDownNode, QStringLiteral("pagedown_")}}) {
    if (!layer) continue;
    for (size_t i = 0; i < layer->imageNodes.size(); ++i)
      if (layer->imageNodes[i]) gather.copyPair(*layer->imageNodes[i], prefix + QString::number(i), 2, 5);
  }
  // Decoration images are numbered on through all decorations, as the
  // description names them.
  int64_t decoration = 0;
  // Null layers and null images are skipped without using a number, as characterization does, so
  // the copied files and the names in the description stay in step.
  for (const auto& layer : view->charNodesArr) {
    if (!layer) continue;
    for (const auto& image : layer->imageNodes)
      if (image) gather.copyPair(*image, QStringLiteral("chars_") + QString::number(decoration++), 2, 5);
  }
  gather.copyStates(data->growlArr, QStringLiteral("growl_"));
  gather.copyStates(data->hummingArr, QStringLiteral("humming_"));
  if (data->bannerNode && data->bannerNode->bgImg) {
    const ZVImageNode& banner = *data->bannerNode->bgImg;
    // The banner's retina file is copied only when it also has a normal name.
    gather.copy(banner.seNormalImageName, QStringLiteral("banner"), false);
    if (!banner.seNormalImageName.isEmpty()) gather.copy(banner.seRetinaImageName, QStringLiteral("banner"), true);
  }
  // The description is written last, from the same data, so its image names refer to the files
  // copied above.
  JXPropertyList::writeFile(staging + QStringLiteral("/skin.plist"), skinPlist(data));
  return staging;
}

QString ZVSkinFileUtility::generateSkin(const QString& staging) {
  if (staging.isEmpty()) return QString();
  // The path is returned whether packing worked or not; the file is there only when it did.
  packStaging(staging);
  return staging + u'/' + kPackageName;
}

bool ZVSkinFileUtility::writeFile(const QString& dest, const QString& skinDir, const std::shared_ptr<ZVSkinData>& data,
                                  ZVSkinError* /*error*/) {
  // The error argument is never set; failures show only as false.
  if (!data) return false;
  const QString staging = gatherNecessaryFile(skinDir, data);
  // The staging path is empty only when skinDir is empty.
  if (staging.isEmpty() || !packStaging(staging)) return false;
  return movePackage(staging + u'/' + kPackageName, dest);
}

QVariantMap ZVSkinFileUtility::skinPlist(const std::shared_ptr<ZVSkinData>& data) {
  QVariantMap root;
  if (!data) return root;
  if (data->additInfo) root.insert(key("AdditionalInfo"), *data->additInfo);
  if (const auto author = authorInfo(data)) root.insert(key("AuthorInfo"), *author);
  // The page entries and Characterization are always written; the trunk and font entries only when
  // their nodes exist.
  QVariantMap skinInfo{{key("PageUpInfo"), pageUpInfo(data)},
                       {key("PageDownInfo"), pageDownInfo(data)},
                       {key("Characterization"), characterization(data)}};
  if (const auto trunk = trunkImageInfo(data)) skinInfo.insert(key("TrunkImageInfo"), *trunk);
  if (const auto font = fontSetting(data)) skinInfo.insert(key("FontSetting"), *font);
  root.insert(key("SkinInfo"), skinInfo);
  // GrowlNotif and HummingNotif are always present, as empty lists when there are no tips;
  // BannerNotif only when there is a banner.
  QVariantMap notifications{{key("GrowlNotif"), growlNotif(data)}, {key("HummingNotif"), hummingNotif(data)}};
  if (const auto banner = bannerNotif(data)) notifications.insert(key("BannerNotif"), *banner);
  root.insert(key("NotificationInfo"), notifications);
  return root;
}

std::optional<QVariantMap> ZVSkinFileUtility::trunkImageInfo(const std::shared_ptr<ZVSkinData>& data) {
  const auto bg = data && data->candViewNode ? data->candViewNode->bgNode : nullptr;
  if (!bg) return std::nullopt;
  QVariantMap dict{
      {key("Level"), numberOrEmpty(bg->level)},
      {key("CurOffset"), VT::stringFromPoint(bg->cursorOffset)},
      {key("ImgNode"), imageDict(bg->imgNode.get(), singleImageName(bg->imgNode.get(), key("skin")), true)}};
  insertShadow(dict, bg->shadowNode);
  return dict;
}

std::optional<QVariantMap> ZVSkinFileUtility::fontSetting(const std::shared_ptr<ZVSkinData>& data) {
  const auto cand = data && data->candViewNode ? data->candViewNode->candLayerNode : nullptr;
  if (!cand) return std::nullopt;
  QVariantMap dict{{key("Level"), numberOrEmpty(cand->level)},
                   {key("Padding"), paddingString(cand->padding)},
                   {key("Style"), VT::rawDictFromAttrDict(&cand->style)},
                   {key("HotStyle"), VT::rawDictFromAttrDict(&cand->hotStyle)},
                   {key("HotBgColor"), VT::stringFromColor(cand->hotBgColor)},
                   {key("HotBgPadding"), paddingString(cand->hotBgPadding)}};
  insertShadow(dict, cand->shadowNode);
  return dict;
}

QVariantMap ZVSkinFileUtility::pageUpInfo(const std::shared_ptr<ZVSkinData>& data) {
  return pageLayerDict(data && data->candViewNode ? data->candViewNode->pageUpNode : nullptr);
}

QVariantMap ZVSkinFileUtility::pageDownInfo(const std::shared_ptr<ZVSkinData>& data) {
  return pageLayerDict(data && data->candViewNode ? data->candViewNode->pageDownNode : nullptr);
}

QVariantList ZVSkinFileUtility::characterization(const std::shared_ptr<ZVSkinData>& data) {
  QVariantList list;
  if (!data || !data->candViewNode) return list;
  int64_t decoration = 0;  // numbered on through all decorations, as copied
  for (const auto& layer : data->candViewNode->charNodesArr) {
    if (!layer) continue;
    QVariantList components;
    for (const auto& image : layer->imageNodes) {
      if (!image) continue;
      // The counter moves on for each non-null image across all layers, so the second layer's
      // first image continues the numbering from the first layer.
      QString name = numberedImageName(image.get(), QStringLiteral("chars_"), decoration++);
      if (name.isEmpty()) name = QStringLiteral("chars_def.png");
      components.append(imageDict(image.get(), name));
    }
    // Decorations write their alignment with number(), so 0 gives "0" here but "" on page layers.
    list.append(imageLayerDict(*layer, number(layer->align), components));
  }
  return list;
}

std::optional<QVariantMap> ZVSkinFileUtility::bannerNotif(const std::shared_ptr<ZVSkinData>& data) {
  const auto banner = data ? data->bannerNode : nullptr;
  if (!banner) return std::nullopt;
  QVariantMap dict{{key("TitleAttr"), VT::rawDictFromAttrDict(&banner->titleAttrDict)},
                   {key("TitlePos"), VT::stringFromPoint(banner->titlePos)},
                   {key("ContentPos"), VT::stringFromPoint(banner->contentPos)},
                   {key("ContentAttr"), VT::rawDictFromAttrDict(&banner->contentAttrDict)},
                   {key("AnimIn"), numberOrEmpty(banner->animIn)},
                   {key("AnimOut"), numberOrEmpty(banner->animOut)}};
  // The banner's image is written here because ZVBannerNode::dataDict leaves it out.
  if (banner->bgImg)
    dict.insert(key("ImgNode"), imageDict(banner->bgImg.get(), singleImageName(banner->bgImg.get(), key("banner"))));
  return dict;
}

QVariantList ZVSkinFileUtility::growlNotif(const std::shared_ptr<ZVSkinData>& data) {
  // Status tips get no "Offset"; hummingNotif passes true for the popup list.
  return data ? stateList(data->growlArr, QStringLiteral("growl_"), false) : QVariantList();
}

QVariantList ZVSkinFileUtility::hummingNotif(const std::shared_ptr<ZVSkinData>& data) {
  return data ? stateList(data->hummingArr, QStringLiteral("humming_"), true) : QVariantList();
}

std::optional<QVariantMap> ZVSkinFileUtility::authorInfo(const std::shared_ptr<ZVSkinData>& data) {
  return data ? data->authorInfo : std::nullopt;
}

QImage ZVSkinFileUtility::generateImage(const QImage& skinImage, const QString& skinDir, bool animated) {
  // The preview image is 614 by 378. The skin is drawn into a 590-by-233 area whose corner is at
  // (46, 78), measured from the bottom.
  constexpr int kWidth = 614, kHeight = 378;
  constexpr double kAreaX = 46, kAreaY = 78, kAreaWidth = 590, kAreaHeight = 233;
  constexpr double kAreaRatio = kAreaWidth / kAreaHeight;

  QVariantMap author, addit;
  // An unreadable or unparsable description leaves both maps empty, so every text falls back to
  // `unknown`.
  if (const std::optional<QByteArray> bytes =
          ZVSkinReadDescriptionBytes(skinDir + QStringLiteral("/Skin/skin.plist"))) {
    if (const auto value = JXPropertyList::fromData(*bytes)) {
      const QVariantMap root = value->toMap();
      author = root.value(key("AuthorInfo")).toMap();
      addit = root.value(key("AdditionalInfo")).toMap();
    }
  }
  const QString unknown = QStringLiteral("未知");
  auto text = [&](const QVariantMap& map, const char* name) {
    const QVariant v = map.value(key(name));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
  };
  QString name = text(addit, "skinName");
  // A name that is missing or not a string becomes `unknown`, which gets no animation suffix. An
  // empty string stays empty.
  name = name.isNull() ? unknown : (animated ? name + QStringLiteral("(动画)") : name);
  const QString authorName = text(author, "authorName");
  const QString authorMail = text(author, "authorEmail");
  const QString authorLine = QStringLiteral("作者：") + (authorName.isNull() ? unknown : authorName);
  const QString mailLine = QStringLiteral("邮箱：") + (authorMail.isNull() ? unknown : authorMail);

  QImage preview(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  preview.fill(Qt::transparent);
  QPainter painter(&preview);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);

  // Without a skin image, only the texts are drawn.
  if (!skinImage.isNull() && skinImage.height() > 0) {
    const double w = skinImage.width(), h = skinImage.height();
    const double ratio = w / h;
    double x, y, dw = w, dh = h;
    // An image that fits is drawn unscaled, else scaled to the area's height or width. Example:
    // 300×100 (ratio 3, more than about 2.53) fits, so x = 46 + 145 = 191 and y = 78 + 66 = 144.
    // An image of 1180×200 is scaled to 590×100 at x 46, y 144.
    if ((ratio <= kAreaRatio && h <= kAreaHeight) || (ratio > kAreaRatio && w <= kAreaWidth)) {
      x = kAreaX + static_cast<int>((kAreaWidth - w) / 2);
      y = kAreaY + static_cast<int>((kAreaHeight - h) / 2);
    } else if (ratio <= kAreaRatio) {
      dh = kAreaHeight;
      dw = kAreaHeight * ratio;
      x = kAreaX + static_cast<int>((kAreaWidth - dw) / 2);
      y = kAreaY;
    } else {
      dw = kAreaWidth;
      dh = kAreaWidth / ratio;
      x = kAreaX;
      y = kAreaY + static_cast<int>((kAreaHeight - dh) / 2);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // y is measured from the bottom, so the rectangle's top is kHeight - y - dh: 378 - 144 - 100 =
    // 134.
    painter.drawImage(QRectF(x, kHeight - y - dh, dw, dh), skinImage);
  }

  painter.setPen(QColor::fromRgbF(97.0 / 255, 97.0 / 255, 97.0 / 255, 1));
  const QFont large = JXFont(QStringLiteral("STHeiti"), 18);
  const QFont small = JXFont(QStringLiteral("STHeiti"), 15);
  drawText(painter, name, large, 46, 57, kHeight);
  drawText(painter, QStringLiteral("皮肤效果预览"), small, 46, 309, kHeight);
  drawText(painter, authorLine, small, 46, 35, kHeight);
  // The mail line starts 36 past the end of the author line, because the author line starts at x
  // 46.
  drawText(painter, mailLine, small, QFontMetricsF(small).horizontalAdvance(authorLine) + 82, 35, kHeight);
  painter.end();
  return preview;
}
