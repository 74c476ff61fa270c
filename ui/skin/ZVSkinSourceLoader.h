// The contents of one loaded skin folder: image names of a skin description
// resolved to files (the skin folder, then the program's resources, then
// the shared "_common" skin folder), the double-density variant picked for
// high-density screens, still images and animation frames, and the
// numbered animations with which skinned windows come and go. The skin
// loader makes one per loaded folder and hands it to the views it restyles.
// Main thread only.
#pragma once

#include "ZVSkinLayoutSourceLoaderProtocol.h"
#include "platform/draw/JXGeometry.h"
#include "platform/window/JXAnimation.h"
#include "ui/anim/AnimFileDecoder.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// A view animation: each entry moves a widget between two frames or fades
// it in or out, all entries together over `duration` seconds without
// blocking the caller. A description; whoever runs it applies the entries.
struct ZVViewAnimation {
  enum class Effect { kNone, kFadeIn, kFadeOut };
  struct Entry {
    QPointer<QWidget> target;
    Effect effect = Effect::kNone;
    bool hasFrames = false;  // a move from startFrame to endFrame
    JXRect startFrame;
    JXRect endFrame;
  };
  std::vector<Entry> entries;
  double duration = 0.5;
  bool blocking = false;
};

// Made through std::make_shared (the skin loader does), so that a view
// handed the raw pointer can keep it with shared_from_this().
class ZVSkinSourceLoader : public ZVSkinLayoutSourceLoaderProtocol,
                           public std::enable_shared_from_this<ZVSkinSourceLoader> {
 public:
  // A loader with no skin folder; the resources are the input method's.
  ZVSkinSourceLoader();
  explicit ZVSkinSourceLoader(const QString& pathToSkin);

  const QString& pathToSkin() const { return m_pathToSkin; }
  void setPathToSkin(const QString& path) { m_pathToSkin = path; }

  // The program's resources folder (its bundle) and the shared skin folder
  // "Skins/_common" inside it. Tools and tests may point it elsewhere.
  const QString& resourcesFolder() const { return m_resourcesFolder; }
  void setResourcesFolder(const QString& folder) { m_resourcesFolder = folder; }
  QString commonSkinFolder() const;

  // The decoder of animated images, made on first use and kept.
  AnimFileDecoder& decoder();

  // Whether the screens have more than one device pixel per point. The
  // factor is taken from the first screen reporting one above 1 (else the
  // last screen's) and kept for the process; while there is no screen it is
  // looked for again at each call.
  static bool isRetina();
  // Forgets the kept factor, so that the next call looks at the screens
  // again (tests set screens of their own through JXScreens).
  static void resetScreenScaleForTesting();

  // An existing file (or folder) for `name`: inside the skin folder, else
  // the resource of that file name, else inside the shared skin folder.
  // Empty when none has it. A name that is absolute or climbs out with ".."
  // is refused: a skin names files inside its own folders.
  QString imagePathByName(const QString& name) const;
  // With `atomically`, the variant for the screen's density: "@2x" first on
  // a high-density screen, the plain file first on a normal one, the other
  // as the fall-back (only the file name is kept then, not its folders).
  // Without, imagePathByName.
  QString pathToImageByName(const QString& name, bool atomically) const;
  QImage imageByName(const QString& name, bool atomically = true) const;
  // Every frame of an animated PNG or GIF, else the still image as one
  // frame that does not loop; null when nothing loads.
  std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name, bool atomically);
  std::shared_ptr<AnimationFrames> animationFramesByName(const QString& name) override {
    return animationFramesByName(name, true);
  }
  bool fileExistInSkin(const QString& relativePath) override;

  // The group of animation `type` for `target`'s layer (a window's: its
  // content view's) with `backgroundTarget`'s width for the slides. The
  // layer is prepared (contents centred, perspective) for every number once
  // a target is given, even a number that has no animation; null then, and
  // when neither widget is given.
  JXAnimationPtr animationGroupByType(int type, QWidget* target, QWidget* backgroundTarget) const;
  // A half-second fade (101/201/301 in, 102/202/302 out) or slide from or
  // to the middle of the main screen (103/203 in, 104/204 out) of `target`;
  // null for other numbers or no target.
  std::shared_ptr<ZVViewAnimation> animationByType(int type, QWidget* target) const;

  // The widget whose layer a window's animations move: a window's content
  // view (its first child widget), any other widget itself.
  static QWidget* animatedViewOf(QWidget* target);

 private:
  QString existingPath(const QString& name) const;

  QString m_pathToSkin;
  QString m_resourcesFolder;
  std::unique_ptr<AnimFileDecoder> m_animDecoder;
};
