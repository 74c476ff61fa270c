/*
 * Implements the shared guide maker, whose search folder is the state its calls share.
 * generatorWithAPNGPath sets that folder from a full path, then hands the file name to
 * animationFramesByName. That method resolves the name to a density-specific file with
 * pathToImageByName and decodes it, falling back to a still image. A name lookup made on its own
 * therefore resolves against whichever folder was set last. draw9Patch uses none of this state.
 */
#include "ZVGuidedHandViewGenerator.h"

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"
#include "ui/anim/ZVAnimImageView.h"
#include "ui/draw/ZVDrawingUtils.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {

bool exists(const QString& path) { return QFileInfo::exists(path); }

}  // namespace

ZVGuidedHandViewGenerator& ZVGuidedHandViewGenerator::sharedInstance() {
  static ZVGuidedHandViewGenerator* const shared = new ZVGuidedHandViewGenerator;  // never destroyed
  return *shared;
}

ZVAnimImageView* ZVGuidedHandViewGenerator::generatorWithAPNGPath(const QString& path) {
  const QFileInfo file(path);
  // The folder is overwritten here, so any later name lookup also resolves in this folder.
  m_searchingPath = file.path();
  std::shared_ptr<AnimationFrames> frames = animationFramesByName(file.fileName());
  auto* view = new ZVAnimImageView();
  view->setAnimationFrames(frames);
  // Frames are shown only when decoding gave something; showAnimations is still called for an
  // empty view.
  if (frames) view->showFrames(frames);
  view->showAnimations();
  return view;
}

std::shared_ptr<AnimationFrames> ZVGuidedHandViewGenerator::animationFramesByName(const QString& name,
                                                                                  bool atomically) {
  if (name.isEmpty()) return nullptr;
  const QString path = pathToImageByName(name, atomically);
  std::shared_ptr<AnimationFrames> frames = m_animDecoder.decodeImageAtPath(path);
  // When the animation decoder returns null, the file is read as a plain image and wrapped as
  // frames.
  if (!frames) frames = AnimationFrames::animationFramesFromImage(JXImageFromFile(path));
  // Replaced on every call, even with null, so animFrames always reflects the latest lookup.
  m_animFrames = frames;
  return frames;
}

QString ZVGuidedHandViewGenerator::pathToImageByName(const QString& name, bool atomically) const {
  const QString plain = m_searchingPath + QLatin1Char('/') + name;
  if (!atomically) return plain;

  const QFileInfo info(name);
  const QString ext = info.suffix();
  const QString base = info.completeBaseName();
  QString test = name;
  test.remove(QLatin1Char('.') + ext);
  const bool doubleName = test.endsWith(QLatin1String("@2x"));
  // The other density's file: the "@2x" twin of a plain name, the plain
  // twin of an "@2x" name.
  const QString twin = doubleName ? m_searchingPath + QLatin1Char('/') + base.chopped(3) + QLatin1Char('.') + ext
                                  : m_searchingPath + QLatin1Char('/') + base + QStringLiteral("@2x.") + ext;
  if (isRetina()) {
    if (!doubleName) return exists(twin) ? twin : plain;
    return exists(plain) ? plain : twin;
  }
  if (exists(plain)) return plain;
  return exists(twin) ? twin : plain;
}

bool ZVGuidedHandViewGenerator::isRetina() { return ZVDrawingUtils::isRetina(); }

QImage ZVGuidedHandViewGenerator::draw9Patch(const QImage& image, const JXRect& centerRect, const JXRect& inRect,
                                             int vType, int hType) {
  const int scale = ZVDrawingUtils::pixelScale();
  // The pixel size is the point size times the scale, rounded up: a 10.5 by 20 rect at scale 2
  // gives 21 by 40 pixels.
  QImage out(static_cast<int>(std::ceil(inRect.width * scale)), static_cast<int>(std::ceil(inRect.height * scale)),
             QImage::Format_ARGB32_Premultiplied);
  // A zero-sized rect or a failed allocation yields a null image, which is returned unpainted.
  if (out.isNull()) return out;
  out.setDevicePixelRatio(scale);
  // A new QImage's pixels are uninitialised, so it is cleared to transparent before drawing.
  out.fill(Qt::transparent);
  QPainter painter(&out);
  JXCanvas canvas(painter, inRect.height);
  // The helper takes the horizontal type before the vertical one, the reverse of this function's
  // parameters.
  ZVDrawingUtils::draw9PatchImage(canvas, image, centerRect, {0, 0, inRect.width, inRect.height}, hType, vType);
  return out;
}
