#include "StatusToast.h"

#include "platform/window/JXScreens.h"
#include "platform/window/JXWindowLevel.h"

namespace {

JXSize primaryScreenSize() {
  const std::vector<JXScreenInfo> screens = JXScreens::all();
  if (screens.empty()) return {};
  return screens.front().frame.size();
}

}  // namespace

StatusToast::StatusToast(const JXRect& contentRect) : JXOverlayWindow(JXWindowLevel::kScreenSaver) {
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

void StatusToast::show(const QString& text, const QImage& icon) {
  // Only the origin follows the screen; a toast made with its own content
  // rectangle keeps its size.
  const JXRect corner = rightTopCornerFrame(primaryScreenSize());
  setFrame({corner.x, corner.y, frame().width, frame().height});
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
