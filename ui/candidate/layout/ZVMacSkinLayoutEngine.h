// The layout engine of Mac-protocol skins: the candidate-window node of a
// skin.plist gives the background (stretched around its centre), the
// candidate rows' styles and margins, the page buttons and any number of
// decorations, each placed inside the background by a two-digit alignment
// and a padding and stacked by level. A skin without a background image
// gets the built-in look: a light rounded frame with a soft shadow.
#pragma once

#include "ZVSkinLayoutEngine.h"

#include <QImage>

#include <vector>

class AnimationFrames;
class QWidget;
class ZVAnimImageView;
class ZVCandViewNode;
class ZVImageLayerNode;
class ZVImageNode;
class ZVSkinPadding;

class ZVMacSkinLayoutEngine : public ZVSkinLayoutEngine {
 public:
  // Releases the previous skin, keeps `skin` and `sourceLoader`, builds the
  // parts. A null skin builds the built-in look.
  void setSkin(std::shared_ptr<ZVCandViewNode> skin, std::shared_ptr<ZVSkinLayoutSourceLoaderProtocol> sourceLoader);
  const std::shared_ptr<ZVCandViewNode>& macSkin() const { return m_macSkin; }

  bool initEverything() override;
  JXRect layoutEverything() override;
  void updateView() override;
  void releaseSkinResource() override;
  void setCurrentFont(const QFont& font) override;

  // Keeps `color` and makes the disabled colour of it at alpha 0.38.
  void setPageUpDownColor(const QColor& color);

  // `size` placed inside `bg`: the units digit of `align` is horizontal (1
  // left, 3 right, else centred), the tens digit vertical (1 top, 3
  // bottom, else centred); the padding keeps it off the edges it sticks to.
  // y grows upwards.
  static JXRect layoutLayerRect(JXSize size, const JXRect& bg, int align, const ZVSkinPadding* padding);

  // The built-in background image (16 × 16) and the drawn page buttons
  // (14 × 18, a triangle pointing left for page up, right for page down).
  static QImage defaultBackgroundImage();
  static QImage defaultPageImage(bool pageUp, const QColor& color);

  // Adds the parts to the view in level order, a higher level above.
  void viewsLevelSort();

  // The computed rectangles, in the view's coordinates.
  const JXRect& bgRect() const { return m_bgRect; }
  const JXRect& candiRect() const { return m_candiRect; }
  const JXRect& pageUpRect() const { return m_pageUpRect; }
  const JXRect& pageDownRect() const { return m_pageDownRect; }
  const std::vector<JXRect>& adorRects() const { return m_adorRects; }
  int adorningCount() const { return int(m_adorRects.size()); }
  const JXRect& wholeRect() const { return m_wholeRect; }

 private:
  std::shared_ptr<AnimationFrames> loadAnimationFramesByImageNode(const ZVImageNode* node);
  void setupViewImages(ZVAnimImageView* view, const ZVImageLayerNode* node, int pageButton);

  std::shared_ptr<ZVCandViewNode> m_macSkin;
  JXRect m_bgRect;
  JXRect m_candiRect;
  JXRect m_pageUpRect;
  JXRect m_pageDownRect;
  std::vector<JXRect> m_adorRects;
  std::vector<const ZVImageLayerNode*> m_adorNodes;
  JXRect m_wholeRect;
};
