/*
 * Hosts a ZVCandidatesView2 as a child and answers it as data source and delegate with fixed
 * content. Each time "updateAnimation" is posted, it copies the whole view tree into an off-screen
 * image and tells its delegate the image is ready. The window only sizes the host to 400 by 300
 * and loads the test skin into it.
 */
#include "QuickLookTestWindow.h"

#include "ZVCandidatesView2.h"
#include "ZVTestWindowSettings.h"
#include "ZVTestWindowSkin.h"
#include "platform/JXNotificationCenter.h"

#include <QDebug>
#include <QPainter>

QuickLookAnimationView::QuickLookAnimationView(QWidget* parent) : QWidget(parent) { setup(); }

QuickLookAnimationView::~QuickLookAnimationView() {
  // Qt deletes child widgets only after this body has run, when this object's data-source and
  // delegate parts are already gone. So the observer goes first, and the candidate view loses its
  // links to this object before then.
  JXNotificationCenter::defaultCenter().removeObserver(m_observer);
  zvCandView->setDataSource(nullptr);
  zvCandView->setDelegate(nullptr);
}

void QuickLookAnimationView::setup() {
  zvCandView = new ZVCandidatesView2(this);
  zvCandView->setGeometry(0, 0, 400, 300);
  zvCandView->setDataSource(this);
  zvCandView->setDelegate(this);
  m_observer = JXNotificationCenter::defaultCenter().addObserver(QStringLiteral("updateAnimation"),
                                                                 [this](const JXNotification&) { drawToContext(); });
}

bool QuickLookAnimationView::loadSkinAtPath(const QString& folder) {
  const bool loaded = zvCandView->loadSkinAtPath(folder);
  zvCandView->updateView();
  return loaded;
}

QStringList QuickLookAnimationView::candidates() const {
  QStringList list;
  for (int i = 1; i <= 6; ++i) list << QStringLiteral("测试%1").arg(i);
  return list;
}

void QuickLookAnimationView::commitCandidateAtIndex(int32_t index) { qInfo("selected : %d", index); }

void QuickLookAnimationView::drawToContext() {
  // The buffer is rebuilt on every post, at least one pixel each way, so a widget that is not yet
  // sized still gives a valid image.
  m_buffer = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
  m_buffer.fill(Qt::transparent);
  drawGraphics(this);
  if (m_delegate != nullptr) m_delegate->bufferIsReady();
}

void QuickLookAnimationView::drawGraphics(QWidget* view, QPoint offset) {
  {
    // The painter lives in its own block because an image takes one active painter at a time, and
    // the recursion below opens another one on the same buffer.
    QPainter painter(&m_buffer);
    // Empty render flags draw this widget alone, without its children. The loop draws each visible
    // child at the offset plus its position, so a child at (5, 5) holding one at (10, 20) lands at
    // (15, 25).
    view->render(&painter, offset, QRegion(), QWidget::RenderFlags());
  }
  for (QObject* child : view->children()) {
    auto* sub = qobject_cast<QWidget*>(child);
    if (sub == nullptr || sub->isHidden()) continue;
    drawGraphics(sub, offset + sub->pos());
  }
}

QuickLookTestWindow::QuickLookTestWindow(const JXRect& contentRect) : m_view(new QuickLookAnimationView(this)) {
  ZVApplyTestWindowSettings(this, contentRect);
  m_view->setGeometry(0, 0, 400, 300);
  m_view->loadSkinAtPath(ZVTestWindowSkinFolder());
}

QuickLookTestWindow* QuickLookTestWindow::createAndShowTestWindow() {
  auto* window = new QuickLookTestWindow({60, 20, 400, 150});
  window->show();
  window->activateWindow();
  return window;
}
