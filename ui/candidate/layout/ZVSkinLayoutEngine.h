// The layout engines of the skinned candidate view: an engine builds the
// view's parts from a skin (images, styles, shadows, fonts), computes their
// rectangles for the current page (layoutEverything) and applies them
// (updateView). The view owns one engine per skin protocol and tells the
// current one to lay out whenever its content changes. This is the common
// part: the view, the skin's source, the page-button colours, the anchor
// (the window's offset from the caret) and the fonts. Main thread only.
#pragma once

#include "ZVSkinLayoutBasicCandiViewProtocol.h"
#include "platform/draw/JXGeometry.h"

#include <QColor>
#include <QFont>

#include <memory>

class ZVSkinLayoutSourceLoaderProtocol;

class ZVSkinLayoutEngine {
 public:
  virtual ~ZVSkinLayoutEngine() = default;

  // Not owned; set by the view that makes the engine.
  ZVSkinLayoutBasicCandiViewProtocol* candiView() const { return candiView_; }
  void setCandiView(ZVSkinLayoutBasicCandiViewProtocol* view) { candiView_ = view; }

  // Kept by the engine while its skin is loaded.
  ZVSkinLayoutSourceLoaderProtocol* sourceLoader() const { return sourceLoader_.get(); }

  const QColor& pageUpDownColor() const { return pageUpDownColor_; }
  const QColor& pageUpDownDisabledColor() const { return pageUpDownDisabledColor_; }
  JXPoint anchorPoint() const { return anchorPoint_; }
  const QFont& skinFont() const { return skinFont_; }
  const QFont& currentFont() const { return currentFont_; }
  virtual void setCurrentFont(const QFont& font) = 0;

  // Builds the parts from the loaded skin; the result means nothing.
  virtual bool initEverything() = 0;
  // The whole rectangle of the view for the current page (zero when there
  // is nothing to show).
  virtual JXRect layoutEverything() = 0;
  virtual void updateView() = 0;
  // Drops what the skin put on the view and forgets the skin.
  virtual void releaseSkinResource() = 0;

 protected:
  ZVSkinLayoutBasicCandiViewProtocol* candiView_ = nullptr;
  std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> sourceLoader_;
  QColor pageUpDownColor_;
  QColor pageUpDownDisabledColor_;
  JXPoint anchorPoint_;
  QFont skinFont_;
  QFont currentFont_;
};
