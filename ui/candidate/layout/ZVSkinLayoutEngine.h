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
  ZVSkinLayoutBasicCandiViewProtocol* candiView() const { return m_candiView; }
  void setCandiView(ZVSkinLayoutBasicCandiViewProtocol* view) { m_candiView = view; }

  // Kept by the engine while its skin is loaded.
  ZVSkinLayoutSourceLoaderProtocol* sourceLoader() const { return m_sourceLoader.get(); }

  const QColor& pageUpDownColor() const { return m_pageUpDownColor; }
  const QColor& pageUpDownDisabledColor() const { return m_pageUpDownDisabledColor; }
  JXPoint anchorPoint() const { return m_anchorPoint; }
  const QFont& skinFont() const { return m_skinFont; }
  const QFont& currentFont() const { return m_currentFont; }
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
  ZVSkinLayoutBasicCandiViewProtocol* m_candiView = nullptr;
  std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> m_sourceLoader;
  QColor m_pageUpDownColor;
  QColor m_pageUpDownDisabledColor;
  JXPoint m_anchorPoint;
  QFont m_skinFont;
  QFont m_currentFont;
};
