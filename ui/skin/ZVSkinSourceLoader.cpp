/*
 * Resolves the image names of a skin description to existing files and builds the numbered window
 * animations. Lookups run in a fixed order: the skin folder, then the resources folder by file
 * name alone, then the shared "_common" folder. pathToImageByName picks the "@2x" or plain variant
 * from a screen scale factor that is read once and kept. The image and frame loaders go through
 * that path, and the animation decoder is made lazily on first use. animationGroupByType and
 * animationByType both work on the view that animatedViewOf picks for a target.
 */
#include "ZVSkinSourceLoader.h"

#include "platform/JXFolders.h"
#include "platform/draw/JXImages.h"
#include "platform/limits/JXSafeName.h"
#include "platform/window/JXAnimationGroups.h"
#include "platform/window/JXScreens.h"
#include "ui/anim/AnimationFrames.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The kept screen scale factor; -1 until a screen has reported one.
double g_scaleFactor = -1;

// The name's last component without its last extension, and that extension.
struct NameParts {
  QString base;
  QString ext;
  QString join() const { return ext.isEmpty() ? base : base + QLatin1Char('.') + ext; }
};

// QFileInfo drops the folders and splits at the last dot, so "Images/a.b.png" gives base "a.b" and
// ext "png".
NameParts splitName(const QString& name) {
  const QFileInfo info(name);
  return {info.completeBaseName(), info.suffix()};
}

bool exists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

// A window's frame is its outer frame, converted by JXScreens::fromQt; any other widget's frame is
// its geometry in its parent's coordinates.
JXRect frameOf(const QWidget* w) {
  if (w == nullptr) return {};
  if (w->isWindow()) return JXScreens::fromQt(QRectF(w->frameGeometry()));
  const QRect g = w->geometry();
  return {double(g.x()), double(g.y()), double(g.width()), double(g.height())};
}

}  // namespace

ZVSkinSourceLoader::ZVSkinSourceLoader() : m_resourcesFolder(JXFolders::resources()) {}

ZVSkinSourceLoader::ZVSkinSourceLoader(const QString& pathToSkin)
    : m_pathToSkin(pathToSkin), m_resourcesFolder(JXFolders::resources()) {}

QString ZVSkinSourceLoader::commonSkinFolder() const { return m_resourcesFolder + QStringLiteral("/Skins/_common"); }

AnimFileDecoder& ZVSkinSourceLoader::decoder() {
  if (!m_animDecoder) m_animDecoder = std::make_unique<AnimFileDecoder>();
  return *m_animDecoder;
}

bool ZVSkinSourceLoader::isRetina() {
  // The factor is read from JXScreens only while it is still -1. Any other value is kept for the
  // process until resetScreenScaleForTesting sets it back to -1.
  if (g_scaleFactor == -1) g_scaleFactor = JXScreens::densityFactor();
  return g_scaleFactor > 1;
}

void ZVSkinSourceLoader::resetScreenScaleForTesting() { g_scaleFactor = -1; }

QString ZVSkinSourceLoader::existingPath(const QString& name) const {
  // The safe-name check comes before any folder lookup, so a refused name never reaches the file
  // system.
  if (!JXIsSafeName(name.toStdString(), JXNameKind::RelativePath)) return {};

  if (!m_pathToSkin.isEmpty()) {
    const QString inSkin = m_pathToSkin + QLatin1Char('/') + name;
    if (exists(inSkin)) return inSkin;
  }
  // The resource is looked up by file name alone.
  const QString fileName = splitName(name).join();
  if (!fileName.isEmpty() && !m_resourcesFolder.isEmpty()) {
    const QString resource = m_resourcesFolder + QLatin1Char('/') + fileName;
    // isFile, unlike exists, rejects a folder that has the resource's name.
    if (QFileInfo(resource).isFile()) return resource;
  }
  if (!m_resourcesFolder.isEmpty()) {
    const QString common = commonSkinFolder() + QLatin1Char('/') + name;
    if (exists(common)) return common;
  }
  return {};
}

QString ZVSkinSourceLoader::imagePathByName(const QString& name) const { return existingPath(name); }

