/*
 * Plays frames as its own task's delegate: showFrames keeps, resumes or replaces the
 * FrameUpdateTask, each step calls drawCurrentFrame to queue a repaint, and paintEvent draws the
 * frames' current frame.
 */
#include "ZVAnimImageView.h"

#include "platform/draw/JXCanvas.h"
#include "platform/draw/JXImages.h"

#include <QPainter>

ZVAnimImageView::ZVAnimImageView(QWidget* parent) : QWidget(parent) {}

ZVAnimImageView::~ZVAnimImageView() {
  // A scheduled step keeps the task alive, and stopping it keeps that step from calling this view
  // once the view is gone.
  if (m_currTask) m_currTask->stop();
}

void ZVAnimImageView::showAnimations() {
  if (m_aniFrames) showFrames(m_aniFrames);
}

void ZVAnimImageView::showFrames(const std::shared_ptr<AnimationFrames>& frames) {
  if (m_currTask && m_currTask->frames() == frames) {
    if (m_currTask->isRunning()) return;
  } else {
    if (m_currTask) m_currTask->stop();
    m_currTask = std::make_shared<FrameUpdateTask>(frames);
  }
  m_currTask->runWithDelegate(this);
}

JXSize ZVAnimImageView::maxImageSize() const {
  if (!m_aniFrames || m_aniFrames->frames().empty()) return {};
  return m_aniFrames->size();
}

QImage ZVAnimImageView::firstFrame() const {
  if (!m_aniFrames || m_aniFrames->frames().empty()) return {};
  return m_aniFrames->frames().front()->image();
}

bool ZVAnimImageView::isVisible() const {
  const QWidget* w = window();
  // Qualified so that the window's own QWidget visibility is asked, not this override.
  return w != nullptr && w->QWidget::isVisible();
}

void ZVAnimImageView::drawCurrentFrame() { update(); }

void ZVAnimImageView::paintEvent(QPaintEvent*) {
  if (!m_currTask || !m_currTask->frames()) return;
  QPainter painter(this);
  JXCanvas canvas(painter, height());
  m_currTask->frames()->drawCurrentFrameInRect(canvas, JXRect{0, 0, double(width()), double(height())});
}
