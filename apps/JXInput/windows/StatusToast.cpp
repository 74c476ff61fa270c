#include "StatusToast.h"

#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"

#include <algorithm>

namespace {

JXSize primaryScreenSize() {
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  if (screens.empty()) return {};
  return screens.front().frame.size();
}

}  // namespace

StatusToast::StatusToast(const JXRect& contentRect)
    : JXOverlayWindow(JXWindowLevel::kScreenSaver), m_naturalSize(contentRect.size()) {
  setFrame(contentRect);
  initSetting();
}

StatusToast::~StatusToast() { m_animTimer.cancel(); }

JXRect StatusToast::rightTopCornerFrame(JXSize screen) { return {screen.width - 180, screen.height - 81, 168, 48}; }

StatusToast* StatusToast::initAsRightTopCorner() { return new StatusToast(rightTopCornerFrame(primaryScreenSize())); }

void StatusToast::initSetting() {
  setLevel(JXWindowLevel::kScreenSaver);
  orderOut();
  m_animTimer.cancel();
  m_tipView = new InputStatusView(frame().size(), this);
  m_tipView->setGeometry(rect());
  // The window's alpha is the model opacity of a layer of its own; the fade
  // animates it and every tick applies the presented value.
  m_fade = new JXAnimLayer(this);
  m_fade->setPresentationObserver([this](const JXLayerPresentation& p) {
    setAlphaValue(p.opacity);
    if (m_tipView) m_tipView->update();
  });
}

JXRect StatusToast::frameToShow(const QString& text, bool withIcon) const {
  const JXSize screen = primaryScreenSize();
  const JXRect corner = rightTopCornerFrame(screen);
  // The most the screen leaves: its width but kScreenMargin at each side,
  // and the height from the toast's top edge down to kScreenMargin above
  // the screen's bottom.
  const double top = corner.y + m_naturalSize.height;
  const JXSize most{std::max(m_naturalSize.width, screen.width - 2 * kScreenMargin),
                    std::max(m_naturalSize.height, top - kScreenMargin)};
  const JXSize size = m_tipView->sizeToFit(text, withIcon, most);
  // The natural frame's right and top edges stay where they are; a wider or
  // taller toast grows to the left and downward, within the screen.
  const double right = corner.x + m_naturalSize.width;
  return {right - size.width, top - size.height, size.width, size.height};
}

void StatusToast::show(const QString& text, const QImage& icon) {
  // The origin follows the screen; the size is the toast's own (the
  // content rectangle it was made with) unless the text needs more.
  setFrame(frameToShow(text, !icon.isNull()));
  m_tipView->setGeometry(rect());
  m_tipView->setIconImg(icon);
  m_tipView->setTitle(text);
  m_tipView->update();
  orderFront();
  m_fade->remove(QStringLiteral("alphaValue"));
  m_fade->setOpacity(1.0);
  m_animTimer.cancel();
  m_animTimer.start(kShowSeconds, [this] { animHide(); });
}

void StatusToast::animHide() {
  m_animTimer.cancel();
  // From what shows now to 0, as the window animator does.
  const double from = m_fade->presentation().opacity;
  JXAnimationPtr fade = JXAnimation::opacity(from, 0.0, kFadeSeconds);
  fade->timing = JXTimingFunction::kDefault;
  fade->didStop = [this](JXAnimation*, bool finished) { fadeDidStop(finished); };
  m_fade->setOpacity(0.0);
  m_fade->add(fade, QStringLiteral("alphaValue"));
}

void StatusToast::fadeDidStop(bool finished) {
  // An interrupted fade (a new show) leaves the window on screen.
  if (finished) orderOut();
}

void StatusToast::showTips(const QString& text) {
  m_tipView->setTitle(text);
  m_tipView->update();
  orderFront();
  m_fade->remove(QStringLiteral("alphaValue"));
  m_fade->setOpacity(1.0);
}

void StatusToast::hideTips() { orderOut(); }