QString ZVSkinSourceLoader::pathToImageByName(const QString& name, bool atomically) const {
  if (!atomically) return imagePathByName(name);
  if (name.isEmpty()) return {};
  NameParts parts = splitName(name);
  const QString twin = QStringLiteral("@2x");
  if (isRetina()) {
    if (!parts.base.endsWith(twin)) parts.base += twin;
    QString path = imagePathByName(parts.join());
    if (!path.isEmpty()) return path;
    parts.base.chop(3);
    return imagePathByName(parts.join());
  }
  QString path = imagePathByName(name);
  if (!path.isEmpty()) return path;
  if (parts.base.endsWith(twin)) {
    parts.base.chop(3);
    return imagePathByName(parts.join());
  }
  parts.base += twin;
  return imagePathByName(parts.join());
}

QImage ZVSkinSourceLoader::imageByName(const QString& name, bool atomically) const {
  const QString path = pathToImageByName(name, atomically);
  if (path.isEmpty()) return {};
  return JXImageFromFile(path);
}

std::shared_ptr<AnimationFrames> ZVSkinSourceLoader::animationFramesByName(const QString& name, bool atomically) {
  const QString path = pathToImageByName(name, atomically);
  if (path.isEmpty()) return nullptr;
  // Only a decode that yields at least one frame is used; otherwise the file is loaded as a still
  // image.
  if (std::shared_ptr<AnimationFrames> frames = decoder().decodeImageAtPath(path); frames && !frames->frames().empty())
    return frames;
  return AnimationFrames::animationFramesFromImage(JXImageFromFile(path));
}

bool ZVSkinSourceLoader::fileExistInSkin(const QString& relativePath) {
  if (m_pathToSkin.isEmpty() || relativePath.isEmpty()) return false;
  return QFileInfo::exists(m_pathToSkin + QLatin1Char('/') + relativePath);
}

QWidget* ZVSkinSourceLoader::animatedViewOf(QWidget* target) {
  if (target == nullptr || !target->isWindow()) return target;
  // Children come in creation order, so the first non-window child widget is taken as the content
  // view.
  for (QObject* child : target->children()) {
    auto* view = qobject_cast<QWidget*>(child);
    if (view != nullptr && !view->isWindow()) return view;
  }
  return target;
}

JXAnimationPtr ZVSkinSourceLoader::animationGroupByType(int type, QWidget* target, QWidget* backgroundTarget) const {
  QWidget* view = animatedViewOf(target);
  JXAnimationPtr group = jxAnimationGroupByType(type, view, backgroundTarget);
  // The group builder prepares the layer only for numbers it knows; a skin
  // naming any other number still gets the prepared layer.
  if (!group && view != nullptr) {
    JXAnimLayer* layer = JXAnimLayer::ensureFor(view);
    layer->setContentsGravity(JXContentsGravity::kCenter);
    layer->setTransform(JXLayerTransform::perspective(kJXAnimationGroupPerspective));
  }
  return group;
}

std::shared_ptr<ZVViewAnimation> ZVSkinSourceLoader::animationByType(int type, QWidget* target) const {
  if (target == nullptr) return nullptr;
  ZVViewAnimation::Entry entry;
  entry.target = target;
  const JXRect r = frameOf(target);
  double middle = 0;
  // Without a primary screen, middle stays 0 and the slides start or end at x = 0.
  if (QGuiApplication::primaryScreen() != nullptr) middle = QGuiApplication::primaryScreen()->geometry().width() * 0.5;
  JXRect moved = r;
  // Only x moves. With a 1440-wide screen and r = {100, 200, 300, 40}, moved is {720, 200, 300,
  // 40}.
  moved.x = middle;
  switch (type) {
    case 101:
    case 201:
    case 301:
      entry.effect = ZVViewAnimation::Effect::kFadeIn;
      break;
    case 102:
    case 202:
    case 302:
      entry.effect = ZVViewAnimation::Effect::kFadeOut;
      break;
    case 103:
    case 203:
      entry.hasFrames = true;
      entry.startFrame = moved;
      entry.endFrame = r;
      // A view starts from the moved frame at once.
      if (!target->isWindow())
        target->setGeometry(QRect(int(moved.x), int(moved.y), int(moved.width), int(moved.height)));
      break;
    case 104:
    case 204:
      entry.hasFrames = true;
      entry.startFrame = r;
      entry.endFrame = moved;
      break;
    default:
      return nullptr;
  }
  auto animation = std::make_shared<ZVViewAnimation>();
  animation->entries.push_back(entry);
  return animation;
}
