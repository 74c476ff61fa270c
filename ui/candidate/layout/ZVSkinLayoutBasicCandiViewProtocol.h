// What the skin layout engines use of a skinned candidate view: its parts
// (background, composition line, candidate rows, page buttons), the
// decorative image views a skin adds (kept in insertion order, owned by the
// view), the user's preferred font, the view's own shadow and its frame.
// Frames are in the system's coordinates (origin at the bottom left, y up);
// a child's frame is relative to the view.
#pragma once

#include "platform/draw/JXGeometry.h"

#include <QFont>

#include <optional>
#include <vector>

class QWidget;
class ZVAnimBackgroundView;
class ZVAnimImageBtn;
class ZVAnimImageView;
class ZVCandTextView;
class ZVPinyinTextView;
class ZVShadowView;

class ZVSkinLayoutBasicCandiViewProtocol {
 public:
  virtual ~ZVSkinLayoutBasicCandiViewProtocol() = default;

  virtual ZVAnimBackgroundView* bgView() = 0;
  virtual ZVPinyinTextView* pinyinView() = 0;
  virtual ZVCandTextView* candisView() = 0;
  virtual ZVAnimImageBtn* pageUpBtn() = 0;
  virtual ZVAnimImageBtn* pageDownBtn() = 0;

  virtual const std::vector<ZVAnimImageView*>& adorningViews() const = 0;
  // Null for an index outside the list.
  virtual ZVAnimImageView* adorningViewAtIndex(int index) const = 0;
  // The view takes `view` as a child and owns it.
  virtual void addAdorningView(ZVAnimImageView* view) = 0;
  virtual void removeAdorningView(ZVAnimImageView* view) = 0;
  virtual void removeAllAdorningView() = 0;

  // None when the user has chosen no font.
  virtual std::optional<QFont> userPreferedFont() const = 0;

  // The view itself: its shadow and its shadow paddings.
  virtual ZVShadowView* shadowView() = 0;
  virtual void setHidden(bool hidden) = 0;
  virtual void setFrame(const JXRect& frame) = 0;
  // Places `child` (a part or a decorative view) above every other child.
  virtual void addSubviewOnTop(QWidget* child) = 0;
};
